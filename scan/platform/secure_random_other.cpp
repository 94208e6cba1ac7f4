#include "scan/platform/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>

namespace velmora {

namespace {

bool fromDevice(unsigned char* p, std::size_t n) {
    std::FILE* f = std::fopen("/dev/urandom", "rb");
    if (f == nullptr) return false;
    const bool ok = std::fread(p, 1, n, f) == n;
    std::fclose(f);
    return ok;
}

}  // namespace

bool secureRandomBytes(void* buf, std::size_t n) {
    auto* p = static_cast<unsigned char*>(buf);
    while (n > 0) {
        const ssize_t got = getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOSYS) return fromDevice(p, n);  // kernel without the call
            return false;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace velmora
