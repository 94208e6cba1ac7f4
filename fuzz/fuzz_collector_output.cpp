// The collector's output trimming: what is kept is the trimmed output's end,
// from a "{" that begins a line (after blanks or a byte-order mark), or from
// its first "{"; and output that holds a whole record line trims to that
// line alone.
#include <string>

#include "fuzz/fuzz_check.h"
#include "scan/collector/collector_command.h"
#include "scan/common/text.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    using namespace velmora;
    const std::string_view output = fuzz::bytesOf(data, size);
    const std::string kept = trimCollectorOutput(output);
    const std::string_view text = trimSpace(output);
    FUZZ_CHECK(text.ends_with(kept));
    if (kept.find('{') != std::string::npos) {
        FUZZ_CHECK(kept.front() == '{');
        const std::size_t at = text.size() - kept.size();
        const std::size_t lineStart = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
        // Before it on its line: white space and byte-order marks alone.
        std::string before(text.substr(lineStart, at - lineStart));
        for (std::size_t bom; (bom = before.find("\xef\xbb\xbf")) != std::string::npos;)
            before.erase(bom, 3);
        FUZZ_CHECK(trimSpace(before).empty() || text.find('{') == at);
    }
    if (holdsCompleteRecordLine(output)) {
        FUZZ_CHECK(kept.front() == '{' && kept.back() == '}');
        FUZZ_CHECK(kept.find('\n') == std::string::npos);
    }
    FUZZ_CHECK(trimCollectorOutput(kept) == kept);  // trimming twice changes nothing
    return 0;
}
