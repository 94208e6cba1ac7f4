#include "scan/console/console_text.h"

#include <windows.h>
#include <io.h>

#include <string>

#include "scan/platform/utf16.h"

namespace velmora {

namespace {

// The stream's console handle; null when it is no console.
HANDLE consoleOf(std::FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0) return nullptr;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
}

}  // namespace

bool isConsole(std::FILE* stream) { return consoleOf(stream) != nullptr; }

bool writeToConsole(std::FILE* stream, std::string_view text) {
    const HANDLE handle = consoleOf(stream);
    if (!handle) return false;
    (void)std::fflush(stream);  // whatever went through the stream comes first
    std::u16string wide;
    wide.reserve(text.size() + 8);
    for (const char16_t c : utf8ToUtf16(text)) {
        if (c == u'\n') wide += u'\r';  // as text mode writes a line end
        wide += c;
    }
    const auto* p = reinterpret_cast<const wchar_t*>(wide.data());
    std::size_t left = wide.size();
    while (left > 0) {
        // Small pieces: old consoles refuse one large write.
        DWORD chunk = static_cast<DWORD>(left < 8192 ? left : 8192);
        if (chunk < left && p[chunk - 1] >= 0xD800 && p[chunk - 1] < 0xDC00) --chunk;  // keep pairs
        DWORD done = 0;
        if (!WriteConsoleW(handle, p, chunk, &done, nullptr) || done == 0) break;
        p += done;
        left -= done;
    }
    return true;
}

}  // namespace velmora
