#include "scan/payload/normalize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace velmora {
namespace {

struct CleanCase {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string want;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

class CleanTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanTest, GivesExpectedText) {
    const CleanCase& c = GetParam();
    EXPECT_EQ(clean(c.text, c.limit), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Normalize, CleanTest,
    ::testing::Values(
        CleanCase{"Trademarks", "  Intel(R)  Core(TM) i7-8550U CPU ", 70,
                  "Intel Core i7-8550U CPU"},
        CleanCase{"LowerCaseMarks", "Acme(r) Fast(tm) Disk", 40, "Acme Fast Disk"},
        CleanCase{"MixedCaseMarkKept", "Acme(Tm)", 40, "Acme(Tm)"},
        CleanCase{"RegisteredSign", "ASUS\u00AE", 40, "ASUS"},
        CleanCase{"RegisteredSignBetweenSpaces", "ASUS \u00AE ", 40, "ASUS"},
        CleanCase{"TradeMarkSign", "Foo\u2122 Bar", 40, "Foo Bar"},
        CleanCase{"SinglePass", "((R)R)", 40, "(R)"},
        CleanCase{"RemovalLeavesGapCollapsed", "A (R) B", 40, "A B"},
        CleanCase{"OnlyMarks", " (R)(TM) ", 40, ""},
        CleanCase{"PlaceholderOem", "To Be Filled By O.E.M.", 40, ""},
        CleanCase{"PlaceholderProductName", "System Product Name", 40, ""},
        CleanCase{"PlaceholderManufacturer", "  SYSTEM   manufacturer ", 40, ""},
        CleanCase{"PlaceholderDefault", "Default String", 40, ""},
        CleanCase{"PlaceholderNotApplicable", "Not Applicable", 40, ""},
        CleanCase{"PlaceholderNone", "NONE", 40, ""},
        CleanCase{"PlaceholderBareOem", "O.E.M.", 40, ""},
        CleanCase{"PlaceholderUnknown", "Unknown", 40, ""},
        CleanCase{"PlaceholderAfterMarkRemoval", "Unknown(TM)", 40, ""},
        // The Kelvin sign lower-cases to 'k' under the simple mapping.
        CleanCase{"PlaceholderThroughUnicodeLowerCase", "UN\u212ANOWN", 40, ""},
        CleanCase{"PlaceholderInsideLongerText", "Unknown Model", 40, "Unknown Model"},
        CleanCase{"PlaceholderWithoutFinalPoint", "To be filled by O.E.M", 40,
                  "To be filled by O.E.M"},
        CleanCase{"PlaceholderJudgedBeforeCut", "Unknown", 3, ""},
        CleanCase{"Tab", "Core\ti5", 40, "Core i5"},
        CleanCase{"Nul", std::string("Core\0i5", 7), 40, "Core i5"},
        CleanCase{"Delete", "Core\x7Fi5\x7F", 40, "Core i5"},  // DEL on the ASCII path
        CleanCase{"NoBreakSpace", "Core\u00A0i5", 40, "Core i5"},
        CleanCase{"IdeographicAndLineSeparators", "a\u3000b\u2028c\u2029d", 40,
                  "a b c d"},
        CleanCase{"FormatAndPrivateUse", "a\u200Bb\uE000c", 40, "a b c"},
        CleanCase{"Unassigned", "a\u0378b", 40, "a b"},
        CleanCase{"NonAsciiPrintableKept", "Caf\u00E9 \u65E5\u672C \u20AC", 40,
                  "Caf\u00E9 \u65E5\u672C \u20AC"},
        CleanCase{"ReplacementCharacterKept", "a\uFFFDb", 40, "a\uFFFDb"},
        CleanCase{"InvalidByteBecomesReplacement", "a\xFF" "b", 40, "a\uFFFD" "b"},
        CleanCase{"TruncatedSequenceEachByte", "a\xE2\x82", 40, "a\uFFFD\uFFFD"},
        CleanCase{"OverlongNul", "a\xC0\x80" "b", 40, "a\uFFFD\uFFFD" "b"},
        CleanCase{"EncodedSurrogate", "\xED\xA0\x80", 40, "\uFFFD\uFFFD\uFFFD"},
        CleanCase{"CutLeavesTrailingSpace", "ABCDEFGHI JKL", 10, "ABCDEFGHI "},
        CleanCase{"ExactlyLimit", "ABCDEFGHIJ", 10, "ABCDEFGHIJ"},
        CleanCase{"CutInsideTwoByteCharacter", "ABCDEFGHI\u00E9", 10,
                  "ABCDEFGHI\xC3"},
        CleanCase{"CutCountsOutputBytes", "\xFF\xFF", 4, "\uFFFD\xEF"},
        CleanCase{"Empty", "", 10, ""},
        CleanCase{"OnlySpaces", " \t\r\n ", 10, ""}),
    [](const ::testing::TestParamInfo<CleanCase>& info) {
        return std::string(info.param.name);
    });

TEST(NormalizeCleanKeepingPlaceholders, KeepsPlaceholderButCleansTheRest) {
    EXPECT_EQ(cleanKeepingPlaceholders("none", 8), "none");
    EXPECT_EQ(cleanKeepingPlaceholders(" Unknown(TM)\t", 40), "Unknown");
    EXPECT_EQ(cleanKeepingPlaceholders("Default String", 7), "Default");
    EXPECT_EQ(clean("none", 8), "");
}

struct Round1Case {
    double x;
    double want;
};

void PrintTo(const Round1Case& c, std::ostream* os) {
    *os << "round1(" << std::setprecision(17) << c.x << ")";
}

class Round1Test : public ::testing::TestWithParam<Round1Case> {};

TEST_P(Round1Test, RoundsHalvesAwayFromZero) {
    const Round1Case& c = GetParam();
    const double got = round1(c.x);
    EXPECT_EQ(got, c.want) << "x = " << c.x;
    EXPECT_EQ(std::signbit(got), std::signbit(c.want)) << "x = " << c.x;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Normalize, Round1Test,
    ::testing::Values(
        Round1Case{2.25, 2.3}, Round1Case{-2.25, -2.3},
        Round1Case{0.15, 0.2},  // 0.15 * 10 is exactly 1.5 as a double
        Round1Case{12.345, 12.3}, Round1Case{476.94, 476.9},
        Round1Case{0.04, 0.0}, Round1Case{-0.04, -0.0}, Round1Case{0.0, 0.0},
        Round1Case{-0.0, -0.0}, Round1Case{16.0, 16.0},
        // The product is the double just below 0.5: adding 0.5 would round
        // it up to 1 before the floor.
        Round1Case{0.049999999999999996, 0.0},
        // The product is the odd whole number 2^52 + 1, where adding 0.5
        // would land on the even neighbour.
        Round1Case{450359962737049.7, 4503599627370497.0 / 10},
        Round1Case{1e308, kInf}, Round1Case{-1e308, -kInf},
        Round1Case{kInf, kInf}, Round1Case{-kInf, -kInf}));

TEST(NormalizeRound1, NanStaysNan) {
    EXPECT_TRUE(std::isnan(round1(std::numeric_limits<double>::quiet_NaN())));
}

struct ClampCase {
    double x;
    int max;
    int want;
};

void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << "clampInt(" << c.x << ", " << c.max << ")";
}

class ClampIntTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampIntTest, ClampsAndTruncates) {
    const ClampCase& c = GetParam();
    EXPECT_EQ(clampInt(c.x, c.max), c.want) << "x = " << c.x << ", max = " << c.max;
}

