// The exact JSON text of the Payload.
#pragma once

#include <string>
#include <string_view>

#include "scan/common/error.h"
#include "scan/payload/records.h"

namespace velmora {

// Compact JSON; fails when a floating number is NaN or infinite.
Result<std::string> writePayloadJson(const Payload& payload);

// Shortest round-trip digits in the ECMAScript layout; -0 for negative zero.
// Precondition: finite.
void appendJsonNumber(std::string& out, double x);

// Quoted, with <, >, &, U+2028, U+2029 escaped and \ufffd per invalid byte.
void appendJsonString(std::string& out, std::string_view s);

}  // namespace velmora
