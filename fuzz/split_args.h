// Fuzz input as a list of arguments: the parts between NUL bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::fuzz {

inline std::vector<std::string> splitAtNul(std::string_view bytes) {
    std::vector<std::string> parts;
    if (bytes.empty()) return parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find('\0', start);
        parts.emplace_back(bytes.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

}  // namespace velmora::fuzz
