/*
 * Drives run and runGuarded from the argument list to the exit status, with the console, files,
 * collector, browser, clipboard and clock replaced by seams, and compares the printed transcript.
 * A test sets the Harness fields first, calls its run method, then reads back the text, the
 * recorded calls and the status. Expected links are not written out: linkFor sends the same scan
 * text, code, time and probe through the real builder and URL writer. Status 0 covers finished,
 * declined and help runs, 1 a failed check, and 2 a bad option.
 */
#include "scan/app/run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>

#include "scan/app/check_code.h"
#include "scan/browser/browser.h"
#include "scan/payload/build_payload.h"
#include "scan/payload/scan_url.h"
#include "tests/unit/fake_seek_penalty.h"
#include "tests/unit/held_console.h"

namespace velmora {
namespace {

// Compared byte for byte. It contains the divided form of the Harness's default code, so it
// matches only runs that leave `code` at 123456.
const char kBanner[] =
    "==============================================================\n"
    "  Velmora - one-time computer check\n"
    "==============================================================\n"
    "\n"
    "  This app will read your computer's HARDWARE and HEALTH info:\n"
    "  model, Windows version, processor, memory, graphics card,\n"
    "  drives (type, free space, internal or external), battery\n"
    "  (laptops), security settings, and a few quick health and\n"
    "  speed tests (a 5-second drive test with a temporary file that\n"
    "  is deleted right away).\n"
    "\n"
    "  It will NOT read your files, photos, passwords, browsing\n"
    "  or user name, and never sends a serial number. It installs\n"
    "  nothing, runs once, and closes. Nothing is uploaded by this\n"
    "  app: your results open in your web browser on the Velmora\n"
    "  page, with a scrambled computer ID (one-way, can't be\n"
    "  turned back) so the site knows it's the same computer.\n"
    "\n"
    "  Your check code: 123 456  (the website shows the same code)\n"
    "\n";
const char kPrompt[] =
    "  Allow this one-time check? Press Enter or type Y for yes, N for no: ";
// The leading line end closes the prompt's line, because the user's own Enter never reaches the
// captured output. After -yes there is no prompt, and the same line end shows as an extra empty
// line.
const char kChecking[] =
    "\n  Checking... (about 20-40 seconds; an older computer can take a few minutes)\n";
const char kDeclined[] = "\n  OK - nothing was checked. You can close this window.\n";
const char kCloseWait[] = "\n  Press Enter to close this window.\n";
const char kNote[] =
    "  Note: this is an older version of Windows, so a few details (like\n"
    "  battery or security settings) may show as not available.\n"
    "\n";

// Has a processor and memory, so it passes the hardware check, and a build of 19045, so the
// older-Windows note stays out of transcripts based on it.
const char kGoodScan[] =
    R"({"os":{"build":"19045","ubr":3803},"cpu":[{"name":"Test CPU 3000","cores":4}],)"
    R"("ram":{"gb":16}})";

// Console lines handed out in order; after them, the end of input.
class ScriptedConsole : public LineReader {
public:
    std::string readLine() override {
        // The close wait can give up on a read that has not returned, so a read may run on another
        // thread than the test. The lock guards the queue, and `reads` is atomic because tests
        // load it without the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        ++reads;
        // Called with the mutex held, so a hook must not call readLine again: std::mutex is not
        // recursive and the call would deadlock.
        if (onRead) onRead();
        // Running out of lines returns at once instead of blocking, so a test that scripts no
        // input still gets through the consent prompt and the close wait.
        if (lines.empty()) return "";
        std::string line = lines.front();
        lines.pop_front();
        return line;
    }
    std::deque<std::string> lines;
    std::atomic<int> reads{0};
    std::function<void()> onRead;

private:
    std::mutex mutex_;
};

// Records every call the run makes to the outside world.
struct Harness {
    StringTextOut out, err;
    ScriptedConsole console;
    std::string code = "123456";
    // Fixed, so that the run and a later linkFor build their payloads from the same time.
    ZonedTime now{1717243200, 7200};
    std::string scanFile = kGoodScan;
    Error fileError;
    std::vector<std::string> filesRead;
    std::function<void()> duringFileRead;  // may throw, as a library could
    // An error by default: a test that reaches the collector without setting this field ends with
    // status 1 instead of passing unnoticed.
    Result<std::string> collector = Error::New("collector not expected");
    int collectorCalls = 0;
    // Given both to the run and to linkFor. If only one had it, their links could differ for the
    // same scan.
    SeekPenaltyFn seekPenalty = nullptr;
    Error browserOutcome;
    std::vector<std::string> opened;
    bool clipboardWorks = false;
    std::vector<std::string> copied;
    std::vector<std::chrono::milliseconds> sleeps;
    // The seams that were reached with console text written but not flushed.
    std::vector<std::string> reachedSeams, reachedUnflushed;

