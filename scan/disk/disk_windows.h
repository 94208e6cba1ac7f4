// The Windows seek-penalty probe, installed as seekPenaltyFn at start-up.
#pragma once

#include <string>

#include "scan/payload/seek_penalty.h"

namespace velmora {

// Asks the storage driver of "\\.\PhysicalDrive<number>" whether the drive
// incurs a seek penalty. Every failure is "no answer" (false, false).
SeekPenaltyAnswer seekPenalty(const std::string& number);

}  // namespace velmora
