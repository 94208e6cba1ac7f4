// Base64url without padding, decoded independently of the program's encoder:
// the tests' and fuzz targets' reference for reading a link back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::testing {

// The bytes, or nothing for a character outside the URL-safe alphabet, a
// stray last character or unused bits that are not zero.
inline std::optional<std::string> decodeBase64Url(std::string_view text) {
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char ch : text) {
        const std::size_t v = alphabet.find(ch);
        if (v == std::string_view::npos) return std::nullopt;
        bits = ((bits << 6) | static_cast<unsigned>(v)) & 0xFFFFu;
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    if (count >= 6 || (bits & ((1u << count) - 1)) != 0) return std::nullopt;
    return out;
}

}  // namespace velmora::testing
