// Property checks for the fuzz targets: a failed check ends the run the way a
// crash does, so the fuzzer keeps the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(condition)                                                  \
    do {                                                                       \
        if (!(condition)) {                                                    \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__,      \
                         __LINE__, #condition);                                \
            std::abort();                                                      \
        }                                                                      \
    } while (false)

namespace velmora::fuzz {

inline std::string_view bytesOf(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace velmora::fuzz
