/*
 * Pins the request bytes of the storage query and the decoding of the driver's answer, which
 * depends on the returned length as well as on the bytes. An answer counts as ok once the length
 * covers offset 8, and the penalty flag then follows from that byte.
 */
#include "scan/disk/seek_penalty_answer.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(SeekPenaltyQueryTest, PropertySevenStandardQueryLittleEndian) {
    const SeekPenaltyQuery expected = {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(seekPenaltyQuery(), expected);
    EXPECT_EQ(kIoctlStorageQueryProperty, 0x2D1400u);
}

TEST(DecodeSeekPenaltyTest, AnswerNeedsTheByteAtOffsetEight) {
    struct Case {
        unsigned char incurs;
        std::uint32_t returned;
        bool penalty;
        bool ok;
    };
    // Nine bytes just cover offset 8 and eight do not, so {1, 8} yields no penalty although the
    // byte is set. 0x80 and 0xFF count as true like 1.
    const Case cases[] = {
        {1, 12, true, true},   {0x80, 12, true, true}, {0xFF, 9, true, true},
        {0, 12, false, true},  {0, 9, false, true},    {1, 8, false, false},
        {1, 0, false, false},  {0, 4, false, false},
    };
    for (const auto& c : cases) {
        SeekPenaltyBuffer answer{};
        answer[0] = 12;  // Version and Size as a driver fills them
        answer[4] = 12;
        answer[8] = c.incurs;
        const SeekPenaltyAnswer got = decodeSeekPenalty(answer, c.returned);
        EXPECT_EQ(got.penalty, c.penalty) << int(c.incurs) << " / " << c.returned;
        EXPECT_EQ(got.ok, c.ok) << int(c.incurs) << " / " << c.returned;
    }
}

}  // namespace
}  // namespace velmora
