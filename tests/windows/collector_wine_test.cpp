// The collector launch against a stand-in powershell.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "scan/collector/collector.h"
#include "scan/collector/collector_command.h"
#include "scan/collector/collector_windows.h"
#include "scan/collector/scan_script.h"
#include "scan/process/command_line.h"
#include "scan/process/process_windows.h"
#include "tests/windows/wine_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

const char kRecord[] = R"({"os":{"build":"19045"},"cpu":[{"name":"Test CPU"}]})";
const char kShellTail[] = "\\WindowsPowerShell\\v1.0\\powershell.exe";

class CollectorWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_ = temp_.path() / "Windows";
        records_ = temp_.path() / "records";
        fs::create_directories(records_);
        shell_ = installStandin(windows_ / "System32" / "WindowsPowerShell" / "v1.0",
                                "powershell.exe");
        env_.set("SystemRoot", windows_.string());
        env_.set("windir", windows_.string());
        env_.set("VL_STANDIN_DIR", records_.string());
        for (const char* s : {"OUTPUT", "STDERR", "HANG", "EXIT", "STDERR_BYTES", "STEPS", "STEP_MS",
                              "PAUSE_MS", "STDIN"})
            env_.unset(std::string("VL_STANDIN_POWERSHELL_") + s);
    }

    // The stand-in shell prints these bytes.
    void shellPrints(const std::string& bytes) {
        const fs::path file = temp_.path() / "shell-output.txt";
        std::ofstream(file, std::ios::binary) << bytes;
        env_.set("VL_STANDIN_POWERSHELL_OUTPUT", file.string());
    }

    std::optional<StandinRecord> shellRecord() { return readRecord(records_, "powershell"); }

    // The stand-in shell starts a tool of its own that never ends.
    void shellStartsHangingTool() {
        const fs::path tool = installStandin(temp_.path() / "tools", "powercfg.exe");
        env_.set("VL_STANDIN_POWERSHELL_SPAWN", tool.string());
        env_.set("VL_STANDIN_POWERCFG_HANG", "1");
    }

    // The tool the shell started, and the shell itself if asked, are gone
    // soon after the run.
    void expectToolEnded(bool shellToo, const char* what) {
        const auto shell = shellRecord();
        ASSERT_TRUE(shell);
        ASSERT_NE(shell->spawnedPid, 0u);
        if (shellToo) {
            EXPECT_TRUE(processEnds(shell->pid, 5s)) << what;
        }
        EXPECT_TRUE(processEnds(shell->spawnedPid, 5s)) << what;
    }

    TempFolder temp_;
    EnvironmentGuard env_;
    fs::path windows_, records_, shell_;
};

TEST_F(CollectorWineTest, ShellCandidatesFromSystemRootThenWindir) {
    const std::string root = windows_.string();
    const fs::path other = temp_.path() / "Other";
    installStandin(other / "Sysnative" / "WindowsPowerShell" / "v1.0", "powershell.exe");
    installStandin(other / "System32" / "WindowsPowerShell" / "v1.0", "powershell.exe");
    fs::create_directories(temp_.path() / "Empty");
    struct Case {
        const char* systemRoot;  // nullptr: unset
        const char* windir;
        std::string expected;
    } cases[] = {
        {"W", "W", root + "\\System32" + kShellTail},
        {"W\\", nullptr, root + "\\System32" + kShellTail},
        {"", "W", root + "\\System32" + kShellTail},
        {nullptr, "W\\", root + "\\System32" + kShellTail},
        {"O", "W", other.string() + "\\Sysnative" + kShellTail},
        // A root without the shell is not made up for by windir.
        {"E", "W", "powershell.exe"},
        {nullptr, nullptr, "powershell.exe"},
        {"", "", "powershell.exe"},
    };
    const auto expand = [&](const char* v) {
        std::string s(v);
        if (s.starts_with("W")) return root + s.substr(1);
        if (s.starts_with("O")) return other.string() + s.substr(1);
        if (s.starts_with("E")) return (temp_.path() / "Empty").string() + s.substr(1);
        return s;
    };
    for (const auto& c : cases) {
        EnvironmentGuard env;
        if (c.systemRoot) env.set("SystemRoot", expand(c.systemRoot));
        else env.unset("SystemRoot");
        if (c.windir) env.set("windir", expand(c.windir));
        else env.unset("windir");
        EXPECT_EQ(powershellPath(), c.expected)
            << (c.systemRoot ? c.systemRoot : "(unset)") << " / " << (c.windir ? c.windir : "(unset)");
    }
}

