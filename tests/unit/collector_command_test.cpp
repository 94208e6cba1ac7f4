/*
 * Checks the pure steps around running the collector shell: encoding its command, listing its
 * arguments and possible paths, building its environment, and reading its exit status and output.
 * The script itself travels in the VL_SCAN_SCRIPT variable, while the command line carries only a
 * short fixed command. On the way back, holdsCompleteRecordLine judges whether the output is
 * finished and trimCollectorOutput cuts the record out of it, so the two must agree on where the
 * record begins.
 */
#include "scan/collector/collector_command.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "scan/collector/scan_script.h"

namespace velmora {
namespace {

constexpr char kEncodedShellCommand[] =
    "SQBuAHYAbwBrAGUALQBFAHgAcAByAGUAcwBzAGkAbwBuACAAJABlAG4AdgA6AFYATABfAFMAQwBBAE4AXwBTAEMA"
    "UgBJAFAAVAA=";

// The last case gives the units 00E9, D83D and DE00, so the bytes E9 00 3D D8 00 DE; six bytes
// fill two groups of three and need no padding.
TEST(EncodePSTest, Utf16LittleEndianInPaddedBase64) {
    EXPECT_EQ(encodePS(kShellCommand), kEncodedShellCommand);
    // 100 characters with one padding sign stand for 74 bytes, which are 37 UTF-16 units.
    EXPECT_EQ(encodePS(kShellCommand).size(), 100u);
    EXPECT_EQ(encodePS(""), "");
    // U+00E9 is one unit; U+1F600 a surrogate pair, each unit low byte first.
    EXPECT_EQ(encodePS("\xc3\xa9\xf0\x9f\x98\x80"), "6QA92ADe");
}

TEST(ShellArgumentsTest, SixFixedArgumentsEndingInTheEncodedCommand) {
    // The encoded text must directly follow -EncodedCommand, which takes the next argument as its
    // value.
    EXPECT_EQ(shellArguments(),
              (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-ExecutionPolicy",
                                        "Bypass", "-EncodedCommand", kEncodedShellCommand}));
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

// Returns the whole entries whose name equals `upper` in any letter case; `upper` must itself be
// in upper case.
std::vector<std::string> namesLike(const std::vector<std::string>& env, const std::string& upper) {
    std::vector<std::string> hits;
    for (const auto& e : env) {
        // The search starts at 1 because Windows keeps entries such as "=C:=C:\work", whose name
        // "=C:" begins with an equals sign. From 0 the name would come out empty.
        std::string name = e.substr(0, e.find('=', 1));
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name == upper) hits.push_back(e);
    }
    return hits;
}

// Names compare without regard to case: "vl_scan_script" is dropped for the new script, and
// "SystemRoot" counts as present, so the fallback "C:\Other" goes unused.
TEST(ChildEnvironmentTest, ScriptAppendedAndInheritedCopyDropped) {
    const std::vector<std::string> inherited = {"=C:=C:\\work", "PATH=C:\\bin",
                                                "vl_scan_script=stale", "SystemRoot=C:\\Windows",
                                                "TEMP=C:\\t"};
    const auto env = childEnvironment(inherited, "the script", "C:\\Other");
    EXPECT_EQ(env, (std::vector<std::string>{"=C:=C:\\work", "PATH=C:\\bin",
                                             "SystemRoot=C:\\Windows", "TEMP=C:\\t",
                                             "VL_SCAN_SCRIPT=the script"}));
}

// "A" and "a" are one name: "A=1" goes and "a=3" stays behind "B=2", not moved up to the first
// one's place.
TEST(ChildEnvironmentTest, LastEntryOfANameWinsInItsPlace) {
    const auto env = childEnvironment({"A=1", "B=2", "a=3", "SYSTEMROOT=C:\\W"}, "s", "C:\\W");
    EXPECT_EQ(env, (std::vector<std::string>{"B=2", "a=3", "SYSTEMROOT=C:\\W", "VL_SCAN_SCRIPT=s"}));
}

TEST(ChildEnvironmentTest, SystemRootAddedWhenMissing) {
    const auto env = childEnvironment({"PATH=C:\\bin"}, "s", "C:\\Windows");
    EXPECT_EQ(env, (std::vector<std::string>{"PATH=C:\\bin", "VL_SCAN_SCRIPT=s",
                                             "SYSTEMROOT=C:\\Windows"}));
    EXPECT_EQ(namesLike(childEnvironment({}, "s", "C:\\Windows"), "SYSTEMROOT").size(), 1u);
}

// The script holds equals signs, quotes, a tab and both kinds of line end, none of which may be
// changed or end the value early. Both inherited spellings must go, leaving one entry.
TEST(ChildEnvironmentTest, ScriptTravelsByteForByte) {
    const std::string script = "# a=b\r\nWrite-Output '{\"x\":1}'\n\t$env:TEMP\n";
    const auto env = childEnvironment({"VL_SCAN_SCRIPT=old", "Vl_Scan_Script=older"}, script, "C:\\W");
    const auto hits = namesLike(env, "VL_SCAN_SCRIPT");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], "VL_SCAN_SCRIPT=" + script);
}

TEST(ChildEnvironmentTest, ScriptFitsInOneWindowsVariable) {
    // Windows keeps at most 32767 characters, the closing zero included, in
    // one variable's value; a longer script would never reach the shell.
    EXPECT_LT(scanScript.size(), 32767u);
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

// A byte-order mark and outer blanks go first, then everything before the first "{". Text after
// the record stays, and output without a brace is kept whole, so that a plain message is not lost.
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
        {"{\"a\":1}\r\ntext after\r\n", "{\"a\":1}\r\ntext after"},
        {"no record here \r\n", "no record here"},
        {"", ""},
        {" \r\n\t", ""},
        {"x{", "{"},
    };
    for (const auto& c : cases) EXPECT_EQ(trimCollectorOutput(c.output), c.expected) << c.output;
}

// The first "{" of the output must open its last line that is not blank, and that line must close
// with "}" and have its line feed. Blanks around the line do no harm.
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
        // No line end yet: the shell may still be writing the line.
        {"{\"a\":1}", false},
        {"{\"a\":1}\r", false},
        {"{\"a\":", false},
        {"{\"a\":\r\n", false},
        // A "{" in a warning line comes first: what the launcher returns
        // would begin there, not at the record.
        {"WARNING: key {x} missing\r\n{\"a\":1}\r\n", false},
        {"WARNING: key {x}\r\n", false},
        {"WARNING: {x}\r\n{\"a\":1}\r\n", false},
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
