// Cutting a byte stream (a child's standard error) into short lines for a
// reader that wants only a few of them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

// Receives one line without its line end (LF, or CR LF).
using LineSink = std::function<void(std::string_view line)>;

// Bounded: a line longer than maxLine bytes is dropped whole, and no line
// ending after the first maxTotal bytes is handed on. Everything fed is
// still taken, so the writer is never held up.
class LineSplitter {
public:
    LineSplitter(std::size_t maxLine, std::size_t maxTotal, LineSink sink);

    void feed(std::string_view bytes);
    // Hands on a last line that has no line end.
    void finish();

private:
    void deliver();

    std::size_t maxLine_;
    std::size_t maxTotal_;
    LineSink sink_;
    std::string line_;
    bool overlong_ = false;  // the current line is already too long: drop it
    std::size_t taken_ = 0;
};

}  // namespace velmora
