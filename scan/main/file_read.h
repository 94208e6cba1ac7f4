// Whole-file read of a saved raw scan record.
#pragma once

#include <string>

#include "scan/common/error.h"

namespace velmora {

// The file's bytes exactly as stored, or an error naming the path and the
// system's reason.
Result<std::string> readWholeFile(const std::string& path);

}  // namespace velmora
