// Splitting a command line into arguments the way Windows programs do
// (CommandLineToArgvW and the C runtime's start-up code, 2008 and later):
// the reference the quoting is checked against.
//
// - Argument 0 (the program) ends at the first blank or tab; when it begins
//   with a double quote it runs to the next double quote, with no escapes.
// - Other arguments are separated by blanks and tabs outside double quotes.
// - 2n backslashes before a double quote give n backslashes, and the quote
//   starts or ends a quoted part (inside one, a doubled quote "" gives one
//   quote); 2n+1 backslashes before a quote give n backslashes and a quote.
// - Backslashes before any other character are kept as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::testing {

inline bool isWindowsBlank(char c) { return c == ' ' || c == '\t'; }

inline std::vector<std::string> splitWindowsCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    std::string program;
    if (i < line.size() && line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"') program += line[i++];
        if (i < line.size()) ++i;
    } else {
        while (i < line.size() && !isWindowsBlank(line[i])) program += line[i++];
    }
    args.push_back(program);
    for (;;) {
        while (i < line.size() && isWindowsBlank(line[i])) ++i;
        if (i == line.size()) return args;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !isWindowsBlank(line[i]))) {
            std::size_t slashes = 0;
            while (i < line.size() && line[i] == '\\') ++slashes, ++i;
            if (i < line.size() && line[i] == '"') {
                arg.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    arg += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(slashes, '\\');
                if (i < line.size() && (quoted || !isWindowsBlank(line[i]))) arg += line[i++];
            }
        }
        args.push_back(arg);
    }
}

}  // namespace velmora::testing
