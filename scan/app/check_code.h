// The six-digit check code, shown on the console and sent in the payload so
// that the user can match the results page to this run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

// One 32-bit draw from a random source; false when the source failed.
using RandomDraw = std::function<bool(std::uint32_t&)>;

// The operating system's secure source.
bool secureRandomDraw(std::uint32_t& value);

// Six digits ("%06d") of a number drawn uniformly below one million;
// "000000" when the source fails.
std::string sixDigitCode(const RandomDraw& draw = secureRandomDraw);

// "123456" -> "123 456".
std::string displayCode(std::string_view code);

}  // namespace velmora
