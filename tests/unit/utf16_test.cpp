/*
 * Converts text between UTF-8 and UTF-16 in both directions and compares it with written-out bytes
 * and code units. Malformed UTF-8 turns into replacement characters, whereas an unpaired surrogate
 * must come back unchanged after passing through UTF-8.
 */
#include "scan/platform/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(Utf16Test, ConvertsEachPlane) {
    // U+1F600 needs a pair: less 0x10000 it is 0xF600, whose upper ten bits give 0xD83D and lower
    // ten 0xDE00.
    EXPECT_EQ(utf8ToUtf16("A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"),
              (std::u16string{u'A', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(utf16ToUtf8(std::u16string{u'A', 0xE9, 0x20AC, 0xD83D, 0xDE00}),
              "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(utf8ToUtf16(std::string("a\0b", 3)), (std::u16string{u'a', 0, u'b'}));
}

TEST(Utf16Test, InvalidBytesBecomeReplacementCharacters) {
    // In these rows every invalid byte yields its own U+FFFD.
    const struct {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"\xff", u"\uFFFD"},
        {"a\x80z", u"a\uFFFDz"},
        {"\xc0\xaf", u"\uFFFD\uFFFD"},          // overlong
        {"\xe2\x82", u"\uFFFD\uFFFD"},          // cut short
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
}

TEST(Utf16Test, LoneSurrogatesSurviveTheRoundTrip) {
    // Windows names and environment values may hold unpaired surrogates.
    const std::u16string texts[] = {
        {u'x', 0xD800},
        {0xDC00, u'y'},
        {0xDE00, 0xD83D},  // reversed pair: two lone units
    };
    for (const auto& t : texts) EXPECT_EQ(utf8ToUtf16(utf16ToUtf8(t)), t);
}

}  // namespace
}  // namespace velmora
