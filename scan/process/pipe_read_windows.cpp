#include "scan/process/pipe_read_windows.h"

#include <algorithm>
#include <utility>

#include "scan/process/process_request.h"

namespace velmora {

namespace {

// Appends what one overlapped read of the pipe delivers; false when the
// writing ends are all closed (or the read failed).
bool finishRead(HANDLE pipe, OVERLAPPED& ov, char* buf, std::string& out, BOOL wait) {
    DWORD n = 0;
    const bool ok = GetOverlappedResult(pipe, &ov, &n, wait);
    out.append(buf, n);
    return ok;
}

// Takes what is already in the pipe without waiting for more: a grandchild
// may hold the writing end open after the child itself has ended.
void drainAvailable(HANDLE pipe, HANDLE event, char* buf, DWORD size, std::string& out) {
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0)
            return;
        OVERLAPPED ov{};
        ov.hEvent = event;
        ResetEvent(event);
        if (!ReadFile(pipe, buf, std::min(size, available), nullptr, &ov) &&
            GetLastError() != ERROR_IO_PENDING)
            return;
        if (!finishRead(pipe, ov, buf, out, TRUE)) return;
    }
}

}  // namespace

Ending collectOutput(HANDLE pipe, HANDLE process, const OutputWatch& watch, std::string& out,
                     Deadline deadline) {
    // The end of the grace while the output is complete; more output that
    // makes it incomplete takes the grace back.
    Deadline graceEnd = kNoDeadline;
    const auto noteOutput = [&] {
        if (!watch.complete || !watch.complete(out)) graceEnd = kNoDeadline;
        else if (graceEnd == kNoDeadline)
            graceEnd = std::chrono::steady_clock::now() + watch.grace;
    };
    const auto waitMs = [&] { return remainingMs(std::min(deadline, graceEnd)); };
    const auto timeUp = [&] { return graceEnd < deadline ? Ending::afterOutput : Ending::deadline; };
    const auto waitForExit = [&] {
        return WaitForSingleObject(process, waitMs()) == WAIT_OBJECT_0 ? Ending::exited : timeUp();
    };

    Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) return waitForExit();
    static constexpr DWORD kChunk = 16 * 1024;
    std::string buf(kChunk, '\0');
    for (;;) {
        OVERLAPPED ov{};
        ov.hEvent = event.get();
        ResetEvent(event.get());
        if (!ReadFile(pipe, buf.data(), kChunk, nullptr, &ov) &&
            GetLastError() != ERROR_IO_PENDING)
            break;  // every writing end closed: the output is complete
        const HANDLE waitFor[2] = {event.get(), process};
        const DWORD woke = WaitForMultipleObjects(2, waitFor, FALSE, waitMs());
        if (woke == WAIT_OBJECT_0) {
            const bool more = finishRead(pipe, ov, buf.data(), out, FALSE);
            noteOutput();
            if (!more) break;
            continue;
        }
        CancelIo(pipe);
        finishRead(pipe, ov, buf.data(), out, TRUE);
        // Also before a kill: a complete record may still be used then.
        drainAvailable(pipe, event.get(), buf.data(), kChunk, out);
        return woke == WAIT_OBJECT_0 + 1 ? Ending::exited : timeUp();
    }
    return waitForExit();
}

ErrorLineReader::ErrorLineReader(Handle pipe, const LineSink& sink)
    : pipe_(std::move(pipe)),
      readDone_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      lines_(kErrorLineLimit, kErrorTotalLimit, sink) {
    // Without its thread the pipe is closed: the child's writes then fail,
    // which it is written to bear.
    if (readDone_ && stop_) thread_ = Handle(CreateThread(nullptr, 0, run, this, 0, nullptr));
    if (!thread_) pipe_.reset();
}

void ErrorLineReader::finish() {
    if (!thread_) return;
    SetEvent(stop_.get());
    WaitForSingleObject(thread_.get(), INFINITE);
    thread_.reset();
}

DWORD WINAPI ErrorLineReader::run(void* self) {
    static_cast<ErrorLineReader*>(self)->readAll();
    return 0;
}

void ErrorLineReader::readAll() {
    const HANDLE pipe = pipe_.get();
    static constexpr DWORD kChunk = 4096;
    char buf[kChunk];
    std::string got;
    for (;;) {
        got.clear();
        OVERLAPPED ov{};
        ov.hEvent = readDone_.get();
        ResetEvent(readDone_.get());
        if (!ReadFile(pipe, buf, kChunk, nullptr, &ov) && GetLastError() != ERROR_IO_PENDING)
            break;  // every writing end closed
        const HANDLE waitFor[2] = {readDone_.get(), stop_.get()};
        if (WaitForMultipleObjects(2, waitFor, FALSE, INFINITE) == WAIT_OBJECT_0) {
            const bool more = finishRead(pipe, ov, buf, got, FALSE);
            lines_.feed(got);
            if (!more) break;
            continue;
        }
        CancelIo(pipe);
        finishRead(pipe, ov, buf, got, TRUE);
        drainAvailable(pipe, readDone_.get(), buf, kChunk, got);
        lines_.feed(got);
        break;
    }
    lines_.finish();
}

}  // namespace velmora
