// Entry point: wires the real console, clock, random source, file system,
// collector, drive probe and browser into the run.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "scan/app/check_code.h"
#include "scan/app/file_read.h"
#include "scan/app/run.h"
#include "scan/browser/browser.h"
#include "scan/collector/collector.h"
#include "scan/console/console_text.h"
#include "scan/console/progress_display.h"
#include "scan/console/text_out.h"
#include "scan/disk/disk.h"
#include "scan/platform/startup_hardening.h"

int main(int argc, char** argv) {
    using namespace velmora;
    hardenProcess();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const std::string programName = argc > 0 && argv[0] ? argv[0] : "";

    // Never destroyed: a close-wait read may still be using it while the
    // process ends. Held in a static so that leak checkers see it as in use.
    static auto* const console = new StdinLineReader;

    StdioTextOut out(stdout);
    StdioTextOut err(stderr);
    // Progress only for a person at a console window; a file or a pipe
    // gets the transcript alone.
    const bool showProgress = isConsole(stdout);
    const ProgressSeams progress{out, std::chrono::steady_clock::now, startThreadTicker};
    RunSeams seams{
        .out = out,
        .err = err,
        .console = *console,
        .checkCode = [] { return sixDigitCode(); },
        .now = currentLocalTime,
        .readFile = readWholeFile,
        .runCollector = [&]() -> Result<std::string> {
            if (!showProgress) return runCollector();
            return runShowingProgress(
                progress, [](const LineSink& onErrorLine) { return runCollector(onErrorLine); });
        },
        .seekPenalty = platformSeekPenalty(),
        .openBrowser = openBrowser,
        .copyToClipboard = copyToClipboard,
        .sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); },
    };
    const int status = runGuarded(args, programName, seams);
    out.flush();
    err.flush();
    return status;
}
