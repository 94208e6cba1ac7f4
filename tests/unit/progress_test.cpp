/*
 * Tests the one-line progress display, from its text up to the thread that keeps it ticking. Plain
 * functions turn a step marker into a phrase, and a phrase plus elapsed time into text. A display
 * draws that text in place, and a runner wraps a collector callback, redrawing on its marker lines
 * and on ticks and erasing at the end. A hand-moved clock and a ticker that fires only when told
 * make the exact output predictable; the last test alone uses a real ticker and real time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "scan/console/progress_display.h"
#include "scan/console/progress_line.h"
#include "scan/console/ticker.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(ProgressLine, EveryStepHasAPhraseThatFitsOnTheLine) {
    for (const auto& step : kCollectorSteps) {
        const std::string_view phrase = stepPhrase(step.name);
        ASSERT_EQ(phrase, step.phrase) << step.name;
        // 3600s shows as 60:00, and 100000s lies past the 99:59 cap, so every phrase is also
        // measured with the widest time that can be shown.
        for (const auto elapsed : {0s, 59s, 3600s, 100000s}) {
            const std::string text = progressText(phrase, elapsed);
            EXPECT_LT(text.size(), 79u) << text;
            EXPECT_TRUE(text.starts_with("  Checking ")) << text;
            for (const char ch : text) EXPECT_TRUE(ch >= ' ' && ch <= '~') << text;
        }
    }
}

TEST(ProgressLine, ShowsMinutesAndSeconds) {
    EXPECT_EQ(progressText("the drives", 12s), "  Checking the drives... 0:12");
    EXPECT_EQ(progressText("", 0s), "  Starting... 0:00");
    EXPECT_EQ(progressText("", 61s), "  Starting... 1:01");
    EXPECT_EQ(progressText("", 239s), "  Starting... 3:59");
    EXPECT_EQ(progressText("", 600s), "  Starting... 10:00");
    EXPECT_EQ(progressText("", -5s), "  Starting... 0:00");
    EXPECT_EQ(progressText("", 1000000s), "  Starting... 99:59");
}

TEST(ProgressLine, TakesOnlyWellFormedMarkersOfKnownSteps) {
    EXPECT_EQ(markedStep("VL-STEP drives"), "the drives");
    EXPECT_EQ(markedStep("VL-STEP disk-speed"), "drive speed (a 5-second test)");
    // The match is exact: one space, a known name in its own case, nothing before or after it.
    // Even a trailing \r is refused, so a caller must strip line ends first.
    for (const char* line : {"", "VL-STEP", "VL-STEP ", "VL-STEP nothing", "VL-STEP Drives",
                             "vl-step drives", "VL-STEP  drives", "VL-STEP drives ",
                             "VL-STEPdrives", " VL-STEP drives", "VL-STEP drives\r",
                             "Get-WmiObject : Access denied VL-STEP drives",
                             "VL-STEP drives\x1b[2J"})
        EXPECT_EQ(markedStep(line), "") << line;
}

class FakeClock {
public:
    Clock::time_point now() const { return now_; }
    void advance(Clock::duration d) { now_ += d; }
    // The returned function points back to this clock: it sees each later advance() and must not
    // outlive the clock.
    SteadyNow fn() {
        return [this] { return now_; };
    }

private:
    Clock::time_point now_{};
};

// Keeps the tick, so that the test decides when it comes.
struct FakeTicker {
    std::function<void()> tick;
    std::chrono::milliseconds period{};
    bool running = false;

    // Stores the period and the callback and hands back a handle whose destructor clears running,
    // which is how tests see that the ticker was let go. The stored callback stays callable after
    // that. The handle points at this object, so this object must outlive it.
    StartTicker start() {
        return [this](std::chrono::milliseconds p, std::function<void()> t) {
            struct Handle : Ticker {
                FakeTicker* owner;
                explicit Handle(FakeTicker* o) : owner(o) {}
                ~Handle() override { owner->running = false; }
            };
            period = p;
            tick = std::move(t);
            running = true;
            return std::unique_ptr<Ticker>(std::make_unique<Handle>(this));
        };
    }
};

class ProgressDisplayTest : public ::testing::Test {
protected:
    FakeClock clock;
    StringTextOut out;
    ProgressDisplay display{out, clock.fn()};
};

TEST_F(ProgressDisplayTest, DrawsInPlaceAndBlanksWhatALongerTextLeft) {
    display.redraw();
    // Part seconds are cut off: 2.5 seconds show as 0:02, and one second more makes 3.5, shown as
    // 0:03.
    clock.advance(2500ms);
    display.collectorLine("VL-STEP disk-speed");
    clock.advance(1s);
    display.collectorLine("VL-STEP memory");
    display.erase();
    const std::string speed = "  Checking drive speed (a 5-second test)... 0:02";
    const std::string memory = "  Checking memory use... 0:03";
    // The speed text has 48 characters and the memory text 29, so the shorter one is followed by
    // 19 spaces. The erase blanks 48 columns, not just the 29 of the last text, and leaves the
    // cursor at the line start.
    EXPECT_EQ(out.str(), "\r  Starting... 0:00"
                         "\r" + speed +
                         "\r" + memory + std::string(speed.size() - memory.size(), ' ') +
                         "\r" + std::string(speed.size(), ' ') + "\r");
    EXPECT_TRUE(out.allFlushed());
}

TEST_F(ProgressDisplayTest, RedrawsOnlyWhenTheTextChanges) {
    display.redraw();
    // At 999 ms the text still reads 0:00, and neither an unknown step nor an error line changes
    // the phrase, so these calls write nothing.
    clock.advance(999ms);
    display.redraw();
    display.collectorLine("VL-STEP unknown");
    display.collectorLine("some error text");
    EXPECT_EQ(out.str(), "\r  Starting... 0:00");
    clock.advance(1ms);
    display.redraw();
    EXPECT_EQ(out.str(), "\r  Starting... 0:00\r  Starting... 0:01");
}

TEST_F(ProgressDisplayTest, DrawsNothingAfterTheErase) {
    // Erasing is final even when nothing was drawn: later redraws and marker lines stay silent, so
    // a late tick cannot write into whatever is printed next.
    display.erase();
    EXPECT_EQ(out.str(), "");  // nothing drawn, nothing to blank
    clock.advance(5s);
    display.redraw();
    display.collectorLine("VL-STEP drives");
    display.erase();
    EXPECT_EQ(out.str(), "");
}

class RunShowingProgressTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeTicker ticker;
    StringTextOut out;
    const ProgressSeams seams{out, clock.fn(), ticker.start()};
};

TEST_F(RunShowingProgressTest, FollowsTheStepsAndTicksThenLeavesABlankLine) {
    const Result<std::string> got = runShowingProgress(seams, [&](const LineSink& onLine) {
        EXPECT_TRUE(ticker.running);
        EXPECT_EQ(ticker.period, kProgressTick);
        clock.advance(1s);
        ticker.tick();
        onLine("VL-STEP system");
        onLine("WARNING: something the shell says");
        clock.advance(1s);
        ticker.tick();
        onLine("VL-STEP graphics");
        return Result<std::string>(std::string("{}"));
    });
    EXPECT_FALSE(ticker.running);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value(), "{}");
    // The wide text has 51 characters and the last one 36, hence 15 spaces of padding. The tick in
    // between changes one digit at equal width and needs none, and the warning line draws nothing.
    const std::string widest = "  Checking the model, Windows and processor... 0:01";
    const std::string last = "  Checking the graphics card... 0:02";
    EXPECT_EQ(out.str(), "\r  Starting... 0:00"
                         "\r  Starting... 0:01"
                         "\r" + widest +
                         "\r" + widest.substr(0, widest.size() - 1) + "2"
                         "\r" + last + std::string(widest.size() - last.size(), ' ') +
                         "\r" + std::string(widest.size(), ' ') + "\r");
    EXPECT_TRUE(out.allFlushed());
}

TEST_F(RunShowingProgressTest, HandsBackTheErrorAfterTheErase) {
    const Result<std::string> got = runShowingProgress(seams, [&](const LineSink&) {
        return Result<std::string>(Error::New("exit status 1"));
    });
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().text(), "exit status 1");
    const std::string starting = "  Starting... 0:00";
    EXPECT_EQ(out.str(), "\r" + starting + "\r" + std::string(starting.size(), ' ') + "\r");
}

TEST_F(RunShowingProgressTest, ErasesTheLineWhenTheCollectorThrows) {
    EXPECT_THROW(runShowingProgress(seams,
                                    [&](const LineSink&) -> Result<std::string> {
                                        throw std::runtime_error("out of memory");
                                    }),
                 std::runtime_error);
    EXPECT_FALSE(ticker.running);
    // 18 is the length of the 0:00 starting text, the only one drawn before the throw.
    EXPECT_TRUE(out.str().ends_with(std::string(18, ' ') + "\r")) << out.str();
}

TEST_F(RunShowingProgressTest, GoesOnWithoutATicker) {
    const ProgressSeams noTicker{out, clock.fn(),
                                 [](std::chrono::milliseconds, std::function<void()>) {
                                     return std::unique_ptr<Ticker>();
                                 }};
    const Result<std::string> got = runShowingProgress(noTicker, [&](const LineSink& onLine) {
        onLine("VL-STEP drives");
        return Result<std::string>(std::string("{}"));
    });
    EXPECT_TRUE(got.ok());
    EXPECT_TRUE(out.str().starts_with("\r  Starting... 0:00\r  Checking the drives... 0:00"));
}

// The real ticker: it ticks until destroyed, and never after.
// No tick may run once the ticker is gone, not even the rest of one that had
// begun: the third tick is still running when the ticker is destroyed, and
// many more periods pass afterwards for a ticker left running to show.
TEST(ThreadTicker, TicksUntilDestroyedAndNeverAfter) {
    // These are shared with the ticking thread and declared before the ticker, so they outlive it
    // even when an assertion returns early.
    std::atomic<int> ticks{0};
    std::atomic<bool> destroying{false};
    std::atomic<bool> destroyed{false};
    std::atomic<bool> lateTick{false};
    auto ticker = startThreadTicker(1ms, [&] {
        if (destroyed) lateTick = true;
        // The third tick holds on until the test is about to destroy the ticker, then runs 20 ms
        // longer. If the destruction did not wait for it, destroyed would be set during that sleep
        // and the check after it would report a late tick.
        if (++ticks == 3) {
            while (!destroying) std::this_thread::yield();
            std::this_thread::sleep_for(20ms);  // the destruction must wait for this
        }
        if (destroyed) lateTick = true;
    });
    ASSERT_NE(ticker, nullptr);
    const auto giveUp = Clock::now() + 60s;
    while (ticks < 3 && Clock::now() < giveUp) std::this_thread::yield();
    // Set before the assertion: if that fails and returns, destroying the ticker must not wait for
    // a tick that spins forever.
    destroying = true;
    ASSERT_GE(ticks, 3);
    ticker.reset();
    destroyed = true;
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(lateTick);
}

}  // namespace
}  // namespace velmora
