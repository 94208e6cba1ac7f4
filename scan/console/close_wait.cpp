#include "scan/console/close_wait.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora {

namespace {

// Shared by the waiting caller and the background read, which may outlive it.
struct ReadDone {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
};

}  // namespace

void waitToClose(LineReader& reader, TextOut& out,
                 std::chrono::milliseconds timeout) {
    out << "\n  Press Enter to close this window.\n";
    out.flush();

    auto state = std::make_shared<ReadDone>();
    std::thread([&reader, state] {
        reader.readLine();  // a line, the end of input or an error: all end the wait
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->done = true;
        }
        state->changed.notify_all();
    }).detach();

    std::unique_lock<std::mutex> lock(state->mutex);
    state->changed.wait_for(lock, timeout, [&] { return state->done; });
}

}  // namespace velmora
