#include "scan/process/process_windows.h"

#include <windows.h>

#include <optional>
#include <utility>

#include "scan/process/child_start_windows.h"
#include "scan/process/pipe_read_windows.h"

namespace velmora {

Result<ProcessOutcome> runProcess(const ProcessRequest& request, Deadline deadline) {
    auto started = startChild(request, true);
    if (!started.ok()) return started.error();
    StartedChild& s = started.value();
    std::optional<ErrorLineReader> errorLines;
    if (s.errorRead) errorLines.emplace(std::move(s.errorRead), request.onErrorLine);

    ProcessOutcome outcome;
    Ending ending = Ending::exited;
    if (s.outputRead)
        ending = collectOutput(s.outputRead.get(), s.process.get(),
                               {request.outputComplete, request.outputGrace}, outcome.output,
                               deadline);
    else if (WaitForSingleObject(s.process.get(), remainingMs(deadline)) != WAIT_OBJECT_0)
        ending = Ending::deadline;
    if (ending != Ending::exited && WaitForSingleObject(s.process.get(), 0) != WAIT_OBJECT_0) {
        // A kill, not a request to stop, of the child and all it started.
        // When it fails the child has just ended on its own and its own
        // status stands.
        const bool killed = s.job ? TerminateJobObject(s.job.get(), 1) != 0
                                  : TerminateProcess(s.process.get(), 1) != 0;
        (ending == Ending::afterOutput ? outcome.endedAfterOutput : outcome.timedOut) = killed;
        WaitForSingleObject(s.process.get(), INFINITE);
    }
    if (s.inputThread) {
        // The child has ended, so its end of the pipe is closed and the
        // writer returns; a grandchild holding it open is cut off.
        if (WaitForSingleObject(s.inputThread.get(), 5000) != WAIT_OBJECT_0) {
            CancelSynchronousIo(s.inputThread.get());
            WaitForSingleObject(s.inputThread.get(), 5000);
        }
    }
    if (errorLines) errorLines->finish();
    DWORD code = 1;
    if (!GetExitCodeProcess(s.process.get(), &code)) code = 1;
    outcome.exitCode = code;
    return outcome;
}

Error startProcess(const ProcessRequest& request) {
    auto started = startChild(request, false);
    return started.ok() ? Error{} : started.error();
}

}  // namespace velmora
