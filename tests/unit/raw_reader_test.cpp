/*
 * Tests the reader that turns one JSON text into a rawScan record or an error text. Two helpers
 * carry the tests: one hands back the error, the other the record. Syntax is checked throughout
 * the text, list values included, but lists are kept as raw JSON and their types are not judged
 * here. The other tests settle which key wins, what duplicates and nulls do, which wrong types
 * fail, and how numbers at the limits and broken strings are read.
 */
#include "scan/payload/raw_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scan/json/json_syntax.h"

namespace velmora {
namespace {

// Success gives a text that no expected error equals, so input accepted by mistake fails the
// comparison.
std::string errorOf(std::string_view json) {
    auto r = readRawScan(json);
    return r.ok() ? std::string("(no error)") : r.error().text();
}

// After a failure the test goes on with an empty record, because there is no value to take from an
// error.
rawScan read(std::string_view json) {
    auto r = readRawScan(json);
    EXPECT_TRUE(r.ok()) << json << " -> " << r.error().text();
    return r.ok() ? r.value() : rawScan{};
}

TEST(RawReaderSyntax, RejectsAnythingButOneValue) {
    // The raw literals hand their backslashes to the reader untouched, so \x41 arrives as an
    // escape that JSON does not have. The last case shows that a list is checked for syntax
    // although its content is only stored.
    const std::pair<const char*, std::string_view> cases[] = {
        {"empty input", ""},
        {"only white space", " \n\t "},
        {"byte-order mark", "\xEF\xBB\xBF{}"},
        {"second value", "{} {}"},
        {"trailing garbage", "{}x"},
        {"trailing comma", R"({"sys":{},})"},
        {"single quotes", "{'sys':{}}"},
        {"unquoted key", "{sys:{}}"},
        {"leading zero", R"({"up":01})"},
        {"bare point", R"({"up":1.})"},
        {"plus sign", R"({"up":+1})"},
        {"hex number", R"({"up":0x10})"},
        {"NaN literal", R"({"up":NaN})"},
        {"control byte in string", "{\"tpm\":\"a\x01\"}"},
        {"bad escape", R"({"tpm":"\x41"})"},
        {"short \\u escape", R"({"tpm":"\u12"})"},
        {"unterminated string", R"({"tpm":"2.0)"},
        {"unclosed object", R"({"sys":{})"},
        {"mismatched bracket", R"({"cpu":[}])"},
        {"capitalised literal", R"({"sb":True})"},
        {"error inside a list value", R"({"cpu":[1,]})"},
    };
    for (const auto& [what, json] : cases) {
        const std::string err = errorOf(json);
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(err.rfind("invalid JSON: ", 0), 0u) << what << ": " << err;
    }
}

TEST(RawReaderSyntax, ErrorTextsNameWhatAndWhere) {
    // Byte positions count from 0: in "{} x" the x is byte 3, and in the -x case it is byte 7,
    // just after the minus sign. A byte that is not printable is named in hex.
    EXPECT_EQ(errorOf(""), "invalid JSON: unexpected end of input");
    EXPECT_EQ(errorOf("{} x"), "invalid JSON: unexpected 'x' after the top-level value at byte 3");
    EXPECT_EQ(errorOf(R"({"up":-x})"), "invalid JSON: unexpected 'x' in a number at byte 7");
    EXPECT_EQ(errorOf("\xEF\xBB\xBF{}"),
              "invalid JSON: unexpected byte 0xEF where a value belongs at byte 0");
}

TEST(RawReaderSyntax, DeepNestingFailsWithoutRecursion) {
    // A million levels: the check keeps its own stack and stops at the limit.
    const std::size_t depth = 1'000'000;
    std::string json = "{\"cpu\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    EXPECT_EQ(errorOf(json).rfind("invalid JSON: nested more than 10000 levels deep", 0), 0u);

    // Just inside the limit reads, and a list that deep is simply no entries.
    std::string ok = "{\"cpu\":" + std::string(kMaxJsonDepth - 1, '[') +
                     std::string(kMaxJsonDepth - 1, ']') + "}";
    // The outer object is a level too, so kMaxJsonDepth - 1 brackets inside it land exactly on the
    // limit.
    EXPECT_TRUE(readRawScan(ok).ok());
}

TEST(RawReaderTopLevel, NullIsAnEmptyRecordOtherKindsFail) {
    const rawScan empty = read(" null ");
    EXPECT_TRUE(empty.Sys.Mfr.empty());
    // A list whose key is absent has empty text, whereas an explicit null is kept as the text
    // "null".
    EXPECT_TRUE(empty.CPU.json().empty());
    EXPECT_FALSE(empty.Bat.has_value());
    EXPECT_FALSE(empty.HW.has_value());

    for (const char* json : {"[]", "\"text\"", "1", "true", "false"})
        EXPECT_EQ(errorOf(json), "the scan record is not a JSON object") << json;
}

TEST(RawReaderKeys, ExactKeyWinsOverCaseVariant) {
    EXPECT_EQ(read(R"({"SYS":{"MFR":"a"}})").Sys.Mfr, "a");
    EXPECT_EQ(read(R"({"sys":{"MFR":"upper","mfr":"exact"}})").Sys.Mfr, "exact");
    EXPECT_EQ(read(R"({"sys":{"mfr":"exact","Mfr":"upper"}})").Sys.Mfr, "exact");
    EXPECT_EQ(read(R"({"sys":{"pctype":2}})").Sys.PCType, 2);
    // A case variant counts for nothing when the exact key is there, even
    // before it: neither its members nor its type.
    const rawScan both = read(R"({"SYS":{"model":"X"},"sys":{"mfr":"A"},"SB":"text","sb":true})");
    EXPECT_EQ(both.Sys.Model, "");
    EXPECT_EQ(both.Sys.Mfr, "A");
    EXPECT_EQ(both.SB, std::optional<bool>(true));
    // Simple case folding: KELVIN SIGN folds to k, LONG S to s.
    EXPECT_EQ(read("{\"\xC5\xBF" "b\":true}").SB, std::optional<bool>(true));
    EXPECT_EQ(read("{\"m\":{\"cpuLoad\":1,\"tempC\":2}}").M->TempC, std::optional<double>(2));
    // Not a case variant: a different length or a near miss.
    EXPECT_FALSE(read(R"({"sbx":true,"s":true})").SB.has_value());
}

TEST(RawReaderKeys, LaterDuplicateAppliesOnTop) {
    const rawScan r = read(R"({"sys":{"mfr":"A","model":"M"},"sys":{"mfr":"B"}})");
    EXPECT_EQ(r.Sys.Mfr, "B");
    EXPECT_EQ(r.Sys.Model, "M");  // kept from the earlier occurrence
    EXPECT_EQ(read(R"({"up":1,"up":2})").Up, std::optional<double>(2));
    // The optional blocks too: a later occurrence does not reset the block.
    const rawScan blocks = read(
        R"({"bat":{"design":5,"full":4},"bat":{"full":3},"m":{"cpuLoad":1,"tempC":40},)"
        R"("m":{"tempC":50},"hw":{"u":"U","g":"G"},"hw":{"g":"H"}})");
    // Stops the test here if a block is missing, since the lines below dereference all three. Of
    // the first bat only full is replaced, 4 by 3, while design keeps its 5.
    ASSERT_TRUE(blocks.Bat && blocks.M && blocks.HW);
    EXPECT_EQ(blocks.Bat->Design, 5);
    EXPECT_EQ(blocks.Bat->Full, 3);
    EXPECT_EQ(blocks.M->CPULoad, std::optional<double>(1));
    EXPECT_EQ(blocks.M->TempC, std::optional<double>(50));
    EXPECT_EQ(blocks.HW->U, "U");
    EXPECT_EQ(blocks.HW->G, "H");
    // A later null is applied like any other value and clears the number read before it.
    EXPECT_FALSE(read(R"({"up":1,"up":null})").Up.has_value());
    // Two case variants without the exact key: the later one counts.
    EXPECT_EQ(read(R"({"Up":1,"UP":2})").Up, std::optional<double>(2));
}

TEST(RawReaderValues, NullLeavesMembersEmpty) {
    const rawScan r = read(
        R"({"sys":null,"os":{"name":null,"ubr":null},"cpu":null,"bat":null,"sb":null,)"
        R"("tpm":null,"up":null,"m":null,"hw":null,"ram":{"gb":null,"sticks":null}})");
    EXPECT_TRUE(r.OS.Name.empty());
    EXPECT_EQ(r.OS.UBR, 0);
    EXPECT_EQ(r.CPU.json(), "null");
    // An optional counts as true when it holds something, even a false or a 0, so this checks that
    // nothing at all was stored.
    EXPECT_FALSE(r.Bat || r.SB || r.TPM || r.Up || r.M || r.HW);
    EXPECT_EQ(r.RAM.GB, 0);
}

TEST(RawReaderValues, WrongTypesOutsideListsFail) {
    // The error gives the dotted path of the member and both kinds. 1e999 and -2e308 are
    // well-formed numbers, but a double ends near 1.8e308, so they fail by range and not by
    // syntax.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"({"sys":{"pcType":"2"}})", R"("sys.pcType" is a string, not a number)"},
        {R"({"sys":{"mfr":5}})", R"("sys.mfr" is a number, not a string)"},
        {R"({"sys":[]})", R"("sys" is an array, not an object)"},
        {R"({"sb":"true"})", R"("sb" is a string, not a boolean)"},
        {R"({"sys":{"mfr":true}})", R"("sys.mfr" is a boolean, not a string)"},
        {R"({"up":false})", R"("up" is a boolean, not a number)"},
        {R"({"m":{"fastBoot":1}})", R"("m.fastBoot" is a number, not a boolean)"},
        {R"({"hw":{"u":{}}})", R"("hw.u" is an object, not a string)"},
        {R"({"up":1e999})", R"("up" is a number beyond the range of a double)"},
        {R"({"ram":{"gb":-2e308}})", R"("ram.gb" is a number beyond the range of a double)"},
    };
    for (const auto& [json, err] : cases) EXPECT_EQ(errorOf(json), err) << json;
}

TEST(RawReaderValues, WrongTypesInsideListsDoNotFail) {
    const rawScan r = read(R"({"sys":{"chassis":"10"},"cpu":[{"name":5}],"gpu":"x",)"
                           R"("ram":{"sticks":{"gb":"8"}},"disks":7,"vols":[true]})");
    // The list text is kept as written, quotes included; a wrong type inside it is left for later
    // code to deal with.
    EXPECT_EQ(r.Sys.Chassis.json(), "\"10\"");
    EXPECT_EQ(r.CPU.json(), R"([{"name":5}])");
    EXPECT_EQ(r.RAM.Sticks.json(), R"({"gb":"8"})");
}

TEST(RawReaderValues, NumbersAtTheEdgesOfTheDoubleRange) {
    EXPECT_EQ(read(R"({"up":1.7976931348623157e308})").Up, 1.7976931348623157e308);
    EXPECT_EQ(read(R"({"up":4.9e-324})").Up, 4.9e-324);
    // Underflow reads as zero of its sign, not as an error.
    const rawScan tiny = read(R"({"up":-1e-400})");
    ASSERT_TRUE(tiny.Up.has_value());
    EXPECT_EQ(*tiny.Up, 0);
    // Minus zero equals zero, so only the sign bit shows that the sign was kept.
    EXPECT_TRUE(std::signbit(*tiny.Up));
    EXPECT_EQ(read(R"({"up":1E+2})").Up, 100);
    EXPECT_EQ(read(R"({"up":-0.0})").Up, 0);
    // Many digits still round correctly.
    EXPECT_EQ(read(R"({"up":0.1000000000000000055511151231257827021181583404541015625})").Up, 0.1);
}

TEST(RawReaderStrings, EscapesSurrogatesAndInvalidBytes) {
    // The surrogates d83d and de00 join into U+1F600, four bytes of UTF-8. A lone surrogate escape
    // becomes one U+FFFD, and so does each byte of a broken sequence: two bytes of a cut-short
    // character give two of them. The zero-character case needs its explicit length, since a plain
    // literal would end at the zero.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
        {R"("\u0000")", std::string_view("\0", 1)},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},          // pair: one character
        {R"("\ud83dx")", "\xEF\xBF\xBDx"},                  // lone high
        {R"("\ude00")", "\xEF\xBF\xBD"},                    // lone low
        {R"("\ude00\ud83d")", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed pair
        {R"("\ud83d\u0041")", "\xEF\xBF\xBD" "A"},
        {"\"\xC3\xA9\"", "\xC3\xA9"},                       // valid UTF-8 kept
        {"\"a\xFFz\"", "a\xEF\xBF\xBDz"},                   // invalid byte
        {"\"\xE2\x82\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},       // cut-short character
        {"\"\xC0\xAF\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},       // overlong form
        {"\"\xED\xA0\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
    };
    for (const auto& [text, want] : cases) {
        const std::string json = "{\"tpm\":" + std::string(text) + "}";
        // The fallback text tells an absent value from an empty string.
        EXPECT_EQ(read(json).TPM.value_or("(absent)"), want) << text;
    }
}

TEST(RawReaderStrings, EscapedKeysMatchToo) {
    EXPECT_EQ(read(R"({"\u0074pm":"2.0"})").TPM, std::optional<std::string>("2.0"));
}

}  // namespace
}  // namespace velmora
