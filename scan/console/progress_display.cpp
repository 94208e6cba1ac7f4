#include "scan/console/progress_display.h"

#include <algorithm>
#include <utility>

#include "scan/console/progress_line.h"

namespace velmora {

ProgressDisplay::ProgressDisplay(TextOut& out, SteadyNow now)
    : out_(out), now_(std::move(now)), start_(now_()) {}

void ProgressDisplay::collectorLine(std::string_view line) {
    const std::string_view phrase = markedStep(line);
    if (phrase.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    phrase_ = phrase;
    drawLocked();
}

void ProgressDisplay::redraw() {
    std::lock_guard<std::mutex> lock(mutex_);
    drawLocked();
}

void ProgressDisplay::erase() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (erased_) return;
    erased_ = true;
    if (width_ == 0) return;
    out_ << '\r' << std::string(width_, ' ') << '\r';
    out_.flush();
    width_ = 0;
}

void ProgressDisplay::drawLocked() {
    if (erased_) return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now_() - start_);
    std::string text = progressText(phrase_, elapsed);
    if (text == shown_) return;
    // Blanks over what a longer line before left behind.
    const std::size_t width = std::max(width_, text.size());
    out_ << '\r' << text << std::string(width - text.size(), ' ');
    out_.flush();
    width_ = width;
    shown_ = std::move(text);
}

Result<std::string> runShowingProgress(
    const ProgressSeams& seams,
    const std::function<Result<std::string>(const LineSink& onErrorLine)>& collect) {
    ProgressDisplay display(seams.out, seams.now);
    display.redraw();
    // Destroyed in reverse: the ticker stops before the line is erased.
    struct EraseAtEnd {
        ProgressDisplay& display;
        ~EraseAtEnd() { display.erase(); }
    } eraseAtEnd{display};
    const auto ticker = seams.startTicker(kProgressTick, [&display] { display.redraw(); });
    return collect([&display](std::string_view line) { display.collectorLine(line); });
}

}  // namespace velmora
