// Building a Windows command line from an argument list, by the rules that
// Windows programs use to split it again (CommandLineToArgvW and the C
// runtime's start-up code).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// One argument: unchanged when it needs no quoting; otherwise in double
// quotes, with backslashes before a quote (and before the closing quote)
// doubled and the quote itself escaped.
std::string quoteWindowsArg(std::string_view arg);

// The program path (argument 0, which is split without escapes, so it is only
// put in quotes when it holds a blank) followed by the quoted arguments.
std::string windowsCommandLine(std::string_view program,
                               const std::vector<std::string>& args);

}  // namespace velmora
