// The exact JSON text of the Payload.
#pragma once

#include <string>

#include "scan/common/error.h"
#include "scan/payload/records.h"

namespace velmora {

// Compact JSON; fails when a floating number is NaN or infinite.
Result<std::string> writePayloadJson(const Payload& payload);

}  // namespace velmora
