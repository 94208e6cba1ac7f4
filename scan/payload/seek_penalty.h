// The optional seek-penalty hook: asks the storage driver whether drive
// `number` (ASCII digits, trimmed) incurs a seek penalty.
#pragma once

#include <string>

namespace velmora {

struct SeekPenaltyAnswer {
    bool penalty = false;
    bool ok = false;  // false: no answer, penalty ignored
};

using SeekPenaltyFn = SeekPenaltyAnswer (*)(const std::string& number);

// Absent (null) by default. The Windows build sets it once during static
// initialisation; afterwards it is only read. A plain function pointer is
// constant-initialised, so the setter cannot run before it.
extern SeekPenaltyFn seekPenaltyFn;

}  // namespace velmora
