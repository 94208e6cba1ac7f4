#include "scan/process/command_line.h"
#include "tests/support/windows_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(QuoteWindowsArgTest, QuotesOnlyWhatNeedsIt) {
    struct Case {
        const char* arg;
        const char* quoted;
    };
    // Backslashes are literal unless a quote follows, so those before a quote are doubled.
    // "C:\dir\" needs no quotes and stays as it is, but "C:\my dir\" gets a second backslash
    // before its closing quote. Two backslashes and a quote become five backslashes and a quote.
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
    std::vector<std::string> split = testing::splitWindowsCommandLine(line);
    ASSERT_FALSE(split.empty()) << line;
    EXPECT_EQ(split.front(), "C:\\Tools\\prog.exe");
    // The program comes first in the split line and is removed to leave the arguments alone.
    split.erase(split.begin());
    EXPECT_EQ(split, args) << line;
}

TEST(WindowsCommandLineTest, ProgramQuotedOnlyWithBlanks) {
    EXPECT_EQ(windowsCommandLine("C:\\Windows\\System32\\reg.exe", {"query", "HKCU\\x y"}),
              "C:\\Windows\\System32\\reg.exe query \"HKCU\\x y\"");
    // Without the quotes the path would split at the blank after "Program".
    EXPECT_EQ(windowsCommandLine("C:\\Program Files\\Google\\chrome.exe", {"https://h/"}),
              "\"C:\\Program Files\\Google\\chrome.exe\" https://h/");
    EXPECT_EQ(windowsCommandLine("clip.exe", {}), "clip.exe");
}

}  // namespace
}  // namespace velmora
