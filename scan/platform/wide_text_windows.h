// Text for the Windows "W" interfaces, whose wchar_t units are UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

std::wstring wide(std::string_view s);

std::string narrow(std::wstring_view s);

}  // namespace velmora
