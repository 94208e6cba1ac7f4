#include "scan/payload/build_payload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scan/payload/payload_json.h"
#include "tests/unit/fake_seek_penalty.h"

namespace velmora {
namespace {

// 2024-03-05T14:07:09Z, read in a zone two hours east of UTC.
const ZonedTime kNow{1709647629, 7200};

Payload build(const std::string& raw) {
    auto r = BuildPayload(raw, "123456", kNow);
    EXPECT_TRUE(r.ok()) << raw << ": " << r.error().text();
    return r.ok() ? r.value() : Payload{};
}

std::string json(const std::string& raw) {
    auto w = writePayloadJson(build(raw));
    return w.ok() ? w.value() : w.error().text();
}

TEST(BuildPayload, NullRecordGivesTheBarePayload) {
    EXPECT_EQ(json("null"),
              R"({"v":1,"c":"123456","t":"2024-03-05T14:07:09Z","sys":{"type":"unknown"},)"
              R"("os":{},"cpu":{},"ram":{"gb":0},"gpu":null,"disks":null,"vols":null})");
}

TEST(BuildPayload, ReadFailureIsWrappedWithTheReaderErrorAsCause) {
    const auto r = BuildPayload(R"({"sys":{"pcType":"2"}})", "123456", kNow);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(),
              R"(could not read scan output: "sys.pcType" is a string, not a number)");
    EXPECT_EQ(r.error().cause().text(), R"("sys.pcType" is a string, not a number)");
    EXPECT_FALSE(BuildPayload("[1] [2]", "1", kNow).ok());
    EXPECT_FALSE(BuildPayload("[]", "1", kNow).ok());
}

TEST(BuildPayload, TypeRule) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"sys":{"chassis":[1,9,3]}})", "laptop"},
        {R"({"sys":{"chassis":[10],"pcType":1}})", "laptop"},
        {R"({"sys":{"chassis":[2],"pcType":2}})", "laptop"},
        {R"({"sys":{"chassis":[],"pcType":3}})", "desktop"},
        {R"({"sys":{"chassis":[3.9]}})", "desktop"},
        {R"({"sys":{"chassis":13}})", "aio"},
        {R"({"sys":{"chassis":[17,18]}})", "desktop"},
        {R"({"sys":{"chassis":[-3,4294967299,21]}})", "laptop"},  // out of 32-bit range matches nothing
        {R"({"sys":{"chassis":"10","pcType":1.7}})", "desktop"},
        {R"({"sys":{"pcType":0},"bat":{"design":500}})", "laptop"},
        {R"({"sys":{"pcType":0},"bat":{"design":0,"full":400}})", "unknown"},
        {R"({"sys":{"pcType":4}})", "unknown"},
        {R"({"sys":{"pcType":-1e300}})", "unknown"},
    };
    for (const auto& [raw, type] : cases) EXPECT_EQ(build(raw).Sys.Type, type) << raw;
}

TEST(BuildPayload, SystemAndOsTextsAreCleanedAndCut) {
    const Payload p = build(
        R"({"sys":{"mfr":"System manufacturer","model":"Dell(TM) XPS","family":"To be filled by O.E.M."},)"
        R"("os":{"name":" Microsoft  Windows 10 Pro ","ver":"10.0.19045","build":"19045","disp":"22H2",)"
        R"("ubr":3803.9,"arch":"64-bit architecture!"}})");
    EXPECT_EQ(p.Sys.Mfr, "");
    EXPECT_EQ(p.Sys.Model, "Dell XPS");
    EXPECT_EQ(p.Sys.Fam, "");
    EXPECT_EQ(p.OS.Name, "Microsoft Windows 10 Pro");
    EXPECT_EQ(p.OS.Build, "19045.3803");
    EXPECT_EQ(p.OS.Arch, "64-bit archi");
}

