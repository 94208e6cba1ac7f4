#include "scan/disk/disk_windows.h"

#include <windows.h>

#include "scan/disk/disk.h"
#include "scan/disk/seek_penalty_answer.h"
#include "scan/platform/utf16.h"

namespace velmora {

SeekPenaltyAnswer seekPenalty(const std::string& number) {
    if (number.find('\0') != std::string::npos) return {false, false};
    const std::u16string path16 = utf8ToUtf16("\\\\.\\PhysicalDrive" + number);
    const std::wstring path(path16.begin(), path16.end());

    // No read or write access is needed to ask for a property.
    HANDLE device = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) return {false, false};
    // The only way out from here passes the one CloseHandle below.

    SeekPenaltyQuery query = seekPenaltyQuery();
    SeekPenaltyBuffer answer{};
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(device, kIoctlStorageQueryProperty, query.data(),
                                    static_cast<DWORD>(query.size()), answer.data(),
                                    static_cast<DWORD>(answer.size()), &returned, nullptr);
    CloseHandle(device);
    if (!ok) return {false, false};
    return decodeSeekPenalty(answer, returned);
}

SeekPenaltyFn platformSeekPenalty() { return &seekPenalty; }

}  // namespace velmora
