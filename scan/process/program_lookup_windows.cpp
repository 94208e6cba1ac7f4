#include "scan/process/program_lookup_windows.h"

#include "scan/platform/environment_windows.h"
#include "scan/platform/wide_text_windows.h"
#include "scan/process/handle_windows.h"
#include "scan/process/program_lookup.h"

namespace velmora {
namespace {

bool sameFile(const std::string& a, const std::string& b) {
    const auto open = [](const std::string& p) {
        return Handle(CreateFileW(wide(p).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                  nullptr));
    };
    Handle ha = open(a), hb = open(b);
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    if (!ha || !hb || !GetFileInformationByHandle(ha.get(), &ia) ||
        !GetFileInformationByHandle(hb.get(), &ib))
        return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::string currentFolder() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
        if (n == 0) return {};
        if (n < buf.size()) return narrow(std::wstring_view(buf.data(), n));
        buf.resize(n);
    }
}

}  // namespace

Result<std::string> findProgram(std::string_view name) {
    const FileProbe probe{
        .isFile = [](const std::string& p) { return isFile(p); },
        .sameFile = sameFile,
    };
    return lookupProgram(name, {getEnv("PATH"), getEnv("PATHEXT"), currentFolder()}, probe);
}

bool isFile(std::string_view path) {
    const DWORD a = GetFileAttributesW(wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool pathExists(std::string_view path) {
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace velmora
