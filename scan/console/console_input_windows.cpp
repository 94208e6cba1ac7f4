#include "scan/console/console_input.h"

#include <windows.h>

namespace velmora {

// ReadFile rather than the C runtime's stdin: the close wait leaves a read
// pending when the process ends, and a runtime lock held by it must not
// stall the exit.
long readStandardInput(char* buf, std::size_t n) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE) return -1;
    DWORD got = 0;
    const DWORD want = n > 0x10000 ? 0x10000 : static_cast<DWORD>(n);
    if (!ReadFile(in, buf, want, &got, nullptr)) {
        // A closed pipe is the end of input.
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<long>(got);
}

}  // namespace velmora
