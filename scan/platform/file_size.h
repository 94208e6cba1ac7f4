// The size of an open file, when the system knows it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

namespace velmora {

// The byte count of a regular file; nothing for a pipe, a device, a folder or
// when the system cannot tell.
std::optional<std::uint64_t> regularFileSize(std::FILE* f);

}  // namespace velmora
