/*
 * Checks that waitToClose prints its prompt and returns at the first of three events: a line, the
 * end of input or the time limit. The consoles stand in for the keyboard, one answering at once
 * and one holding its read back.
 */
#include "scan/console/close_wait.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/unit/held_console.h"

namespace velmora {
namespace {

class TextConsole : public LineReader {
public:
    explicit TextConsole(std::string text) : text_(std::move(text)) {}
    std::string readLine() override {
        ++reads;
        const std::size_t lf = text_.find('\n');
        const std::size_t take = lf == std::string::npos ? text_.size() : lf + 1;
        std::string line = text_.substr(0, take);
        text_.erase(0, take);
        return line;
    }
    // Atomic because the read can run on another thread: the wait may return while it is still
    // pending.
    std::atomic<int> reads{0};

private:
    std::string text_;
};

TEST(WaitToClose, EndsWhenALineIsRead) {
    TextConsole console("\nleft over\n");
    StringTextOut out;
    // With an hour as the limit, a prompt return can only come from the read.
    waitToClose(console, out, std::chrono::hours(1));
    EXPECT_EQ(out.str(), "\n  Press Enter to close this window.\n");
    EXPECT_EQ(console.reads, 1);
}

TEST(WaitToClose, EndsAtTheEndOfInput) {
    TextConsole console("");
    StringTextOut out;
    waitToClose(console, out, std::chrono::hours(1));
    EXPECT_EQ(console.reads, 1);
}

TEST(WaitToClose, EndsWhenTheTimeRunsOutAndLeavesTheReadPending) {
    HeldConsole console;
    StringTextOut out;
    waitToClose(console, out, std::chrono::milliseconds(50));
    EXPECT_EQ(out.str(), "\n  Press Enter to close this window.\n");
    EXPECT_FALSE(console.readFinished());
    console.releaseAndAwaitRead();  // the abandoned read ends before its console goes
}

}  // namespace
}  // namespace velmora
