// Conversions between doubles and decimal text, on the C library alone:
// the C++ library's own conversions would add a fifth of a megabyte to the
// Windows program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The shortest decimal digits that read back as `x` (finite, not zero),
// closest to `x` among strings of that length: x = 0.digits * 10^pointPos.
struct ShortestDecimal {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros
    int pointPos = 0;    // digits.size() <= pointPos: a whole number
};
ShortestDecimal shortestDecimal(double x);

// A JSON number, correctly rounded; nothing when its magnitude is beyond the
// double range. One too small for a double reads as zero of its sign (or the
// nearest subnormal).
std::optional<double> parseJsonNumber(std::string_view text);

}  // namespace velmora
