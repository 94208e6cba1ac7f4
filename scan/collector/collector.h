// Running the embedded collector script under Windows PowerShell.
#pragma once

#include <string>

#include "scan/common/error.h"
#include "scan/process/line_splitter.h"

namespace velmora {

// The script's output from its record's first "{" on, or the error
// "Windows didn't return the hardware info (<why>)", where <why> is the
// start's own error text, the shell's exit status, or that this build
// cannot run the collector.
Result<std::string> runCollector();

// The same, handing each line the script writes to standard error to
// onErrorLine while it runs (from another thread, never after the return).
// The lines are read for the script's step markers and never shown.
Result<std::string> runCollector(const LineSink& onErrorLine);

}  // namespace velmora
