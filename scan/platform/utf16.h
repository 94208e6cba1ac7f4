// UTF-8 <-> UTF-16 for the Windows "W" interfaces.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Bytes that are not valid UTF-8 become U+FFFD. A surrogate code point written
// in the three-byte form (as utf16ToUtf8 writes a lone surrogate) turns back
// into that single unit, so Windows texts survive the round trip.
std::u16string utf8ToUtf16(std::string_view s);

// Pairs become one character; a lone surrogate is kept in the three-byte form.
std::string utf16ToUtf8(std::u16string_view s);

}  // namespace velmora
