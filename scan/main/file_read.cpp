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
    std::string bytes;
    char buf[65536];
    std::size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, got);
    const int readErrno = errno;
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return Error::New("could not read " + path + ": " + std::strerror(readErrno));
    return bytes;
}

}  // namespace velmora
