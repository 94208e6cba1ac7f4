// What a downloaded program meets: DLLs planted beside it, handles it should
// not pass on, a window closed while its tools run, tools that hang.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>
#include <utility>

#include "scan/browser/browser.h"
#include "scan/browser/browser_windows.h"
#include "scan/collector/collector_windows.h"
#include "scan/platform/environment_windows.h"
#include "scan/process/process_windows.h"
#include "tests/windows/wine_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

const fs::path kPlanted = "planted";  // beside the test programs: the planted DLLs

// Copies `program` and the planted cryptbase.dll into a folder of their own,
// as a download lands beside whatever else is in the Downloads folder.
fs::path plantBeside(const fs::path& folder, const std::string& program) {
    fs::create_directories(folder);
    fs::copy_file(programFolder() / program, folder / program);
    fs::copy_file(programFolder() / kPlanted / "cryptbase.dll", folder / "cryptbase.dll");
    return folder / program;
}

ProcessOutcome runWaited(const fs::path& program, const std::vector<std::string>& args) {
    ProcessRequest request;
    request.program = program.string();
    request.args = args;
    request.input = "";
    request.captureOutput = true;
    auto run = runProcess(request, std::chrono::steady_clock::now() + 120s);
    EXPECT_TRUE(run.ok()) << run.error().text();
    return run.ok() ? run.value() : ProcessOutcome{};
}

TEST(StartupHardeningWineTest, DllSearchLeavesOutTheProgramsFolderAndDialogsAreOff) {
    TempFolder temp;
    const fs::path probe = plantBeside(temp.path(), "dll_search_probe.exe");
    const fs::path marker = temp.path() / "cryptbase.dll.loaded";

    // Without the hardening the planted DLL is found: the test can see it.
    const ProcessOutcome plain = runWaited(probe, {"-unhardened", "cryptbase.dll"});
    ASSERT_TRUE(fs::exists(marker)) << "this system never loads DLLs from the program's folder";
    fs::remove(marker);

    const ProcessOutcome hardened = runWaited(probe, {"cryptbase.dll"});
    EXPECT_FALSE(fs::exists(marker));
    // No "insert a disk" or "cannot open this file" dialog can stop the run.
    const unsigned quiet = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    EXPECT_EQ(hardened.output, "error-mode " + std::to_string(quiet) + "\r\n");
    EXPECT_NE(plain.output, hardened.output);
}

TEST(DllPlantingWineTest, PlantedCryptbaseBesideTheProgramIsNeverLoaded) {
    TempFolder temp;
    const fs::path program = plantBeside(temp.path(), "velmora-check.exe");
    const ProcessOutcome out =
        runWaited(program, {"-yes", "-no-browser", "-from-json",
                            (fs::path(VELMORA_SOURCE_DIR) / "samples" / "scan.json").string()});
    EXPECT_EQ(out.exitCode, 0u) << out.output;
    EXPECT_FALSE(fs::exists(temp.path() / "cryptbase.dll.loaded"));
    // The random source still works, loaded from the system folder.
    EXPECT_NE(out.output.find("  Your check code: "), std::string::npos) << out.output;
    EXPECT_EQ(out.output.find("  Your check code: 000 000"), std::string::npos) << out.output;
}

class ChildHandlesWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        records_ = temp_.path() / "records";
        fs::create_directories(records_);
        env_.set("VL_STANDIN_DIR", records_.string());
        // An inheritable handle of ours, as any library could leave one.
        const fs::path secret = temp_.path() / "secret.txt";
        std::ofstream(secret, std::ios::binary) << "SECRET";
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        secret_ = CreateFileW(secret.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                              OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(secret_, INVALID_HANDLE_VALUE);
        env_.set("VL_STANDIN_PROBE_HANDLE",
                 std::to_string(reinterpret_cast<ULONG_PTR>(secret_)));
    }
    void TearDown() override { CloseHandle(secret_); }

    TempFolder temp_;
    EnvironmentGuard env_;
    fs::path records_;
    HANDLE secret_ = INVALID_HANDLE_VALUE;
};

