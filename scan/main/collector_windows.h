// The Windows side of the collector launch, open to tests.
#pragma once

#include <chrono>
#include <string>

#include "scan/common/error.h"
#include "scan/common/line_splitter.h"

namespace velmora {

inline constexpr std::chrono::seconds kCollectorTimeLimit{240};

// The shell file to start: the first existing candidate under SystemRoot
// (or windir), else the bare "powershell.exe".
std::string powershellPath();

// runCollector with a time limit of the caller's choice; the script's
// standard error goes to onErrorLine when one is given.
Result<std::string> runCollectorWithin(std::chrono::milliseconds limit,
                                       const LineSink& onErrorLine = {});

}  // namespace velmora
