#pragma once

#include <string_view>

#include "scan/common/error.h"
#include "scan/common/zoned_time.h"
#include "scan/payload/records.h"
#include "scan/payload/seek_penalty.h"

namespace velmora {

// Reads the raw scan record and converts it into the Payload. The
// seek-penalty probe, when given, is asked about drives of unknown kind.
Result<Payload> BuildPayload(std::string_view raw, std::string_view code,
                             const ZonedTime& now, SeekPenaltyFn seekPenalty = nullptr);

}  // namespace velmora
