#include "scan/platform/process_windows.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "scan/platform/command_line.h"
#include "scan/platform/program_lookup.h"
#include "scan/platform/utf16.h"

namespace velmora {
namespace {

std::wstring wide(std::string_view s) {
    const std::u16string u = utf8ToUtf16(s);
    return std::wstring(u.begin(), u.end());
}

std::string narrow(std::wstring_view s) {
    return utf16ToUtf8(std::u16string(s.begin(), s.end()));
}

// Owns one handle; closes it exactly once.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& o) noexcept : h_(o.release()) {}
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = o.release();
        }
        return *this;
    }
    ~Handle() { reset(); }
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    HANDLE release() {
        HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    void reset() {
        if (h_) CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

std::string systemMessage(DWORD code) {
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string text;
    if (n != 0 && buf) text = narrow(std::wstring_view(buf, n));
    if (buf) LocalFree(buf);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' ||
                             text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty()) text = "Windows error " + std::to_string(code);
    return text;
}

Error lastError(std::string_view what) {
    return Error::New(std::string(what) + ": " + systemMessage(GetLastError()));
}

bool sameFile(const std::string& a, const std::string& b) {
    const auto open = [](const std::string& p) {
        return Handle(CreateFileW(wide(p).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                  nullptr));
    };
    Handle ha = open(a), hb = open(b);
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    if (!ha || !hb || !GetFileInformationByHandle(ha.get(), &ia) ||
        !GetFileInformationByHandle(hb.get(), &ib))
        return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::string currentFolder() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
        if (n == 0) return {};
        if (n < buf.size()) return narrow(std::wstring_view(buf.data(), n));
        buf.resize(n);
    }
}

// Milliseconds left until the deadline, for the wait functions.
DWORD remainingMs(Deadline deadline) {
    if (deadline == kNoDeadline) return INFINITE;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    return static_cast<DWORD>(std::min<long long>(left.count(), INFINITE - 1));
}

Result<std::wstring> environmentBlock(const std::vector<std::string>& entries) {
    std::wstring block;
    for (const auto& e : entries) {
        if (e.find('\0') != std::string::npos)
            return Error::New("environment entry holds a NUL character");
        block += wide(e);
        block += L'\0';
    }
    if (entries.empty()) block += L'\0';
    block += L'\0';
    return block;
}

Handle openNul(SECURITY_ATTRIBUTES* inherit) {
    return Handle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, inherit, OPEN_EXISTING,
                              0, nullptr));
}

// A pipe whose reading end (ours) is overlapped, so that a read can be
// abandoned at the deadline; the writing end is the child's standard output.
Error outputPipe(Handle& ours, Handle& theirs, SECURITY_ATTRIBUTES* inherit) {
    static std::atomic<unsigned> counter{0};
    const std::wstring name = L"\\\\.\\pipe\\velmora-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter++) + L"-" +
                              std::to_wstring(GetTickCount());
    ours = Handle(CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
        64 * 1024, 0, nullptr));
    if (!ours) return lastError("create output pipe");
    theirs = Handle(CreateFileW(name.c_str(), GENERIC_WRITE, 0, inherit, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!theirs) return lastError("open output pipe");
    return {};
}

struct InputJob {
    Handle pipe;
    std::string data;
};

// Feeds the child's standard input on a thread of its own, so that a child
// writing output before it reads cannot block us. The job owns its data.
DWORD WINAPI writeInput(void* arg) {
    std::unique_ptr<InputJob> job(static_cast<InputJob*>(arg));
    std::size_t done = 0;
    while (done < job->data.size()) {
        DWORD n = 0;
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(job->data.size() - done, 1 << 16));
        if (!WriteFile(job->pipe.get(), job->data.data() + done, chunk, &n, nullptr)) break;
        done += n;
    }
    return 0;
}

struct Started {
    Handle process;
    Handle outputRead;
    Handle errorRead;
    Handle inputThread;
    // Holds the child and everything it starts; closing it ends them all,
    // and it closes with this process whatever ends it. Absent where Windows
    // refused it (Windows 7 nests no jobs): the child alone is ended then.
    Handle job;
};

