// The collector's output trimming: what is kept is one piece of the output,
// from its first "{" on when it has one.
#include <string>

#include "fuzz/fuzz_check.h"
#include "scan/collector/collector_command.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    using namespace velmora;
    const std::string_view output = fuzz::bytesOf(data, size);
    const std::string kept = trimCollectorOutput(output);
    FUZZ_CHECK(output.find(kept) != std::string_view::npos);
    FUZZ_CHECK(kept.size() <= output.size());
    const std::size_t brace = output.find('{');
    if (brace != std::string_view::npos && !kept.empty() && kept.find('{') != std::string::npos) {
        FUZZ_CHECK(kept.front() == '{');
        FUZZ_CHECK(output.substr(brace).starts_with(kept));
    }
    FUZZ_CHECK(trimCollectorOutput(kept) == kept);  // trimming twice changes nothing
    return 0;
}
