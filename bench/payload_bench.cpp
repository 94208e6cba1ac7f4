// Cost of turning a raw scan record into the results link.
//   build/bench/velmora_bench
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "scan/payload/build_payload.h"
#include "scan/payload/scan_url.h"

namespace velmora {
namespace {

// A fixed moment, one hour east of UTC, so that repeated runs do the same work whatever the clock
// says.
const ZonedTime kNow{1765000000, 3600};

std::string sampleRecord() {
    // Binary mode keeps the bytes as stored, without newline translation on Windows. A file that
    // can't be opened gives an empty record here, not an error; linkFrom then deals with whatever
    // BuildPayload makes of it.
    std::ifstream in(VELMORA_SOURCE_DIR "/samples/scan.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The most a record can carry into the payload: 8 drives, 12 volumes, every
// health figure, both identifiers, 16 memory modules, 4 graphics adapters.
std::string fullRecord() {
    std::string r = R"({"sys":{"mfr":"Micro-Star International Co., Ltd.","model":"MS-7C91",)"
                    R"("family":"To be filled by O.E.M.","pcType":1,"chassis":[3]},)"
                    R"("os":{"name":"Microsoft Windows 10 Pro","ver":"10.0.19045","build":"19045",)"
                    R"("disp":"22H2","ubr":3803,"arch":"64-bit"},"cpu":[)";
    for (int i = 0; i < 2; ++i)
        r += R"({"name":"AMD Ryzen 9 5950X 16-Core Processor            ","cores":16,"threads":32,"mhz":3401},)";
    // Each pass leaves a trailing comma, and the last one is overwritten by the closing bracket.
    // This holds for all the lists built this way, so a loop must run at least once: with no
    // entries the opening bracket would be lost.
    r.back() = ']';
    r += R"(,"ram":{"gb":127.9,"slots":16,"sticks":[)";
    for (int i = 0; i < 16; ++i)
        r += R"({"gb":8,"mhz":3200,"type":"DDR4","mfr":"G Skill Intl","ff":8},)";
    r.back() = ']';
    r += R"(},"gpu":[)";
    // The j delimiter is needed because the name ends in a parenthesis followed by a quote, which
    // would close a plain raw string early.
    for (int i = 0; i < 4; ++i)
        r += R"j({"name":"NVIDIA GeForce RTX 3080 (TM)","vram":10,"drv":"31.0.15.3623"},)j";
    r.back() = ']';
    r += R"(,"disks":[)";
    // One bus name per drive index, so the list must stay as long as the drive count below.
    const char* buses[] = {"NVMe", "SATA", "USB", "SAS", "RAID", "SCSI", "SD", "Unknown"};
    for (int i = 0; i < 8; ++i)
        r += R"({"model":"Samsung SSD 980 PRO 1TB","media":")" + std::string(i % 2 ? "HDD" : "SSD") +
             R"(","bus":")" + buses[i] + R"(","gb":931.51,"health":"Healthy","num":")" +
             std::to_string(i) + R"("},)";
    r.back() = ']';
    r += R"(,"vols":[)";
    // Letters run from C to N. Drive numbers wrap at 8, so volume K (i = 8) points at drive 0
    // again, with the same bus name as that drive.
    for (int i = 0; i < 12; ++i)
        r += R"({"l":")" + std::string(1, char('C' + i)) + R"(:","gb":465.1,"free":120.45,"sys":)" +
             (i == 0 ? "true" : "false") + R"(,"dt":3,"pok":true,"dn":")" + std::to_string(i % 8) +
             R"(","dbus":")" + buses[i % 8] + R"("},)";
    r.back() = ']';
    r += R"(,"bat":{"design":57000,"full":49810,"cycles":312,"charge":84},"sb":true,"tpm":"2.0",)"
         R"("up":26.4,"m":{"cpuLoad":7.5,"ramUsed":48.2,"startup":9,"diskW":812.4,"diskR":1650.9,)"
         R"("tempC":48,"updDays":6,"biosYear":2023,"fastBoot":true,"avCount":1,"avOn":1,)"
         R"("defOn":true,"defSigDays":0.4,"oneDrive":true},)"
         R"("hw":{"u":"4C4C4544-0042-3510-8052-B4C04F4E5A32","g":"6f0d2a71-5d2c-4a39-9d1e-0b6a3c5e8f11"}})";
    return r;
}

// A record tens of megabytes long: a processor list of a million entries.
std::string largeRecord() {
    std::string r = R"({"ram":{"gb":16},"cpu":[)";
    // An entry is 88 bytes, which makes the record about 88 million bytes.
    for (int i = 0; i < 1'000'000; ++i)
        r += R"j({"name":"Intel(R) Xeon(R) CPU E5-2690 v4 @ 2.60GHz","cores":14,"threads":28,"mhz":2600},)j";
    r.back() = ']';
    r += "}";
    return r;
}

// The record is built by the caller before the loop starts the timer, so only BuildPayload and
// ScanURL are measured.
void linkFrom(benchmark::State& state, const std::string& raw) {
    for (auto _ : state) {
        auto payload = BuildPayload(raw, "123456", kNow);
        if (!payload.ok()) {
            // SkipWithError doesn't leave the loop by itself, hence the return. No byte rate is
            // set for a failed run.
            state.SkipWithError(payload.error().text().c_str());
            return;
        }
        auto url = ScanURL(payload.value());
        // Without this the compiler could drop work whose result is never used.
        benchmark::DoNotOptimize(url);
    }
    // The rate counts raw input bytes, not the length of the link.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
}

void BM_TypicalRecord(benchmark::State& state) { linkFrom(state, sampleRecord()); }
void BM_FullRecord(benchmark::State& state) { linkFrom(state, fullRecord()); }
void BM_LargeRecord(benchmark::State& state) { linkFrom(state, largeRecord()); }

BENCHMARK(BM_TypicalRecord);
BENCHMARK(BM_FullRecord);
BENCHMARK(BM_LargeRecord)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
