// The whole program, velmora-check.exe, with a stand-in shell and browser.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "scan/browser/browser_choice.h"
#include "scan/collector/collector_command.h"
#include "scan/collector/collector_windows.h"
#include "scan/collector/scan_script.h"
#include "scan/platform/environment_windows.h"
#include "scan/process/process_windows.h"
#include "tests/support/base64url.h"
#include "tests/windows/wine_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

const char kLinkStart[] = "https://results.velmora.example/#scan=";

std::string sampleRecord() {
    std::ifstream in(fs::path(VELMORA_SOURCE_DIR) / "samples" / "scan.json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of the program's output, without line ends.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline stops at LF only, so "abc" CR LF arrives as "abc" CR; the CR has to go before
        // lines can be compared whole.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Matches whole lines, so the two leading blanks of a message count too.
bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Wine hands every process its own SystemRoot, whatever the parent's was, so
// the program finds the Wine prefix's powershell.exe: the stand-in takes that
// file's place for the test.
class SystemShellSwap {
public:
    SystemShellSwap() : shell_(powershellPath()), saved_(shell_.string() + ".velmora-saved") {
        if (!shell_.is_absolute()) return;  // no shell file to stand in for
        // An existing saved file is kept as the original: renaming over it would replace the real
        // shell with whatever stands in its place now.
        if (fs::exists(shell_) && !fs::exists(saved_)) fs::rename(shell_, saved_);
        fs::copy_file(programFolder() / "standin.exe", shell_, fs::copy_options::overwrite_existing);
    }
    // Uses the error_code overloads, since an exception must not leave a destructor. Without a
    // saved file there is nothing to put back, and the shell path is left alone.
    ~SystemShellSwap() {
        std::error_code ignored;
        if (!fs::exists(saved_, ignored)) return;
        fs::remove(shell_, ignored);
        fs::rename(saved_, shell_, ignored);
    }
    bool swapped() const { return shell_.is_absolute(); }

private:
    // shell_ must stay declared before saved_, whose initializer reads it.
    fs::path shell_, saved_;
};

class ProgramWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shell_.swapped()) << "no powershell.exe under SystemRoot";
        records_ = temp_.path() / "records";
        bin_ = temp_.path() / "bin";
        fs::create_directories(records_);
        installStandin(bin_, "rundll32.exe");
        installStandin(bin_, "clip.exe");
        const fs::path output = temp_.path() / "shell-output.txt";
        // The record is wrapped in a UTF-8 byte order mark, an empty line and a final line end, so
        // every scan here also checks that the program copes with them.
        std::ofstream(output, std::ios::binary) << "\xef\xbb\xbf\r\n" << sampleRecord() << "\r\n";
        env_.set("PATH", bin_.string() + ";" + getEnv("PATH"));
        env_.set("VL_STANDIN_DIR", records_.string());
        env_.set("VL_STANDIN_POWERSHELL_OUTPUT", output.string());
        env_.set("VL_STANDIN_POWERSHELL_STDERR", "SHELL-STDERR-MARKER");
        for (const char* s : {"EXIT", "STEPS", "STEP_MS"})
            env_.unset(std::string("VL_STANDIN_POWERSHELL_") + s);
    }

    // Runs velmora-check.exe to its end; standard input is at its end at once.
    ProcessOutcome runProgram(const std::vector<std::string>& args) {
        ProcessRequest request;
        request.program = (programFolder() / "velmora-check.exe").string();
        request.args = args;
        request.input = "";
        request.captureOutput = true;
        auto run = runProcess(request, std::chrono::steady_clock::now() + 300s);
        EXPECT_TRUE(run.ok()) << run.error().text();
        // A run that failed to start is already reported above; the empty outcome lets the test go
        // on without reading a missing value.
        return run.ok() ? run.value() : ProcessOutcome{};
    }

    TempFolder temp_;
    EnvironmentGuard env_;
    BrowserRegistry registry_;
    // Swapped in before SetUp runs. Members are destroyed in reverse order, so the real shell is
    // back before the temporary folder goes.
    SystemShellSwap shell_;
    fs::path records_, bin_;
};

