#include "scan/payload/payload_json.h"

#include <cmath>
#include <cstdlib>

#include "scan/common/hex.h"
#include "scan/json/number_text.h"
#include "scan/common/text.h"

namespace velmora {

void appendJsonNumber(std::string& out, double x) {
    if (x == 0) {
        out += std::signbit(x) ? "-0" : "0";
        return;
    }
    const ShortestDecimal d = shortestDecimal(x);
    if (d.negative) out += '-';
    const std::string& digits = d.digits;
    const int k = static_cast<int>(digits.size());
    const int n = d.pointPos;  // position of the decimal point
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out.append(digits, 0, static_cast<std::size_t>(n));
        out += '.';
        out.append(digits, static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += n - 1 < 0 ? '-' : '+';
        out += std::to_string(std::abs(n - 1));
    }
}

void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const Utf8Char ch = decodeUtf8(s, i);
            if (ch.cp == kReplacementChar && ch.len == 1) out += "\\ufffd";
            else if (ch.cp == 0x2028) out += "\\u2028";
            else if (ch.cp == 0x2029) out += "\\u2029";
            else out.append(s, i, ch.len);
            i += ch.len;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '<': out += "\\u003c"; break;
            case '>': out += "\\u003e"; break;
            case '&': out += "\\u0026"; break;
            default:
                if (c < 0x20) {
                    out += "\\u";
                    appendHex(out, c, 4);
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

namespace {

// Writes one JSON object's members, with the commas between them.
class ObjectWriter {
public:
    ObjectWriter(std::string& out, bool& finite) : out_(out), finite_(finite) { out_ += '{'; }
    ~ObjectWriter() { out_ += '}'; }
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    std::string& key(std::string_view name) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += name;
        out_ += "\":";
        return out_;
    }

    void text(std::string_view name, std::string_view value) { appendJsonString(key(name), value); }
    void textIfSet(std::string_view name, std::string_view value) {
        if (!value.empty()) text(name, value);
    }
    void whole(std::string_view name, int value) { key(name) += std::to_string(value); }
    void wholeIfSet(std::string_view name, int value) {
        if (value != 0) whole(name, value);
    }
    void wholeIfPresent(std::string_view name, const std::optional<int>& value) {
        if (value) whole(name, *value);
    }
    void number(std::string_view name, double value) {
        std::string& out = key(name);
        if (!std::isfinite(value)) {
            finite_ = false;
            return;
        }
        appendJsonNumber(out, value);
    }
    // Written only when not 0; negative zero counts as 0.
    void numberIfSet(std::string_view name, double value) {
        if (value != 0) number(name, value);  // NaN too, which then fails
    }
    void boolean(std::string_view name, bool value) { key(name) += value ? "true" : "false"; }
    void booleanIfPresent(std::string_view name, const std::optional<bool>& value) {
        if (value) boolean(name, *value);
    }

private:
    std::string& out_;
    bool& finite_;
    bool first_ = true;
};

// An always-written list: null when empty, else an array of objects.
template <class T, class Fn>
void writeList(ObjectWriter& w, std::string_view name, const std::vector<T>& items,
               std::string& out, bool& finite, Fn writeItem) {
    w.key(name);
    if (items.empty()) {
        out += "null";
        return;
    }
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        ObjectWriter item(out, finite);
        writeItem(item, items[i]);
    }
    out += ']';
}

}  // namespace

Result<std::string> writePayloadJson(const Payload& p) {
    std::string out;
    out.reserve(1024);
    bool finite = true;
    {
        ObjectWriter w(out, finite);
        w.whole("v", p.V);
        w.text("c", p.Code);
        w.text("t", p.T);
        {
            w.key("sys");
            ObjectWriter s(out, finite);
            s.textIfSet("mfr", p.Sys.Mfr);
            s.textIfSet("model", p.Sys.Model);
            s.textIfSet("fam", p.Sys.Fam);
            s.text("type", p.Sys.Type);
        }
        {
            w.key("os");
            ObjectWriter o(out, finite);
            o.textIfSet("name", p.OS.Name);
            o.textIfSet("ver", p.OS.Ver);
            o.textIfSet("build", p.OS.Build);
            o.textIfSet("disp", p.OS.Disp);
            o.textIfSet("arch", p.OS.Arch);
        }
        {
            w.key("cpu");
            ObjectWriter c(out, finite);
            c.textIfSet("name", p.CPU.Name);
            c.wholeIfSet("cores", p.CPU.Cores);
            c.wholeIfSet("threads", p.CPU.Threads);
            c.wholeIfSet("mhz", p.CPU.MHz);
            c.wholeIfSet("n", p.CPU.N);
        }
        {
            w.key("ram");
            ObjectWriter r(out, finite);
            r.number("gb", p.RAM.GB);
            r.wholeIfSet("slots", p.RAM.Slots);
            if (!p.RAM.Sticks.empty()) {
                writeList(r, "sticks", p.RAM.Sticks, out, finite,
                          [](ObjectWriter& s, const Stick& stick) {
                              s.number("gb", stick.GB);
                              s.wholeIfSet("mhz", stick.MHz);
                              s.textIfSet("type", stick.Type);
                              s.textIfSet("mfr", stick.Mfr);
                          });
            }
        }
        writeList(w, "gpu", p.GPU, out, finite, [](ObjectWriter& g, const GPU& gpu) {
            g.text("name", gpu.Name);
            g.numberIfSet("vram", gpu.VRAM);
        });
        writeList(w, "disks", p.Disks, out, finite, [](ObjectWriter& d, const Disk& disk) {
            d.textIfSet("model", disk.Model);
            d.text("kind", disk.Kind);
            d.textIfSet("bus", disk.Bus);
            d.number("gb", disk.GB);
            d.textIfSet("health", disk.Health);
        });
        writeList(w, "vols", p.Vols, out, finite, [](ObjectWriter& v, const Vol& vol) {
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
            w.key("bat");
            ObjectWriter b(out, finite);
            b.wholeIfSet("design", p.Bat->Design);
            b.wholeIfSet("full", p.Bat->Full);
            b.wholeIfSet("cycles", p.Bat->Cycles);
        }
        w.booleanIfPresent("sb", p.SB);
        w.textIfSet("tpm", p.TPM);
        if (p.Up) w.number("up", *p.Up);
        if (p.M) {
            const M& m = *p.M;
            w.key("m");
            ObjectWriter h(out, finite);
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
