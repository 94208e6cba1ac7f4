// The moment a wait gives up.
#pragma once

#include <chrono>

namespace velmora {

using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline kNoDeadline = Deadline::max();

}  // namespace velmora
