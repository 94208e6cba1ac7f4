// The option parser over any argument list (the parts of the input between
// NUL bytes): it either gives options and says nothing, or ends the run with
// status 0 or 2 after printing the usage listing.
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/split_args.h"
#include "scan/app/options.h"
#include "scan/console/text_out.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    using namespace velmora;
    const std::vector<std::string> args = fuzz::splitAtNul(fuzz::bytesOf(data, size));
    StringTextOut err;
    const ParsedOptions parsed = parseOptions(args, "velmora-check", err);
    if (parsed.options) {
        FUZZ_CHECK(parsed.exitStatus == 0);
        FUZZ_CHECK(err.str().empty());
    } else {
        FUZZ_CHECK(parsed.exitStatus == 0 || parsed.exitStatus == 2);
        FUZZ_CHECK(err.str().find("Usage of velmora-check:\n") != std::string::npos);
        FUZZ_CHECK(err.str().ends_with("\n"));
    }
    StringTextOut again;
    const ParsedOptions second = parseOptions(args, "velmora-check", again);
    FUZZ_CHECK(second.exitStatus == parsed.exitStatus && again.str() == err.str());
    return 0;
}