    // Called first in a seam, before its effect is recorded, so the flush state is the one the run
    // left when it handed over control.
    void reached(const char* seam) {
        reachedSeams.push_back(seam);
        if (!out.allFlushed()) reachedUnflushed.push_back(seam);
    }

    int run(std::vector<std::string> args) {
        // Set on each run, so a hook that a test puts in onRead beforehand is replaced.
        console.onRead = [this] { reached("console read"); };
        // The seams hold references to this Harness's streams and console, and their lambdas
        // capture `this`, so the Harness has to stay in place until the run is over.
        RunSeams seams{
            .out = out,
            .err = err,
            .console = console,
            .checkCode = [this] { return code; },
            .now = [this] { return now; },
            .readFile =
                [this](const std::string& path) -> Result<std::string> {
                reached("file read");
                filesRead.push_back(path);
                // Runs after the path is logged and before either outcome is returned, so a throw
                // here takes the place of both the error and the scan text.
                if (duringFileRead) duringFileRead();
                if (fileError) return fileError;
                return scanFile;
            },
            .runCollector =
                [this] {
                    reached("collector");
                    ++collectorCalls;
                    return collector;
                },
            .seekPenalty = seekPenalty,
            .openBrowser =
                [this](const std::string& link) {
                    reached("browser");
                    opened.push_back(link);
                    return browserOutcome;
                },
            .copyToClipboard =
                [this](const std::string& link) {
                    reached("clipboard");
                    copied.push_back(link);
                    return clipboardWorks;
                },
            .sleep =
                [this](std::chrono::milliseconds d) {
                    // Only records the length, so the three-second pause after a refusal costs the
                    // tests no time.
                    reached("sleep");
                    sleeps.push_back(d);
                },
            .declinePause = std::chrono::milliseconds(3000),
            // Only the end of input ends these waits; a hang fails the test.
            .closeWaitTimeout = std::chrono::hours(1),
        };
        return guarded ? velmora::runGuarded(args, "velmora-check", seams)
                       : velmora::run(args, "velmora-check", seams);
    }
    bool guarded = false;  // through the entry point's runGuarded

    // Everything printed after the "Checking..." line.
    std::string afterChecking() const {
        const std::string s = out.str();
        const std::size_t at = s.find(kChecking);
        return at == std::string::npos ? "<no Checking line>" : s.substr(at + sizeof kChecking - 1);
    }

