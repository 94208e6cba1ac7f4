#include "scan/main/file_read.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora {

Result<std::string> readWholeFile(const std::string& path) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return Error::New("could not open " + path + ": " + std::strerror(errno));
    // Read straight into a buffer of the file's size (one byte more, to see
    // the end in the same call): growing it as it fills would copy a large
    // record several times. The size is only a hint: a folder, for one,
    // reports a meaningless one, so beyond 1 GiB the buffer just grows.
    std::size_t capacity = 65536;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0 && size < (1L << 30)) capacity = static_cast<std::size_t>(size) + 1;
    }
    std::fseek(f, 0, SEEK_SET);
    std::string bytes(capacity, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const std::size_t got = std::fread(bytes.data() + used, 1, bytes.size() - used, f);
        used += got;
        if (got == 0 || std::feof(f) || std::ferror(f)) break;
    }
    bytes.resize(used);
    const int readErrno = errno;
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return Error::New("could not read " + path + ": " + std::strerror(readErrno));
    return bytes;
}

}  // namespace velmora
