// The Windows side of the hand-off, open to tests.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace velmora {

// How long one reg.exe or clip.exe run may take before it is ended (and
// counts as failed). Each takes well under a second on a working system.
inline constexpr std::chrono::seconds kToolTimeLimit{15};

// The data of the first string value printed by "reg.exe query <args...>",
// or empty text when reg.exe cannot be started, fails, prints none or is
// still running after kToolTimeLimit.
std::string regQuery(const std::vector<std::string>& args);

// regQuery, and copyToClipboard, with a time limit of the caller's choice.
std::string regQueryWithin(const std::vector<std::string>& args,
                           std::chrono::milliseconds limit);
bool copyToClipboardWithin(const std::string& link, std::chrono::milliseconds limit);

// True when the handler of https links is Internet Explorer.
bool defaultBrowserIsIE();

// The program file of an installed Chrome, Edge or Firefox (in that order of
// preference), or empty text.
std::string findModernBrowser();

}  // namespace velmora
