// Text written to a console window shows as the characters it stands for,
// whatever the console's code page (redirected output keeps its bytes: see
// the unit test of StdioTextOut).
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "scan/console/text_out.h"

namespace velmora {
namespace {

// Wine's console needs a graphics driver to start; without a display, the
// null one serves. Set for the time of the test.
class WineNullGraphics {
public:
    WineNullGraphics() {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return;  // not Wine
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr) != 0)
            return;
        DWORD size = sizeof saved_;
        hadValue_ = RegQueryValueExW(key_, L"Graphics", nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(saved_), &size) == 0;
        RegSetValueExW(key_, L"Graphics", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"null"),
                       5 * sizeof(wchar_t));
    }
    ~WineNullGraphics() {
        if (!key_) return;
        if (hadValue_)
            RegSetValueExW(key_, L"Graphics", 0, REG_SZ, reinterpret_cast<const BYTE*>(saved_),
                           static_cast<DWORD>((wcslen(saved_) + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(key_, L"Graphics");
        RegCloseKey(key_);
    }

private:
    HKEY key_ = nullptr;
    bool hadValue_ = false;
    wchar_t saved_[64] = {};
};

// A console of the test's own, and a screen buffer in it to read back.
class ConsoleBuffer {
public:
    ConsoleBuffer() {
        FreeConsole();
        if (!AllocConsole()) return;
        handle_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) return;
        // The stream owns the handle from here on.
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle_), _O_TEXT);
        if (fd >= 0) stream_ = _fdopen(fd, "w");
    }
    ~ConsoleBuffer() {
        if (stream_) std::fclose(stream_);
        FreeConsole();
    }
    std::FILE* stream() const { return stream_; }

    // The characters of one row, without the blanks that pad it.
    std::wstring row(short y) const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        wchar_t cells[512];
        DWORD n = 0;
        if (!GetConsoleScreenBufferInfo(handle_, &info) || info.dwSize.X > 512 ||
            !ReadConsoleOutputCharacterW(handle_, cells, static_cast<DWORD>(info.dwSize.X),
                                         COORD{0, y}, &n))
            return L"<unread>";
        std::wstring text(cells, n);
        while (!text.empty() && text.back() == L' ') text.pop_back();
        return text;
    }

private:
    WineNullGraphics graphics_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::FILE* stream_ = nullptr;
};

TEST(ConsoleTextWineTest, SystemMessagesShowAsTheirCharacters) {
    ConsoleBuffer console;
    ASSERT_NE(console.stream(), nullptr) << "no console to test with";
    SetConsoleOutputCP(437);  // an OEM code page without most of these
    {
        StdioTextOut out(console.stream());
        out << "  Sorry, the check didn't work: "
            << "Zugriff verweigert \xe2\x80\x94 caf\xc3\xa9 \xe6\x97\xa5\n"
            << "  next line\n";
        out.flush();
    }
    EXPECT_EQ(console.row(0),
              L"  Sorry, the check didn't work: Zugriff verweigert \u2014 caf\u00e9 \u65e5");
    EXPECT_EQ(console.row(1), L"  next line");
}

}  // namespace
}  // namespace velmora