    // The link the real builder and writer make of `raw` for this run.
    std::string linkFor(const std::string& raw) const {
        const Result<Payload> p = BuildPayload(raw, code, now, seekPenalty);
        EXPECT_TRUE(p.ok()) << p.error().text();
        const Result<std::string> url = ScanURL(p.value());
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // string, so a failure is recorded here and the function still has to return something.
        EXPECT_TRUE(url.ok()) << url.error().text();
        return url.ok() ? url.value() : "";
    }
};

TEST(Run, ConsentThenPrintedLinkIsTheWholeTranscript) {
    Harness h;
    h.console.lines = {"\n"};
    EXPECT_EQ(h.run({"-no-browser", "-from-json", "scan.json"}), 0);
    // Prompt and checking text stand side by side because the typed Enter is not echoed into
    // `out`. With -no-browser the link is printed bare, with no indent, as the last line.
    EXPECT_EQ(h.out.str(), std::string(kBanner) + kPrompt + kChecking + "\n" +
                               h.linkFor(kGoodScan) + "\n");
    EXPECT_EQ(h.err.str(), "");
    EXPECT_EQ(h.filesRead, std::vector<std::string>{"scan.json"});
    EXPECT_EQ(h.console.reads, 1);  // the consent answer only: no close wait
    EXPECT_TRUE(h.opened.empty());
}

TEST(Run, YesSkipsThePromptAndLeavesTwoEmptyLines) {
    Harness h;
    EXPECT_EQ(h.run({"-yes", "-no-browser", "-from-json=scan.json"}), 0);
    const std::string s = h.out.str();
    EXPECT_EQ(s.substr(0, sizeof kBanner - 1), kBanner);
    // Three line ends in a row: the first closes the code line, the second is the banner's own
    // empty line, and the third is the one that opens the checking text.
    EXPECT_NE(s.find("(the website shows the same code)\n\n\n  Checking..."), std::string::npos);
    EXPECT_EQ(s.find("Allow"), std::string::npos);
    EXPECT_EQ(h.console.reads, 0);
}

TEST(Run, ConsentAnswers) {
    // Surrounding white space and case are ignored, and a bare Enter counts as yes. Anything else,
    // such as `yess` or `y y`, is a refusal rather than a reason to ask again.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"Y\n"}, true},
        {{"YES\n"}, true},
        {{"yes\n"}, true},
        {{"  yes \t\r\n"}, true},
        {{"\n"}, true},
        {{"\r\n"}, true},
        {{"y"}, true},     // input ends without a line end
        {{}, true},        // input already at its end
        {{"n\n"}, false},
        {{"no\n"}, false},
        {{"N\n"}, false},
        {{"yess\n"}, false},
        {{"ok\n"}, false},
        {{"y y\n"}, false},
        {{"x\n", "\n"}, false},  // only the first line counts
    };
    for (const auto& [lines, consent] : cases) {
        SCOPED_TRACE(::testing::PrintToString(lines));
        Harness h;
        h.console.lines.assign(lines.begin(), lines.end());
        const int status = h.run({"-no-browser", "-from-json=scan.json"});
        // Refusing is a normal ending, so both outcomes give 0 and the recorded calls have to tell
        // them apart.
        EXPECT_EQ(status, 0);
        EXPECT_EQ(h.console.reads, 1);
        if (consent) {
            EXPECT_EQ(h.filesRead.size(), 1u);
            EXPECT_TRUE(h.sleeps.empty());
        } else {
            EXPECT_EQ(h.out.str(), std::string(kBanner) + kPrompt + kDeclined);
            EXPECT_TRUE(h.filesRead.empty());
            EXPECT_EQ(h.collectorCalls, 0);
            // A refusal pauses once for the length set in declinePause and does not use the close
            // wait, which is why the console was read only once.
            EXPECT_EQ(h.sleeps, std::vector<std::chrono::milliseconds>{
                                    std::chrono::milliseconds(3000)});
        }
    }
}

TEST(Run, CheckCodeIsShownDividedAndSentWhole) {
    Harness h;
    // Leading zeros show whether the code stays text throughout. Passed through a number it would
    // become 4217 and lose its two groups of three.
    h.code = "004217";
    EXPECT_EQ(h.run({"-yes", "-no-browser", "-from-json=scan.json"}), 0);
    EXPECT_NE(h.out.str().find("  Your check code: 004 217  (the website shows the same code)\n"),
              std::string::npos);
    EXPECT_EQ(h.afterChecking(), "\n" + h.linkFor(kGoodScan) + "\n");  // linkFor uses 004217
}

TEST(Run, FailingRandomSourceShowsZeros) {
    Harness h;
    // The source reports failure on each call. The run does not stop for that: it shows the zero
    // code and puts the same code in the link.
    h.code = sixDigitCode([](std::uint32_t&) { return false; });
    EXPECT_EQ(h.run({"-yes", "-no-browser", "-from-json=scan.json"}), 0);
    EXPECT_NE(h.out.str().find("  Your check code: 000 000  (the website"), std::string::npos);
    EXPECT_EQ(h.afterChecking(), "\n" + h.linkFor(kGoodScan) + "\n");
}

TEST(Run, OptionErrorsEndBeforeAnythingIsPrinted) {
    Harness h;
    EXPECT_EQ(h.run({"-x"}), 2);
    EXPECT_EQ(h.out.str(), "");
    // Only the first line is compared, so the test does not depend on whatever is printed after
    // it.
    EXPECT_EQ(h.err.str().substr(0, h.err.str().find('\n')),
              "flag provided but not defined: -x");

    Harness help;
    // Asking for help is no failure, so the status is 0, yet the text goes to the error stream
    // just as for a bad option.
    EXPECT_EQ(help.run({"-help"}), 0);
    EXPECT_EQ(help.out.str(), "");
    // 23 is the length of the expected start: 9 characters for `Usage of `, 13 for the program
    // name passed to run, and 1 for the colon.
    EXPECT_EQ(help.err.str().substr(0, 23), "Usage of velmora-check:");
}

TEST(Run, ArgumentsAfterAWordAreIgnored) {
    Harness h;
    h.collector = std::string(kGoodScan);
    h.console.lines = {"n\n"};
    // Parsing stops at the first word that is not an option. The word is not taken as the scan
    // file, and the -yes after it has no effect, so the prompt appears and the scripted `n` ends
    // the run.
    EXPECT_EQ(h.run({"scan.json", "-yes"}), 0);
    EXPECT_NE(h.out.str().find(kPrompt), std::string::npos);  // -yes was not taken
}

// ---- outcomes after the "Checking..." line --------------------------------

TEST(Run, FileReadFailure) {
    Harness h;
    h.fileError = Error::New("could not open gone.json: No such file or directory");
    EXPECT_EQ(h.run({"-yes", "-from-json", "gone.json"}), 1);
    EXPECT_EQ(h.afterChecking(),
              "\n"
              "  Sorry, the check didn't work: could not open gone.json: No such file or directory\n"
              "  You can still answer a few questions on the website instead.\n" +
                  std::string(kCloseWait));
    // -yes skips the consent question, so this single read is the close wait.
    EXPECT_EQ(h.console.reads, 1);
    EXPECT_EQ(h.collectorCalls, 0);
}

TEST(Run, AnythingThrownEndsWithTheSorryLineAndTheCloseWait) {
    struct Thrower {
        const char* name;
        std::function<void()> raise;
        const char* reason;
    };
    // The reason is cut at the first line end, so `more` is not shown. Running out of memory has
    // its own wording, since the text of bad_alloc's what() varies by library, and a thrown int
    // has no what() to quote.
    const Thrower cases[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, "not enough memory"},
        {"runtime_error", [] { throw std::runtime_error("thread could not start\nmore"); },
         "thread could not start"},
        {"empty what", [] { throw std::runtime_error(""); }, "unexpected error"},
        {"not an exception", [] { throw 42; }, "unexpected error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // These cases need runGuarded, the entry that turns an exception into the sorry line and
        // status 1.
        h.guarded = true;
        h.duringFileRead = c.raise;
        EXPECT_EQ(h.run({"-yes", "-from-json", "big.json"}), 1);
        const std::string after = h.afterChecking();
        const std::string sorry = "\n  Sorry, the check didn't work: ";
        ASSERT_EQ(after.substr(0, sorry.size()), sorry) << after;
        const std::size_t end = after.find('\n', sorry.size());
        ASSERT_NE(end, std::string::npos);
        // Takes the text between the fixed opening and the next line end. The close wait must
        // follow directly, so unlike a failed file read there is no line about answering questions
        // on the website.
        const std::string reason = after.substr(sorry.size(), end - sorry.size());
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(after.substr(end + 1), kCloseWait);
        EXPECT_EQ(h.console.reads, 1);  // the close wait read
        EXPECT_TRUE(h.out.allFlushed());
    }
}

TEST(Run, GuardedRunIsTheRunWhenNothingIsThrown) {
    // Two harnesses with the same defaults, so a difference in the transcripts could come only
    // from the guard. Its status must also pass through unchanged, as the bad option's 2 shows.
    Harness plain, guarded;
    guarded.guarded = true;
    EXPECT_EQ(plain.run({"-yes", "-no-browser", "-from-json=scan.json"}), 0);
    EXPECT_EQ(guarded.run({"-yes", "-no-browser", "-from-json=scan.json"}), 0);
    EXPECT_EQ(guarded.out.str(), plain.out.str());
    Harness badOption;
    badOption.guarded = true;
    EXPECT_EQ(badOption.run({"-x"}), 2);
}

TEST(Run, CollectorFailure) {
    Harness h;
    h.collector = Error::New("Windows didn't return the hardware info (timed out)");
    // With no -from-json the scan comes from the collector, and its failure prints the same layout
    // as a failed file read.
    EXPECT_EQ(h.run({"-yes"}), 1);
    EXPECT_EQ(h.afterChecking(),
              "\n"
              "  Sorry, the check didn't work: Windows didn't return the hardware info (timed out)\n"
              "  You can still answer a few questions on the website instead.\n" +
                  std::string(kCloseWait));
    EXPECT_EQ(h.collectorCalls, 1);
    EXPECT_TRUE(h.filesRead.empty());
}

TEST(Run, CollectorOutputIsUsedWhenNoFileIsNamed) {
    Harness h;
    h.collector = std::string(kGoodScan);
    // An option given with nothing after the equals sign counts as no file, so the collector runs
    // and no file is opened.
    EXPECT_EQ(h.run({"-yes", "-no-browser", "-from-json="}), 0);
    EXPECT_EQ(h.afterChecking(), "\n" + h.linkFor(kGoodScan) + "\n");
    EXPECT_TRUE(h.filesRead.empty());
}

TEST(Run, TheSeekPenaltyProbeReachesTheBuilder) {
    // The disk names a bus but no media type, which leaves room for the probe's answer to decide
    // the type. A disk alone is enough to pass the hardware check.
    const std::string raw = R"({"disks":[{"num":"0","bus":"SATA"}]})";
    Harness probed;
    probed.scanFile = raw;
    probed.seekPenalty = FakeSeekPenalty::answering({false, true});
    EXPECT_EQ(probed.run({"-yes", "-no-browser", "-from-json=scan.json"}), 0);
    // Checked before linkFor, which runs the builder with the same probe a second time.
    EXPECT_EQ(FakeSeekPenalty::asked, std::vector<std::string>{"0"});
    EXPECT_EQ(probed.afterChecking(), "\n" + probed.linkFor(raw) + "\n");

    Harness unprobed;
    unprobed.scanFile = raw;
    EXPECT_EQ(unprobed.run({"-yes", "-no-browser", "-from-json=scan.json"}), 0);
    EXPECT_EQ(unprobed.afterChecking(), "\n" + unprobed.linkFor(raw) + "\n");
    // Both runs read the same scan text, so the probe is the one thing that can make the links
    // differ.
    EXPECT_NE(probed.afterChecking(), unprobed.afterChecking());  // "SSD" against "Unknown"
}

TEST(Run, PayloadBuilderFailure) {
    // The saved bytes go to the builder as they are: a byte-order mark is not
    // removed, and the builder's own error is shown.
    for (const std::string raw : {"[]", "not json", "\xEF\xBB\xBF{}", ""}) {
        SCOPED_TRACE(raw);
        Harness h;
        h.scanFile = raw;
        EXPECT_EQ(h.run({"-yes", "-from-json=scan.json"}), 1);
        // Built directly to learn the expected error, so the test does not fix the builder's
        // wording.
        const Result<Payload> expected = BuildPayload(raw, h.code, h.now);
        ASSERT_FALSE(expected.ok());
        // Unlike a failed read, this message has no empty line before it and no line about the
        // website's questions after it.
        EXPECT_EQ(h.afterChecking(), "  Sorry, the check didn't work: " +
                                         expected.error().text() + "\n" + kCloseWait);
        EXPECT_EQ(h.console.reads, 1);
    }
}

TEST(Run, NoHardwareFacts) {
    // `null` is accepted by the builder as a scan with nothing in it, unlike `[]`. A graphics card
    // and a Windows build do not count as hardware facts, and build 7601 does not bring up the
    // older-Windows note here, because the run ends first.
    for (const std::string raw : {"null", "{}", R"({"gpu":[{"name":"Some GPU"}],"os":{"build":"7601"}})"}) {
        SCOPED_TRACE(raw);
        Harness h;
        h.scanFile = raw;
        EXPECT_EQ(h.run({"-yes", "-from-json=scan.json"}), 1);
        EXPECT_EQ(h.afterChecking(),
                  "  Sorry, Windows didn't share any hardware info with this app.\n"
                  "  You can still answer a few questions on the website instead.\n" +
                      std::string(kCloseWait));
        EXPECT_TRUE(h.opened.empty());
    }
}

TEST(Run, AnyOneHardwareFactIsEnough) {
    const std::string cases[] = {
        R"({"cpu":[{"name":"Only CPU"}]})",
        R"({"ram":{"gb":4}})",
        R"({"disks":[{"model":"Disk","media":"SSD","bus":"NVMe","gb":512,"num":"0"}]})",
    };
    for (const std::string& raw : cases) {
        SCOPED_TRACE(raw);
        const Result<Payload> p = BuildPayload(raw, "123456", ZonedTime{});
        ASSERT_TRUE(p.ok());
        // Confirms that the builder really keeps the fact. If it dropped one, the case would fail
        // here with a clear cause instead of as a wrong transcript further down.
        ASSERT_TRUE(!p.value().CPU.Name.empty() || p.value().RAM.GB != 0 ||
                    !p.value().Disks.empty());
        Harness h;
        h.scanFile = raw;
        EXPECT_EQ(h.run({"-yes", "-no-browser", "-from-json=scan.json"}), 0);
        EXPECT_EQ(h.afterChecking(), "\n" + h.linkFor(raw) + "\n");
    }
}

TEST(Run, LinkNotBuilt) {
    Harness h;
    // 1e308 is a valid double, so the scan parses and counts as having memory. Ten times that
    // exceeds the largest double, about 1.8e308, so the failure comes only when the link is
    // written, and the message gives no reason.
    h.scanFile = R"({"ram":{"gb":1e308}})";  // ten times it overflows: no number to write
    EXPECT_EQ(h.run({"-yes", "-from-json=scan.json"}), 1);
    EXPECT_EQ(h.afterChecking(),
              "  Sorry, something went wrong building the results link.\n" + std::string(kCloseWait));
    EXPECT_TRUE(h.opened.empty());
}

TEST(Run, BrowserStarted) {
    Harness h;
    EXPECT_EQ(h.run({"-yes", "-from-json=scan.json"}), 0);
    const std::string link = h.linkFor(kGoodScan);
    // Once the browser has started, the link is not printed and there is no close wait, so the run
    // ends without reading the console.
    EXPECT_EQ(h.afterChecking(), "\n  Opening your results on the Velmora website...\n");
    EXPECT_EQ(h.opened, std::vector<std::string>{link});
    EXPECT_TRUE(h.copied.empty());
    EXPECT_EQ(h.console.reads, 0);
}

// A std::string rather than a char array, so that `"\n" + kIELines` joins text; two char arrays
// cannot be added.
const std::string kIELines =
    "  Your computer's browser is Internet Explorer, which is too old to show\n"
    "  the results page. Open a newer browser (Chrome, Edge or Firefox) and paste\n"
    "  this link into its address bar:\n"
    "\n";

TEST(Run, OnlyInternetExplorerWithTheLinkCopied) {
    Harness h;
    h.browserOutcome = errOnlyIE();
    h.clipboardWorks = true;
    // The link could not be opened, but the user still gets it, so the run counts as a success.
    EXPECT_EQ(h.run({"-yes", "-from-json=scan.json"}), 0);
    const std::string link = h.linkFor(kGoodScan);
    EXPECT_EQ(h.afterChecking(),
              "\n" + kIELines + "  " + link + "\n\n" +
                  "  (The link is already copied - just press Ctrl+V in the address bar.)\n" +
                  kCloseWait);
    EXPECT_EQ(h.copied, std::vector<std::string>{link});
    EXPECT_EQ(h.console.reads, 1);
}

TEST(Run, OnlyInternetExplorerWithAFailingClipboard) {
    Harness h;
    h.browserOutcome = errOnlyIE();
    EXPECT_EQ(h.run({"-yes", "-from-json=scan.json"}), 0);
    const std::string link = h.linkFor(kGoodScan);
    // The empty line after the link runs straight into the close wait's own.
    EXPECT_EQ(h.afterChecking(), "\n" + kIELines + "  " + link + "\n\n" + kCloseWait);
    // The copy is still tried once. Its failure only removes the line that says the link is
    // already copied.
    EXPECT_EQ(h.copied.size(), 1u);
}

TEST(Run, OnlyInternetExplorerIsToldByKindNotText) {
    Harness wrapped;
    // Wrapping changes the text but must keep the kind of error, so the run still takes the branch
    // that copies the link.
    wrapped.browserOutcome = Error::Wrap("while opening: ", errOnlyIE());
    EXPECT_EQ(wrapped.run({"-yes", "-from-json=scan.json"}), 0);
    EXPECT_EQ(wrapped.copied.size(), 1u);

    Harness lookalike;
    // The same words in a fresh error carry no kind, so this is handled as an ordinary browser
    // failure, which does not touch the clipboard.
    lookalike.browserOutcome = Error::New(errOnlyIE().text());
    EXPECT_EQ(lookalike.run({"-yes", "-from-json=scan.json"}), 0);
    EXPECT_TRUE(lookalike.copied.empty());
    EXPECT_NE(lookalike.out.str().find("  Your browser didn't open."), std::string::npos);
}

TEST(Run, BrowserFailedOtherwise) {
    Harness h;
    h.browserOutcome = Error::New("exec: file not found");
    EXPECT_EQ(h.run({"-yes", "-from-json=scan.json"}), 0);
    const std::string link = h.linkFor(kGoodScan);
    EXPECT_EQ(h.afterChecking(),
              "\n  Your browser didn't open. Copy this link into your browser:\n  " + link + "\n" +
                  kCloseWait);
    // The clipboard is left alone for an ordinary failure; the run uses it for the two special
    // browser errors tested here.
    EXPECT_TRUE(h.copied.empty());
    EXPECT_EQ(h.console.reads, 1);
}

TEST(Run, NoBrowserForALongLinkShowsAndCopiesIt) {
    const std::string didNotOpen =
        "\n  Your browser didn't open. Copy this link into your browser:\n  ";
    for (const bool copied : {true, false}) {
        SCOPED_TRACE(copied ? "copied" : "clipboard failed");
        Harness h;
        // Wrapped so that the run has to recognise the kind, not the text. The opening words are
        // those of an ordinary failure, and the difference is that the link is also copied.
        h.browserOutcome = Error::Wrap("while opening: ", errNoBrowserForLongLink());
        h.clipboardWorks = copied;
        EXPECT_EQ(h.run({"-yes", "-from-json=scan.json"}), 0);
        const std::string link = h.linkFor(kGoodScan);
        EXPECT_EQ(h.afterChecking(),
                  didNotOpen + link + "\n" +
                      (copied ? "\n  (The link is already copied - just press Ctrl+V in the "
                                "address bar.)\n"
                              : "") +
                      kCloseWait);
        EXPECT_EQ(h.copied, std::vector<std::string>{link});
        EXPECT_EQ(h.console.reads, 1);
    }
}

// The console shows a line only once it is flushed: anything printed must be
// on screen before the run waits for an answer, the collector, the browser
// or the clock.
TEST(Run, PrintedTextIsFlushedBeforeEveryWait) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // Adjusts a fresh Harness for each case, so the recorded seams of one case cannot leak
        // into the next.
        std::function<void(Harness&)> setUp;
        std::vector<std::string> seams;
    };
    const Case cases[] = {
        {"declined", {"-no-browser", "-from-json=scan.json"},
         [](Harness& h) { h.console.lines = {"n\n"}; },
         {"console read", "sleep"}},
        {"consent, browser started", {"-from-json=scan.json"},
         [](Harness& h) { h.console.lines = {"\n"}; },
         {"console read", "file read", "browser"}},
        {"collector failure", {"-yes"}, [](Harness&) {},
         {"collector", "console read"}},
        {"older Windows note", {"-yes", "-from-json=scan.json"},
         [](Harness& h) { h.scanFile = R"({"cpu":[{"name":"CPU"}],"os":{"build":"7601"}})"; },
         {"file read", "browser"}},
        {"only Internet Explorer", {"-yes", "-from-json=scan.json"},
         [](Harness& h) {
             h.browserOutcome = errOnlyIE();
             h.clipboardWorks = true;
         },
         {"file read", "browser", "clipboard", "console read"}},
        {"no browser for a long link", {"-yes", "-from-json=scan.json"},
         [](Harness& h) { h.browserOutcome = errNoBrowserForLongLink(); },
         {"file read", "browser", "clipboard", "console read"}},
        {"browser failed", {"-yes", "-from-json=scan.json"},
         [](Harness& h) { h.browserOutcome = Error::New("exec: file not found"); },
         {"file read", "browser", "console read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        c.setUp(h);
        (void)h.run(c.args);
        // The whole sequence is compared, so a missing, extra or reordered step fails too. A
        // refusal, for instance, must be a console read followed by the pause and nothing more.
        EXPECT_EQ(h.reachedSeams, c.seams);
        // Compared with an empty list rather than by size, so a failure names the seams that were
        // reached with text still unflushed.
        EXPECT_EQ(h.reachedUnflushed, std::vector<std::string>{});
    }
}

TEST(Run, CloseWaitEndsByTimerWhenNoLineComes) {
    // A console whose read does not return: only the timer can end the wait.
    HeldConsole console;
    StringTextOut out, err;
    RunSeams seams{
        .out = out,
        .err = err,
        .console = console,
        .checkCode = [] { return std::string("123456"); },
        .now = [] { return ZonedTime{}; },
        .readFile = [](const std::string&) -> Result<std::string> { return Error::New("gone"); },
        .runCollector = [] { return Result<std::string>(Error::New("unused")); },
        .openBrowser = [](const std::string&) { return Error(); },
        .copyToClipboard = [](const std::string&) { return false; },
        .sleep = [](std::chrono::milliseconds) {},
        .closeWaitTimeout = std::chrono::milliseconds(30),
    };
    EXPECT_EQ(run({"-yes", "-from-json=x"}, "p", seams), 1);
    EXPECT_TRUE(out.str().ends_with(kCloseWait));
    // The read is still blocked after run has returned, which shows that the wait did not depend
    // on it.
    EXPECT_FALSE(console.readFinished());
    // The pending read still uses `console`, a local of this test, so it has to finish before the
    // object is destroyed.
    console.releaseAndAwaitRead();
}

// ---- the older-Windows note -----------------------------------------------

TEST(Run, OlderWindowsNote) {
    // The first part is spliced into the JSON after `"build":` and brings its own quotes, which
    // lets a case add a second field such as `ubr`. 9600 still counts as older and 10240 does not;
    // a build that yields 0 is treated as unknown and gets no note.
    const std::pair<std::string, bool> cases[] = {
        {R"("7601")", true},
        {R"("9600")", true},
        {R"("7601","ubr":24544)", true},
        {R"("10240")", false},
        {R"("19045","ubr":3803)", false},
        {R"("0")", false},
        {R"("")", false},
        {R"("abc")", false},
    };
    for (const auto& [build, note] : cases) {
        SCOPED_TRACE(build);
        const std::string raw = R"({"cpu":[{"name":"CPU"}],"os":{"build":)" + build + "}}";
        for (const bool noBrowser : {false, true}) {
            Harness h;
            h.scanFile = raw;
            std::vector<std::string> args{"-yes", "-from-json=scan.json"};
            if (noBrowser) args.push_back("-no-browser");
            EXPECT_EQ(h.run(args), 0);
            const bool shown = h.out.str().find(kNote) != std::string::npos;
            // The note is tied to opening the browser, so with -no-browser even build 7601 prints
            // none and the output stays the bare link.
            EXPECT_EQ(shown, note && !noBrowser);
            if (shown) {
                EXPECT_EQ(h.afterChecking(),
                          "\n" + std::string(kNote) + "  Opening your results on the Velmora website...\n");
            }
        }
    }
}

TEST(LeadingBuildNumber, ReadsDigitsUpToTheFirstOther) {
    // Stricter than strtol, which skips leading blanks and accepts a sign: ` 7601` and `-7601`
    // both give 0 because their first character is not a digit.
    const std::pair<std::string, long> cases[] = {
        {"7601", 7601},   {"7601.24544", 7601}, {"10240", 10240}, {"19045.3803", 19045},
        {"0", 0},         {"", 0},              {"abc", 0},       {" 7601", 0},
        {"9600x", 9600},  {"-7601", 0},
    };
    for (const auto& [text, n] : cases) EXPECT_EQ(leadingBuildNumber(text), n) << text;
    // Very long digit runs stay far above every older build instead of wrapping.
    EXPECT_GE(leadingBuildNumber("999999999999999999999999999999"), 10240);
    // Leading zeros must not use up a limit on length: code that stopped after a fixed number of
    // digits would return 0 here.
    EXPECT_GE(leadingBuildNumber("000000000000000000000000000001"), 1);
}

}  // namespace
}  // namespace velmora
