// Starting child processes on Windows from a program file and an argument
// list (never a command string for a shell).
#pragma once

#include <cstdint>
#include <string>

#include "scan/common/error.h"
#include "scan/process/deadline.h"
#include "scan/process/process_request.h"

namespace velmora {

struct ProcessOutcome {
    std::uint32_t exitCode = 0;
    bool timedOut = false;  // killed at the time limit (exit code 1)
    bool endedAfterOutput = false;  // killed after outputGrace (exit code 1)
    std::string output;
};

// Runs the program to its end. The child inherits only its three standard
// handles and runs in a job with everything it starts: at the deadline, or
// once outputGrace has passed, they are all terminated (the child with exit
// code 1, and the outcome says which), and whatever is left when the child
// ends, or when this process ends for any reason, is ended too. Where
// Windows refuses the job (Windows 7 inside another job) the child alone is
// terminated then. An error only when the child could not be started.
Result<ProcessOutcome> runProcess(const ProcessRequest& request, Deadline deadline);

// Starts the program and lets it run on its own, even beyond this process.
// It inherits no handle and no console, so it has no standard handles at
// all, whatever the request asks for.
Error startProcess(const ProcessRequest& request);

}  // namespace velmora
