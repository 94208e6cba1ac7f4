#include "scan/payload/build_payload.h"

#include <algorithm>
#include <limits>

#include "scan/common/text.h"
#include "scan/payload/computer_id.h"
#include "scan/payload/health.h"
#include "scan/payload/list.h"
#include "scan/payload/normalize.h"
#include "scan/payload/raw_reader.h"
#include "scan/payload/storage.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxSticks = 16;
constexpr std::size_t kMaxGPUs = 4;

std::string typeFromChassis(const rawScan& raw) {
    std::string type;
    forEachEntry<double>(raw.Sys.Chassis, [&](double code) {
        if (!type.empty()) return;
        switch (wholePart(code).value_or(0)) {
            case 3: case 4: case 5: case 6: case 7: case 15: case 16: case 17:
            case 23: case 24: case 35: case 36:
                type = "desktop";
                break;
            case 8: case 9: case 10: case 11: case 12: case 14: case 18: case 21:
            case 30: case 31: case 32:
                type = "laptop";
                break;
            case 13:
                type = "aio";
                break;
            default:
                break;
        }
    });
    if (!type.empty()) return type;
    switch (wholePart(raw.Sys.PCType).value_or(0)) {
        case 1: case 3: return "desktop";
        case 2: return "laptop";
        default: break;
    }
    if (raw.Bat && raw.Bat->Design > 0) return "laptop";
    return "unknown";
}

void buildOS(const rawOS& os, OS& out) {
    out.Name = clean(os.Name, 60);
    out.Ver = clean(os.Ver, 20);
    out.Build = clean(os.Build, 10);
    out.Disp = clean(os.Disp, 10);
    out.Arch = clean(os.Arch, 12);
    if (os.UBR > 0 && !out.Build.empty()) {
        // Windows reports revisions far below 2^31; larger ones are capped.
        out.Build += "." + std::to_string(clampInt(os.UBR, std::numeric_limits<int>::max()));
    }
}

void buildCPU(ListValue cpus, CPU& out) {
    int entries = 0;
    forEachEntry<rawCPU>(cpus, [&](rawCPU&& cpu) {
        if (entries == 0) {
            out.Name = clean(cpu.Name, 70);
            out.MHz = clampInt(cpu.MHz, 10000);
        }
        // Sums saturate: a record with absurdly many entries must not overflow.
        out.Cores = static_cast<int>(std::min<long long>(
            static_cast<long long>(out.Cores) + clampInt(cpu.Cores, 512),
            std::numeric_limits<int>::max()));
        out.Threads = static_cast<int>(std::min<long long>(
            static_cast<long long>(out.Threads) + clampInt(cpu.Threads, 1024),
            std::numeric_limits<int>::max()));
        if (entries < std::numeric_limits<int>::max()) ++entries;
    });
    out.N = entries > 1 ? entries : 0;
}

void buildRAM(const rawRAM& ram, RAM& out) {
    out.GB = round1(ram.GB);
    out.Slots = clampInt(ram.Slots, 64);
    for (const rawStick& stick : list<rawStick>(ram.Sticks, kMaxSticks))
        out.Sticks.push_back({round1(stick.GB), clampInt(stick.MHz, 20000),
                              clean(stick.Type, 8), clean(stick.Mfr, 20)});
}

void buildGPUs(ListValue gpus, std::vector<GPU>& out) {
    for (const rawGPU& gpu : list<rawGPU>(gpus, kMaxGPUs)) {
        std::string name = clean(gpu.Name, 70);
        if (!name.empty()) out.push_back({std::move(name), round1(gpu.VRAM)});
    }
}

// "none" means the collector could read the device list and found no TPM;
// it is kept so the site can tell that from "not checked" (absent).
std::string buildTPM(const std::string& tpm) {
    std::string cleaned = clean(tpm, 8);
    if (cleaned.empty() && toLowerSimple(cleanKeepingPlaceholders(tpm, 8)) == "none")
        return "none";
    return cleaned;
}

}  // namespace

Result<Payload> BuildPayload(std::string_view raw, std::string_view code,
                             const ZonedTime& now, SeekPenaltyFn seekPenalty) {
    Result<rawScan> read = readRawScan(raw);
    if (!read.ok()) return Error::Wrap("could not read scan output: ", read.error());
    const rawScan& scan = read.value();

    Payload p;
    p.V = 1;
    p.Code = std::string(code);
    p.T = utcRfc3339(now);

    p.Sys.Mfr = clean(scan.Sys.Mfr, 40);
    p.Sys.Model = clean(scan.Sys.Model, 60);
    p.Sys.Fam = clean(scan.Sys.Family, 40);
    p.Sys.Type = typeFromChassis(scan);

    buildOS(scan.OS, p.OS);
    buildCPU(scan.CPU, p.CPU);
    buildRAM(scan.RAM, p.RAM);
    buildGPUs(scan.GPU, p.GPU);

    DiskIndex diskIndex;
    addDrives(p, list<rawDisk>(scan.Disks, kMaxDrives), diskIndex, seekPenalty);
    addVolumes(p, list<rawVol>(scan.Vols, kMaxVolumeEntries), diskIndex);

    if (scan.Bat && (scan.Bat->Design > 0 || scan.Bat->Full > 0))
        p.Bat = Bat{clampInt(scan.Bat->Design, 1000000), clampInt(scan.Bat->Full, 1000000),
                    clampInt(scan.Bat->Cycles, 100000)};
    p.SB = scan.SB;
    if (scan.TPM) p.TPM = buildTPM(*scan.TPM);
    if (scan.Up && *scan.Up >= 0) p.Up = round1(*scan.Up);
    p.M = buildM(scan.M, now);
    if (scan.HW) p.CID = computerID(scan.HW->U, scan.HW->G);
    return p;
}

}  // namespace velmora
