/*
 * Checks that Windows uses the driver query as its probe, and that impossible drive numbers give
 * no answer.
 */
#include "scan/disk/disk_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "scan/disk/disk.h"

namespace velmora {
namespace {

TEST(SeekPenaltyWindowsTest, ThePlatformProbeIsTheDriverQuery) {
    EXPECT_EQ(platformSeekPenalty(), &seekPenalty);
}

TEST(SeekPenaltyWindowsTest, NoSuchDriveGivesNoAnswer) {
    // 4294967296 is one more than 32 bits hold; the length 2 keeps the zero byte in the text.
    for (const std::string& number :
         {std::string("9999"), std::string("4294967296"), std::string("0\0", 2)}) {
        const SeekPenaltyAnswer got = seekPenalty(number);
        EXPECT_FALSE(got.ok) << number;
        EXPECT_FALSE(got.penalty) << number;
    }
}

}  // namespace
}  // namespace velmora
