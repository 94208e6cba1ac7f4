// reg.exe output: the value found is one line's text, taken from the output
// itself; the ProgId test never fails on odd text.
#include <string>

#include "fuzz/fuzz_check.h"
#include "scan/browser/reg_text.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    using namespace velmora;
    const std::string_view output = fuzz::bytesOf(data, size);
    const std::string value = regValue(output);
    FUZZ_CHECK(value.find('\n') == std::string::npos);
    FUZZ_CHECK(output.find(value) != std::string_view::npos);
    if (!value.empty()) FUZZ_CHECK(output.find("REG_") != std::string_view::npos);
    if (isIEProgID(output)) FUZZ_CHECK(output.size() >= 3);
    return 0;
}
