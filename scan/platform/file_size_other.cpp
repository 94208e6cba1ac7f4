#include "scan/platform/file_size.h"

#include <sys/stat.h>

namespace velmora {

std::optional<std::uint64_t> regularFileSize(std::FILE* f) {
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace velmora
