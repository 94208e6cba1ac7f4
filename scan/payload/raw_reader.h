// Strict reading of the raw scan record.
#pragma once

#include <string_view>

#include "scan/common/error.h"
#include "scan/payload/records.h"

namespace velmora {

// Reads `bytes` as one JSON value (object or null). The list values of the
// result view `bytes`.
Result<rawScan> readRawScan(std::string_view bytes);

}  // namespace velmora
