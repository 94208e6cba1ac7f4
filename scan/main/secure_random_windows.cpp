#include "scan/main/secure_random.h"

#include <windows.h>
#include <ntsecapi.h>

#include <climits>

namespace velmora {

// RtlGenRandom (advapi32's SystemFunction036) exists on every Windows the
// program supports and needs no provider handle.
bool secureRandomBytes(void* buf, std::size_t n) {
    auto* p = static_cast<unsigned char*>(buf);
    while (n > 0) {
        const ULONG chunk = n > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(n);
        if (!RtlGenRandom(p, chunk)) return false;
        p += chunk;
        n -= chunk;
    }
    return true;
}

}  // namespace velmora
