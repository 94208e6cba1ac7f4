/*
 * Checks that a six-digit code is the drawn number modulo one million, padded with zeros on the
 * left, and that displayCode puts a space in its middle. Scripted draws make the results and the
 * number of calls predictable; the default source can only be checked for shape and variation.
 */
#include "scan/app/check_code.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace velmora {
namespace {

// A source that hands out the given draws and then fails.
RandomDraw drawsOf(std::vector<std::uint32_t> values, int* calls = nullptr) {
    // The position sits behind a shared pointer so that the lambda, which is not mutable, can
    // advance it, and so that copies of the lambda go on in the same list.
    auto next = std::make_shared<std::size_t>(0);
    return [values = std::move(values), next, calls](std::uint32_t& v) {
        if (calls) ++*calls;
        if (*next >= values.size()) return false;
        v = values[(*next)++];
        return true;
    };
}

TEST(SixDigitCode, PadsTheDrawnNumberToSixDigits) {
    EXPECT_EQ(sixDigitCode(drawsOf({4217})), "004217");
    EXPECT_EQ(sixDigitCode(drawsOf({0})), "000000");
    EXPECT_EQ(sixDigitCode(drawsOf({999999})), "999999");
    EXPECT_EQ(sixDigitCode(drawsOf({1000000})), "000000");
    EXPECT_EQ(sixDigitCode(drawsOf({1234567})), "234567");
    // The highest draw that is kept.
    EXPECT_EQ(sixDigitCode(drawsOf({4293999999u})), "999999");
}

TEST(SixDigitCode, DrawsAgainAboveTheLastWholeMillion) {
    // Keeping 4294000000..4294967295 would favour codes below 967296.
    int calls = 0;
    // The first two draws are rejected and the third, 42, is kept, hence three calls.
    EXPECT_EQ(sixDigitCode(drawsOf({4294000000u, 4294967295u, 42}, &calls)), "000042");
    EXPECT_EQ(calls, 3);
}

TEST(SixDigitCode, FailingSourceGivesZeros) {
    EXPECT_EQ(sixDigitCode(drawsOf({})), "000000");
    // The one draw is rejected and the next call fails, so no number is left to use.
    EXPECT_EQ(sixDigitCode(drawsOf({4294967295u})), "000000");
    // A source stuck in the rejected range does not hang the program.
    EXPECT_EQ(sixDigitCode([](std::uint32_t& v) { v = 4294967295u; return true; }),
              "000000");
}

TEST(SixDigitCode, SecureSourceGivesVaryingSixDigitCodes) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string code = sixDigitCode();
        ASSERT_EQ(code.size(), 6u);
        EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
        seen.insert(code);
    }
    // Twenty equal codes from an even source have a chance of about 1 in 10^114.
    EXPECT_GT(seen.size(), 1u);
}

TEST(DisplayCode, SplitsIntoTwoGroupsOfThree) {
    EXPECT_EQ(displayCode("004217"), "004 217");
    EXPECT_EQ(displayCode("000000"), "000 000");
    EXPECT_EQ(displayCode("123456"), "123 456");
}

}  // namespace
}  // namespace velmora