TEST_F(CollectorWineTest, RecordTakenFromTheOutputWithMarksAndBlankLinesAround) {
    shellPrints("\xef\xbb\xbf\r\n\r\n  " + std::string(kRecord) + "  \r\n\r\n");
    env_.set("VL_STANDIN_POWERSHELL_STDERR", "a warning on standard error");
    auto got = runCollectorWithin(60s);
    ASSERT_TRUE(got.ok()) << got.error().text();
    EXPECT_EQ(got.value(), kRecord);

    const auto rec = shellRecord();
    ASSERT_TRUE(rec);
    EXPECT_EQ(fs::path(rec->program), shell_);
    EXPECT_EQ(rec->args, shellArguments());
    EXPECT_EQ(rec->cmdline, windowsCommandLine(shell_.string(), shellArguments()));
    // The script comes whole on standard input, a pipe closed after it;
    // standard error is the null device without a callback, output a pipe.
    EXPECT_EQ(rec->stdinType, FILE_TYPE_PIPE);
    EXPECT_EQ(rec->stdinData, scanScript);
    EXPECT_EQ(rec->stderrType, FILE_TYPE_CHAR);
    EXPECT_EQ(rec->stdoutType, FILE_TYPE_PIPE);
}

TEST_F(CollectorWineTest, ShellOpenedThroughSysnativeNamesItselfBySystem32) {
    // A 32-bit program on 64-bit Windows reaches the 64-bit shell through
    // the Sysnative alias; the command line names the path the shell knows
    // itself by.
    const fs::path native = installStandin(windows_ / "Sysnative" / "WindowsPowerShell" / "v1.0",
                                           "powershell.exe");
    shellPrints(kRecord);
    auto got = runCollectorWithin(60s);
    ASSERT_TRUE(got.ok()) << got.error().text();
    const auto rec = shellRecord();
    ASSERT_TRUE(rec);
    EXPECT_EQ(fs::path(rec->program), native);
    EXPECT_EQ(rec->cmdline, windowsCommandLine(shell_.string(), shellArguments()));
}

TEST_F(CollectorWineTest, ShellGetsTheInheritedEnvironmentAndNoScriptInIt) {
    env_.unset("SYSTEMROOT");  // the child still gets one
    env_.set("VELMORA_KEEP", "kept");
    shellPrints(kRecord);
    auto got = runCollectorWithin(60s);
    ASSERT_TRUE(got.ok()) << got.error().text();
    const auto rec = shellRecord();
    ASSERT_TRUE(rec);
    EXPECT_EQ(environmentValues(rec->environment, "VELMORA_KEEP"), std::vector<std::string>{"kept"});
    EXPECT_EQ(environmentValues(rec->environment, "SYSTEMROOT").size(), 1u);
    const std::string scriptLine = "$ErrorActionPreference = 'SilentlyContinue'";
    ASSERT_NE(scanScript.find(scriptLine), std::string_view::npos);
    for (const auto& entry : rec->environment)
        EXPECT_EQ(entry.find(scriptLine), std::string::npos) << entry.substr(0, 40);
}

TEST_F(CollectorWineTest, ScriptIsWrittenWhileTheOutputIsRead) {
    // Output far beyond a pipe's buffer before the shell reads its input,
    // and a shell that never reads it: neither side waits on the other.
    std::string big;
    while (big.size() < (4u << 20)) big += "WARNING: a line of output written before the input\r\n";
    struct Case {
        const char* input;
        std::string output;
        bool scriptSeen;
    } cases[] = {
        {"after-output", big + kRecord + "\r\n", true},
        {"unread", std::string(kRecord) + "\r\n", false},
    };
    for (const auto& c : cases) {
        env_.set("VL_STANDIN_POWERSHELL_STDIN", c.input);
        shellPrints(c.output);
        auto got = runCollectorWithin(60s);
        ASSERT_TRUE(got.ok()) << c.input << ": " << got.error().text();
        EXPECT_EQ(got.value(), kRecord) << c.input;
        const auto rec = shellRecord();
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->stdinData, c.scriptSeen ? std::string(scanScript) : "") << c.input;
    }
}

TEST_F(CollectorWineTest, ShellThatNeverReadsItsInputIsStillKilledAtTheLimit) {
    env_.set("VL_STANDIN_POWERSHELL_STDIN", "unread");
    env_.set("VL_STANDIN_POWERSHELL_HANG", "1");
    auto got = runCollectorWithin(2s);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().text(), "Windows didn't return the hardware info (exit status 1)");
}

TEST_F(CollectorWineTest, TextAfterTheRecordStaysAndNoBraceKeepsAll) {
    shellPrints(std::string(kRecord) + "\r\nWARNING: after\r\n");
    auto got = runCollectorWithin(60s);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value(), std::string(kRecord) + "\r\nWARNING: after");

    shellPrints("\r\n");
    got = runCollectorWithin(60s);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value(), "");
}

