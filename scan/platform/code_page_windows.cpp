#include "scan/platform/code_page_windows.h"

#include <windows.h>

#include <climits>

#include "scan/platform/utf16.h"

namespace velmora {

std::string codePageToUtf8(std::string_view bytes, unsigned codePage) {
    if (bytes.empty() || bytes.size() > INT_MAX) return {};
    const int size = static_cast<int>(bytes.size());
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (n <= 0) return {};
    std::u16string wide(static_cast<std::size_t>(n), u'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(wide.data()),
                        n);
    return utf16ToUtf8(wide);
}

}  // namespace velmora
