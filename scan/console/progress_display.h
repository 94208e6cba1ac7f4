// Progress on one console line while the collector runs: drawn in place,
// moved on by the collector's step markers and by a ticker, and erased
// before anything else is printed.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "scan/common/error.h"
#include "scan/console/text_out.h"
#include "scan/console/ticker.h"
#include "scan/process/line_splitter.h"

namespace velmora {

using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

// Safe to use from several threads. The cursor is taken to stand at the
// start of an empty line; erase() leaves it there again, with the line blank.
class ProgressDisplay {
public:
    // The elapsed time counts from now().
    ProgressDisplay(TextOut& out, SteadyNow now);

    // A line of the collector's standard error; only a step marker counts.
    void collectorLine(std::string_view line);
    // Draws the line when its text has changed.
    void redraw();
    // Blanks the line; nothing is drawn afterwards.
    void erase();

private:
    void drawLocked();

    TextOut& out_;
    SteadyNow now_;
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::string_view phrase_;  // points into the step table
    std::string shown_;
    std::size_t width_ = 0;  // columns written since the last "\r"
    bool erased_ = false;
};

struct ProgressSeams {
    TextOut& out;
    SteadyNow now;
    StartTicker startTicker;
};

// How often the ticker looks at the clock; the line changes once a second.
inline constexpr std::chrono::milliseconds kProgressTick{250};

// Runs the collector with the progress line shown until it returns; the line
// is erased before the result is handed back (also when collect throws).
Result<std::string> runShowingProgress(
    const ProgressSeams& seams,
    const std::function<Result<std::string>(const LineSink& onErrorLine)>& collect);

}  // namespace velmora
