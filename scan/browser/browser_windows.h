// The Windows side of the hand-off, open to tests.
#pragma once

#include <string>
#include <vector>

namespace velmora {

// The data of the first string value printed by "reg.exe query <args...>",
// or empty text when reg.exe cannot be started, fails or prints none.
std::string regQuery(const std::vector<std::string>& args);

// True when the handler of https links is Internet Explorer.
bool defaultBrowserIsIE();

// The program file of an installed Chrome, Edge or Firefox (in that order of
// preference), or empty text.
std::string findModernBrowser();

}  // namespace velmora
