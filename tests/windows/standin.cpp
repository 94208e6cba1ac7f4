// A stand-in for the tools the program starts (powershell.exe, the browsers,
// rundll32.exe, clip.exe). Copied under the tool's name; the copy's base name
// in upper case (ROLE) selects its settings:
//   VL_STANDIN_DIR           folder for the record <role>.rec (none: no record)
//   VL_STANDIN_<ROLE>_OUTPUT file whose bytes are written to standard output
//   VL_STANDIN_<ROLE>_STDIN  "after-output": standard input read only after
//                            the output is written; "unread": never read
//                            (otherwise read to its end first)
//   VL_STANDIN_<ROLE>_STDERR text written to standard error
//   VL_STANDIN_<ROLE>_STDERR_BYTES  that many bytes of 99-byte lines of
//                            junk written to standard error first
//   VL_STANDIN_<ROLE>_STEPS  names separated by ";", each written to
//                            standard error as "VL-STEP <name>" CR LF after
//                            a pause of VL_STANDIN_<ROLE>_STEP_MS ms, as the
//                            collector marks its steps (before the output)
//   VL_STANDIN_<ROLE>_SPAWN  program file started (not waited for; its
//                            process id is recorded), as the shell starts
//                            its tools
//   VL_STANDIN_<ROLE>_OPEN   program file started (once the record is saved,
//                            not waited for, without a console) with the
//                            last argument as its one argument, as Windows'
//                            URL handler opens a link, but only when that
//                            argument is at most VL_STANDIN_<ROLE>_OPEN_MAX
//                            characters long: a longer one is dropped, as
//                            the handler drops it
//   VL_STANDIN_<ROLE>_PAUSE_MS  pause after the output, before ending
//                            (or hanging)
//   VL_STANDIN_<ROLE>_HANG   "1": never end (after the output)
//   VL_STANDIN_<ROLE>_EXIT   exit status (decimal, or hexadecimal with 0x)
//   VL_STANDIN_PROBE_HANDLE  a handle value (decimal) of the parent's, to
//                            find out whether it was inherited
// The record holds the program file, the command line, the process id, the
// arguments as CommandLineToArgvW splits them, the kinds of the three
// standard handles, what the probe handle reads from the
// start of its file (empty when it is no handle here), everything read from
// standard input and the whole environment.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

std::string utf8(const wchar_t* s, int n = -1) {
    if (n < 0) n = static_cast<int>(wcslen(s));
    if (n == 0) return {};
    const int len = WideCharToMultiByte(CP_UTF8, 0, s, n, nullptr, 0, nullptr, nullptr);
    std::string out(len, '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, n, out.data(), len, nullptr, nullptr);
    return out;
}

std::wstring env(const std::wstring& name) {
    wchar_t buf[4096];
    const DWORD n = GetEnvironmentVariableW(name.c_str(), buf, 4096);
    return n == 0 || n >= 4096 ? std::wstring() : std::wstring(buf, n);
}

void field(std::string& rec, const char* key, const std::string& value) {
    rec += key;
    rec += ' ';
    rec += std::to_string(value.size());
    rec += ':';
    rec += value;
    rec += '\n';
}

std::string readAll(HANDLE h) {
    std::string data;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) data.append(buf, n);
    return data;
}

void writeAll(HANDLE h, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        DWORD n = 0;
        if (!WriteFile(h, data.data() + done, static_cast<DWORD>(data.size() - done), &n, nullptr))
            return;
        done += n;
    }
}

std::string fileBytes(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    std::string data = readAll(f);
    CloseHandle(f);
    return data;
}

// Written under a temporary name and then renamed, so that a reader never
// sees half a record.
void saveRecord(const std::wstring& dir, const std::wstring& role, const std::string& rec) {
    const std::wstring tmp = dir + L"\\" + role + L".rec.tmp";
    const std::wstring final = dir + L"\\" + role + L".rec";
    HANDLE f = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    writeAll(f, rec);
    CloseHandle(f);
    MoveFileExW(tmp.c_str(), final.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Starts the program, not waited for, with the arguments after its quoted
// name; its process id, or 0 when it did not start.
DWORD start(const std::wstring& program, const std::wstring& args, DWORD flags) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + program + L"\"" + args;
    if (!CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        nullptr, &si, &pi))
        return 0;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return pi.dwProcessId;
}

}  // namespace

