/*
 * Checks the two hex helpers: appendHex adds a number to the end of a string, zero-padded to a
 * least width, and toHex writes two digits for each byte.
 */
#include "scan/common/hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace velmora {
namespace {

TEST(HexTest, LowerCaseHighDigitFirstPaddedToTheLeast) {
    const struct {
        std::uint32_t value;
        int minDigits;
        const char* want;
    } cases[] = {
        {0, 1, "0"},
        {0, 4, "0000"},
        {0x1f, 4, "001f"},
        {0xabc, 2, "abc"},  // never cut to the width
        {0x10000, 1, "10000"},
        {0xc0000005u, 1, "c0000005"},
        {0xffffffffu, 8, "ffffffff"},
        {0x10ffff, 8, "0010ffff"},
    };
    for (const auto& c : cases) {
        // The leading x has to survive, which shows that appendHex adds to the string and does not
        // replace it.
        std::string out = "x";
        appendHex(out, c.value, c.minDigits);
        EXPECT_EQ(out, std::string("x") + c.want) << c.value;
    }
}

TEST(HexTest, TwoDigitsPerByte) {
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(toHex(bytes, 4), "000fa5ff");
    EXPECT_EQ(toHex(bytes, 0), "");
}

}  // namespace
}  // namespace velmora
