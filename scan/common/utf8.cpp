#include "scan/common/utf8.h"

namespace velmora {
namespace {

bool isSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

}  // namespace

Utf8Char decodeUtf8(std::string_view s, std::size_t i, Surrogates surrogates) {
    if (i >= s.size()) return {kReplacementChar, 0};
    const auto at = [&](std::size_t k) {
        return static_cast<unsigned char>(s[i + k]);
    };
    const unsigned char b0 = at(0);
    if (b0 < 0x80) return {b0, 1};

    constexpr Utf8Char invalid{kReplacementChar, 1};
    std::size_t len;
    char32_t cp;
    char32_t minimum;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        return invalid;  // continuation byte, C0/C1 (always overlong), F5..FF
    }
    if (s.size() - i < len) return invalid;
    for (std::size_t k = 1; k < len; ++k) {
        if (!isUtf8Continuation(at(k))) return invalid;
        cp = (cp << 6) | (at(k) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF) return invalid;
    if (isSurrogate(cp) && surrogates == Surrogates::refused) return invalid;
    return {cp, len};
}

void appendUtf8(std::string& out, char32_t cp, Surrogates surrogates) {
    if (cp > 0x10FFFF || (isSurrogate(cp) && surrogates == Surrogates::refused))
        cp = kReplacementChar;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace velmora
