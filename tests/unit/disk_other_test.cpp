/*
 * Checks that builds without Windows get a null probe.
 */
#include "scan/disk/disk.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(SeekPenaltyOtherTest, NoProbeWithoutWindows) {
    EXPECT_EQ(platformSeekPenalty(), nullptr);
}

}  // namespace
}  // namespace velmora
