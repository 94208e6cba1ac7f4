#include "scan/platform/environment_windows.h"

#include <windows.h>

#include "scan/platform/wide_text_windows.h"

namespace velmora {

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> env;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return env;
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) env.push_back(narrow(p));
    FreeEnvironmentStringsW(block);
    return env;
}

std::string getEnv(std::string_view name) {
    const std::wstring n = wide(name);
    std::wstring buf(256, L'\0');
    for (;;) {
        const DWORD got =
            GetEnvironmentVariableW(n.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
        if (got == 0) return {};
        if (got < buf.size()) return narrow(std::wstring_view(buf.data(), got));
        buf.resize(got);
    }
}

}  // namespace velmora
