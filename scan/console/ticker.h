// A callback made at a steady pace on a thread of its own.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

// Ticking stops when the ticker is destroyed; no tick runs after that.
class Ticker {
public:
    virtual ~Ticker() = default;
};

// The seam for tests: a fake keeps the tick and calls it when it likes.
using StartTicker = std::function<std::unique_ptr<Ticker>(std::chrono::milliseconds period,
                                                          std::function<void()> tick)>;

// Calls tick every period until destroyed.
std::unique_ptr<Ticker> startThreadTicker(std::chrono::milliseconds period,
                                          std::function<void()> tick);

}  // namespace velmora