// A job whose processes all end when its last handle closes. A process in
// it may still start one outside it on purpose (a browser, see start).
Handle killOnCloseJob() {
    Handle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    if (job && !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                        sizeof limits))
        job.reset();
    return job;
}

// The child inherits exactly these handles (no duplicates, as Windows 7
// requires), however many inheritable handles this process holds.
class InheritList {
public:
    explicit InheritList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        std::sort(handles_.begin(), handles_.end());
        handles_.erase(std::unique(handles_.begin(), handles_.end()), handles_.end());
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        list_ = list;
        if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                       handles_.data(), handles_.size() * sizeof(HANDLE),
                                       nullptr, nullptr))
            error_ = GetLastError();
    }
    ~InheritList() {
        if (list_) DeleteProcThreadAttributeList(list_);
    }
    InheritList(const InheritList&) = delete;
    InheritList& operator=(const InheritList&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return error_ ? nullptr : list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    DWORD error_ = 0;
};

// Waited-for children get their three standard handles and run in a job of
// their own; the others (a browser, rundll32) inherit nothing and may
// outlive this process.
Result<Started> start(const ProcessSpec& request, bool waited) {
    auto path = findProgram(request.program);
    if (!path.ok()) return path.error();

    std::wstring block;
    if (request.environment) {
        auto b = environmentBlock(*request.environment);
        if (!b.ok()) return b.error();
        block = std::move(b.value());
    }

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Started s;
    Handle nul, childOut, childErr, childIn, inputWrite;
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    std::optional<InheritList> inheritList;
    // A child that is not waited for gets no console either: no hidden
    // console whose input it could wait on.
    DWORD flags = CREATE_SUSPENDED | (waited ? CREATE_NO_WINDOW : DETACHED_PROCESS);
    if (waited) {
        nul = openNul(&inherit);
        if (!nul) return lastError("open the null device");
        if (request.captureOutput) {
            if (Error e = outputPipe(s.outputRead, childOut, &inherit)) return e;
        }
        if (request.onErrorLine) {
            if (Error e = outputPipe(s.errorRead, childErr, &inherit)) return e;
        }
        if (request.input) {
            HANDLE r = nullptr, w = nullptr;
            if (!CreatePipe(&r, &w, &inherit, 0)) return lastError("create input pipe");
            childIn = Handle(r);
            inputWrite = Handle(w);
            SetHandleInformation(inputWrite.get(), HANDLE_FLAG_INHERIT, 0);
        }
        si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        si.StartupInfo.hStdInput = childIn ? childIn.get() : nul.get();
        si.StartupInfo.hStdOutput = childOut ? childOut.get() : nul.get();
        si.StartupInfo.hStdError = childErr ? childErr.get() : nul.get();
        inheritList.emplace(std::vector<HANDLE>{si.StartupInfo.hStdInput,
                                                si.StartupInfo.hStdOutput,
                                                si.StartupInfo.hStdError});
        if (!inheritList->get()) return lastError("limit the inherited handles");
        si.lpAttributeList = inheritList->get();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
        s.job = killOnCloseJob();
    }
    if (request.environment) flags |= CREATE_UNICODE_ENVIRONMENT;

    const std::wstring app = wide(path.value());
    std::wstring cmd = wide(windowsCommandLine(path.value(), request.args));
    PROCESS_INFORMATION pi{};
    const auto create = [&](DWORD extra) {
        return CreateProcessW(app.c_str(), cmd.data(), nullptr, nullptr, waited ? TRUE : FALSE,
                              flags | extra, request.environment ? block.data() : nullptr,
                              nullptr, &si.StartupInfo, &pi) != 0;
    };
    // Out of any job this process runs in, where that job allows it: a
    // browser is meant to outlive this process, and on Windows 7, which nests
    // no jobs, a waited child can only join a job of its own that way. A job
    // that forbids it refuses the start, which is then made inside it.
    const bool started = create(CREATE_BREAKAWAY_FROM_JOB) ||
                         (GetLastError() == ERROR_ACCESS_DENIED && create(0));
    if (!started) return lastError("start " + path.value());
    s.process = Handle(pi.hProcess);
    const Handle thread(pi.hThread);
    // Into the job before it runs, so that nothing it starts escapes.
    if (s.job && !AssignProcessToJobObject(s.job.get(), s.process.get())) s.job.reset();
    if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
        const Error e = lastError("start " + path.value());
        TerminateProcess(s.process.get(), 1);
        return e;
    }

    if (inputWrite) {
        auto* job = new InputJob{std::move(inputWrite), *request.input};
        s.inputThread = Handle(CreateThread(nullptr, 0, writeInput, job, 0, nullptr));
        if (!s.inputThread) delete job;  // closing our end gives the child end of input
    }
    return s;
}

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

