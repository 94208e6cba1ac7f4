// Range-tested, rounded health figures.
#pragma once

#include <optional>

#include "scan/common/zoned_time.h"
#include "scan/payload/records.h"

namespace velmora {

// Gives nothing for absent, non-finite or out-of-range values; both bounds are inclusive.
std::optional<int> inRange(std::optional<double> value, double min, double max);

// Empty when no figure survives.
std::optional<M> buildM(const std::optional<rawM>& raw, const ZonedTime& now);

}  // namespace velmora
