#include "scan/console/console_input.h"

#include <unistd.h>

#include <cerrno>

namespace velmora {

long readStandardInput(char* buf, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buf, n);
        if (got < 0 && errno == EINTR) continue;
        return static_cast<long>(got);
    }
}

}  // namespace velmora
