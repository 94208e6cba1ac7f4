#include "scan/payload/payload_json.h"

#include "scan/json/json_writer.h"

namespace velmora {
namespace {

// A list the payload always carries: null when empty.
template <class T, class Fill>
void list(JsonObjectWriter& w, std::string_view name, const std::vector<T>& items, Fill fill) {
    if (items.empty()) w.null(name);
    else w.objects(name, items, fill);
}

}  // namespace

Result<std::string> writePayloadJson(const Payload& p) {
    std::string out;
    out.reserve(1024);
    bool finite = true;
    {
        JsonObjectWriter w(out, finite);
        w.whole("v", p.V);
        w.text("c", p.Code);
        w.text("t", p.T);
        {
            JsonObjectWriter s = w.object("sys");
            s.textIfSet("mfr", p.Sys.Mfr);
            s.textIfSet("model", p.Sys.Model);
            s.textIfSet("fam", p.Sys.Fam);
            s.text("type", p.Sys.Type);
        }
        {
            JsonObjectWriter o = w.object("os");
            o.textIfSet("name", p.OS.Name);
            o.textIfSet("ver", p.OS.Ver);
            o.textIfSet("build", p.OS.Build);
            o.textIfSet("disp", p.OS.Disp);
            o.textIfSet("arch", p.OS.Arch);
        }
        {
            JsonObjectWriter c = w.object("cpu");
            c.textIfSet("name", p.CPU.Name);
            c.wholeIfSet("cores", p.CPU.Cores);
            c.wholeIfSet("threads", p.CPU.Threads);
            c.wholeIfSet("mhz", p.CPU.MHz);
            c.wholeIfSet("n", p.CPU.N);
        }
        {
            JsonObjectWriter r = w.object("ram");
            r.number("gb", p.RAM.GB);
            r.wholeIfSet("slots", p.RAM.Slots);
            if (!p.RAM.Sticks.empty()) {
                r.objects("sticks", p.RAM.Sticks, [](JsonObjectWriter& s, const Stick& stick) {
                    s.number("gb", stick.GB);
                    s.wholeIfSet("mhz", stick.MHz);
                    s.textIfSet("type", stick.Type);
                    s.textIfSet("mfr", stick.Mfr);
                });
            }
        }
        list(w, "gpu", p.GPU, [](JsonObjectWriter& g, const GPU& gpu) {
            g.text("name", gpu.Name);
            g.numberIfSet("vram", gpu.VRAM);
        });
        list(w, "disks", p.Disks, [](JsonObjectWriter& d, const Disk& disk) {
            d.textIfSet("model", disk.Model);
            d.text("kind", disk.Kind);
            d.textIfSet("bus", disk.Bus);
            d.number("gb", disk.GB);
            d.textIfSet("health", disk.Health);
        });
        list(w, "vols", p.Vols, [](JsonObjectWriter& v, const Vol& vol) {
            v.text("l", vol.L);
            v.number("gb", vol.GB);
            v.number("free", vol.Free);
            if (vol.Sys) v.boolean("sys", true);
            v.textIfSet("kind", vol.Kind);
            v.textIfSet("bus", vol.Bus);
            v.textIfSet("loc", vol.Loc);
            v.wholeIfSet("d", vol.D);
        });
        if (p.Bat) {
            JsonObjectWriter b = w.object("bat");
            b.wholeIfSet("design", p.Bat->Design);
            b.wholeIfSet("full", p.Bat->Full);
            b.wholeIfSet("cycles", p.Bat->Cycles);
        }
        w.booleanIfPresent("sb", p.SB);
        w.textIfSet("tpm", p.TPM);
        if (p.Up) w.number("up", *p.Up);
        if (p.M) {
            const M& m = *p.M;
            JsonObjectWriter h = w.object("m");
            h.wholeIfPresent("cpuLoad", m.CPULoad);
            h.wholeIfPresent("ramUsed", m.RAMUsed);
            h.wholeIfPresent("startup", m.Startup);
            h.wholeIfPresent("diskW", m.DiskW);
            h.wholeIfPresent("diskR", m.DiskR);
            h.wholeIfPresent("tempC", m.TempC);
            h.wholeIfPresent("updDays", m.UpdDays);
            h.wholeIfPresent("biosYear", m.BIOSYear);
            h.booleanIfPresent("fastBoot", m.FastBoot);
            h.wholeIfPresent("avCount", m.AVCount);
            h.wholeIfPresent("avOn", m.AVOn);
            h.booleanIfPresent("defOn", m.DefOn);
            h.wholeIfPresent("defSigDays", m.DefSigDays);
            h.booleanIfPresent("oneDrive", m.OneDrive);
        }
        w.textIfSet("cid", p.CID);
    }
    if (!finite) return Error::New("cannot write a number that is not finite");
    return out;
}

}  // namespace velmora
