// Starting child processes on Windows from a program file and an argument
// list (never a command string for a shell).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/common/error.h"
#include "scan/platform/deadline.h"
#include "scan/platform/line_splitter.h"

namespace velmora {

struct ProcessRequest {
    // A path, or a bare name looked up in the folders of PATH (findProgram).
    std::string program;
    std::vector<std::string> args;
    // "NAME=value" entries handed over in this order; absent: inherited.
    std::optional<std::vector<std::string>> environment;
    // Written whole to the child's standard input, which is then closed;
    // absent: the null device.
    std::optional<std::string> input;
    // Standard output captured whole; otherwise the null device.
    bool captureOutput = false;
    // When set, standard error is read while the child runs and its lines
    // (see kErrorLineLimit) are handed to it from a thread of runProcess's
    // own, never after runProcess returns; otherwise standard error goes to
    // the null device.
    LineSink onErrorLine;
    // With captureOutput: once the output read so far satisfies this, the
    // child has outputGrace to end by itself; then it is ended with
    // everything it started, as at the deadline, which still comes first
    // when it is nearer.
    bool (*outputComplete)(std::string_view output) = nullptr;
    std::chrono::milliseconds outputGrace{0};
};

// The bounds of what onErrorLine is given: longer lines are dropped, and
// nothing after the total; the rest is read and dropped, so that the child
// never waits on a full pipe.
inline constexpr std::size_t kErrorLineLimit = 256;
inline constexpr std::size_t kErrorTotalLimit = 64 * 1024;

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