// How the wait for a child ended.
enum class Ending { exited, deadline, afterOutput };

// Reads the child's output while it runs, until the child ends, the deadline
// comes or, once the output is complete, its grace has passed.
Ending collectOutput(HANDLE pipe, HANDLE process, const ProcessSpec& request, std::string& out,
                     Deadline deadline) {
    // The end of the grace while the output is complete; more output that
    // makes it incomplete takes the grace back.
    Deadline graceEnd = kNoDeadline;
    const auto noteOutput = [&] {
        if (!request.outputComplete || !request.outputComplete(out)) graceEnd = kNoDeadline;
        else if (graceEnd == kNoDeadline)
            graceEnd = std::chrono::steady_clock::now() + request.outputGrace;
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

// Hands the lines of the child's standard error on while it runs, reading
// on a thread of its own so that the child never waits on a full pipe.
class ErrorLineReader {
public:
    ErrorLineReader(Handle pipe, const LineSink& sink)
        : pipe_(std::move(pipe)),
          readDone_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          lines_(kErrorLineLimit, kErrorTotalLimit, sink) {
        // Without its thread the pipe is closed: the child's writes then
        // fail, which it is written to bear.
        if (readDone_ && stop_) thread_ = Handle(CreateThread(nullptr, 0, run, this, 0, nullptr));
        if (!thread_) pipe_.reset();
    }
    ErrorLineReader(const ErrorLineReader&) = delete;
    ErrorLineReader& operator=(const ErrorLineReader&) = delete;
    ~ErrorLineReader() { finish(); }

    // Takes what is already in the pipe and ends the thread: a grandchild
    // may hold the writing end open after the child has ended.
    void finish() {
        if (!thread_) return;
        SetEvent(stop_.get());
        WaitForSingleObject(thread_.get(), INFINITE);
        thread_.reset();
    }

private:
    static DWORD WINAPI run(void* self) {
        static_cast<ErrorLineReader*>(self)->readAll();
        return 0;
    }

    void readAll() {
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

    Handle pipe_;
    Handle readDone_;
    Handle stop_;
    LineSplitter lines_;
    Handle thread_;
};

}  // namespace

Result<ProcessOutcome> runProcess(const ProcessSpec& request, Deadline deadline) {
    auto started = start(request, true);
    if (!started.ok()) return started.error();
    Started& s = started.value();
    std::optional<ErrorLineReader> errorLines;
    if (s.errorRead) errorLines.emplace(std::move(s.errorRead), request.onErrorLine);

    ProcessOutcome outcome;
    Ending ending = Ending::exited;
    if (s.outputRead)
        ending = collectOutput(s.outputRead.get(), s.process.get(), request, outcome.output, deadline);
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

Error startProcess(const ProcessSpec& request) {
    auto started = start(request, false);
    return started.ok() ? Error{} : started.error();
}

Result<std::string> findProgram(std::string_view name) {
    const FileProbe probe{
        .isFile = [](const std::string& p) { return isFile(p); },
        .sameFile = sameFile,
    };
    return lookupProgram(name, {getEnv("PATH"), getEnv("PATHEXT"), currentFolder()}, probe);
}

bool isFile(std::string_view path) {
    const DWORD a = GetFileAttributesW(wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> env;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return env;
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) env.push_back(narrow(p));
    FreeEnvironmentStringsW(block);
    return env;
}

std::string getEnv(std::string_view name) {
    const std::wstring n = wide(name);
    std::wstring buf(256, L'\0');
    for (;;) {
        const DWORD got =
            GetEnvironmentVariableW(n.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
        if (got == 0) return {};
        if (got < buf.size()) return narrow(std::wstring_view(buf.data(), got));
        buf.resize(got);
    }
}

bool pathExists(std::string_view path) {
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace velmora
