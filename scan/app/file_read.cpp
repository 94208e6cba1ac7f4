#include "scan/app/file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "scan/platform/file_size.h"

namespace velmora {

namespace {

// One fread call reads at most this much: some C libraries take the count as
// an int.
constexpr std::size_t chunk = std::size_t{1} << 26;

// Reads into bytes[used..] until it is full, the end, or an error.
std::size_t fill(std::FILE* f, std::string& bytes, std::size_t used) {
    while (used < bytes.size()) {
        const std::size_t want = std::min(chunk, bytes.size() - used);
        const std::size_t got = std::fread(bytes.data() + used, 1, want, f);
        used += got;
        if (got < want) break;
    }
    return used;
}

// Reads to the end; the size hint, when given, is the exact size.
std::string readAll(std::FILE* f, std::optional<std::uint64_t> sizeHint) {
    std::string bytes;
    std::size_t used = 0;
    if (sizeHint && *sizeHint > 0) {
        if (*sizeHint > bytes.max_size()) throw std::length_error("file size");
        bytes.resize(static_cast<std::size_t>(*sizeHint));
        used = fill(f, bytes, 0);
        if (used < bytes.size() || std::ferror(f)) {
            bytes.resize(used);  // shorter than it said: what is there
            return bytes;
        }
        const int next = std::fgetc(f);
        if (next == EOF) return bytes;
        bytes.push_back(static_cast<char>(next));  // it grew: read on as unknown
        ++used;
    }
    if (bytes.size() < 65536) bytes.resize(65536);
    for (;;) {
        used = fill(f, bytes, used);
        if (used < bytes.size() || std::ferror(f)) break;
        if (bytes.size() > bytes.max_size() / 2) throw std::length_error("file size");
        bytes.resize(bytes.size() * 2);
    }
    bytes.resize(used);
    return bytes;
}

}  // namespace

Result<std::string> readStream(std::FILE* f, std::optional<std::uint64_t> sizeHint,
                               const std::string& path) {
    std::string bytes;
    errno = 0;
    try {
        bytes = readAll(f, sizeHint);
    } catch (const std::bad_alloc&) {
        return Error::New("could not read " + path + ": " + std::strerror(ENOMEM));
    } catch (const std::length_error&) {
        return Error::New("could not read " + path + ": " + std::strerror(ENOMEM));
    }
    if (std::ferror(f))
        return Error::New("could not read " + path + ": " + std::strerror(errno));
    return bytes;
}

Result<std::string> readWholeFile(const std::string& path) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return Error::New("could not open " + path + ": " + std::strerror(errno));
    Result<std::string> r = readStream(f, regularFileSize(f), path);
    std::fclose(f);
    return r;
}

}  // namespace velmora
