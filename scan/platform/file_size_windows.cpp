#include "scan/platform/file_size.h"

#include <sys/stat.h>

namespace velmora {

// _fstat64: the 64-bit size even in the 32-bit program (ftell's long stops at
// 2 GiB).
std::optional<std::uint64_t> regularFileSize(std::FILE* f) {
    struct _stat64 st {};
    if (_fstat64(_fileno(f), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG || st.st_size < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace velmora
