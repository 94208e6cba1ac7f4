// Running the embedded collector script under Windows PowerShell.
#pragma once

#include <string>

#include "scan/common/error.h"

namespace velmora {

// The script's output from its record's first "{" on, or the error
// "Windows didn't return the hardware info (%v)".
Result<std::string> runCollector();

}  // namespace velmora
