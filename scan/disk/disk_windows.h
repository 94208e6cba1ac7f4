// The Windows seek-penalty probe, which the main flow hands to BuildPayload.
#pragma once

#include <string>

#include "scan/payload/seek_penalty.h"

namespace velmora {

// Asks the storage driver of "\\.\PhysicalDrive<number>" whether the drive
// incurs a seek penalty. Every failure is "no answer" (false, false).
SeekPenaltyAnswer seekPenalty(const std::string& number);

}  // namespace velmora
