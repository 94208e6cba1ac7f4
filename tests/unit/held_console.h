// A console whose one read blocks until the test releases it, as a close
// wait's background read stays pending when the wait's time runs out.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "scan/console/console_reader.h"

namespace velmora {

class HeldConsole : public LineReader {
public:
    std::string readLine() override {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return released_; });
        finished_ = true;
        // Under the lock: once the owner sees the read finished, nothing of
        // this object is touched any more, so the owner may destroy it.
        changed_.notify_all();
        return "\n";
    }

    bool readFinished() {
        std::lock_guard<std::mutex> lock(mutex_);
        return finished_;
    }

    // Lets the read end and waits until it has, whether or not it had begun,
    // so that each test's console can go before the next test.
    void releaseAndAwaitRead() {
        std::unique_lock<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return finished_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    bool finished_ = false;
};

}  // namespace velmora
