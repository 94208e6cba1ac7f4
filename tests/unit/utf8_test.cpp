/*
 * Decodes single characters from UTF-8 bytes and encodes code points back, concentrating on the
 * edges of each sequence length. A decoded character carries its code point and the number of
 * bytes used, so a caller can step through a text by adding the length. Malformed input gives the
 * replacement character with length 1, and the end of the text gives length 0. The last test
 * repeats the surrogate cases with the mode that lets them through.
 */
#include "scan/common/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace velmora {
namespace {

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The bytes are a std::string so that a NUL can be held.
struct DecodeCase {
    const char* name;
    std::string bytes;
    char32_t cp;
    std::size_t len;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeUtf8Test : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUtf8Test, DecodesFirstCharacter) {
    const DecodeCase& c = GetParam();
    const Utf8Char got = decodeUtf8(c.bytes, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(got.cp), static_cast<std::uint32_t>(c.cp));
    // Length is what separates an error from a real U+FFFD in the text: the first uses 1 byte, the
    // encoded character 3.
    EXPECT_EQ(got.len, c.len);
}

// The rejected rows lie next to accepted ones. E0 A0 80 is 0x800, the smallest value needing three
// bytes, while E0 80 AF would be 0x2F in too many bytes. F4 8F BF BF is 0x10FFFF, and F4 90 80 80
// would be 0x110000. For C3 followed by "A", a length of 1 leaves the "A" to be decoded next.
INSTANTIATE_TEST_SUITE_P(
    Utf8, DecodeUtf8Test,
    ::testing::Values(
        DecodeCase{"Ascii", "A", U'A', 1},
        DecodeCase{"Nul", std::string(1, '\0'), 0, 1},
        DecodeCase{"TwoBytes", "\xC3\xA9", 0xE9, 2},
        DecodeCase{"SmallestTwoBytes", "\xC2\x80", 0x80, 2},
        DecodeCase{"ThreeBytes", "\xE2\x82\xAC", 0x20AC, 3},
        DecodeCase{"SmallestThreeBytes", "\xE0\xA0\x80", 0x800, 3},
        DecodeCase{"JustBelowSurrogates", "\xED\x9F\xBF", 0xD7FF, 3},
        DecodeCase{"JustAboveSurrogates", "\xEE\x80\x80", 0xE000, 3},
        DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
        DecodeCase{"Largest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        DecodeCase{"FollowedByMore", "\xC3\xA9xyz", 0xE9, 2},
        DecodeCase{"LoneContinuation", "\x80", kReplacementChar, 1},
        DecodeCase{"OverlongTwoBytes", "\xC0\x80", kReplacementChar, 1},
        DecodeCase{"OverlongC1", "\xC1\xBF", kReplacementChar, 1},
        DecodeCase{"OverlongThreeBytes", "\xE0\x80\xAF", kReplacementChar, 1},
        DecodeCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", kReplacementChar, 1},
        DecodeCase{"Surrogate", "\xED\xA0\x80", kReplacementChar, 1},
        DecodeCase{"LastSurrogate", "\xED\xBF\xBF", kReplacementChar, 1},
        DecodeCase{"AboveUnicode", "\xF4\x90\x80\x80", kReplacementChar, 1},
        DecodeCase{"LeadF5", "\xF5\x80\x80\x80", kReplacementChar, 1},
        DecodeCase{"LeadFF", "\xFF", kReplacementChar, 1},
        DecodeCase{"TruncatedTwo", "\xC3", kReplacementChar, 1},
        DecodeCase{"TruncatedThree", "\xE2\x82", kReplacementChar, 1},
        DecodeCase{"TruncatedFour", "\xF0\x9F\x98", kReplacementChar, 1},
        DecodeCase{"BadContinuation", "\xE2\x28\xA1", kReplacementChar, 1},
        DecodeCase{"AsciiInsteadOfContinuation", "\xC3" "A", kReplacementChar, 1},
        DecodeCase{"EncodedReplacementIsValid", "\xEF\xBF\xBD", kReplacementChar, 3}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
        return std::string(info.param.name);
    });

TEST(Utf8Decode, DecodesAtOffsetAndStopsAtEnd) {
    const std::string s = "a\xC3\xA9";
    EXPECT_EQ(decodeUtf8(s, 1).cp, char32_t{0xE9});
    EXPECT_EQ(decodeUtf8(s, 1).len, 2u);
    // A sequence cut by the end of the text is invalid even when the bytes
    // present are right.
    EXPECT_EQ(decodeUtf8(std::string_view(s).substr(0, 2), 1).len, 1u);
    // An offset equal to the size is allowed and gives length 0, which a loop can take as its end.
    EXPECT_EQ(decodeUtf8(s, 3).len, 0u);
}

// The values pair up around each change of length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
// 0x10000. 0xD7FF and 0xE000 enclose the surrogates.
TEST(Utf8Append, RoundTripsThroughDecode) {
    for (char32_t cp : {char32_t{0}, char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF},
                        char32_t{0x800}, char32_t{0xD7FF}, char32_t{0xE000},
                        char32_t{0xFFFD}, char32_t{0xFFFF}, char32_t{0x10000},
                        char32_t{0x10FFFF}}) {
        std::string s;
        appendUtf8(s, cp);
        const Utf8Char back = decodeUtf8(s, 0);
        EXPECT_EQ(static_cast<std::uint32_t>(back.cp), static_cast<std::uint32_t>(cp));
        // Equal lengths show that one character was written and nothing follows it.
        EXPECT_EQ(back.len, s.size());
    }
}

// Each refused value adds one replacement character after what the string already holds.
TEST(Utf8Append, WritesReplacementForNonCharacters) {
    std::string s;
    appendUtf8(s, 0xD800);
    appendUtf8(s, 0x110000);
    EXPECT_EQ(s, "\uFFFD\uFFFD");
}

// Windows texts may hold lone surrogates: with them allowed, their
// three-byte form is a character of its own and is written back the same
// way; nothing else changes.
TEST(Utf8Surrogates, AllowedOnlyWhenAsked) {
    struct Case {
        const char* name;
        std::string bytes;
        char32_t allowedCp;
        std::size_t allowedLen;
    };
    // F0 8D A0 80 also works out to 0xD800, but in four bytes instead of three, so it stays
    // invalid even with surrogates allowed.
    const Case cases[] = {
        {"first surrogate", "\xED\xA0\x80", 0xD800, 3},
        {"last surrogate", "\xED\xBF\xBF", 0xDFFF, 3},
        {"overlong surrogate", "\xF0\x8D\xA0\x80", kReplacementChar, 1},
        {"overlong", "\xE0\x80\xAF", kReplacementChar, 1},
        {"above Unicode", "\xF4\x90\x80\x80", kReplacementChar, 1},
        {"cut short", "\xED\xA0", kReplacementChar, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Utf8Char allowed = decodeUtf8(c.bytes, 0, Surrogates::allowed);
        EXPECT_EQ(static_cast<std::uint32_t>(allowed.cp), static_cast<std::uint32_t>(c.allowedCp));
        EXPECT_EQ(allowed.len, c.allowedLen);
        // The default mode needs no expected columns, since it refuses every row in the same way.
        const Utf8Char refused = decodeUtf8(c.bytes, 0);
        EXPECT_EQ(static_cast<std::uint32_t>(refused.cp), std::uint32_t{kReplacementChar});
        EXPECT_EQ(refused.len, 1u);
    }

    std::string s;
    appendUtf8(s, 0xD800, Surrogates::allowed);
    appendUtf8(s, 0xDFFF, Surrogates::allowed);
    // Allowing surrogates does not widen the upper limit, so this still becomes U+FFFD.
    appendUtf8(s, 0x110000, Surrogates::allowed);
    EXPECT_EQ(s, "\xED\xA0\x80\xED\xBF\xBF\uFFFD");
}

}  // namespace
}  // namespace velmora
