#include "scan/payload/health.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace velmora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMaxDouble = std::numeric_limits<double>::max();

// 2025-06-15T12:00:00Z, read in UTC.
constexpr ZonedTime kMid2025{1749988800, 0};

struct RangeCase {
    std::optional<double> value;
    double min, max;
    std::optional<int> expected;
};

TEST(InRangeTest, TestsBoundsOnTheUnroundedValueThenRoundsHalfAway) {
    const RangeCase cases[] = {
        {std::nullopt, 0, 100, std::nullopt},
        {kNaN, 0, 100, std::nullopt},
        {kInf, 0, kInf, std::nullopt},
        {-kInf, -kInf, 100, std::nullopt},
        {kMaxDouble, 0, kMaxDouble, std::nullopt},  // finite, but beyond int
        {100, 0, 100, 100},
        {100.4, 0, 100, std::nullopt},
        {99.5, 0, 100, 100},
        {0.5, 0, 100, 1},
        {0.49, 0, 100, 0},
        {0, 0, 100, 0},
        {-0.1, 0, 100, std::nullopt},
        {-2.5, -10, 10, -3},
        {14.99, 15, 110, std::nullopt},
        {15, 15, 110, 15},
        {110.01, 15, 110, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inRange(c.value, c.min, c.max), c.expected)
            << "value " << (c.value ? *c.value : -999) << " in [" << c.min
            << ", " << c.max << "]";
    }
}

// One member at a time: the raw value set, the figure expected in M.
struct MemberCase {
    const char* name;
    std::optional<double> rawM::*raw;
    std::optional<int> M::*out;
    double value;
    std::optional<int> expected;
};

TEST(BuildMTest, EachFigureHasItsOwnBounds) {
    const MemberCase cases[] = {
        {"cpuLoad 100", &rawM::CPULoad, &M::CPULoad, 100, 100},
        {"cpuLoad 100.4", &rawM::CPULoad, &M::CPULoad, 100.4, std::nullopt},
        {"cpuLoad 99.5", &rawM::CPULoad, &M::CPULoad, 99.5, 100},
        {"cpuLoad 0.49", &rawM::CPULoad, &M::CPULoad, 0.49, 0},
        {"cpuLoad -0.1", &rawM::CPULoad, &M::CPULoad, -0.1, std::nullopt},
        {"ramUsed 0", &rawM::RAMUsed, &M::RAMUsed, 0, std::nullopt},
        {"ramUsed 0.6", &rawM::RAMUsed, &M::RAMUsed, 0.6, std::nullopt},
        {"ramUsed 1.4", &rawM::RAMUsed, &M::RAMUsed, 1.4, 1},
        {"ramUsed 100", &rawM::RAMUsed, &M::RAMUsed, 100, 100},
        {"startup 0", &rawM::Startup, &M::Startup, 0, 0},
        {"startup 500", &rawM::Startup, &M::Startup, 500, 500},
        {"startup 501", &rawM::Startup, &M::Startup, 501, std::nullopt},
        {"diskW 0", &rawM::DiskW, &M::DiskW, 0, std::nullopt},
        {"diskW 1", &rawM::DiskW, &M::DiskW, 1, 1},
        {"diskW 20000", &rawM::DiskW, &M::DiskW, 20000, 20000},
        {"diskW 20001", &rawM::DiskW, &M::DiskW, 20001, std::nullopt},
        {"diskR 0", &rawM::DiskR, &M::DiskR, 0, std::nullopt},
        {"diskR 20000", &rawM::DiskR, &M::DiskR, 20000, 20000},
        {"diskR 20001", &rawM::DiskR, &M::DiskR, 20001, std::nullopt},
        {"tempC 14.99", &rawM::TempC, &M::TempC, 14.99, std::nullopt},
        {"tempC 15", &rawM::TempC, &M::TempC, 15, 15},
        {"tempC 110", &rawM::TempC, &M::TempC, 110, 110},
        {"tempC 110.01", &rawM::TempC, &M::TempC, 110.01, std::nullopt},
        {"updDays 0", &rawM::UpdDays, &M::UpdDays, 0, 0},
        {"updDays 5000", &rawM::UpdDays, &M::UpdDays, 5000, 5000},
        {"updDays 5001", &rawM::UpdDays, &M::UpdDays, 5001, std::nullopt},
        {"biosYear 1994", &rawM::BIOSYear, &M::BIOSYear, 1994, std::nullopt},
        {"biosYear 1995", &rawM::BIOSYear, &M::BIOSYear, 1995, 1995},
        {"biosYear 2026", &rawM::BIOSYear, &M::BIOSYear, 2026, 2026},
        {"biosYear 2026.4", &rawM::BIOSYear, &M::BIOSYear, 2026.4, std::nullopt},
        {"biosYear 2027", &rawM::BIOSYear, &M::BIOSYear, 2027, std::nullopt},
        {"avCount 0", &rawM::AVCount, &M::AVCount, 0, 0},
        {"avCount 20", &rawM::AVCount, &M::AVCount, 20, 20},
        {"avCount 21", &rawM::AVCount, &M::AVCount, 21, std::nullopt},
        {"avOn 0", &rawM::AVOn, &M::AVOn, 0, 0},
        {"avOn 21", &rawM::AVOn, &M::AVOn, 21, std::nullopt},
        {"defSigDays 0", &rawM::DefSigDays, &M::DefSigDays, 0, 0},
        {"defSigDays 5000", &rawM::DefSigDays, &M::DefSigDays, 5000, 5000},
        {"defSigDays -1", &rawM::DefSigDays, &M::DefSigDays, -1, std::nullopt},
        {"defSigDays NaN", &rawM::DefSigDays, &M::DefSigDays, kNaN,
         std::nullopt},
    };
    for (const auto& c : cases) {
        rawM raw;
        raw.*c.raw = c.value;
        // A boolean keeps the block alive when the figure is dropped.
        raw.OneDrive = true;
        const auto m = buildM(raw, kMid2025);
        ASSERT_TRUE(m.has_value()) << c.name;
        EXPECT_EQ((*m).*c.out, c.expected) << c.name;
    }
}