TEST(BuildPayload, BuildNumberSuffix) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"build":"22631","ubr":3880})", "22631.3880"},
        {R"({"build":"22631","ubr":0})", "22631"},
        {R"({"build":"22631","ubr":-5})", "22631"},
        {R"({"build":"22631"})", "22631"},
        {R"({"build":"","ubr":3880})", ""},
        {R"({"build":"22631","ubr":0.5})", "22631.0"},
        {R"({"build":"12345678901","ubr":1})", "1234567890.1"},  // suffix after the cut
        {R"({"build":"1","ubr":1e300})", "1.2147483647"},        // beyond what Windows reports
    };
    for (const auto& [os, want] : cases)
        EXPECT_EQ(build(std::string(R"({"os":)") + os + "}").OS.Build, want) << os;
}

TEST(BuildPayload, Processors) {
    const Payload two = build(
        R"j({"cpu":[{"name":"First(R)","cores":1000,"threads":-4,"mhz":50000},{"name":"Second","cores":2,"threads":4,"mhz":1}]})j");
    EXPECT_EQ(two.CPU.Name, "First");
    EXPECT_EQ(two.CPU.MHz, 10000);
    EXPECT_EQ(two.CPU.Cores, 514);
    EXPECT_EQ(two.CPU.Threads, 4);
    EXPECT_EQ(two.CPU.N, 2);

    const Payload one = build(R"({"cpu":{"name":"Only","cores":4,"threads":8}})");
    EXPECT_EQ(one.CPU.N, 0);
    EXPECT_EQ(one.CPU.Cores, 4);

    // Every entry counts; the sums stop at the largest whole number.
    std::string many = R"({"cpu":[)";
    for (int i = 0; i < 5000; ++i) many += R"({"cores":512,"threads":1024},)";
    many += "{}]}";
    const Payload lots = build(many);
    EXPECT_EQ(lots.CPU.N, 5001);
    EXPECT_EQ(lots.CPU.Cores, 2560000);
    EXPECT_EQ(lots.CPU.Threads, 5120000);

    std::string huge = R"({"cpu":[)";
    for (int i = 0; i < 2100000; ++i) huge += R"({"threads":1024},)";
    huge += "{}]}";
    EXPECT_EQ(build(huge).CPU.Threads, 2147483647);
}

TEST(BuildPayload, MemoryModulesAndGraphics) {
    std::string sticks = R"({"ram":{"gb":15.94,"slots":99,"sticks":[{}, )";
    for (int i = 0; i < 19; ++i) sticks += R"({"gb":8,"mhz":30000,"type":"DDR4-SDRAM","mfr":"Unknown"},)";
    sticks.back() = ']';
    sticks += "}}";
    const Payload p = build(sticks);
    EXPECT_EQ(p.RAM.GB, 15.9);
    EXPECT_EQ(p.RAM.Slots, 64);
    ASSERT_EQ(p.RAM.Sticks.size(), 16u);
    EXPECT_EQ(p.RAM.Sticks[0].GB, 0);
    EXPECT_EQ(p.RAM.Sticks[1].MHz, 20000);
    EXPECT_EQ(p.RAM.Sticks[1].Type, "DDR4-SDR");
    EXPECT_EQ(p.RAM.Sticks[1].Mfr, "");

    const Payload g = build(R"({"gpu":[{"name":""},{"name":"A","vram":1.25},{"name":"B"},{"name":"C"},{"name":"D"}]})");
    ASSERT_EQ(g.GPU.size(), 3u);
    EXPECT_EQ(g.GPU[0].Name, "A");
    EXPECT_EQ(g.GPU[0].VRAM, 1.3);
    EXPECT_EQ(g.GPU[2].Name, "C");
    EXPECT_NE(json(R"j({"gpu":[{"name":"(R)"}]})j").find(R"("gpu":null)"), std::string::npos);
}

