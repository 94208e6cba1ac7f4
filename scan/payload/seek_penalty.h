// The seek-penalty probe BuildPayload may be given: asks the storage driver
// whether drive `number` (ASCII digits, trimmed) incurs a seek penalty.
#pragma once

#include <string>

namespace velmora {

struct SeekPenaltyAnswer {
    bool penalty = false;
    bool ok = false;  // false: no answer, penalty ignored
};

// A plain function: the probe keeps no state. Null when the platform has
// none (every build but Windows); drives without a media type then stay
// "Unknown".
using SeekPenaltyFn = SeekPenaltyAnswer (*)(const std::string& number);

}  // namespace velmora
