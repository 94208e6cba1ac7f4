// The process's standard input, read without the C runtime's buffering.
#pragma once

#include <cstddef>

namespace velmora {

// Raw read from standard input: bytes read, 0 at its end, -1 on an error.
long readStandardInput(char* buf, std::size_t n);

}  // namespace velmora
