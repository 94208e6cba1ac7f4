/*
 * Checks parseOptions against tables of argument lists and quoteForMessage against a table of
 * strings. An accepted list must yield option values and leave the error text empty, while a
 * refused one must yield no options, an exit status and the usage listing, with a message line
 * above it unless help was asked for. Each parse gets a fresh StringTextOut, so text from one case
 * cannot reach the next.
 */
#include "scan/app/options.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Compared byte for byte, so a change to an option's help text, order or tab indentation must be
// made here too. The name in its first line is whatever parseOptions gets as second argument, so
// tests using this text pass "velmora-check".
const std::string kUsage =
    "Usage of velmora-check:\n"
    "  -from-json string\n"
    "    \ttesting: build the link from a saved scan JSON file instead of scanning\n"
    "  -no-browser\n"
    "    \ttesting: print the link instead of opening the browser\n"
    "  -yes\n"
    "    \ttesting: skip the Allow prompt\n";

struct Accepted {
    std::vector<std::string> args;
    std::string fromJson;
    bool noBrowser;
    bool yes;
};

// "-from-json=a=b" splits at the first "=" only, giving "a=b". In "--from-json scan.json -yes" the
// value uses up the second argument, so parsing resumes at the third and yes becomes true.
TEST(ParseOptions, AcceptsTheGrammar) {
    const Accepted cases[] = {
        {{}, "", false, false},
        {{"-yes"}, "", false, true},
        {{"--yes"}, "", false, true},
        {{"-no-browser"}, "", true, false},
        {{"--no-browser", "-yes"}, "", true, true},
        {{"-from-json=scan.json"}, "scan.json", false, false},
        {{"-from-json", "scan.json"}, "scan.json", false, false},
        {{"--from-json", "scan.json", "-yes"}, "scan.json", false, true},
        {{"-from-json=a=b"}, "a=b", false, false},
        {{"-from-json="}, "", false, false},
        // The next argument is the value, even when it looks like an option.
        {{"-from-json", "-yes"}, "-yes", false, false},
        // The last value wins.
        {{"-from-json=a", "-from-json", "b"}, "b", false, false},
        {{"-yes", "-yes=false"}, "", false, false},
        {{"-yes=false", "-yes"}, "", false, true},
        // Parsing stops at a plain word, a lone hyphen, or "--" (consumed).
        {{"scan.json", "-yes"}, "", false, false},
        {{"-", "-yes"}, "", false, false},
        {{"--", "-yes"}, "", false, false},
        {{"-yes", "--", "-no-browser"}, "", false, true},
        {{"-no-browser", "", "-yes"}, "", true, false},
        // Nothing after the stop is looked at, not even a malformed option.
        {{"x", "-bogus"}, "", false, false},
    };
    for (const Accepted& c : cases) {
        StringTextOut err;
        const ParsedOptions p = parseOptions(c.args, "velmora-check", err);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Must be an ASSERT, since the next lines dereference the optional.
        ASSERT_TRUE(p.options.has_value());
        EXPECT_EQ(p.options->fromJson, c.fromJson);
        EXPECT_EQ(p.options->noBrowser, c.noBrowser);
        EXPECT_EQ(p.options->yes, c.yes);
        EXPECT_EQ(err.str(), "");
    }
}

TEST(ParseOptions, AcceptsEveryOnOffSpelling) {
    // The option is first set to the opposite value, so a spelling that was accepted but ignored
    // would show: "-yes=false" then "-yes=T" has to end as true.
    for (const char* on : {"1", "t", "T", "true", "TRUE", "True"}) {
        StringTextOut err;
        const ParsedOptions p =
            parseOptions({"-yes=false", std::string("-yes=") + on}, "p", err);
        ASSERT_TRUE(p.options) << on;
        EXPECT_TRUE(p.options->yes) << on;
    }
    // Here the bare "-no-browser" turns the option on first, and the spelling under test has to
    // turn it off.
    for (const char* off : {"0", "f", "F", "false", "FALSE", "False"}) {
        StringTextOut err;
        const ParsedOptions p =
            parseOptions({"-no-browser", std::string("--no-browser=") + off}, "p", err);
        ASSERT_TRUE(p.options) << off;
        EXPECT_FALSE(p.options->noBrowser) << off;
    }
}

