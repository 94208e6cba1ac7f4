#include "scan/platform/wide_text_windows.h"

#include "scan/platform/utf16.h"

namespace velmora {

std::wstring wide(std::string_view s) {
    const std::u16string u = utf8ToUtf16(s);
    return std::wstring(u.begin(), u.end());
}

std::string narrow(std::wstring_view s) {
    return utf16ToUtf8(std::u16string(s.begin(), s.end()));
}

}  // namespace velmora
