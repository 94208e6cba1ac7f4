#include "scan/main/close_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace velmora {
namespace {

// A console whose read blocks until the test releases it.
class HeldConsole : public LineReader {
public:
    std::string readLine() override {
        started = true;
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait(lock, [&] { return open_; });
        finished = true;
        return "\n";
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        released_.notify_all();
    }
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
};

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
    std::atomic<int> reads{0};

private:
    std::string text_;
};

TEST(WaitToClose, EndsWhenALineIsRead) {
    TextConsole console("\nleft over\n");
    StringTextOut out;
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
    static HeldConsole console;  // outlives the abandoned read
    StringTextOut out;
    waitToClose(console, out, std::chrono::milliseconds(50));
    EXPECT_EQ(out.str(), "\n  Press Enter to close this window.\n");
    EXPECT_FALSE(console.finished);
    console.release();  // let the background read end
}

}  // namespace
}  // namespace velmora
