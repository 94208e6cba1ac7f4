// The Windows side of the collector launch, open to tests.
#pragma once

#include <chrono>
#include <string>

#include "scan/common/error.h"
#include "scan/process/line_splitter.h"

namespace velmora {

inline constexpr std::chrono::seconds kCollectorTimeLimit{240};

// How long a shell that has printed its whole record line may take to end
// by itself before it is ended and the record used: the shell may wait for
// abandoned jobs or a hung provider for good.
inline constexpr std::chrono::seconds kRecordGrace{10};

// The shell file to start: the first existing candidate under SystemRoot
// (or windir), else the bare "powershell.exe".
std::string powershellPath();

// runCollector with a time limit and a grace after the record of the
// caller's choice; the script's standard error goes to onErrorLine when one
// is given.
Result<std::string> runCollectorWithin(std::chrono::milliseconds limit,
                                       const LineSink& onErrorLine = {},
                                       std::chrono::milliseconds recordGrace = kRecordGrace);

}  // namespace velmora
