// The raw record through BuildPayload and ScanURL. For every record that
// reads: each text keeps its byte limit and each number its range; the link
// is built unless a number is not finite; and the link decodes back to the
// payload's JSON text, which is valid UTF-8 and which the strict reader
// accepts.
//
// With VELMORA_FUZZ_PAYLOADS set to a file name, each payload's JSON text is
// appended to it as one line, for the schema check.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/utf8_check.h"
#include "scan/json/json_syntax.h"
#include "scan/payload/build_payload.h"
#include "scan/payload/payload_json.h"
#include "scan/payload/raw_reader.h"
#include "scan/payload/scan_url.h"
#include "scan/payload/seek_penalty.h"
#include "tests/support/base64url.h"

namespace {

using namespace velmora;

// 2024-03-05T14:07:09Z, two hours east of UTC: biosYear may reach 2025.
constexpr ZonedTime kNow{1709647629, 7200};

// Some drives answer, some do not: both paths of the drive step run.
SeekPenaltyAnswer fakeProbe(const std::string& number) {
    // The answer depends on the number's text alone, so an input behaves the same when replayed:
    // "3" gives {true, true}, "9" gives {true, false} and "12" gives {false, true}.
    return {number.size() % 2 == 1, number.back() != '9'};
}

bool oneOf(const std::string& s, std::initializer_list<const char*> values) {
    for (const char* v : values)
        if (s == v) return true;
    return false;
}

bool within(int x, int lo, int hi) { return x >= lo && x <= hi; }

// An absent value passes; a present one must lie within the bounds, both ends included.
bool optWithin(const std::optional<int>& x, int lo, int hi) { return !x || within(*x, lo, hi); }

// Has to agree exactly with ScanURL's refusal, since the target compares the two. A new
// floating-point field that the writer rejects when it isn't finite must be added here too.
bool allFinite(const Payload& p) {
    bool ok = std::isfinite(p.RAM.GB) && (!p.Up || std::isfinite(*p.Up));
    for (const Stick& s : p.RAM.Sticks) ok = ok && std::isfinite(s.GB);
    for (const GPU& g : p.GPU) ok = ok && std::isfinite(g.VRAM);
    for (const Disk& d : p.Disks) ok = ok && std::isfinite(d.GB);
    for (const Vol& v : p.Vols) ok = ok && std::isfinite(v.GB) && std::isfinite(v.Free);
    return ok;
}

void checkRanges(const Payload& p) {
    constexpr int kMax = 2147483647;
    // The time text is in UTC, so the two-hour offset in kNow must not shift it.
    FUZZ_CHECK(p.V == 1 && p.Code == "123456" && p.T == "2024-03-05T14:07:09Z");
    FUZZ_CHECK(p.Sys.Mfr.size() <= 40 && p.Sys.Model.size() <= 60 && p.Sys.Fam.size() <= 40);
    FUZZ_CHECK(oneOf(p.Sys.Type, {"desktop", "laptop", "aio", "unknown"}));
    FUZZ_CHECK(p.OS.Name.size() <= 60 && p.OS.Ver.size() <= 20 && p.OS.Build.size() <= 21 &&
               p.OS.Disp.size() <= 10 && p.OS.Arch.size() <= 12);
    // N may be 0 or at least 2; a value of 1 fails.
    FUZZ_CHECK(p.CPU.Name.size() <= 70 && within(p.CPU.Cores, 0, kMax) &&
               within(p.CPU.Threads, 0, kMax) && within(p.CPU.MHz, 0, 10000) &&
               (p.CPU.N == 0 || within(p.CPU.N, 2, kMax)));
    FUZZ_CHECK(within(p.RAM.Slots, 0, 64) && p.RAM.Sticks.size() <= 16);
    for (const Stick& s : p.RAM.Sticks)
        FUZZ_CHECK(within(s.MHz, 0, 20000) && s.Type.size() <= 8 && s.Mfr.size() <= 20);
    FUZZ_CHECK(p.GPU.size() <= 4);
    for (const GPU& g : p.GPU) FUZZ_CHECK(!g.Name.empty() && g.Name.size() <= 70);
    FUZZ_CHECK(p.Disks.size() <= 8);
    for (const Disk& d : p.Disks) {
        FUZZ_CHECK(d.Model.size() <= 50 && d.Bus.size() <= 12 && d.Health.size() <= 12);
        FUZZ_CHECK(oneOf(d.Kind, {"SSD", "HDD", "Unknown"}));
        // Sizes must come out whole. Non-finite values are let through here because NaN never
        // equals itself; the link check deals with them.
        FUZZ_CHECK(!std::isfinite(d.GB) || d.GB == std::trunc(d.GB));
    }
    FUZZ_CHECK(p.Vols.size() <= 12);
    for (const Vol& v : p.Vols) {
        // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
        // the upper bound.
        FUZZ_CHECK(v.L.size() == 2 && v.L[1] == ':' && v.L[0] > ' ' && v.L[0] < 0x7F);
        FUZZ_CHECK(oneOf(v.Kind, {"", "SSD", "HDD", "Unknown"}) && v.Bus.size() <= 12);
        FUZZ_CHECK(oneOf(v.Loc, {"", "net", "virt", "ext", "int"}));
        // D counts from 1 and 0 means no drive, so D = 3 refers to Disks[2]. This bound must be
        // checked before the next line uses D as an index.
        FUZZ_CHECK(within(v.D, 0, static_cast<int>(p.Disks.size())));
        if (v.D > 0) FUZZ_CHECK(v.Kind == p.Disks[static_cast<std::size_t>(v.D) - 1].Kind);
    }
    if (p.Bat)
        FUZZ_CHECK(within(p.Bat->Design, 0, 1000000) && within(p.Bat->Full, 0, 1000000) &&
                   within(p.Bat->Cycles, 0, 100000));
    FUZZ_CHECK(p.TPM.size() <= 8);
    // Written as a negation so that NaN passes; finiteness is checked later, against the link.
    if (p.Up) FUZZ_CHECK(!(*p.Up < 0));
    if (p.M) {
        const M& m = *p.M;
        // Where the lower bound is 1, a zero fails: such a figure must be left out instead.
        FUZZ_CHECK(optWithin(m.CPULoad, 0, 100) && optWithin(m.RAMUsed, 1, 100) &&
                   optWithin(m.Startup, 0, 500) && optWithin(m.DiskW, 1, 20000) &&
                   optWithin(m.DiskR, 1, 20000) && optWithin(m.TempC, 15, 110) &&
                   optWithin(m.UpdDays, 0, 5000) && optWithin(m.BIOSYear, 1995, 2025) &&
                   optWithin(m.AVCount, 0, 20) && optWithin(m.AVOn, 0, 20) &&
                   optWithin(m.DefSigDays, 0, 5000));
        // M may be present only if it carries something. For the numeric figures presence counts,
        // not value, so a CPULoad of 0 is enough.
        FUZZ_CHECK(m.CPULoad || m.RAMUsed || m.Startup || m.DiskW || m.DiskR || m.TempC ||
                   m.UpdDays || m.BIOSYear || m.FastBoot || m.AVCount || m.AVOn || m.DefOn ||
                   m.DefSigDays || m.OneDrive);
    }
    FUZZ_CHECK(p.CID.empty() ||
               (p.CID.size() == 32 && p.CID.find_first_not_of("0123456789abcdef") == std::string::npos));
}

void record(const std::string& json) {
    // Opened once, on the first call, and kept for the whole process. If the variable is unset or
    // the file can't be opened, the pointer stays null and later calls do nothing.
    static std::FILE* out = [] {
        const char* path = std::getenv("VELMORA_FUZZ_PAYLOADS");
        return path ? std::fopen(path, "ab") : nullptr;
    }();
    if (out == nullptr) return;
    std::fwrite(json.data(), 1, json.size(), out);
    std::fputc('\n', out);
    // A failed check ends in abort, which need not flush stdio buffers; flushing now keeps the
    // lines already written.
    std::fflush(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view raw = fuzz::bytesOf(data, size);
    const Result<Payload> built = BuildPayload(raw, "123456", kNow, fakeProbe);
    if (!built.ok()) {
        FUZZ_CHECK(built.error().text().starts_with("could not read scan output: "));
        // The one failure allowed is a record that can't be read: the reader must refuse the same
        // bytes on its own. BuildPayload may not reject a record that reads.
        FUZZ_CHECK(!readRawScan(raw).ok());
        return 0;
    }
    const Payload& p = built.value();
    checkRanges(p);

    const Result<std::string> link = ScanURL(p);
    // Checked both ways: a finite payload must give a link, and a non-finite one must not.
    FUZZ_CHECK(link.ok() == allFinite(p));
    if (!link.ok()) return 0;
    const std::string prefix = "https://";
    const std::size_t at = link.value().find("/#scan=");
    FUZZ_CHECK(link.value().starts_with(prefix) && at != std::string::npos);
    // 7 is the length of "/#scan=", so decoding starts right after the equals sign.
    const std::optional<std::string> decoded =
        testing::decodeBase64Url(std::string_view(link.value()).substr(at + 7));
    FUZZ_CHECK(decoded.has_value());
    const std::string& json = *decoded;
    FUZZ_CHECK(json == writePayloadJson(p).value());
    FUZZ_CHECK(fuzz::validUtf8(json));
    // checkJsonSyntax returns something only when it finds a problem, so an empty result is a
    // pass.
    FUZZ_CHECK(!checkJsonSyntax(json));
    FUZZ_CHECK(json.find_first_of("<>&") == std::string::npos);
    // The payload's own JSON must also read as a raw record. Only acceptance is checked, not what
    // the reader makes of it.
    FUZZ_CHECK(readRawScan(json).ok());
    // Reached only after the checks above hold, so the schema check gets no payload that failed
    // here.
    record(json);
    return 0;
}
