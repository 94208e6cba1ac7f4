// Text in one of Windows' single- and multi-byte code pages.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The bytes read in the code page, as UTF-8; a byte the code page does not
// define becomes U+FFFD.
std::string codePageToUtf8(std::string_view bytes, unsigned codePage);

}  // namespace velmora