TEST(BuildMTest, BiosYearLimitFollowsTheLocalCalendarYear) {
    rawM raw;
    raw.BIOSYear = 2026;
    // 2026-01-01T02:00:00Z: already 2026 in UTC, still 2025 at UTC-5.
    const ZonedTime newYearUtcMinus5{1767225600 + 2 * 3600, -5 * 3600};
    auto m = buildM(raw, newYearUtcMinus5);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->BIOSYear, 2026);

    raw.BIOSYear = 2027;
    EXPECT_FALSE(buildM(raw, newYearUtcMinus5).has_value());
    // 2025-12-31T22:00:00Z is already 2026 at UTC+3.
    const ZonedTime newYearUtcPlus3{1767225600 - 2 * 3600, 3 * 3600};
    m = buildM(raw, newYearUtcPlus3);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->BIOSYear, 2027);
}

TEST(BuildMTest, BooleansPassThroughAsTheyAre) {
    rawM raw;
    raw.FastBoot = false;
    auto m = buildM(raw, kMid2025);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->FastBoot, false);
    EXPECT_FALSE(m->DefOn.has_value());
    EXPECT_FALSE(m->OneDrive.has_value());
    EXPECT_FALSE(m->CPULoad.has_value());

    raw.DefOn = true;
    raw.OneDrive = false;
    m = buildM(raw, kMid2025);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->FastBoot, false);
    EXPECT_EQ(m->DefOn, true);
    EXPECT_EQ(m->OneDrive, false);
}

TEST(BuildMTest, BlockWithNothingLeftIsDropped) {
    EXPECT_FALSE(buildM(std::nullopt, kMid2025).has_value());
    EXPECT_FALSE(buildM(rawM{}, kMid2025).has_value());

    rawM allOut;
    allOut.CPULoad = 101;
    allOut.RAMUsed = 0;
    allOut.Startup = -1;
    allOut.DiskW = 0;
    allOut.DiskR = kInf;
    allOut.TempC = 5;
    allOut.UpdDays = kNaN;
    allOut.BIOSYear = 1980;
    allOut.AVCount = 30;
    allOut.AVOn = -kInf;
    allOut.DefSigDays = 9999;
    EXPECT_FALSE(buildM(allOut, kMid2025).has_value());
}

TEST(BuildMTest, FullBlockKeepsEveryMember) {
    rawM raw;
    raw.CPULoad = 12.5;
    raw.RAMUsed = 48.2;
    raw.Startup = 7;
    raw.DiskW = 812.6;
    raw.DiskR = 1490.4;
    raw.TempC = 41;
    raw.UpdDays = 9;
    raw.BIOSYear = 2021;
    raw.FastBoot = true;
    raw.AVCount = 1;
    raw.AVOn = 1;
    raw.DefOn = true;
    raw.DefSigDays = 0.4;
    raw.OneDrive = false;
    const auto m = buildM(raw, kMid2025);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->CPULoad, 13);
    EXPECT_EQ(m->RAMUsed, 48);
    EXPECT_EQ(m->Startup, 7);
    EXPECT_EQ(m->DiskW, 813);
    EXPECT_EQ(m->DiskR, 1490);
    EXPECT_EQ(m->TempC, 41);
    EXPECT_EQ(m->UpdDays, 9);
    EXPECT_EQ(m->BIOSYear, 2021);
    EXPECT_EQ(m->FastBoot, true);
    EXPECT_EQ(m->AVCount, 1);
    EXPECT_EQ(m->AVOn, 1);
    EXPECT_EQ(m->DefOn, true);
    EXPECT_EQ(m->DefSigDays, 0);
    EXPECT_EQ(m->OneDrive, false);
}

}  // namespace
}  // namespace velmora