TEST(BuildPayload, BatterySecureBootTpmUptime) {
    EXPECT_FALSE(build(R"({"bat":{"design":0,"full":0,"cycles":5}})").Bat.has_value());
    const Payload half = build(R"({"bat":{"design":0.5}})");
    ASSERT_TRUE(half.Bat.has_value());
    EXPECT_EQ(half.Bat->Design, 0);
    // full alone makes the block; design 0 is then left out.
    const Payload fullOnly = build(R"({"bat":{"design":0,"full":400}})");
    ASSERT_TRUE(fullOnly.Bat.has_value());
    EXPECT_EQ(fullOnly.Bat->Design, 0);
    EXPECT_EQ(fullOnly.Bat->Full, 400);
    EXPECT_NE(json(R"({"bat":{"design":0,"full":400}})").find(R"("bat":{"full":400})"),
              std::string::npos);
    const Payload big = build(R"({"bat":{"design":2e6,"full":-1,"cycles":1e6}})");
    EXPECT_EQ(big.Bat->Design, 1000000);
    EXPECT_EQ(big.Bat->Full, 0);
    EXPECT_EQ(big.Bat->Cycles, 100000);

    EXPECT_EQ(build(R"({"sb":false})").SB, std::optional<bool>(false));
    EXPECT_FALSE(build(R"({})").SB.has_value());

    const std::pair<const char*, const char*> tpm[] = {
        {R"({"tpm":"2.0"})", "2.0"},   {R"({"tpm":"yes"})", "yes"},
        {R"({"tpm":"UNKNOWN"})", ""},  {R"({"tpm":"none"})", "none"},  // no TPM, as opposed to not checked
        {R"({"tpm":" None "})", "none"}, {R"({"tpm":null})", ""},
        {R"j({"tpm":"1.2, 2.0 (TPM)"})j", "1.2, 2.0"},
    };
    for (const auto& [raw, want] : tpm) EXPECT_EQ(build(raw).TPM, want) << raw;

    EXPECT_FALSE(build(R"({"up":-1})").Up.has_value());
    EXPECT_EQ(build(R"({"up":0})").Up, std::optional<double>(0));
    EXPECT_EQ(build(R"({"up":12.345})").Up, std::optional<double>(12.3));
}

TEST(BuildPayload, SeekPenaltyProbeDecidesDrivesWithoutAMediaType) {
    const std::string raw =
        R"({"disks":[{"num":"0","bus":"SATA"},{"num":"1","media":"SSD"}],)"
        R"("vols":[{"l":"C:","dn":"0","dt":3}]})";
    const auto probed =
        BuildPayload(raw, "123456", kNow, FakeSeekPenalty::answering({true, true}));
    ASSERT_TRUE(probed.ok());
    EXPECT_EQ(FakeSeekPenalty::asked, std::vector<std::string>{"0"});
    EXPECT_EQ(probed.value().Disks.at(0).Kind, "HDD");
    EXPECT_EQ(probed.value().Vols.at(0).Kind, "HDD");  // the volume sees the probed kind

    EXPECT_EQ(build(raw).Disks.at(0).Kind, "Unknown");  // no probe given
}

TEST(BuildPayload, HugeNumbersPassThroughAsInfinityAndBreakTheWrite) {
    const Payload p = build(R"({"ram":{"gb":1e308}})");
    EXPECT_TRUE(std::isinf(p.RAM.GB));
    EXPECT_FALSE(writePayloadJson(p).ok());
}

TEST(BuildPayload, HardwareIdentifiersNeverReachThePayload) {
    const std::string uuid = "4C4C4544-0042-3510-8052-B4C04F4E5A32";
    const std::string out = json(R"({"hw":{"u":")" + uuid + R"(","g":"x"}})");
    EXPECT_EQ(out.find("4C4C4544"), std::string::npos);
    EXPECT_EQ(out.find("4c4c4544"), std::string::npos);
    EXPECT_NE(out.find(R"("cid":")"), std::string::npos);
}

}  // namespace
}  // namespace velmora
