#include "tests/windows/wine_support.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "scan/browser/browser_choice.h"
#include "scan/browser/browser_windows.h"
#include "scan/process/process_windows.h"

namespace velmora::testing {
namespace {

const char* const kBrowsers[] = {"chrome.exe", "msedge.exe", "firefox.exe"};
// The leading backslash joins the path to a hive name in setAppPath ("HKCU" + this +
// "chrome.exe"). The registry API wants a subkey without it, so clear() starts one character
// later.
const char kAppPaths[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

std::optional<std::string> envValue(const std::string& name) {
    const fs::path n(name);  // UTF-8 in, UTF-16 for the call
    // 32768 characters is the Windows limit for one variable with its terminator, so the buffer
    // needs no retry with a larger size.
    wchar_t buf[32768];
    // A variable that is set but empty also gives length 0. Clearing the last error first keeps an
    // older ERROR_ENVVAR_NOT_FOUND from making it look unset.
    SetLastError(ERROR_SUCCESS);
    const DWORD got = GetEnvironmentVariableW(n.c_str(), buf, 32768);
    if (got == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return fs::path(std::wstring(buf, got)).string();
}

void setEnv(const std::string& name, const std::optional<std::string>& value) {
    const fs::path n(name);
    if (value) {
        SetEnvironmentVariableW(n.c_str(), fs::path(*value).c_str());
    } else {
        // A null value removes the variable, which differs from setting it to an empty string.
        SetEnvironmentVariableW(n.c_str(), nullptr);
    }
}

// Changes ASCII letters alone, independent of the locale; the bytes of multi-byte UTF-8 characters
// pass through unaltered.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

fs::path programFolder() {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(std::wstring(self, n)).parent_path();
}

TempFolder::TempFolder() {
    // The counter separates folders within one process and the process id separates concurrent
    // test programs: process 4242 gets velmora-test-4242-0, then velmora-test-4242-1.
    static std::atomic<unsigned> counter{0};
    path_ = fs::temp_directory_path() /
            ("velmora-test-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(counter++));
    // Windows reuses process ids, so an earlier run may have left a folder of the same name.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // A stand-in that was not waited for may still hold its file briefly.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // The error_code overloads keep the destructor from throwing. Fifty tries with 100 ms
        // pauses give up after about five seconds and leave the folder in place.
        fs::remove_all(path_, ignored);
        if (!fs::exists(path_, ignored)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

EnvironmentGuard::~EnvironmentGuard() {
    // Undoing newest first matters when a name was changed twice. With A=1, then set to 2 and 3,
    // the saved values are 1 and 2; going backwards writes 2, then 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) setEnv(it->first, it->second);
}

void EnvironmentGuard::remember(const std::string& name) { saved_.emplace_back(name, envValue(name)); }

void EnvironmentGuard::set(const std::string& name, const std::string& value) {
    remember(name);
    setEnv(name, value);
}

void EnvironmentGuard::unset(const std::string& name) {
    remember(name);
    setEnv(name, std::nullopt);
}

fs::path installStandin(const fs::path& folder, const std::string& fileName) {
    fs::create_directories(folder);
    const fs::path target = folder / fileName;
    fs::copy_file(programFolder() / "standin.exe", target, fs::copy_options::overwrite_existing);
    return target;
}

std::optional<StandinRecord> readRecord(const fs::path& folder, const std::string& role) {
    // Binary mode keeps carriage returns in the values, so the byte counts in the file stay true.
    std::ifstream in(folder / (role + ".rec"), std::ios::binary);
    if (!in) return std::nullopt;
    StandinRecord r;
    std::string key;
    // An entry has the form "arg 5:a b c" and a line feed. The length lets a value contain spaces
    // and line feeds. Repeated arg and env entries accumulate in file order, other keys keep their
    // last value, and unknown keys are skipped.
    while (in >> key) {
        std::size_t len = 0;
        char colon = 0;
        in >> len >> colon;
        std::string value(len, '\0');
        in.read(value.data(), static_cast<std::streamsize>(len));
        in.get();  // the line feed
        if (key == "program") r.program = value;
        else if (key == "cmdline") r.cmdline = value;
        else if (key == "arg") r.args.push_back(value);
        else if (key == "pid") r.pid = std::stoul(value);
        else if (key == "spawned-pid") r.spawnedPid = std::stoul(value);
        else if (key == "stdin-type") r.stdinType = std::stoi(value);
        else if (key == "stdout-type") r.stdoutType = std::stoi(value);
        else if (key == "stderr-type") r.stderrType = std::stoi(value);
        else if (key == "stdin") r.stdinData = value;
        else if (key == "probe") r.probe = value;
        else if (key == "env") r.environment.push_back(value);
    }
    return r;
}

std::optional<StandinRecord> awaitRecord(const fs::path& folder, const std::string& role,
                                         std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The file is tried before the clock is checked, so even a limit of zero gets one read.
        if (auto r = readRecord(folder, role)) return r;
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool processEnds(unsigned long pid, std::chrono::milliseconds limit) {
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return true;  // no longer known to the system
    const bool ended =
        WaitForSingleObject(process, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
    // The result was fixed before this call, so a process that had to be terminated still reports
    // false.
    if (!ended) TerminateProcess(process, 1);  // leave nothing behind
    CloseHandle(process);
    return ended;
}

std::vector<std::string> environmentValues(const std::vector<std::string>& env,
                                           const std::string& name) {
    std::vector<std::string> values;
    for (const auto& e : env) {
        // Searching from index 1 keeps the hidden per-drive entries of Windows whole:
        // "=C:=C:\work" splits into the name "=C:" and the value "C:\work".
        const auto eq = e.find('=', 1);
        if (eq != std::string::npos && upper(e.substr(0, eq)) == upper(name))
            values.push_back(e.substr(eq + 1));
    }
    return values;
}

int reg(const std::vector<std::string>& args) {
    ProcessRequest request;
    request.program = "reg.exe";
    request.args = args;
    auto run = runProcess(request, kNoDeadline);
    return run.ok() ? static_cast<int>(run.value().exitCode) : -1;
}

namespace {

const wchar_t kUserChoicePath[] =
    L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice";
const wchar_t kHttpsCommandPath[] = L"https\\shell\\open\\command";

// A string value read with the registry interface ("" when absent), so that
// preparing a test does not cost a reg.exe start per key.
std::wstring readString(HKEY root, const wchar_t* path, const wchar_t* name) {
    wchar_t buf[2048];
    DWORD size = sizeof buf;
    // RegGetValueW guarantees a terminator, so the buffer can be read as a C string. A null name
    // means the key's default value.
    if (RegGetValueW(root, path, name, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
        return {};
    return std::wstring(buf);
}

void writeString(HKEY root, const wchar_t* path, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    // The size is in bytes and includes the terminator: a value of 6 characters is stored as 14
    // bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void deleteValue(HKEY root, const wchar_t* path, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, name);
    RegCloseKey(key);
}

}  // namespace

BrowserRegistry::BrowserRegistry() {
    // Both values must be read before clear() deletes them.
    savedUserChoice_ = readString(HKEY_CURRENT_USER, kUserChoicePath, L"ProgId");
    savedHttpsCommand_ = readString(HKEY_CLASSES_ROOT, kHttpsCommandPath, nullptr);
    clear();
}

BrowserRegistry::~BrowserRegistry() {
    // Clearing first removes what the test wrote even when there was no earlier value to put back.
    clear();
    if (!savedUserChoice_.empty())
        writeString(HKEY_CURRENT_USER, kUserChoicePath, L"ProgId", savedUserChoice_);
    if (!savedHttpsCommand_.empty())
        writeString(HKEY_CLASSES_ROOT, kHttpsCommandPath, nullptr, savedHttpsCommand_);
}

void BrowserRegistry::clear() {
    RegDeleteKeyW(HKEY_CURRENT_USER, kUserChoicePath);
    deleteValue(HKEY_CLASSES_ROOT, kHttpsCommandPath, nullptr);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, fs::path(kTestProgId).c_str());
    for (const HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        for (const char* exe : kBrowsers)
            for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
                const fs::path key = fs::path(std::string(kAppPaths + 1) + exe);
                RegDeleteKeyExW(hive, key.c_str(), view, 0);
            }
}

// Values are written the way an installer's script would, with reg.exe.
void BrowserRegistry::setUserChoice(const std::string& progId) {
    // With /f, reg.exe overwrites an existing value without asking; a prompt would stall the run,
    // which has no deadline.
    reg({"add", kUserChoiceKey, "/v", "ProgId", "/t", "REG_SZ", "/d", progId, "/f"});
}

void BrowserRegistry::setHttpsCommand(const std::string& command) {
    reg({"add", openCommandKey("https"), "/ve", "/t", "REG_SZ", "/d", command, "/f"});
}

void BrowserRegistry::setTestProgIdCommand(const std::string& command) {
    reg({"add", openCommandKey(kTestProgId), "/ve", "/t", "REG_SZ", "/d", command, "/f"});
}

void BrowserRegistry::setTestProgIdDelegate() {
    reg({"add", openCommandKey(kTestProgId), "/v", "DelegateExecute", "/t", "REG_SZ", "/d",
         "{4ce576fa-83dc-4f88-951c-9d0782b4e376}", "/f"});
}

void BrowserRegistry::setAppPath(const std::string& hive, const std::string& exe,
                                 const std::string& view, const std::string& data) {
    std::vector<std::string> args = {"add", hive + kAppPaths + exe, "/ve", "/t", "REG_SZ",
                                     "/d", data, "/f"};
    // Without a view switch, reg.exe uses its own default registry view.
    if (!view.empty()) args.push_back(view);
    reg(args);
}

}  // namespace velmora::testing
