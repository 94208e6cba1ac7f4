#pragma once

#include <string>

#include "scan/common/error.h"
#include "scan/payload/records.h"

namespace velmora {

// "https://" + results host + "/#scan=" + Base64url of the payload's JSON.
Result<std::string> ScanURL(const Payload& payload);

}  // namespace velmora
