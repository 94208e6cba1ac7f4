// The health block: each figure kept within its declared bounds, the block
// dropped when nothing is left in it.
#pragma once

#include <optional>

#include "scan/common/zoned_time.h"
#include "scan/payload/records.h"

namespace velmora {

// Empty when no figure survives.
std::optional<M> buildM(const std::optional<rawM>& raw, const ZonedTime& now);

}  // namespace velmora
