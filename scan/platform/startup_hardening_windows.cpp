#include "scan/platform/startup_hardening.h"

#include <windows.h>

namespace velmora {

void hardenProcess() {
    // Inherited by the children too, so the collector's tools stay quiet.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    // Windows 7 has SetDefaultDllDirectories only with its update KB2533623:
    // looked up, so that the program still starts without it.
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto setDefault = kernel ? reinterpret_cast<SetDirectories>(reinterpret_cast<void*>(
                                         GetProcAddress(kernel, "SetDefaultDllDirectories")))
                                   : nullptr;
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    // Takes at least the current folder out of the search; the program's
    // folder stays, so DLLs are loaded by full path (secureRandomBytes).
    SetDllDirectoryW(L"");
}

}  // namespace velmora