TEST_F(ProgramWineTest, ScanOpensTheBrowserOnTheLink) {
    const ProcessOutcome out = runProgram({"-yes"});
    EXPECT_FALSE(out.timedOut);
    EXPECT_EQ(out.exitCode, 0u) << out.output;
    const auto lines = linesOf(out.output);
    EXPECT_TRUE(hasLine(lines, "  Opening your results on the Velmora website...")) << out.output;
    EXPECT_EQ(out.output.find("SHELL-STDERR-MARKER"), std::string::npos);

    const auto shell = readRecord(records_, "powershell");
    ASSERT_TRUE(shell);
    // The exe hands its shell the script on standard input, nothing else.
    EXPECT_EQ(shell->stdinData, scanScript);
    EXPECT_EQ(shell->args, shellArguments());

    const auto browser = awaitRecord(records_, "rundll32", 60s);
    ASSERT_TRUE(browser);
    ASSERT_EQ(browser->args.size(), 2u);
    EXPECT_EQ(browser->args[0], "url.dll,FileProtocolHandler");
    const std::string& link = browser->args[1];
    ASSERT_TRUE(link.starts_with(kLinkStart)) << link;
    const std::optional<std::string> payload =
        decodeBase64Url(std::string_view(link).substr(sizeof kLinkStart - 1));
    ASSERT_TRUE(payload) << link;
    EXPECT_NE(payload->find("\"name\":\"11th Gen Intel Core i7-1165G7 @ 2.80GHz\""), std::string::npos) << *payload;
    EXPECT_NE(payload->find("\"cid\":"), std::string::npos) << *payload;
}

// The output with the check code and the link's record (which holds the
// code and the time) put aside: what two runs have in common.
std::string withoutCodeAndRecord(std::string text) {
    const std::string codeLine = "  Your check code: ";
    const std::size_t code = text.find(codeLine);
    // The code is seven characters, three digits, a blank and three digits, so the mask keeps the
    // text's length.
    if (code != std::string::npos) text.replace(code + codeLine.size(), 7, "### ###");
    const std::size_t link = text.find(kLinkStart);
    if (link != std::string::npos) {
        const std::size_t record = link + sizeof kLinkStart - 1;
        // The record runs up to the CR that ends its line.
        text.replace(record, text.find('\r', record) - record, "RECORD");
    }
    return text;
}

TEST_F(ProgramWineTest, RedirectedOutputShowsNoProgressWhileTheShellWorks) {
    const ProcessOutcome quick = runProgram({"-yes", "-no-browser"});
    ASSERT_EQ(quick.exitCode, 0u) << quick.output;

    // A shell that takes a few seconds and marks its steps, as the collector does.
    env_.set("VL_STANDIN_POWERSHELL_STEPS", "system;graphics;drives;disk-speed;protection");
    env_.set("VL_STANDIN_POWERSHELL_STEP_MS", "700");
    const ProcessOutcome slow = runProgram({"-yes", "-no-browser"});
    ASSERT_EQ(slow.exitCode, 0u) << slow.output;
    EXPECT_EQ(withoutCodeAndRecord(slow.output), withoutCodeAndRecord(quick.output));
    // Every CR ends a line: nothing was drawn in place.
    for (std::size_t cr = slow.output.find('\r'); cr != std::string::npos;
         cr = slow.output.find('\r', cr + 1))
        ASSERT_EQ(slow.output.substr(cr, 2), "\r\n") << slow.output;
    EXPECT_EQ(withoutCodeAndRecord(slow.output).find("Checking the"), std::string::npos);

    // Nobody reads the shell's standard error then: it is the null device.
    const auto shell = readRecord(records_, "powershell");
    // The second run's record has replaced the first one's, so this describes the slow shell.
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->stderrType, FILE_TYPE_CHAR);
}

TEST_F(ProgramWineTest, ShellFailureEndsWithItsExitStatus) {
    env_.set("VL_STANDIN_POWERSHELL_EXIT", "3");
    const ProcessOutcome out = runProgram({"-yes"});
    EXPECT_EQ(out.exitCode, 1u);
    const auto lines = linesOf(out.output);
    EXPECT_TRUE(hasLine(lines, "  Sorry, the check didn't work: Windows didn't return the hardware "
                               "info (exit status 3)"))
        << out.output;
    EXPECT_TRUE(hasLine(lines, "  You can still answer a few questions on the website instead."));
    EXPECT_TRUE(hasLine(lines, "  Press Enter to close this window."));
    EXPECT_FALSE(readRecord(records_, "rundll32"));
}

TEST_F(ProgramWineTest, OnlyInternetExplorerShowsAndCopiesTheLink) {
    registry_.setUserChoice("IE.HTTPS");
    const ProcessOutcome out = runProgram({"-yes"});
    EXPECT_EQ(out.exitCode, 0u) << out.output;
    const auto lines = linesOf(out.output);
    EXPECT_TRUE(hasLine(lines, "  this link into its address bar:")) << out.output;
    EXPECT_TRUE(hasLine(lines, "  (The link is already copied - just press Ctrl+V in the address bar.)"))
        << out.output;
    const auto clip = readRecord(records_, "clip");
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->stdinData.starts_with(kLinkStart));
    // The line must equal the clipboard text exactly, so a line end copied along with the link
    // would fail here.
    EXPECT_TRUE(hasLine(lines, "  " + clip->stdinData));
    EXPECT_FALSE(readRecord(records_, "rundll32"));
}

