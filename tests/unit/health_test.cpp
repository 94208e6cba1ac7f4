#include "scan/payload/health.h"
#include "scan/payload/payload_members.h"
#include "tests/support/payload_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace velmora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// 2025-06-15T12:00:00Z, read in UTC.
constexpr ZonedTime kMid2025{1749988800, 0};

// Every figure against the bounds payload_members.h declares for it, one
// member at a time, on the unrounded value: the bounds themselves are kept,
// a hair beyond them is not, and a value half below the maximum rounds up
// to it.
TEST(BuildMTest, EachFigureKeepsItsDeclaredBounds) {
    const int year = localYear(kMid2025);
    forEachMember<M>([&](auto m) {
        if constexpr (std::is_same_v<decltype(m.raw), std::optional<double> rawM::* const>) {
            const double min = *m.rule.min;
            const double max = testing::highest(m.rule, year);
            const struct {
                double value;
                std::optional<int> expected;
            } cases[] = {
                {min, static_cast<int>(min)},
                {min - 0.01, std::nullopt},
                {max, static_cast<int>(max)},
                {max - 0.5, static_cast<int>(max)},
                {max + 0.01, std::nullopt},
                {kNaN, std::nullopt},
                {kInf, std::nullopt},
            };
            for (const auto& c : cases) {
                rawM raw;
                raw.*m.raw = c.value;
                // A boolean keeps the block alive when the figure is dropped.
                raw.OneDrive = true;
                const auto built = buildM(raw, kMid2025);
                ASSERT_TRUE(built.has_value()) << m.key;
                EXPECT_EQ((*built).*m.out, c.expected) << m.key << " " << c.value;
            }
        }
    });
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
