#include "scan/json/number_text.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace velmora {
namespace {

// The decimal of `precision` significant digits nearest to positive x.
ShortestDecimal nearestDecimal(double x, int precision) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, x);  // d.ddd...e[+-]xx
    ShortestDecimal out;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p != '.') out.digits += *p;
    out.pointPos = std::atoi(p + 1) + 1;
    return out;
}

// The next decimal up with as many digits.
ShortestDecimal nextUp(ShortestDecimal d) {
    std::size_t i = d.digits.size();
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i > 0) {
        ++d.digits[i - 1];
    } else {
        d.digits.insert(d.digits.begin(), '1');
        d.digits.pop_back();
        ++d.pointPos;
    }
    return d;
}

double valueOf(const ShortestDecimal& d) {
    const std::string text = "0." + d.digits + "e" + std::to_string(d.pointPos);
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace

ShortestDecimal shortestDecimal(double x) {
    ShortestDecimal out;
    out.negative = std::signbit(x);
    const double ax = std::fabs(x);
    const double tenths = std::round(ax * 10);
    if (ax < 1e15 && ax == std::trunc(ax)) {
        // Whole numbers below 10^15 are exact in any layout.
        out.digits = std::to_string(static_cast<long long>(ax));
        out.pointPos = static_cast<int>(out.digits.size());
    } else if (ax < 1e14 && tenths / 10 == ax) {
        // Sizes and hours come rounded to tenths: one digit after the point
        // reads back, and no whole number can.
        out.digits = std::to_string(static_cast<long long>(tenths));
        out.pointPos = static_cast<int>(out.digits.size()) - 1;
    } else {
        // Of all decimals with p digits the nearest reads back as x whenever
        // any does, except at a power of two, whose rounding interval
        // reaches twice as far above as below: there the next one up may
        // read back when the nearest does not. For normal doubles 15 digits
        // are never too many (their grid is coarser than a double's), so the
        // search starts there; subnormals carry fewer and start from 1.
        const bool normal = ax >= std::numeric_limits<double>::min();
        const std::uint64_t fraction = std::bit_cast<std::uint64_t>(ax) & ((std::uint64_t{1} << 52) - 1);
        const bool powerOfTwo = normal && fraction == 0;
        for (int precision = normal ? 15 : 1;; ++precision) {
            const ShortestDecimal near = nearestDecimal(ax, precision);
            if (precision == 17 || valueOf(near) == ax) {
                out.digits = near.digits;
                out.pointPos = near.pointPos;
                break;
            }
            if (powerOfTwo && valueOf(nextUp(near)) == ax) {
                const ShortestDecimal up = nextUp(near);
                out.digits = up.digits;
                out.pointPos = up.pointPos;
                break;
            }
        }
    }
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
    return out;
}

namespace {

// Exact powers of ten: a product or quotient with one of them is rounded
// once, hence correctly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Numbers of at most 15 significant digits and a small exponent, the usual
// kind, without the general algorithm. False when the number is not of that
// kind.
bool parseShortNumber(std::string_view text, double& out) {
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative) ++i;
    std::uint64_t mantissa = 0;
    int digits = 0, exponent = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (mantissa != 0 || text[i] != '0') ++digits;
        mantissa = mantissa * 10 + static_cast<unsigned>(text[i] - '0');
        if (digits > 15) return false;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (mantissa != 0 || text[i] != '0') ++digits;
            mantissa = mantissa * 10 + static_cast<unsigned>(text[i] - '0');
            --exponent;
            if (digits > 15) return false;
        }
    }
    if (i != text.size()) return false;  // an exponent part: the general way
    if (exponent < -22) return false;
    const double m = static_cast<double>(mantissa);
    const double value = exponent == 0 ? m : m / kExactPowersOfTen[-exponent];
    out = negative ? -value : value;
    return true;
}

}  // namespace

std::optional<double> parseJsonNumber(std::string_view text) {
    double quick = 0;
    if (parseShortNumber(text, quick)) return quick;
    // strtod needs a terminated copy; JSON numbers are short in practice.
    char small[64];
    std::string large;
    const char* terminated = small;
    if (text.size() < sizeof small) {
        std::memcpy(small, text.data(), text.size());
        small[text.size()] = '\0';
    } else {
        large.assign(text);
        terminated = large.c_str();
    }
    const double value = std::strtod(terminated, nullptr);
    if (std::isinf(value)) return std::nullopt;
    return value;
}

}  // namespace velmora
