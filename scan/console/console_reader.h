// Line reads from the console: the consent answer and the close wait share
// one reader over standard input (never at the same time).
#pragma once

#include <cstddef>
#include <string>

namespace velmora {

class LineReader {
public:
    virtual ~LineReader() = default;
    // One line up to and including its line feed; at the end of input (or on
    // a read error) whatever was read so far, possibly nothing.
    virtual std::string readLine() = 0;
};

// Buffered reader over the process's standard input.
class StdinLineReader : public LineReader {
public:
    std::string readLine() override;

private:
    static constexpr std::size_t kBufferSize = 4096;
    char buffer_[kBufferSize];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
};

}  // namespace velmora
