// Starting a child process: in a job with everything it starts and with only
// its three standard handles, or on its own, free to outlive this process.
#pragma once

#include "scan/common/error.h"
#include "scan/process/handle_windows.h"
#include "scan/process/process_request.h"

namespace velmora {

struct StartedChild {
    Handle process;
    Handle outputRead;   // with captureOutput
    Handle errorRead;    // with onErrorLine
    Handle inputThread;  // with input: the thread that writes it
    // Holds the child and everything it starts; closing it ends them all,
    // and it closes with this process whatever ends it. Absent where Windows
    // refused it (Windows 7 nests no jobs): the child alone is ended then.
    Handle job;
};

// Waited-for children get their three standard handles and run in a job of
// their own; the others (a browser, rundll32) inherit nothing and may
// outlive this process.
Result<StartedChild> startChild(const ProcessRequest& request, bool waited);

}  // namespace velmora
