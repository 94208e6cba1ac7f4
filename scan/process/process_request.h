// What a child process is started with: its program and arguments, its
// environment and standard input, and what is read back from it.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/process/line_splitter.h"

namespace velmora {

struct ProcessRequest {
    // A path, or a bare name looked up in the folders of PATH (findProgram).
    std::string program;
    // The first word of the command line; empty: the program's path as
    // found.
    std::string commandName;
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

}  // namespace velmora
