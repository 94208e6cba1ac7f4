/*
 * Runs a callback on its own thread at fixed points in time until the owner destroys the ticker.
 * The thread waits on a condition variable rather than a plain sleep, so the destructor can wake
 * it at once and then join it. Both threads touch stopping_, and mutex_ guards it.
 */
#include "scan/console/ticker.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace velmora {

namespace {

class ThreadTicker : public Ticker {
public:
    ThreadTicker(std::chrono::milliseconds period, std::function<void()> tick)
        : thread_([this, period, tick = std::move(tick)] {
              auto next = std::chrono::steady_clock::now();
              std::unique_lock<std::mutex> lock(mutex_);
              for (;;) {
                  // Counting from the last due time, not from now, keeps the pace from drifting.
                  // With a 100 ms period and a tick that takes 250 ms, the tick due at 200 starts
                  // right after, at 350.
                  next += period;
                  if (stop_.wait_until(lock, next, [this] { return stopping_; })) return;
                  // The lock is free during the tick, so the destructor can set stopping_
                  // meanwhile; the next wait tests it before sleeping.
                  lock.unlock();
                  tick();
                  lock.lock();
              }
          }) {}

    ~ThreadTicker() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        // Waits for a tick in progress to finish, so tick must not destroy its own ticker: a
        // thread cannot join itself.
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace

std::unique_ptr<Ticker> startThreadTicker(std::chrono::milliseconds period,
                                          std::function<void()> tick) {
    try {
        return std::make_unique<ThreadTicker>(period, std::move(tick));
    } catch (const std::system_error&) {
        return nullptr;  // no thread to spare: the line just stands still
    }
}

}  // namespace velmora
