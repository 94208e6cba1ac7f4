#pragma once

#include <string_view>

#include "scan/common/error.h"
#include "scan/common/zoned_time.h"
#include "scan/payload/records.h"

namespace velmora {

// Reads the raw scan record and converts it into the Payload.
Result<Payload> BuildPayload(std::string_view raw, std::string_view code,
                             const ZonedTime& now);

}  // namespace velmora
