// The close wait: keeps the console window open until Enter is pressed, the
// input ends, or the time runs out.
#pragma once

#include <chrono>

#include "scan/console/console_reader.h"
#include "scan/console/text_out.h"

namespace velmora {

// How long the window stays open without an answer: three minutes.
inline constexpr std::chrono::milliseconds kCloseWaitTimeout{180000};

// Prints an empty line and the Enter line, then returns once a background
// read of one line has finished or `timeout` has passed. A read still
// pending is abandoned and ends with the process, so `reader` must outlive
// it (the program's reader lives until the process ends).
void waitToClose(LineReader& reader, TextOut& out,
                 std::chrono::milliseconds timeout = kCloseWaitTimeout);

}  // namespace velmora
