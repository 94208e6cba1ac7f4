// The drive probe this platform hands to BuildPayload.
#pragma once

#include "scan/payload/seek_penalty.h"

namespace velmora {

// The storage driver's seek-penalty answer on Windows (seekPenalty); null
// on every other system, which has no drives to ask.
SeekPenaltyFn platformSeekPenalty();

}  // namespace velmora
