/*
 * Compares the exact text writePayloadJson gives for payloads filled in by hand, so member order
 * and the choice between writing and omitting a member are both pinned. The same payload type then
 * goes through ScanURL, which puts the JSON in base64url form after "/#scan=". One test decodes
 * that part and compares it with the writer's own output, and a number that JSON cannot hold must
 * make both calls fail.
 */
#include "scan/payload/payload_json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "scan/common/build_config.h"
#include "scan/payload/scan_url.h"
#include "tests/support/base64url.h"

namespace velmora {
namespace {

// A failed write is recorded here and gives an empty string, so the caller's comparison fails too
// instead of reading a missing value. The streamed error text is evaluated only when the check
// fails.
std::string write(const Payload& p) {
    auto r = writePayloadJson(p);
    EXPECT_TRUE(r.ok()) << r.error().text();
    return r.ok() ? r.value() : std::string();
}

// Empty lists are written as null and empty os and cpu objects as {}, while ram keeps its zero gb.
// Members such as "bat", "up" and "cid" are absent because nothing set them.
TEST(PayloadJson, EmptyPayloadWritesOnlyTheAlwaysMembers) {
    Payload p;
    p.Code = "123456";
    p.T = "2024-03-05T14:07:09Z";
    p.Sys.Type = "unknown";
    EXPECT_EQ(write(p),
              R"({"v":1,"c":"123456","t":"2024-03-05T14:07:09Z","sys":{"type":"unknown"},)"
              R"("os":{},"cpu":{},"ram":{"gb":0},"gpu":null,"disks":null,"vols":null})");
}

TEST(PayloadJson, FullPayloadInMemberOrder) {
    Payload p;
    p.Code = "000001";
    p.T = "2026-01-01T00:00:00Z";
    p.Sys = {"Dell & Co", "XPS", "Fam", "laptop"};
    p.OS = {"Windows", "10.0", "19045.3803", "22H2", "64-bit"};
    p.CPU = {"CPU", 4, 8, 2400, 2};
    // The blank second stick shows which of its members may drop out: only "gb" survives, giving
    // {"gb":0}.
    p.RAM = {15.9, 2, {{8, 3200, "DDR4", "Micron"}, {0, 0, "", ""}}};
    p.GPU = {{"GPU", 0}, {"GPU2", 4}};
    p.Disks = {{"", "SSD", "", 477, ""}};
    // In the second volume the false flag, the empty texts and the final 0 disappear, but gb and
    // free stay, and the negative zero keeps its sign as -0.
    p.Vols = {{"C:", 475.7, 201.3, true, "SSD", "NVMe", "int", 1}, {"D:", 0, -0.0, false, "", "", "", 0}};
    // From here on presence decides, not value: a set but empty Bat gives {}, and a set false or 0
    // is still written.
    p.Bat = Bat{};
    p.SB = false;
    p.TPM = "2.0";
    p.Up = 0;
    M m;
    m.CPULoad = 0;
    m.FastBoot = false;
    m.OneDrive = true;
    p.M = m;
    p.CID = "abc";
    EXPECT_EQ(write(p),
              R"({"v":1,"c":"000001","t":"2026-01-01T00:00:00Z",)"
              R"("sys":{"mfr":"Dell \u0026 Co","model":"XPS","fam":"Fam","type":"laptop"},)"
              R"("os":{"name":"Windows","ver":"10.0","build":"19045.3803","disp":"22H2","arch":"64-bit"},)"
              R"("cpu":{"name":"CPU","cores":4,"threads":8,"mhz":2400,"n":2},)"
              R"("ram":{"gb":15.9,"slots":2,"sticks":[{"gb":8,"mhz":3200,"type":"DDR4","mfr":"Micron"},{"gb":0}]},)"
              R"("gpu":[{"name":"GPU"},{"name":"GPU2","vram":4}],)"
              R"("disks":[{"kind":"SSD","gb":477}],)"
              R"("vols":[{"l":"C:","gb":475.7,"free":201.3,"sys":true,"kind":"SSD","bus":"NVMe","loc":"int","d":1},)"
              R"({"l":"D:","gb":0,"free":-0}],)"
              R"("bat":{},"sb":false,"tpm":"2.0","up":0,)"
              R"("m":{"cpuLoad":0,"fastBoot":false,"oneDrive":true},"cid":"abc"})");
}

// Negative zero equals zero, so "vram" is dropped, unlike a volume's "free", which is written even
// then.
TEST(PayloadJson, OptionalFloatsOmitNegativeZeroToo) {
    Payload p;
    p.GPU = {{"G", -0.0}};
    EXPECT_NE(write(p).find(R"("gpu":[{"name":"G"}])"), std::string::npos);
}

TEST(PayloadJson, NonFiniteNumbersMakeTheWriteFail) {
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        Payload p;
        // The bad number sits in a member that is written even when zero, so it cannot slip by as
        // an omitted one.
        p.Vols = {{"C:", 1, bad, false, "", "", "", 0}};
        const auto r = writePayloadJson(p);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error().text(), "cannot write a number that is not finite");
        EXPECT_FALSE(ScanURL(p).ok());
    }
}

TEST(ScanUrl, HostThenUrlSafeBase64WithoutPadding) {
    Payload p;
    p.Code = "123456";
    p.Sys.Model = "\xFF\xFE?>>";  // bytes that need 62 and 63 of the alphabet
    const auto url = ScanURL(p);
    ASSERT_TRUE(url.ok());
    const std::string prefix = "https://" + std::string(kResultsHost) + "/#scan=";
    ASSERT_EQ(url.value().rfind(prefix, 0), 0u) << url.value();
    const std::string encoded = url.value().substr(prefix.size());
    EXPECT_EQ(encoded.find_first_of("=+/"), std::string::npos) << encoded;
    // These 26 characters carry 156 bits: the 19 bytes shown at the end of the line and the top
    // four bits of the comma after them.
    EXPECT_EQ(encoded.rfind("eyJ2IjoxLCJjIjoiMTIzNDU2Ii", 0), 0u);  // {"v":1,"c":"123456"
}

TEST(ScanUrl, EncodingUsesMinusAndUnderscore) {
    // Five '?' in a row hold one whole three-byte group, whatever the
    // offset, which encodes as "Pz8_"; five '~' hold "fn5-".
    Payload p;
    p.Code = "123456";
    // The low six bits of "?" (0x3F) are 63, which is "_", and those of "~" (0x7E) are 62, which
    // is "-". A group made of three equal bytes ends in that character.
    p.Sys.Model = "?????~~~~~";
    const auto url = ScanURL(p);
    ASSERT_TRUE(url.ok());
    // The 6 is the length of "#scan=".
    const std::string encoded = url.value().substr(url.value().find("#scan=") + 6);
    EXPECT_NE(encoded.find('-'), std::string::npos) << encoded;
    EXPECT_NE(encoded.find('_'), std::string::npos) << encoded;
    EXPECT_EQ(encoded.find_first_of("=+/"), std::string::npos) << encoded;
    EXPECT_EQ(testing::decodeBase64Url(encoded), writePayloadJson(p).value());
}

}  // namespace
}  // namespace velmora