TEST_F(CollectorWineTest, LargeOutputIsCapturedWhole) {
    // Far beyond any pipe buffer: the child would block if we did not read
    // while it runs.
    const std::string big = "{\"pad\":\"" + std::string(3 << 20, 'x') + "\"}";
    shellPrints(big);
    auto got = runCollectorWithin(120s);
    ASSERT_TRUE(got.ok()) << got.error().text();
    EXPECT_EQ(got.value().size(), big.size());
    EXPECT_EQ(got.value(), big);
}

TEST_F(CollectorWineTest, NonZeroExitDiscardsTheOutput) {
    shellPrints(kRecord);
    const struct {
        const char* status;
        const char* text;
    } cases[] = {
        {"2", "Windows didn't return the hardware info (exit status 2)"},
        {"65535", "Windows didn't return the hardware info (exit status 65535)"},
        {"0xC0000005", "Windows didn't return the hardware info (exit status 0xc0000005)"},
    };
    for (const auto& c : cases) {
        EnvironmentGuard env;
        env.set("VL_STANDIN_POWERSHELL_EXIT", c.status);
        auto got = runCollectorWithin(60s);
        ASSERT_FALSE(got.ok()) << c.status;
        EXPECT_EQ(got.error().text(), c.text);
    }
}

TEST_F(CollectorWineTest, HangingShellIsKilledAtTheLimitWithEverythingItStarted) {
    shellPrints(kRecord);  // no line end: never a whole record line
    env_.set("VL_STANDIN_POWERSHELL_HANG", "1");
    shellStartsHangingTool();
    // Room for the shell to start its tool even under emulation, where a
    // start takes seconds.
    auto got = runCollectorWithin(15s);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().text(), "Windows didn't return the hardware info (exit status 1)");

    expectToolEnded(true, "the shell or its tool outlived the time limit");
}

TEST_F(CollectorWineTest, ShellThatNeverEndsAfterItsRecordLineGivesTheRecordAfterTheGrace) {
    // As a shell that waits for abandoned jobs: the record printed, then
    // neither the shell nor the tool it started ends.
    shellPrints("\xef\xbb\xbf" + std::string(kRecord) + "\r\n");
    env_.set("VL_STANDIN_POWERSHELL_HANG", "1");
    shellStartsHangingTool();
    auto got = runCollectorWithin(120s, {}, 1s);
    ASSERT_TRUE(got.ok()) << got.error().text();
    EXPECT_EQ(got.value(), kRecord);

    expectToolEnded(true, "the shell or its tool outlived the grace");
}

TEST_F(CollectorWineTest, TheGraceNotTheLimitEndsAShellAfterItsRecordLine) {
    shellPrints(std::string(kRecord) + "\r\n");
    env_.set("VL_STANDIN_POWERSHELL_HANG", "1");
    ProcessRequest request;
    request.program = shell_.string();
    request.captureOutput = true;
    request.outputComplete = holdsCompleteRecordLine;
    request.outputGrace = 1s;
    // Far beyond the grace: reached only when the grace never ends the shell.
    auto run = runProcess(request, std::chrono::steady_clock::now() + 200s);
    ASSERT_TRUE(run.ok()) << run.error().text();
    EXPECT_TRUE(run.value().endedAfterOutput);
    EXPECT_FALSE(run.value().timedOut);
    EXPECT_EQ(run.value().exitCode, 1u);
    EXPECT_EQ(run.value().output, std::string(kRecord) + "\r\n");
}

TEST_F(CollectorWineTest, ShellsWithoutAWholeRecordLineOrThatFailWithinTheGraceStillFail) {
    const struct {
        const char* what;
        std::string output;
        const char* exitStatus;  // nullptr: hangs
        std::chrono::milliseconds limit;
        const char* text;
    } cases[] = {
        // Ends by itself within the grace, after a pause: its status rules.
        {"record, then exit status 3", std::string(kRecord) + "\r\n", "3", 120s,
         "Windows didn't return the hardware info (exit status 3)"},
        {"part of a line, then hangs", R"({"os":{"build":)", nullptr, 3s,
         "Windows didn't return the hardware info (exit status 1)"},
        {"record and more text, then hangs", std::string(kRecord) + "\r\nWARNING: later\r\n",
         nullptr, 3s, "Windows didn't return the hardware info (exit status 1)"},
    };
    for (const auto& c : cases) {
        EnvironmentGuard env;
        shellPrints(c.output);
        env.set("VL_STANDIN_POWERSHELL_PAUSE_MS", "500");
        if (c.exitStatus) env.set("VL_STANDIN_POWERSHELL_EXIT", c.exitStatus);
        else env.set("VL_STANDIN_POWERSHELL_HANG", "1");
        auto got = runCollectorWithin(c.limit, {}, 60s);
        ASSERT_FALSE(got.ok()) << c.what;
        EXPECT_EQ(got.error().text(), c.text) << c.what;
    }
}

