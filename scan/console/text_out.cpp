#include "scan/console/text_out.h"

#include "scan/console/console_text.h"

namespace velmora {

void StdioTextOut::write(std::string_view text) {
    // A console that cannot take the text has no better place to say so.
    if (text.empty() || writeToConsole(stream_, text)) return;
    (void)std::fwrite(text.data(), 1, text.size(), stream_);
}

void StdioTextOut::flush() { (void)std::fflush(stream_); }

}  // namespace velmora
