// Text for a console window, which shows characters rather than bytes.
#pragma once

#include <cstdio>
#include <string_view>

namespace velmora {

// When the stream is a console window: writes the UTF-8 text to it as
// characters, so that it shows correctly whatever the console's code page,
// and returns true. Otherwise (a file, a pipe, any other system) writes
// nothing and returns false.
bool writeToConsole(std::FILE* stream, std::string_view text);

// True when the stream is a console window (not a file or a pipe); always
// false on any other system.
bool isConsole(std::FILE* stream);

}  // namespace velmora
