/*
 * Checks both directions between doubles and decimal text: shortestDecimal gives the fewest digits
 * that read back as the same double, and parseJsonNumber gives the nearest double, or nullopt
 * beyond the range. Both are held against the standard library over pseudo-random values with
 * fixed seeds, so a failure repeats, and over chosen edges. ours and reference bring a value to
 * the same text of digits and exponent, which expectShortest then compares.
 */
#include "scan/json/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace velmora {
namespace {

// Random bits spread over all exponents, which evenly drawn values would not. memcpy avoids the
// undefined behaviour of reading an integer through a double pointer.
double fromBits(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The reference: the C++ library's shortest round-trip form.
std::string reference(double x) {
    char buf[64];
    // The result code is not looked at, since the shortest scientific form needs only some two
    // dozen of the 64 characters.
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string sci(buf, r.ptr);
    std::string digits;
    for (char c : sci.substr(0, sci.find('e')))
        if (c != '.' && c != '-') digits += c;
    // The exponent goes up by one because ShortestDecimal puts the point before the first digit:
    // 15.9 is 1.59e+01 here, which becomes 159e2, meaning 0.159 times 100.
    return digits + "e" + std::to_string(std::stoi(sci.substr(sci.find('e') + 1)) + 1);
}

std::string ours(double x) {
    const ShortestDecimal d = shortestDecimal(x);
    // The sign is checked here because the returned text leaves it out.
    EXPECT_EQ(d.negative, std::signbit(x)) << x;
    return d.digits + "e" + std::to_string(d.pointPos);
}

// MinGW's C++ library sometimes gives one digit more than needed, so there
// the reference only bounds the length and the result must read back.
void expectShortest(double x) {
    const std::string got = ours(x), want = reference(x);
#ifdef _WIN32
    if (got == want) return;
    const ShortestDecimal d = shortestDecimal(std::fabs(x));
    const std::string text = "0." + d.digits + "e" + std::to_string(d.pointPos);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), std::fabs(x)) << text;
    // Only digits stand before the e, so its position is their number.
    EXPECT_LE(got.find('e'), want.find('e')) << got << " vs " << want;
#else
    EXPECT_EQ(got, want);
#endif
}

TEST(ShortestDecimal, MatchesTheShortestRoundTripForm) {
    std::mt19937_64 random(20261216);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const double x = fromBits(random());
        // NaN and the infinities have no decimal form, and zero has no leading digit to compare.
        if (!std::isfinite(x) || x == 0) continue;
        SCOPED_TRACE(std::bit_cast<std::uint64_t>(x));
        expectShortest(x);
        // Ends the run at the first bad value, so that one fault does not report thousands of
        // times.
        if (HasFailure()) return;
        ++checked;
    }
    // About one bit pattern in 2048 is NaN or infinite, roughly 100 of the 200000, so a much lower
    // count would mean the loop tested little.
    EXPECT_GT(checked, 190000);
}

TEST(ShortestDecimal, PowersOfTwoAndRoundedSizes) {
    // Powers of two have an uneven rounding interval; sizes and hours are
    // tenths; whole numbers take the quick path.
    for (std::uint64_t bits = 1; bits < (std::uint64_t{1} << 52); bits <<= 1) {
        SCOPED_TRACE(bits);  // subnormal powers of two
        expectShortest(fromBits(bits));
    }
    // Biased exponent 0 belongs to zero and the subnormals and 2047 to infinity and NaN, so 1 to
    // 2046 with an empty fraction covers every normal power of two.
    for (std::uint64_t biased = 1; biased < 2047; ++biased) {
        SCOPED_TRACE(biased);  // normal ones
        expectShortest(fromBits(biased << 52));
    }
    for (int tenths = -100000; tenths <= 100000; tenths += 7) {
        const double x = tenths / 10.0;
        if (x == 0) continue;
        SCOPED_TRACE(x);
        expectShortest(x);
    }
    for (double x : {1e15 - 1, 1e15, 123456789012345680000.0, 1e21, 9007199254740993.0,
                     std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                     std::numeric_limits<double>::denorm_min(), 0.1 + 0.2, 5e-324, -476.9})
        expectShortest(x);
}

TEST(ParseJsonNumber, RoundTripsAndRangeEdges) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        const double x = fromBits(random());
        if (!std::isfinite(x)) continue;
        char buf[64];
        // Without a format to_chars picks plain or exponent form, whichever is shorter, so the
        // parser meets both.
        const auto r = std::to_chars(buf, buf + sizeof buf, x);
        ASSERT_EQ(parseJsonNumber(std::string_view(buf, r.ptr - buf)), x) << buf;
    }
    // The two ends differ: too large gives nullopt, while too small gives zero, as 1e-400 does. A
    // zero stays zero whatever its exponent.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"0", 0.0},
        {"-0", -0.0},
        {"1E+2", 100.0},
        {"0.1", 0.1},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"1.7976931348623158e308", std::numeric_limits<double>::max()},  // rounds down to the largest
        {"1.7976931348623159e308", std::nullopt},                         // rounds up past it
        {"-1e309", std::nullopt},
        {"1e99999999999999999999", std::nullopt},
        {"1e-400", 0.0},
        {"2.4703282292062328e-324", 5e-324},  // just above half the smallest subnormal
        {"0e99999999999", 0.0},
        // Seventy-odd digits that sit just above a halfway point between doubles.
        {"9007199254740993.00000000000000000000000000000000000000000000000000000000001",
         9007199254740994.0},
    };
    for (const auto& [text, want] : cases) {
        const auto got = parseJsonNumber(text);
        ASSERT_EQ(got.has_value(), want.has_value()) << text;
        if (got) {
            EXPECT_EQ(*got, *want) << text;
            EXPECT_EQ(std::signbit(*got), std::signbit(*want)) << text;
        }
    }
    // A thousand ones scaled by 10^-990 make about 1.11e9: the digit count and the exponent are
    // each extreme but cancel out, so neither alone may decide the range.
    EXPECT_EQ(parseJsonNumber(std::string(1000, '1') + "e-990"), 1.1111111111111111e9);
}

TEST(ParseJsonNumber, ShortDecimalsAgreeWithTheCLibrary) {
    // Up to 15 digits with the point anywhere: the quick path's domain.
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000; ++i) {
        std::string digits = std::to_string(random() % 1000000000000000ULL);
        // A point equal to the length means no point at all. At 0 the text would begin with the
        // point, which JSON does not allow, so a zero is put before it.
        const std::size_t point = random() % (digits.size() + 1);
        std::string text = point == digits.size() ? digits : digits.substr(0, point) + "." + digits.substr(point);
        if (text.front() == '.') text.insert(text.begin(), '0');
        if (i % 2) text.insert(text.begin(), '-');
        ASSERT_EQ(parseJsonNumber(text), std::strtod(text.c_str(), nullptr)) << text;
    }
    // 9007199254740993 is 2^53 + 1, which no double holds; it lies halfway and must go to the even
    // neighbour, 9007199254740992.
    for (const char* text : {"0.0000000000000000000001", "0.00000000000000000000001234", "123456789012345.6",
                             "9007199254740993", "0.1", "-0.0", "100000000000000000000000"})
        EXPECT_EQ(parseJsonNumber(text), std::strtod(text, nullptr)) << text;
}

}  // namespace
}  // namespace velmora
