#include "scan/payload/build_payload.h"

#include <algorithm>
#include <limits>

#include "scan/common/text.h"
#include "scan/payload/computer_id.h"
#include "scan/payload/fill_members.h"
#include "scan/payload/health.h"
#include "scan/payload/list.h"
#include "scan/payload/normalize.h"
#include "scan/payload/raw_reader.h"
#include "scan/payload/storage.h"

namespace velmora {
namespace {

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

void buildOS(const rawOS& os, OS& out, int localYear) {
    fillFromRaw(os, out, localYear);
    if (os.UBR > 0 && !out.Build.empty()) {
        // Windows reports revisions far below 2^31; larger ones are capped.
        out.Build += "." + std::to_string(clampInt(os.UBR, std::numeric_limits<int>::max()));
    }
}

// Sums saturate: a record with absurdly many entries must not overflow.
int addSaturating(int sum, double entry, int maxEach) {
    return static_cast<int>(std::min<long long>(
        static_cast<long long>(sum) + clampInt(entry, maxEach), std::numeric_limits<int>::max()));
}

void buildCPU(ListValue cpus, CPU& out, int localYear) {
    constexpr int kMaxCoresEach = static_cast<int>(*ruleOf(&CPU::Cores).maxEach);
    constexpr int kMaxThreadsEach = static_cast<int>(*ruleOf(&CPU::Threads).maxEach);
    int entries = 0;
    forEachEntry<rawCPU>(cpus, [&](rawCPU&& cpu) {
        if (entries == 0) fillFromRaw(cpu, out, localYear);  // name and clock
        out.Cores = addSaturating(out.Cores, cpu.Cores, kMaxCoresEach);
        out.Threads = addSaturating(out.Threads, cpu.Threads, kMaxThreadsEach);
        if (entries < std::numeric_limits<int>::max()) ++entries;
    });
    out.N = entries > 1 ? entries : 0;
}

void buildRAM(const rawRAM& ram, RAM& out, int localYear) {
    fillFromRaw(ram, out, localYear);
    for (const rawStick& stick : list<rawStick>(ram.Sticks, kMaxSticks))
        fillFromRaw(stick, out.Sticks.emplace_back(), localYear);
}

void buildGPUs(ListValue gpus, std::vector<GPU>& out, int localYear) {
    for (const rawGPU& gpu : list<rawGPU>(gpus, kMaxGPUs)) {
        GPU built;
        fillFromRaw(gpu, built, localYear);
        if (!built.Name.empty()) out.push_back(std::move(built));
    }
}

// "none" means the collector could read the device list and found no TPM;
// it is kept so the site can tell that from "not checked" (absent).
std::string buildTPM(const std::string& tpm) {
    constexpr std::size_t kLimit = ruleOf(&Payload::TPM).limit;
    std::string cleaned = clean(tpm, kLimit);
    if (cleaned.empty() && toLowerSimple(cleanKeepingPlaceholders(tpm, kLimit)) == "none")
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
    const int year = localYear(now);

    fillFromRaw(scan.Sys, p.Sys, year);
    p.Sys.Type = typeFromChassis(scan);

    buildOS(scan.OS, p.OS, year);
    buildCPU(scan.CPU, p.CPU, year);
    buildRAM(scan.RAM, p.RAM, year);
    buildGPUs(scan.GPU, p.GPU, year);

    DiskIndex diskIndex;
    addDrives(p, list<rawDisk>(scan.Disks, kMaxDrives), diskIndex, year, seekPenalty);
    addVolumes(p, list<rawVol>(scan.Vols, kMaxVolumeEntries), diskIndex, year);

    if (scan.Bat && (scan.Bat->Design > 0 || scan.Bat->Full > 0))
        fillFromRaw(*scan.Bat, p.Bat.emplace(), year);
    fillFromRaw(scan, p, year);  // Secure Boot
    if (scan.TPM) p.TPM = buildTPM(*scan.TPM);
    if (scan.Up && *scan.Up >= *ruleOf(&Payload::Up).min) p.Up = round1(*scan.Up);
    p.M = buildM(scan.M, now);
    if (scan.HW) p.CID = computerID(scan.HW->U, scan.HW->G);
    return p;
}

}  // namespace velmora
