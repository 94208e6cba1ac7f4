// The raw record through BuildPayload and ScanURL. For every record that
// reads: each member keeps the rule declared for it (byte limit, range,
// value set, list length); the link is built unless a number is not finite;
// and the link decodes back to the payload's JSON text, which is valid UTF-8
// and which the strict reader accepts.
//
// With VELMORA_FUZZ_PAYLOADS set to a file name, each payload's JSON text is
// appended to it as one line, for the schema check.
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
#include "tests/support/payload_rules.h"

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

// Each member keeps the rule payload_members.h declares for it; beyond
// those, what ties members together.
void checkRanges(const Payload& p) {
    FUZZ_CHECK(testing::ruleBreaks(p, localYear(kNow)).empty());
    FUZZ_CHECK(p.Code == "123456" && p.T == "2024-03-05T14:07:09Z");
    for (const GPU& g : p.GPU) FUZZ_CHECK(!g.Name.empty());
    for (const Vol& v : p.Vols) {
        FUZZ_CHECK(v.L.size() == 2 && v.L[1] == ':' && v.L[0] > ' ' && v.L[0] < 0x7F);
        FUZZ_CHECK(static_cast<std::size_t>(v.D) <= p.Disks.size());
        if (v.D > 0) FUZZ_CHECK(v.Kind == p.Disks[static_cast<std::size_t>(v.D) - 1].Kind);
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