struct Refused {
    std::vector<std::string> args;
    std::string firstLine;  // empty for the usage listing alone
    // 0 when help was asked for, 2 for a mistake.
    int status;
};

// Messages name an option with one hyphen and without its value, so "--x=1" is reported as "-x",
// but a syntax error repeats the whole argument. In "-yes -h -x" parsing ends at the help request,
// so the unknown "-x" is not reported.
TEST(ParseOptions, ReportsErrorsWithTheUsageListing) {
    const Refused cases[] = {
        {{"-h"}, "", 0},
        {{"-help"}, "", 0},
        {{"--h"}, "", 0},
        {{"--help"}, "", 0},
        {{"-yes", "-h", "-x"}, "", 0},
        {{"-x"}, "flag provided but not defined: -x", 2},
        {{"--x=1"}, "flag provided but not defined: -x", 2},
        {{"-Yes"}, "flag provided but not defined: -Yes", 2},
        {{"-yes", "-nobrowser"}, "flag provided but not defined: -nobrowser", 2},
        {{"-from-json"}, "flag needs an argument: -from-json", 2},
        {{"-yes", "--from-json"}, "flag needs an argument: -from-json", 2},
        {{"-yes=maybe"}, "invalid boolean value \"maybe\" for -yes: parse error", 2},
        {{"-no-browser="}, "invalid boolean value \"\" for -no-browser: parse error", 2},
        {{"-yes=yes"}, "invalid boolean value \"yes\" for -yes: parse error", 2},
        {{"---x"}, "bad flag syntax: ---x", 2},
        {{"-=x"}, "bad flag syntax: -=x", 2},
        {{"--=x"}, "bad flag syntax: --=x", 2},
        {{"---"}, "bad flag syntax: ---", 2},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        StringTextOut err;
        const ParsedOptions p = parseOptions(c.args, "velmora-check", err);
        EXPECT_FALSE(p.options.has_value());
        EXPECT_EQ(p.exitStatus, c.status);
        EXPECT_EQ(err.str(), c.firstLine.empty() ? kUsage : c.firstLine + "\n" + kUsage);
    }
}

TEST(ParseOptions, UsageNamesTheProgramAsStarted) {
    StringTextOut err;
    (void)parseOptions({"-h"}, "C:\\Users\\me\\Downloads\\velmora-check.exe", err);
    // Cuts the text at its first newline. The path must come back whole, with its folder and
    // single backslashes.
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')),
              "Usage of C:\\Users\\me\\Downloads\\velmora-check.exe:");
}

TEST(QuoteForMessage, EscapesWhatCannotBeShownPlainly) {
    // Strings holding a NUL need an explicit length, or construction would stop at it. A lone C3
    // starts a two-byte character that never comes, so it is escaped as a byte, while C2 85
    // decodes to 2 * 64 + 5 = 0x85 and gets the four-digit form. Code points above FFFF take eight
    // digits.
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"maybe", "\"maybe\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\r\t\a\b\f\v", "\"\\n\\r\\t\\a\\b\\f\\v\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\x01\\x1f\\x7f\""},
        {std::string("nul\0x", 5), "\"nul\\x00x\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},           // printable non-ASCII stays
        {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},         // a real U+FFFD stays
        {"\xff\xC3", "\"\\xff\\xc3\""},               // invalid bytes, one each
        {"\xC2\x85", "\"\\u0085\""},                  // a non-printable character
        {"\xE2\x80\xA8", "\"\\u2028\""},
        {"\xF3\xA0\x80\x81", "\"\\U000e0001\""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(quoteForMessage(in), want);
}

}  // namespace
}  // namespace velmora
