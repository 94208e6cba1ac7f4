#include "scan/platform/secure_random.h"

#include <windows.h>

#include <climits>
#include <string>

namespace velmora {
namespace {

// RtlGenRandom: advapi32's SystemFunction036, on every Windows the program
// supports, needing no provider handle.
using GenRandom = BOOLEAN(WINAPI*)(PVOID, ULONG);

HMODULE loadSystemDll(const std::wstring& folder, const wchar_t* name) {
    return LoadLibraryW((folder + L"\\" + name).c_str());
}

// The export forwards to cryptbase.dll, which is not one of the DLLs Windows
// always takes from the system folder: a static import would let a
// cryptbase.dll beside the program (the Downloads folder) load first.
// So both are loaded by full path, cryptbase.dll first; the forwarder then
// finds it already loaded.
GenRandom lookUpGenRandom() {
    wchar_t buf[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    const std::wstring system(buf, n);
    loadSystemDll(system, L"cryptbase.dll");  // where it is missing, nothing forwards there
    const HMODULE advapi = loadSystemDll(system, L"advapi32.dll");
    if (!advapi) return nullptr;
    return reinterpret_cast<GenRandom>(
        reinterpret_cast<void*>(GetProcAddress(advapi, "SystemFunction036")));
}

}  // namespace

bool secureRandomBytes(void* buf, std::size_t n) {
    static const GenRandom genRandom = lookUpGenRandom();
    if (!genRandom) return false;
    auto* p = static_cast<unsigned char*>(buf);
    while (n > 0) {
        const ULONG chunk = n > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(n);
        if (!genRandom(p, chunk)) return false;
        p += chunk;
        n -= chunk;
    }
    return true;
}

}  // namespace velmora
