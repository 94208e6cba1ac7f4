#include "scan/disk/disk.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(SeekPenaltyOtherTest, NoProbeWithoutWindows) {
    EXPECT_FALSE(platformSeekPenalty());
}

}  // namespace
}  // namespace velmora
