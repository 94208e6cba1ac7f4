// Open commands: the program path found is a full path taken whole from the
// command, without unexpanded names, and quoting it again gives it back.
#include <string>

#include "fuzz/fuzz_check.h"
#include "scan/browser/open_command.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    using namespace velmora;
    const std::string_view command = fuzz::bytesOf(data, size);
    const std::string program = commandProgram(command);
    if (program.empty()) return 0;
    FUZZ_CHECK(command.find(program) != std::string_view::npos);
    FUZZ_CHECK(program.size() >= 3 && (program[1] == ':' || program.starts_with("\\\\")));
    const auto percent = program.find('%');
    FUZZ_CHECK(percent == std::string::npos || program.find('%', percent + 1) == std::string::npos);
    if (program.find('"') == std::string::npos)  // no file name holds one
        FUZZ_CHECK(commandProgram("\"" + program + "\" %1") == program);
    return 0;
}
