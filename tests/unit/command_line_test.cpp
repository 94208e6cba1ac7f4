#include "scan/common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// How a Windows program's start-up code splits the arguments after the
// program name: 2n backslashes before a quote give n and the quote toggles
// quoting, 2n+1 give n and a literal quote, other backslashes are literal,
// and "" inside quotes is one literal quote.
std::vector<std::string> splitArguments(const std::string& s) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) return args;
        std::string arg;
        bool quoted = false;
        while (i < s.size()) {
            const char c = s[i];
            if ((c == ' ' || c == '\t') && !quoted) break;
            if (c == '\\') {
                std::size_t k = 0;
                while (i < s.size() && s[i] == '\\') ++k, ++i;
                if (i < s.size() && s[i] == '"') {
                    arg.append(k / 2, '\\');
                    if (k % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(k, '\\');
                }
                continue;
            }
            if (c == '"') {
                if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        args.push_back(arg);
    }
}

TEST(QuoteWindowsArgTest, QuotesOnlyWhatNeedsIt) {
    struct Case {
        const char* arg;
        const char* quoted;
    };
    const Case cases[] = {
        {"-NoProfile", "-NoProfile"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"a\tb", "\"a\tb\""},
        {"a\nb", "\"a\nb\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\dir\\", "C:\\dir\\"},
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
        {"\\\\server\\share", "\\\\server\\share"},
        {"url.dll,FileProtocolHandler", "url.dll,FileProtocolHandler"},
        {"https://h/#scan=eyJ2IjoxfQ", "https://h/#scan=eyJ2IjoxfQ"},
    };
    for (const auto& c : cases) EXPECT_EQ(quoteWindowsArg(c.arg), c.quoted) << c.arg;
}

TEST(QuoteWindowsArgTest, EveryArgumentSplitsBackUnchanged) {
    const std::vector<std::string> args = {
        "",        " ",         "a b",        "\"",          "\\",       "\\\\",
        "a\\",     "a\\ b\\",   "a\\\"b",     "\"quoted\"",  "tab\there", "x\\\\\" y",
        "end\\\\", "\\\"\\\"", "caf\xc3\xa9", "100%",        "a&b|c>d",  "^",
    };
    const std::string line = windowsCommandLine("C:\\Tools\\prog.exe", args);
    const auto split = splitArguments(line.substr(line.find(' ')));
    EXPECT_EQ(split, args) << line;
}

TEST(WindowsCommandLineTest, ProgramQuotedOnlyWithBlanks) {
    EXPECT_EQ(windowsCommandLine("C:\\Windows\\System32\\reg.exe", {"query", "HKCU\\x y"}),
              "C:\\Windows\\System32\\reg.exe query \"HKCU\\x y\"");
    EXPECT_EQ(windowsCommandLine("C:\\Program Files\\Google\\chrome.exe", {"https://h/"}),
              "\"C:\\Program Files\\Google\\chrome.exe\" https://h/");
    EXPECT_EQ(windowsCommandLine("clip.exe", {}), "clip.exe");
}

}  // namespace
}  // namespace velmora
