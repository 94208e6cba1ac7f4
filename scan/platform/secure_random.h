// The operating system's cryptographically secure random source.
#pragma once

#include <cstddef>

namespace velmora {

// Fills buf with n random bytes; false when the source failed.
bool secureRandomBytes(void* buf, std::size_t n);

}  // namespace velmora
