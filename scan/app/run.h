// One run of the program: options, banner, consent, scan, payload, link and
// its hand-over, with every side effect behind a replaceable seam.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/common/error.h"
#include "scan/common/zoned_time.h"
#include "scan/console/close_wait.h"
#include "scan/console/console_reader.h"
#include "scan/console/text_out.h"
#include "scan/payload/seek_penalty.h"

namespace velmora {

struct RunSeams {
    TextOut& out;  // the console dialogue
    TextOut& err;  // the option parser's messages
    LineReader& console;
    std::function<std::string()> checkCode;  // the undivided six digits
    std::function<ZonedTime()> now;
    std::function<Result<std::string>(const std::string&)> readFile;
    std::function<Result<std::string>()> runCollector;
    SeekPenaltyFn seekPenalty = nullptr;  // handed to BuildPayload
    std::function<Error(const std::string&)> openBrowser;
    std::function<bool(const std::string&)> copyToClipboard;
    std::function<void(std::chrono::milliseconds)> sleep;
    std::chrono::milliseconds declinePause{3000};
    std::chrono::milliseconds closeWaitTimeout = kCloseWaitTimeout;
};

// The exit status: 0, 1, or 2 for a malformed command line.
int run(const std::vector<std::string>& args, std::string_view programName,
        RunSeams& seams);

// run, for the program's entry point: whatever a library throws (out of
// memory, a thread that cannot start) ends like any other failure, with the
// sorry line giving a short reason, the close wait and status 1.
int runGuarded(const std::vector<std::string>& args, std::string_view programName,
               RunSeams& seams) noexcept;

// Leading ASCII digits of a Windows build text as a number (0 when none);
// large values saturate rather than overflow.
long leadingBuildNumber(std::string_view build);

}  // namespace velmora
