/*
 * Checks the character classes, the case mappings and the trimming of UTF-8 text against
 * hand-picked values. The classes and single-character mappings take code points, most of them
 * chosen at the edge of a range. The whole-text functions take bytes, where malformed sequences
 * must come through untouched while the valid characters around them are still handled.
 */
#include "scan/common/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace velmora {
namespace {

TEST(TextIsUnicodeSpace, MatchesWhiteSpaceProperty) {
    for (char32_t cp : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680,
                        0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
                        0x3000}) {
        // The cast is needed because C++20 deletes the stream operator for char32_t on narrow
        // streams.
        EXPECT_TRUE(isUnicodeSpace(cp)) << std::hex << static_cast<std::uint32_t>(cp);
    }
    // Several of these sit right beside a space: 0x08 and 0x0E enclose 0x09 to 0x0D, and 0x1FFF
    // and 0x200B enclose 0x2000 to 0x200A.
    for (char32_t cp : {0x00, 0x08, 0x0E, 0x1F, 0x21, 0x84, 0x180E, 0x200B,
                        0x1FFF, 0x200C, 0x2060, 0xFEFF, 0xFFFD}) {
        EXPECT_FALSE(isUnicodeSpace(cp)) << std::hex << static_cast<std::uint32_t>(cp);
    }
}

TEST(TextIsPrintable, FollowsGeneralCategory) {
    // Letters, marks, numbers, punctuation, symbols and U+0020.
    for (char32_t cp : {0x20, 0x41, 0x7E, 0xA1, 0xAE, 0xE9, 0x301, 0x2122, 0x4E00,
                        0x9FFF, 0xAC00, 0xFFFD, 0x1F600, 0x20000, 0x323AF}) {
        EXPECT_TRUE(isPrintable(cp)) << std::hex << static_cast<std::uint32_t>(cp);
    }
    // Controls, format, other spaces, private use, surrogates, unassigned.
    for (char32_t cp : {0x00, 0x09, 0x1F, 0x7F, 0x85, 0x9F, 0xA0, 0xAD, 0x378,
                        0x200B, 0x2028, 0x3000, 0xD800, 0xE000, 0xF8FF, 0xFFFF,
                        0xE0001, 0xF0000, 0x10FFFD, 0x10FFFF, 0x110000}) {
        // 0x110000 lies past the last code point, so the lookup has to answer for out-of-range
        // input too.
        EXPECT_FALSE(isPrintable(cp)) << std::hex << static_cast<std::uint32_t>(cp);
    }
}

TEST(TextCaseMapping, UsesSimpleOneToOneMappings) {
    struct Case {
        char32_t cp, lower, upper;
    };
    // The two mappings are not inverses: 0x1E9E lowers to 0xDF, but 0xDF stays itself in upper
    // case. The titlecase letter 0x1C5 changes in both directions, to 0x1C6 and 0x1C4.
    const Case cases[] = {
        {U'A', U'a', U'A'},       {U'z', U'z', U'Z'},       {U'1', U'1', U'1'},
        {0xC9, 0xE9, 0xC9},       {0xE9, 0xE9, 0xC9},
        {0xDF, 0xDF, 0xDF},       // sharp s has no simple upper case
        {0x1E9E, 0xDF, 0x1E9E},   // capital sharp s
        {0x130, U'i', 0x130},     // capital I with dot above
        {0x131, 0x131, U'I'},     // dotless i
        {0x1C4, 0x1C6, 0x1C4},    {0x1C5, 0x1C6, 0x1C4},    {0x1C6, 0x1C6, 0x1C4},
        {0x100, 0x101, 0x100},    {0x12F, 0x12F, 0x12E},    // alternating block
        {0x212A, U'k', 0x212A},   // Kelvin sign
        {0x3A3, 0x3C3, 0x3A3},    {0x3C2, 0x3C2, 0x3A3},    // sigma forms
        {0x10400, 0x10428, 0x10400},
        {0x4E00, 0x4E00, 0x4E00}, {0x10FFFF, 0x10FFFF, 0x10FFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(simpleLower(c.cp)),
                  static_cast<std::uint32_t>(c.lower))
            << std::hex << static_cast<std::uint32_t>(c.cp);
        EXPECT_EQ(static_cast<std::uint32_t>(simpleUpper(c.cp)),
                  static_cast<std::uint32_t>(c.upper))
            << std::hex << static_cast<std::uint32_t>(c.cp);
    }
}

TEST(TextCaseMapping, WholeTextKeepsInvalidBytes) {
    EXPECT_EQ(toUpperSimple("nvme"), "NVME");
    EXPECT_EQ(toUpperSimple("Stra\u00DFe \u00E9"), "STRA\u00DFE \u00C9");
    // U+0130 takes two bytes and its lower case "i" takes one, so a result can be shorter than its
    // input.
    EXPECT_EQ(toLowerSimple("\u00C9COLE \u0130"), "\u00E9cole i");
    // The literals are split because a hex escape takes every hex digit after it, and "b" is one.
    EXPECT_EQ(toUpperSimple("a\xFF" "b\xC3"), "A\xFF" "B\xC3");
    // ED A0 80 would encode a surrogate, which is invalid UTF-8. Its bytes stay, and the X after
    // them is still lowered.
    EXPECT_EQ(toLowerSimple("\xED\xA0\x80X"), "\xED\xA0\x80x");
    EXPECT_EQ(toUpperSimple(""), "");
}

TEST(TextTrimSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
    struct Case {
        std::string in, want;
    };
    // An invalid byte at an end also shields the spaces behind it, as in the row with FF on both
    // sides. The lone A0 is kept because U+00A0 is the pair C2 A0 in UTF-8, not that byte alone.
    const Case cases[] = {
        {" 1 ", "1"},
        {"\t\r\n 17\v\f", "17"},
        {"\u00A0\u3000SATA\u2029\u0085", "SATA"},
        {"a b", "a b"},
        {"   ", ""},
        {"", ""},
        {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero width space is not white space
        {"\xFF x \xFF", "\xFF x \xFF"},      // invalid bytes are not white space
        {" x\xC2", "x\xC2"},                 // truncated sequence at the end
        {" \xA0x", "\xA0x"},                 // stray continuation byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimSpace(c.in), c.want) << "input: " << c.in;
    }
}

}  // namespace
}  // namespace velmora