TEST_F(CollectorWineTest, RecordLineAlreadyPrintedAtTheLimitIsUsed) {
    shellPrints(std::string(kRecord) + "\r\n");
    env_.set("VL_STANDIN_POWERSHELL_HANG", "1");
    // A grace beyond the limit: the limit ends the shell. Room for the shell
    // to start and print even under emulation.
    auto got = runCollectorWithin(15s, {}, 10min);
    ASSERT_TRUE(got.ok()) << got.error().text();
    EXPECT_EQ(got.value(), kRecord);
}

TEST_F(CollectorWineTest, ToolsTheShellLeavesBehindEndWithTheRun) {
    shellPrints(kRecord);
    shellStartsHangingTool();
    auto got = runCollectorWithin(60s);
    ASSERT_TRUE(got.ok()) << got.error().text();
    expectToolEnded(false, "the shell's tool outlived the run");
}

// The lines a callback was given, from the reader's thread.
struct SeenLines {
    std::mutex mutex;
    std::vector<std::string> lines;
    LineSink sink() {
        return [this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(line);
        };
    }
};

TEST_F(CollectorWineTest, StandardErrorLinesReachTheCallbackWhileTheShellRuns) {
    shellPrints(kRecord);
    env_.set("VL_STANDIN_POWERSHELL_STEPS", "system;drives;disk-speed");
    env_.set("VL_STANDIN_POWERSHELL_STEP_MS", "300");
    env_.set("VL_STANDIN_POWERSHELL_STDERR", "a last word without a line end");
    SeenLines seen;
    auto got = runCollectorWithin(60s, seen.sink());
    ASSERT_TRUE(got.ok()) << got.error().text();
    EXPECT_EQ(got.value(), kRecord);
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"VL-STEP system", "VL-STEP drives",
                                                    "VL-STEP disk-speed",
                                                    "a last word without a line end"}));
    const auto rec = shellRecord();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->stderrType, FILE_TYPE_PIPE);
    EXPECT_EQ(rec->stdoutType, FILE_TYPE_PIPE);
}

TEST_F(CollectorWineTest, FloodedStandardErrorNeverHoldsTheShellUp) {
    // Far beyond any pipe buffer and the bound of what the callback gets.
    shellPrints(kRecord);
    env_.set("VL_STANDIN_POWERSHELL_STDERR_BYTES", std::to_string(4 << 20));
    env_.set("VL_STANDIN_POWERSHELL_STEPS", "drives");
    SeenLines seen;
    auto got = runCollectorWithin(120s, seen.sink());
    ASSERT_TRUE(got.ok()) << got.error().text();
    EXPECT_EQ(got.value(), kRecord);
    EXPECT_EQ(seen.lines.size(), kErrorTotalLimit / 99);
    for (const auto& line : seen.lines) ASSERT_EQ(line, std::string(98, 'x'));
}

TEST_F(CollectorWineTest, HangingShellWithACallbackIsStillKilledAtTheLimit) {
    shellPrints(kRecord);
    env_.set("VL_STANDIN_POWERSHELL_STEPS", "system");
    env_.set("VL_STANDIN_POWERSHELL_HANG", "1");
    SeenLines seen;
    auto got = runCollectorWithin(3s, seen.sink());
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().text(), "Windows didn't return the hardware info (exit status 1)");
    EXPECT_EQ(seen.lines, std::vector<std::string>{"VL-STEP system"});
}

TEST_F(CollectorWineTest, BareNameComesFromPathNeverFromTheCurrentFolder) {
    env_.set("SystemRoot", "");
    env_.unset("windir");
    const fs::path bin = temp_.path() / "bin";
    const fs::path onPath = installStandin(bin, "powershell.exe");
    env_.set("PATH", bin.string());
    shellPrints(kRecord);

    auto got = runCollectorWithin(60s);
    ASSERT_TRUE(got.ok()) << got.error().text();
    ASSERT_TRUE(shellRecord());
    EXPECT_EQ(fs::path(shellRecord()->program), onPath);

    // A different powershell.exe in the current folder makes the start fail,
    // and neither file runs.
    const fs::path here = temp_.path() / "here";
    installStandin(here, "powershell.exe");
    fs::remove(records_ / "powershell.rec");
    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    SetCurrentDirectoryW(here.c_str());
    got = runCollectorWithin(60s);
    SetCurrentDirectoryW(saved);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().text(),
              "Windows didn't return the hardware info (\"powershell.exe\": a different file of "
              "that name is in the current folder)");
    EXPECT_FALSE(shellRecord());

    // Nothing on PATH either: the start failure is the message.
    env_.set("PATH", (temp_.path() / "nothing").string());
    got = runCollectorWithin(60s);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().text(),
              "Windows didn't return the hardware info (\"powershell.exe\": executable file not "
              "found in %PATH%)");
}

}  // namespace
}  // namespace velmora::testing
