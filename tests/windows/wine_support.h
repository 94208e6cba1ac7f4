// Helpers for the tests that start real Windows processes (under Wine on
// Linux): temporary folders, environment changes undone at the end, the
// stand-in tool's records, and registry changes through reg.exe.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::testing {

namespace fs = std::filesystem;

// The folder of the running test program; standin.exe and velmora-check.exe
// are built beside it.
fs::path programFolder();

// A new empty folder under TEMP, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Environment variables changed for this process and restored at the end.
class EnvironmentGuard {
public:
    EnvironmentGuard() = default;
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);

private:
    void remember(const std::string& name);
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Copies standin.exe to folder/fileName, creating the folder.
fs::path installStandin(const fs::path& folder, const std::string& fileName);

// What one run of a stand-in saw (see standin.cpp).
struct StandinRecord {
    std::string program;
    std::string cmdline;
    std::vector<std::string> args;
    unsigned long pid = 0;
    unsigned long spawnedPid = 0;  // see VL_STANDIN_<ROLE>_SPAWN
    int stdinType = 0, stdoutType = 0, stderrType = 0;
    std::optional<std::string> probe;  // see VL_STANDIN_PROBE_HANDLE
    std::string stdinData;
    std::vector<std::string> environment;
};

// The record of the stand-in named `role` ("powershell"), if it ran.
std::optional<StandinRecord> readRecord(const fs::path& folder, const std::string& role);

// The same, waiting up to `limit` for a process that is not waited for.
std::optional<StandinRecord> awaitRecord(const fs::path& folder, const std::string& role,
                                         std::chrono::seconds limit);

// True when the process with this id has ended (or is gone), waiting up to
// `limit` for it; a process still running afterwards is terminated.
bool processEnds(unsigned long pid, std::chrono::milliseconds limit);

// Values of the entries named `name` (compared without regard to case).
std::vector<std::string> environmentValues(const std::vector<std::string>& env,
                                           const std::string& name);

// Runs reg.exe with the arguments; its exit status (-1: could not start).
int reg(const std::vector<std::string>& args);

// The ProgId the tests register for a browser of their own.
inline constexpr char kTestProgId[] = "VelmoraTestURL";

// Puts the registry keys the browser hand-off reads into a known state (no
// https choice, no App Paths entries of the three browsers, no kTestProgId,
// the https command as given) and restores what was there at the end.
class BrowserRegistry {
public:
    BrowserRegistry();
    ~BrowserRegistry();
    BrowserRegistry(const BrowserRegistry&) = delete;
    BrowserRegistry& operator=(const BrowserRegistry&) = delete;

    void setUserChoice(const std::string& progId);
    void setHttpsCommand(const std::string& command);
    // kTestProgId's open command, or (delegating to an app, as a store
    // browser's does) a DelegateExecute value in place of one.
    void setTestProgIdCommand(const std::string& command);
    void setTestProgIdDelegate();
    // hive "HKCU" or "HKLM"; view "", "/reg:64" or "/reg:32".
    void setAppPath(const std::string& hive, const std::string& exe, const std::string& view,
                    const std::string& data);

private:
    void clear();
    std::wstring savedUserChoice_;
    std::wstring savedHttpsCommand_;
};

}  // namespace velmora::testing
