// The Windows side of the collector launch, open to tests.
#pragma once

#include <chrono>
#include <string>

#include "scan/common/error.h"

namespace velmora {

inline constexpr std::chrono::seconds kCollectorTimeLimit{240};

// The shell file to start: the first existing candidate under SystemRoot
// (or windir), else the bare "powershell.exe".
std::string powershellPath();

// runCollector with a time limit of the caller's choice.
Result<std::string> runCollectorWithin(std::chrono::milliseconds limit);

}  // namespace velmora
