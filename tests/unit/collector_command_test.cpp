#include "scan/collector/collector_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/collector/scan_script.h"

namespace velmora {
namespace {

TEST(ShellArgumentsTest, TheShellReadsItsCommandsFromStandardInput) {
    // "-" must be the last argument: the shell refuses anything after it.
    EXPECT_EQ(shellArguments(),
              (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-Command", "-"}));
}

// Sysnative is visible only to 32-bit programs on 64-bit Windows and leads them to the 64-bit
// shell; for them System32 is redirected to the 32-bit one, so the order matters.
TEST(PowershellCandidatesTest, SysnativeThenSystem32UnderTheRoot) {
    const std::vector<std::string> expected = {
        "C:\\Windows\\Sysnative\\WindowsPowerShell\\v1.0\\powershell.exe",
        "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"};
    EXPECT_EQ(powershellCandidates("C:\\Windows"), expected);
    // A root that already ends in a backslash must not give a doubled one.
    EXPECT_EQ(powershellCandidates("C:\\Windows\\"), expected);
    EXPECT_TRUE(powershellCandidates("").empty());
}

TEST(ShellCommandNameTest, TheSystem32PathStandsForTheSysnativeAlias) {
    struct Case {
        const char* program;
        const char* root;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Windows\\Sysnative\\WindowsPowerShell\\v1.0\\powershell.exe", "C:\\Windows",
         "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"},
        {"C:\\Windows\\Sysnative\\WindowsPowerShell\\v1.0\\powershell.exe", "C:\\Windows\\",
         "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"},
        {"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", "C:\\Windows",
         "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"},
        // The bare name, and a path under another root, stay as they are.
        {"powershell.exe", "C:\\Windows", "powershell.exe"},
        {"powershell.exe", "", "powershell.exe"},
        {"D:\\Win\\Sysnative\\WindowsPowerShell\\v1.0\\powershell.exe", "C:\\Windows",
         "D:\\Win\\Sysnative\\WindowsPowerShell\\v1.0\\powershell.exe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shellCommandName(c.program, c.root), c.expected) << c.program << " " << c.root;
}

TEST(ChildEnvironmentTest, InheritedInOrderAndLastEntryOfANameWinsInItsPlace) {
    const std::vector<std::string> inherited = {"=C:=C:\\work", "PATH=C:\\bin",
                                                "SystemRoot=C:\\Windows", "TEMP=C:\\t"};
    EXPECT_EQ(childEnvironment(inherited, "C:\\Other"), inherited);
    EXPECT_EQ(childEnvironment({"A=1", "B=2", "a=3", "SYSTEMROOT=C:\\W"}, "C:\\W"),
              (std::vector<std::string>{"B=2", "a=3", "SYSTEMROOT=C:\\W"}));
}

TEST(ChildEnvironmentTest, SystemRootAddedWhenMissing) {
    EXPECT_EQ(childEnvironment({"PATH=C:\\bin"}, "C:\\Windows"),
              (std::vector<std::string>{"PATH=C:\\bin", "SYSTEMROOT=C:\\Windows"}));
    EXPECT_EQ(childEnvironment({}, "C:\\Windows"),
              (std::vector<std::string>{"SYSTEMROOT=C:\\Windows"}));
}

TEST(ScanScriptTest, OneStatementTheShellRunsWholeFromItsInput) {
    // The shell runs each line of its input that is a whole statement at
    // once and, after one that leaves a statement open, gathers lines up to
    // an empty one. So: the opening comments, then "& {" ... "}" and an
    // empty line, with no empty line between; printable ASCII and line
    // feeds only (the input is read in the console's code page, and a tab
    // would be completed as the Tab key is).
    const std::string_view text = scanScript;
    const std::size_t open = text.find("\n& {\n");
    ASSERT_NE(open, std::string_view::npos);
    for (std::size_t line = 0; line <= open; line = text.find('\n', line) + 1)
        EXPECT_EQ(text[line], '#') << "a line before the statement that is not a comment";
    EXPECT_TRUE(text.ends_with("\n}\n\n"));
    EXPECT_EQ(text.find("\n\n"), text.size() - 2) << "an empty line inside the statement";
    // The record is the first line of output that begins with "{": no
    // line of the script the shell might echo does.
    EXPECT_EQ(text.find("\n{"), std::string_view::npos);
    for (const char c : text)
        ASSERT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << "byte " << int(static_cast<unsigned char>(c));
}

// 65535 is the last status in decimal. Large Windows statuses are usually known by their
// hexadecimal form, such as 0xc0000005 for an access violation.
TEST(ExitStatusTextTest, DecimalBelow65536ThenHexadecimal) {
    EXPECT_EQ(exitStatusText(0), "exit status 0");
    EXPECT_EQ(exitStatusText(1), "exit status 1");
    EXPECT_EQ(exitStatusText(2), "exit status 2");
    EXPECT_EQ(exitStatusText(65535), "exit status 65535");
    EXPECT_EQ(exitStatusText(65536), "exit status 0x10000");
    EXPECT_EQ(exitStatusText(0xC0000005u), "exit status 0xc0000005");
    EXPECT_EQ(exitStatusText(0xFFFFFFFFu), "exit status 0xffffffff");
}

TEST(TrimCollectorOutputTest, FromTheFirstBraceAfterTrimming) {
    struct Case {
        std::string output;
        std::string expected;
    };
    const Case cases[] = {
        {"{\"a\":1}", "{\"a\":1}"},
        {"\xef\xbb\xbf{\"a\":1}\r\n", "{\"a\":1}"},
        {"\r\n\r\n  {\"a\":1}  \r\n\r\n", "{\"a\":1}"},
        {"WARNING: slow\r\n{\"a\":{}}\r\n", "{\"a\":{}}"},
        // A "{" before the record line, in a warning or a line the shell
        // echoed from the script, stays before it.
        {"WARNING: key {x} missing\r\n{\"a\":1}\r\n", "{\"a\":1}"},
        {"& {\r\n$x = @{ a = 1 }\r\n}\r\n  {\"a\":1}\r\n", "{\"a\":1}"},
        {"WARNING: {x}\r\n\xef\xbb\xbf{\"a\":1}\r\n", "{\"a\":1}"},
        {"{\"a\":1}\r\ntext after\r\n", "{\"a\":1}\r\ntext after"},
        {"no record here \r\n", "no record here"},
        {"", ""},
        {" \r\n\t", ""},
        {"x{", "{"},
        // Prompts a console host writes before the record, on its line or
        // on lines of their own, are dropped with everything before it.
        {"PS C:\\Users\\x> >> >> {\"a\":1}\r\n", "{\"a\":1}"},
        {"PS C:\\Users\\x> \r\n>> \r\n{\"a\":1}\r\n", "{\"a\":1}"},
    };
    for (const auto& c : cases) EXPECT_EQ(trimCollectorOutput(c.output), c.expected) << c.output;
}

TEST(HoldsCompleteRecordLineTest, OneWholeRecordLineLast) {
    struct Case {
        std::string output;
        bool complete;
    };
    const Case cases[] = {
        {"{\"a\":1}\r\n", true},
        {"{\"a\":1}\n", true},
        {"{\"a\":1}\r\n\r\n  \t\r\n", true},
        {"\xef\xbb\xbf{\"a\":1}\r\n", true},
        {"\r\n\r\n  {\"a\":1}  \r\n", true},
        {"{\"a\":1} \r\n  ", true},
        {"WARNING: slow\r\n{\"a\":{\"b\":[]}}\r\n", true},
        // A console host's prompts on lines of their own before the record.
        {"PS C:\\Users\\x> \r\n>> \r\n{\"a\":1}\r\n", true},
        // No line end yet: the shell may still be writing the line.
        {"{\"a\":1}", false},
        {"{\"a\":1}\r", false},
        {"{\"a\":", false},
        {"{\"a\":\r\n", false},
        // A "{" in a line before the record line, which begins with one.
        {"WARNING: key {x} missing\r\n{\"a\":1}\r\n", true},
        {"& {\r\n$x = @{ a = 1 }\r\n}\r\n{\"a\":1}\r\n", true},
        {"WARNING: key {x}\r\n", false},
        // A record after a prompt on its line is returned whole once the
        // shell ends, but is not known to be whole before.
        {">> >> {\"a\":1}\r\n", false},
        // Output after the record line: not one record line any more.
        {"{\"a\":1}\r\nWARNING: after\r\n", false},
        {"{\"a\":1}\r\n{\"b\":2}\r\n", false},
        {"{\"a\":1}\r\nx", false},
        {"", false},
        {"\r\n", false},
        {"\xef\xbb\xbf\r\n", false},
        {"no record here\r\n", false},
        {"}\r\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(holdsCompleteRecordLine(c.output), c.complete) << c.output;
}

TEST(HoldsCompleteRecordLineTest, CompleteOutputTrimsToTheRecordLineAlone) {
    // A warning before the record and blank lines after it are both accepted, so both must be gone
    // after trimming.
    for (const std::string output :
         {"{\"a\":1}\r\n", "\xef\xbb\xbf  {\"a\":1}\r\n\r\n", "WARNING: x\r\n{\"a\":1}\n"}) {
        ASSERT_TRUE(holdsCompleteRecordLine(output)) << output;
        EXPECT_EQ(trimCollectorOutput(output), "{\"a\":1}") << output;
    }
}

}  // namespace
}  // namespace velmora
