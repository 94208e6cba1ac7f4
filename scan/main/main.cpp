// Entry point: wires the real console, clock, random source, file system,
// collector and browser into the run.
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "scan/browser/browser.h"
#include "scan/main/check_code.h"
#include "scan/main/collector.h"
#include "scan/main/file_read.h"
#include "scan/main/run.h"

int main(int argc, char** argv) {
    using namespace velmora;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const std::string programName = argc > 0 && argv[0] ? argv[0] : "";

    // Never destroyed: a close-wait read may still be using it while the
    // process ends. Held in a static so that leak checkers see it as in use.
    static auto* const console = new StdinLineReader;

    RunSeams seams{
        .out = std::cout,
        .err = std::cerr,
        .console = *console,
        .checkCode = [] { return sixDigitCode(); },
        .now = currentLocalTime,
        .readFile = readWholeFile,
        .runCollector = runCollector,
        .openBrowser = openBrowser,
        .copyToClipboard = copyToClipboard,
        .sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); },
    };
    const int status = run(args, programName, seams);
    std::cout.flush();
    std::cerr.flush();
    return status;
}