INSTANTIATE_TEST_SUITE_P(
    Normalize, ClampIntTest,
    ::testing::Values(
        ClampCase{std::numeric_limits<double>::quiet_NaN(), 64, 0},
        ClampCase{-4, 1024, 0}, ClampCase{-0.5, 10, 0}, ClampCase{-kInf, 10, 0},
        ClampCase{1000, 512, 512}, ClampCase{50000, 10000, 10000},
        ClampCase{kInf, 100, 100}, ClampCase{1e300, 2147483647, 2147483647},
        ClampCase{512, 512, 512}, ClampCase{512.5, 512, 512},
        // Half above the largest bound, and one and a half: the cast must
        // never see a value beyond the int range.
        ClampCase{2147483647.5, 2147483647, 2147483647},
        ClampCase{2147483648.5, 2147483647, 2147483647},
        ClampCase{3.9, 10, 3}, ClampCase{0.999, 10, 0}, ClampCase{0, 10, 0},
        ClampCase{2147483646.7, 2147483647, 2147483646}));

TEST(WholePartTest, FractionDroppedTowardZeroWithinTheIntRange) {
    const struct {
        double x;
        std::optional<int> want;
    } cases[] = {
        {3.9, 3},
        {-3.9, -3},
        {-0.0, 0},
        {2147483647.9, 2147483647},
        {2147483648.0, std::nullopt},
        {-2147483648.9, -2147483647 - 1},
        {-2147483649.0, std::nullopt},
        {4294967299.0, std::nullopt},  // would wrap to 3 in 32 bits
        {kInf, std::nullopt},
        {-kInf, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(wholePart(c.x), c.want) << std::setprecision(17) << c.x;
}

TEST(RoundHalfAwayTest, NearestWholeHalvesAwayFromZero) {
    const struct {
        double x, want;
    } cases[] = {
        {0.49999999999999994, 0.0}, {-0.49999999999999994, -0.0}, {0.5, 1.0},
        {-0.5, -1.0},  {2.5, 3.0},    {-2.5, -3.0},  {2.4999999999999996, 2.0},
        {-0.3, -0.0},  {0.0, 0.0},    {-0.0, -0.0},  {4503599627370495.5, 4503599627370496.0},
        {1e300, 1e300}, {-kInf, -kInf},
    };
    for (const auto& c : cases) {
        const double got = roundHalfAway(c.x);
        EXPECT_EQ(got, c.want) << std::setprecision(17) << c.x;
        EXPECT_EQ(std::signbit(got), std::signbit(c.want)) << std::setprecision(17) << c.x;
    }
    EXPECT_TRUE(std::isnan(roundHalfAway(std::numeric_limits<double>::quiet_NaN())));
}

struct RangeCase {
    std::optional<double> value;
    double min, max;
    std::optional<int> expected;
};

TEST(InRangeTest, TestsBoundsOnTheUnroundedValueThenRoundsHalfAway) {
    const RangeCase cases[] = {
        {std::nullopt, 0, 100, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), 0, 100, std::nullopt},
        {kInf, 0, kInf, std::nullopt},
        {-kInf, -kInf, 100, std::nullopt},
        {std::numeric_limits<double>::max(), 0, std::numeric_limits<double>::max(),
         std::nullopt},  // finite, but beyond int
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

}  // namespace
}  // namespace velmora