fs::path fixture(const std::string& relative) { return fs::path(VELMORA_SOURCE_DIR) / relative; }

// Records whose links are as long as those of ordinary computers: the
// sample's, a desktop's with two graphics cards, four drives and five
// volumes (padded to 2,084 and to 2,094 characters) and one with nearly every
// list full. A link of exactly the handler's limit cannot come from a record
// here: with this results host it would need a Base64 text of 4n+1
// characters (the browser test sends one).
struct LinkFixture {
    const char* record;
    std::size_t length;
};
const LinkFixture kLinkFixtures[] = {
    {"samples/scan.json", 1649},
    {"tests/windows/links/link_2084.json", 2084},
    {"tests/windows/links/link_2094.json", 2094},
    {"tests/windows/links/link_5493.json", 5493},
};

TEST_F(ProgramWineTest, LinksOfEveryLengthReachTheBrowserWhole) {
    const fs::path browser =
        installStandin(temp_.path() / "Velmora Browser" / "Application", "browser.exe");
    registry_.setUserChoice(kTestProgId);
    registry_.setTestProgIdCommand("\"" + browser.string() + "\" --single-argument %1");
    env_.set("VL_STANDIN_RUNDLL32_OPEN", browser.string());
    env_.set("VL_STANDIN_RUNDLL32_OPEN_MAX", std::to_string(kUrlHandlerMaxLink));
    for (const auto& f : kLinkFixtures) {
        SCOPED_TRACE(f.record);
        for (const char* role : {"browser", "rundll32"})
            fs::remove(records_ / (std::string(role) + ".rec"));
        const ProcessOutcome out = runProgram({"-yes", "-from-json", fixture(f.record).string()});
        EXPECT_EQ(out.exitCode, 0u) << out.output;
        EXPECT_TRUE(
            hasLine(linesOf(out.output), "  Opening your results on the Velmora website..."))
            << out.output;
        const auto rec = awaitRecord(records_, "browser", 60s);
        ASSERT_TRUE(rec);
        ASSERT_EQ(rec->args.size(), 1u);
        const std::string& link = rec->args[0];
        EXPECT_EQ(link.size(), f.length);
        ASSERT_TRUE(link.starts_with(kLinkStart)) << link;
        EXPECT_TRUE(decodeBase64Url(std::string_view(link).substr(sizeof kLinkStart - 1))) << link;
        const auto handler = readRecord(records_, "rundll32");
        EXPECT_EQ(bool(handler), link.size() <= kUrlHandlerMaxLink);
        if (handler) {
            EXPECT_EQ(handler->args.back(), link);
        }
    }
}

TEST_F(ProgramWineTest, NoBrowserForALongLinkShowsAndCopiesIt) {
    registry_.setUserChoice(kTestProgId);
    registry_.setTestProgIdDelegate();
    const ProcessOutcome out =
        runProgram({"-yes", "-from-json", fixture("tests/windows/links/link_5493.json").string()});
    EXPECT_EQ(out.exitCode, 0u) << out.output;
    const auto clip = readRecord(records_, "clip");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->stdinData.size(), 5493u);
    EXPECT_TRUE(clip->stdinData.starts_with(kLinkStart));
    const auto lines = linesOf(out.output);
    const auto shown = std::find(lines.begin(), lines.end(),
                                 "  Your browser didn't open. Copy this link into your browser:");
    ASSERT_NE(shown, lines.end()) << out.output;
    const std::vector<std::string> expected = {
        "  " + clip->stdinData,
        "",
        "  (The link is already copied - just press Ctrl+V in the address bar.)",
        "",
        "  Press Enter to close this window.",
    };
    EXPECT_EQ(std::vector<std::string>(shown + 1, lines.end()), expected) << out.output;
    EXPECT_FALSE(readRecord(records_, "rundll32"));
}

TEST_F(ProgramWineTest, EndingTheProgramDuringTheCheckEndsTheShell) {
    env_.set("VL_STANDIN_POWERSHELL_HANG", "1");
    // Started directly, in no job of ours: only the program itself can see
    // to its shell when it is ended as a closed console window ends it.
    const std::wstring program = (programFolder() / "velmora-check.exe").wstring();
    // Quoted because the folder may contain blanks, and kept in a writable string because
    // CreateProcessW may modify its command line.
    std::wstring cmd = L"\"" + program + L"\" -yes";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, FALSE,
                               CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    const auto shell = awaitRecord(records_, "powershell", 60s);
    // Termination runs no destructors or handlers in the program, so ending the shell can't depend
    // on its own clean-up code.
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    // Asserted only now, so that a missing record doesn't leave the program running.
    ASSERT_TRUE(shell);
    EXPECT_TRUE(processEnds(shell->pid, 10s)) << "the shell outlived the program";
}

}  // namespace
}  // namespace velmora::testing
