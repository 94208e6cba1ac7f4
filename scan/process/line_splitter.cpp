#include "scan/process/line_splitter.h"

#include <algorithm>
#include <utility>

namespace velmora {

LineSplitter::LineSplitter(std::size_t maxLine, std::size_t maxTotal, LineSink sink)
    : maxLine_(maxLine), maxTotal_(maxTotal), sink_(std::move(sink)) {}

void LineSplitter::feed(std::string_view bytes) {
    while (!bytes.empty()) {
        if (taken_ >= maxTotal_) return;  // past the bound: taken and dropped
        const std::size_t room = maxTotal_ - taken_;
        const std::size_t lf = bytes.substr(0, room).find('\n');
        const std::size_t take = lf == std::string_view::npos
                                     ? std::min(bytes.size(), room)
                                     : lf;
        if (!overlong_) {
            // One byte more than a line may hold, for its CR.
            if (line_.size() + take > maxLine_ + 1) {
                overlong_ = true;
                line_.clear();
            } else {
                line_.append(bytes.substr(0, take));
            }
        }
        if (lf == std::string_view::npos) {
            taken_ += take;
            return;
        }
        taken_ += take + 1;
        bytes.remove_prefix(take + 1);
        deliver();
    }
}

void LineSplitter::finish() {
    if (taken_ < maxTotal_ && (overlong_ || !line_.empty())) deliver();
    line_.clear();
    overlong_ = false;
}

void LineSplitter::deliver() {
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (!overlong_ && line_.size() <= maxLine_) sink_(line_);
    line_.clear();
    overlong_ = false;
}

}  // namespace velmora
