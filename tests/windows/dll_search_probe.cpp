// The program's start-up hardening (or, with "-unhardened", none), seen from
// inside: prints the error mode, then loads a DLL by its bare name the way a
// forwarded import is resolved.
//   dll_search_probe [-unhardened] NAME.dll
// A planted DLL shows itself by its marker file (planted_dll.cpp).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "scan/platform/startup_hardening.h"

int main(int argc, char** argv) {
    const bool unhardened = argc > 2 && std::strcmp(argv[1], "-unhardened") == 0;
    if (!unhardened) velmora::hardenProcess();
    if (argc < 2) return 2;
    std::printf("error-mode %u\n", GetErrorMode());
    std::fflush(stdout);
    const std::string name = argv[argc - 1];
    if (const HMODULE dll = LoadLibraryW(std::wstring(name.begin(), name.end()).c_str()))
        FreeLibrary(dll);
    return 0;
}
