// The normalisers every conversion of the payload builder uses.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Printable characters kept, others turned into spaces, spaces collapsed,
// trademark marks removed, firmware placeholders emptied, cut to `limit`
// bytes (which may split a multi-byte character).
std::string clean(std::string_view text, std::size_t limit);

// clean without the placeholder filter.
std::string cleanKeepingPlaceholders(std::string_view text, std::size_t limit);

// The nearest whole number, halves away from zero, judged on the exact value;
// NaN and infinities unchanged. Used instead of std::round, which MinGW-w64
// gets wrong just below a half (0.49999999999999994 gives 1), so that every
// build computes the same doubles.
double roundHalfAway(double x);

// One decimal place, halves away from zero judged on the exact product x*10.
double round1(double x);

// NaN and negatives give 0, above max gives max, else the whole part.
int clampInt(double x, int max);

// The whole part of a code (fraction dropped toward zero) when it fits a
// signed 32-bit integer; nothing for NaN, infinities and anything beyond,
// so that such a value matches no code.
std::optional<int> wholePart(double x);

// The value rounded to a whole number (halves away from zero) when it is
// finite and within [min, max], judged before rounding; else nothing.
std::optional<int> inRange(std::optional<double> value, double min, double max);

}  // namespace velmora
