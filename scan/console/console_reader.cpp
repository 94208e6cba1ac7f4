#include "scan/console/console_reader.h"

#include <cstring>

#include "scan/console/console_input.h"

namespace velmora {

std::string StdinLineReader::readLine() {
    std::string line;
    for (;;) {
        if (begin_ < end_) {
            const char* start = buffer_ + begin_;
            const void* lf = std::memchr(start, '\n', end_ - begin_);
            const std::size_t take =
                lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1
                   : end_ - begin_;
            line.append(start, take);
            begin_ += take;
            if (lf) return line;
        }
        if (atEnd_) return line;
        const long got = readStandardInput(buffer_, kBufferSize);
        if (got <= 0) {
            atEnd_ = true;  // end of input and read errors end every later read too
            return line;
        }
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
    }
}

}  // namespace velmora