int main() {
    wchar_t self[MAX_PATH];
    const DWORD selfLen = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring role(self, selfLen);
    role = role.substr(role.find_last_of(L"\\/") + 1);
    role = role.substr(0, role.find_last_of(L'.'));
    std::wstring upper = role;
    for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
    const std::wstring prefix = L"VL_STANDIN_" + upper + L"_";

    std::string rec;
    field(rec, "program", utf8(self, static_cast<int>(selfLen)));
    field(rec, "cmdline", utf8(GetCommandLineW()));
    field(rec, "pid", std::to_string(GetCurrentProcessId()));
    int argc = 0;
    std::wstring lastArg;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        for (int i = 1; i < argc; ++i) field(rec, "arg", utf8(argv[i]));
        if (argc > 1) lastArg = argv[argc - 1];
        LocalFree(argv);
    }
    const std::wstring probe = env(L"VL_STANDIN_PROBE_HANDLE");
    if (!probe.empty()) {
        const auto h = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(wcstoull(probe.c_str(), nullptr, 10)));
        std::string seen;
        if (GetFileType(h) == FILE_TYPE_DISK && SetFilePointer(h, 0, nullptr, FILE_BEGIN) == 0) {
            char buf[64];
            DWORD n = 0;
            if (ReadFile(h, buf, sizeof buf, &n, nullptr)) seen.assign(buf, n);
        }
        field(rec, "probe", seen);
    }
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    field(rec, "stdin-type", std::to_string(GetFileType(in)));
    field(rec, "stdout-type", std::to_string(GetFileType(GetStdHandle(STD_OUTPUT_HANDLE))));
    field(rec, "stderr-type", std::to_string(GetFileType(GetStdHandle(STD_ERROR_HANDLE))));
    // A shell may write before it reads its input, or never read it.
    const std::wstring output = env(prefix + L"OUTPUT");
    const std::wstring inputAt = env(prefix + L"STDIN");
    if (inputAt == L"after-output" && !output.empty())
        writeAll(GetStdHandle(STD_OUTPUT_HANDLE), fileBytes(output));
    if (inputAt != L"unread") field(rec, "stdin", readAll(in));
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* p = block; *p; p += wcslen(p) + 1) field(rec, "env", utf8(p));
        FreeEnvironmentStringsW(block);
    }
    const std::wstring spawn = env(prefix + L"SPAWN");
    if (!spawn.empty()) {
        if (const DWORD pid = start(spawn, L"", CREATE_NO_WINDOW))
            field(rec, "spawned-pid", std::to_string(pid));
    }

    const std::wstring dir = env(L"VL_STANDIN_DIR");
    if (!dir.empty()) saveRecord(dir, role, rec);

    // After the record: whoever sees the opened program's record finds this one.
    const std::wstring opener = env(prefix + L"OPEN");
    if (!opener.empty() &&
        lastArg.size() <= wcstoul(env(prefix + L"OPEN_MAX").c_str(), nullptr, 10))
        start(opener, L" " + lastArg, DETACHED_PROCESS);  // a link holds no blank

    const HANDLE errOut = GetStdHandle(STD_ERROR_HANDLE);
    const unsigned long junk = wcstoul(env(prefix + L"STDERR_BYTES").c_str(), nullptr, 10);
    if (junk > 0) {
        std::string line(98, 'x');
        line += '\n';
        std::string flood;
        while (flood.size() < junk) flood += line;
        flood.resize(junk);
        writeAll(errOut, flood);
    }
    const DWORD pause = wcstoul(env(prefix + L"STEP_MS").c_str(), nullptr, 10);
    std::wstring steps = env(prefix + L"STEPS");
    while (!steps.empty()) {
        const std::size_t end = steps.find(L';');
        Sleep(pause);
        writeAll(errOut, "VL-STEP " + utf8(steps.substr(0, end).c_str()) + "\r\n");
        steps = end == std::wstring::npos ? std::wstring() : steps.substr(end + 1);
    }

    if (inputAt != L"after-output" && !output.empty())
        writeAll(GetStdHandle(STD_OUTPUT_HANDLE), fileBytes(output));
    const std::wstring err = env(prefix + L"STDERR");
    if (!err.empty()) writeAll(GetStdHandle(STD_ERROR_HANDLE), utf8(err.c_str()));
    Sleep(wcstoul(env(prefix + L"PAUSE_MS").c_str(), nullptr, 10));
    if (env(prefix + L"HANG") == L"1") Sleep(INFINITE);
    const std::wstring status = env(prefix + L"EXIT");
    ExitProcess(status.empty() ? 0 : static_cast<UINT>(wcstoul(status.c_str(), nullptr, 0)));
}
