#include "scan/process/child_start_windows.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scan/platform/wide_text_windows.h"
#include "scan/process/command_line.h"
#include "scan/process/program_lookup_windows.h"

namespace velmora {
namespace {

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

// A pipe whose reading end (ours) is overlapped, so that a read can be
// abandoned at the deadline; the writing end is the child's standard output.
Error outputPipe(Handle& ours, Handle& theirs, SECURITY_ATTRIBUTES* inherit) {
    static std::atomic<unsigned> counter{0};
    // Numbers written narrow and widened: std::to_wstring would bring the C
    // library's whole wide printf into the program.
    const std::wstring name = wide("\\\\.\\pipe\\velmora-" +
                                   std::to_string(GetCurrentProcessId()) + "-" +
                                   std::to_string(counter++) + "-" +
                                   std::to_string(GetTickCount()));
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

Handle openNul(SECURITY_ATTRIBUTES* inherit) {
    return Handle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, inherit, OPEN_EXISTING,
                              0, nullptr));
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

// A job whose processes all end when its last handle closes. A process in
// it may still start one outside it on purpose (a browser, see startChild).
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

}  // namespace

Result<StartedChild> startChild(const ProcessRequest& request, bool waited) {
    auto path = findProgram(request.program);
    if (!path.ok()) return path.error();

    std::wstring block;
    if (request.environment) {
        auto b = environmentBlock(*request.environment);
        if (!b.ok()) return b.error();
        block = std::move(b.value());
    }

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    StartedChild s;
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
    std::wstring cmd = wide(windowsCommandLine(
        request.commandName.empty() ? path.value() : request.commandName, request.args));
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

}  // namespace velmora