TEST_F(ChildHandlesWineTest, WaitedChildGetsOnlyItsStandardHandles) {
    ProcessRequest request;
    request.program = installStandin(temp_.path() / "bin", "tool.exe").string();
    request.input = "in";
    request.captureOutput = true;
    auto run = runProcess(request, std::chrono::steady_clock::now() + 60s);
    ASSERT_TRUE(run.ok()) << run.error().text();
    const auto rec = readRecord(records_, "tool");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->probe, "") << "an inheritable handle reached the child";
    EXPECT_EQ(rec->stdinData, "in");
    EXPECT_EQ(rec->stdoutType, FILE_TYPE_PIPE);
    EXPECT_EQ(rec->stderrType, FILE_TYPE_CHAR);
}

TEST_F(ChildHandlesWineTest, BrowserInheritsNothing) {
    ProcessRequest request;
    request.program = installStandin(temp_.path() / "bin", "browser.exe").string();
    request.args = {"https://results.velmora.example/"};
    ASSERT_FALSE(startProcess(request));
    const auto rec = awaitRecord(records_, "browser", 60s);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->probe, "") << "an inheritable handle reached the browser";
}

class ToolLimitWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        records_ = temp_.path() / "records";
        bin_ = temp_.path() / "bin";
        fs::create_directories(records_);
        env_.set("VL_STANDIN_DIR", records_.string());
        env_.set("PATH", bin_.string() + ";" + getEnv("PATH"));
    }
    TempFolder temp_;
    EnvironmentGuard env_;
    fs::path records_, bin_;
};

TEST_F(ToolLimitWineTest, HangingRegAndClipAreEndedAtTheirLimit) {
    installStandin(bin_, "reg.exe");
    installStandin(bin_, "clip.exe");
    env_.set("VL_STANDIN_REG_HANG", "1");
    env_.set("VL_STANDIN_CLIP_HANG", "1");
    EXPECT_EQ(regQueryWithin({"HKCU\\Software", "/ve"}, 2s), "");
    EXPECT_FALSE(copyToClipboardWithin("https://results.velmora.example/", 2s));
    for (const char* role : {"reg", "clip"}) {
        const auto rec = readRecord(records_, role);
        ASSERT_TRUE(rec) << role;
        EXPECT_TRUE(processEnds(rec->pid, 5s)) << role;
    }
}

// Runs f on a thread of its own that a failing test may leave behind.
template <class F>
auto runDetached(F f) {
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    std::thread(std::move(task)).detach();
    return result;
}

// What the program itself calls: each tool gets kToolTimeLimit, no less (a
// slow but working reg.exe still answers) and no more (a hung one costs at
// most that). Both hang at once, so the test waits the limit only once.
TEST_F(ToolLimitWineTest, ProgramsRegAndClipGetTheToolLimit) {
    installStandin(bin_, "reg.exe");
    installStandin(bin_, "clip.exe");
    env_.set("VL_STANDIN_REG_HANG", "1");
    env_.set("VL_STANDIN_CLIP_HANG", "1");
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto reg = runDetached([start] {
        const std::string value = regQuery({"HKCU\\Software", "/ve"});
        return std::make_pair(value, Clock::now() - start);
    });
    auto clip = runDetached([start] {
        const bool copied = copyToClipboard("https://results.velmora.example/");
        return std::make_pair(copied, Clock::now() - start);
    });
    // Generous: only a limit far beyond kToolTimeLimit, or none, fails here.
    const auto late = start + kToolTimeLimit + 120s;
    ASSERT_EQ(reg.wait_until(late), std::future_status::ready);
    ASSERT_EQ(clip.wait_until(late), std::future_status::ready);
    const auto [value, regTook] = reg.get();
    EXPECT_EQ(value, "");
    EXPECT_GE(regTook, kToolTimeLimit);
    const auto [copied, clipTook] = clip.get();
    EXPECT_FALSE(copied);
    EXPECT_GE(clipTook, kToolTimeLimit);
    for (const char* role : {"reg", "clip"}) {
        const auto rec = readRecord(records_, role);
        ASSERT_TRUE(rec) << role;
        EXPECT_TRUE(processEnds(rec->pid, 5s)) << role;
    }
}

}  // namespace
}  // namespace velmora::testing
