// The seek-penalty probe BuildPayload may be given: asks the storage driver
// whether drive `number` (ASCII digits, trimmed) incurs a seek penalty.
#pragma once

#include <functional>
#include <string>

namespace velmora {

struct SeekPenaltyAnswer {
    bool penalty = false;
    bool ok = false;  // false: no answer, penalty ignored
};

// Empty when the platform has no probe (every build but Windows): drives
// without a media type then stay "Unknown".
using SeekPenaltyFn = std::function<SeekPenaltyAnswer(const std::string& number)>;

}  // namespace velmora
