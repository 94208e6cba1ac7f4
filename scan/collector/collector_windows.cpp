#include "scan/collector/collector_windows.h"

#include "scan/collector/collector.h"
#include "scan/collector/collector_command.h"
#include "scan/collector/scan_script.h"
#include "scan/platform/environment_windows.h"
#include "scan/process/process_windows.h"
#include "scan/process/program_lookup_windows.h"

namespace velmora {

namespace {

std::string windowsRoot() {
    std::string root = getEnv("SystemRoot");
    if (root.empty()) root = getEnv("windir");
    return root;
}

}  // namespace

std::string powershellPath() {
    for (const auto& candidate : powershellCandidates(windowsRoot()))
        if (pathExists(candidate)) return candidate;
    return std::string(kShellName);
}

Result<std::string> runCollectorWithin(std::chrono::milliseconds limit,
                                       const LineSink& onErrorLine,
                                       std::chrono::milliseconds recordGrace) {
    const Deadline deadline = std::chrono::steady_clock::now() + limit;
    const auto fail = [](const std::string& why) {
        return Error::New("Windows didn't return the hardware info (" + why + ")");
    };

    ProcessRequest request;
    request.program = powershellPath();
    request.commandName = shellCommandName(request.program, windowsRoot());
    request.args = shellArguments();
    request.environment = childEnvironment(currentEnvironment(), getEnv("SYSTEMROOT"));
    // The shell reads the script from standard input as it reads typed
    // lines; the script's layout makes it one statement.
    request.input = std::string(scanScript);
    request.captureOutput = true;
    request.onErrorLine = onErrorLine;
    request.outputComplete = holdsCompleteRecordLine;
    request.outputGrace = recordGrace;

    auto run = runProcess(request, deadline);
    if (!run.ok()) return fail(run.error().text());
    const ProcessOutcome& out = run.value();
    // A shell ended by us, after the grace or at the limit, still gave its
    // record when the output holds it whole; one that ended by itself must
    // have succeeded.
    const bool endedByUs = out.timedOut || out.endedAfterOutput;
    if (endedByUs ? !holdsCompleteRecordLine(out.output) : out.exitCode != 0)
        return fail(exitStatusText(out.exitCode));
    return trimCollectorOutput(out.output);
}

Result<std::string> runCollector() { return runCollectorWithin(kCollectorTimeLimit); }

Result<std::string> runCollector(const LineSink& onErrorLine) {
    return runCollectorWithin(kCollectorTimeLimit, onErrorLine);
}

}  // namespace velmora
