// Windows command-line quoting: splitting the built line by the Windows rules
// gives the program and the argument list back.
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/split_args.h"
#include "scan/process/command_line.h"
#include "tests/support/windows_split.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    using namespace velmora;
    std::vector<std::string> args = fuzz::splitAtNul(fuzz::bytesOf(data, size));
    if (args.empty()) return 0;
    // A program path never holds a double quote (Windows file names cannot).
    const std::string program = args.front();
    if (program.find('"') != std::string::npos) return 0;
    args.erase(args.begin());

    for (const std::string& a : args) {
        const std::vector<std::string> one = testing::splitWindowsCommandLine("p " + quoteWindowsArg(a));
        FUZZ_CHECK(one.size() == 2 && one[1] == a);
    }
    const std::vector<std::string> split = testing::splitWindowsCommandLine(windowsCommandLine(program, args));
    std::vector<std::string> want = args;
    want.insert(want.begin(), program);
    FUZZ_CHECK(split == want);
    return 0;
}
