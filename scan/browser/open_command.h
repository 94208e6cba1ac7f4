// Reading the program file out of a registered open command.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The program path of an open command as Windows stores it for a link type
// ("\"C:\\Program Files\\...\\chrome.exe\" --single-argument %1"): its first
// token, in double quotes or up to the first blank. Empty when the command
// has none, its quote is never closed, or the path is not a full one (a
// drive and its root, or a share) or still holds an unexpanded %NAME% part.
std::string commandProgram(std::string_view command);

}  // namespace velmora
