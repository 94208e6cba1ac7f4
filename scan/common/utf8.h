// UTF-8, one character at a time: the one decoder and encoder of the
// program, for strict text and for Windows texts that may hold lone
// surrogates.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Whether U+D800 to U+DFFF count as characters. Strict UTF-8 refuses them;
// a Windows text may hold a lone surrogate, which travels in the three-byte
// form so that it survives the way back to UTF-16.
enum class Surrogates { refused, allowed };

struct Utf8Char {
    char32_t cp;
    std::size_t len;
};

inline bool isUtf8Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one character at s[i]. A byte that does not begin a valid sequence
// (overlong, above U+10FFFF, cut short, or a surrogate when they are
// refused) decodes as U+FFFD with length 1; at or past the end, length 0.
Utf8Char decodeUtf8(std::string_view s, std::size_t i,
                    Surrogates surrogates = Surrogates::refused);

// Appends cp; a code point above U+10FFFF, or a surrogate when they are
// refused, is written as U+FFFD.
void appendUtf8(std::string& out, char32_t cp, Surrogates surrogates = Surrogates::refused);

}  // namespace velmora
