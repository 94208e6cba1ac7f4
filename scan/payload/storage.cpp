#include "scan/payload/storage.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "scan/common/text.h"
#include "scan/payload/fill_members.h"
#include "scan/payload/normalize.h"

namespace velmora {
namespace {

constexpr std::size_t kBusLimit = ruleOf(&Disk::Bus).limit;
// A letter and ":", and one byte more to refuse anything longer.
constexpr std::size_t kLetterLimit = 3;

// Get-PhysicalDisk bus codes and the few bus texts that get a shorter name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12>
    kBusNames = {{
        {"17", "NVMe"},
        {"11", "SATA"},
        {"7", "USB"},
        {"8", "RAID"},
        {"10", "SAS"},
        {"3", "ATA"},
        {"12", "SD"},
        {"13", "MMC"},
        {"14", "Virtual"},
        {"15", "Virtual"},
        {"File Backed Virtual", "Virtual"},
        {"Storage Spaces", "Spaces"},
    }};

// Windows drive types the placement rules look at.
constexpr int kRemovableDrive = 2;
constexpr int kFixedDrive = 3;
constexpr int kNetworkDrive = 4;

bool isAsciiNumber(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

bool isExternalBus(std::string_view bus) {
    constexpr std::array<std::string_view, 8> kExternal = {
        "usb", "7", "sd", "12", "mmc", "13", "1394", "4"};
    return std::find(kExternal.begin(), kExternal.end(), bus) !=
           kExternal.end();
}

bool isVirtualBus(std::string_view bus) {
    return bus.find("virtual") != std::string_view::npos || bus == "15" ||
           bus == "14";
}

// Without a media type (Windows 7) only the storage driver can tell.
std::string probeKind(std::string_view num, SeekPenaltyFn seekPenalty) {
    if (seekPenalty == nullptr) return "Unknown";
    const std::string_view n = trimSpace(num);
    if (!isAsciiNumber(n)) return "Unknown";
    const SeekPenaltyAnswer answer = seekPenalty(std::string(n));
    if (!answer.ok) return "Unknown";
    return answer.penalty ? "HDD" : "SSD";
}

}  // namespace

std::string diskKind(std::string_view media, std::string_view bus) {
    const std::string m = toUpperSimple(media);
    if (m == "SSD" || m == "4") return "SSD";
    if (m == "HDD" || m == "3") return "HDD";
    const std::string b = toUpperSimple(bus);
    if (b == "NVME" || b == "17") return "SSD";
    return "Unknown";
}

std::string busName(std::string_view bus) {
    const std::string key = toUpperSimple(trimSpace(bus));
    // Windows reports these for drives of every kind; they tell nothing.
    if (key == "HDC" || key == "SCSI") return {};
    if (key == "IDE") return "ATA";
    for (const auto& [raw, name] : kBusNames) {
        if (bus == raw) return std::string(name);
    }
    return clean(bus, kBusLimit);
}

Vol volInfo(Vol vol, const rawVol& raw, const std::vector<Disk>& disks,
            const DiskIndex& diskIndex) {
    const std::string_view dn = trimSpace(raw.DN);
    const std::string bus = toLowerSimple(trimSpace(raw.DBus));
    const std::optional<int> dt = wholePart(raw.DT);

    if (!dn.empty()) {
        const auto found = diskIndex.find(dn);
        if (found != diskIndex.end() && found->second >= 1 &&
            static_cast<std::size_t>(found->second) <= disks.size()) {
            const Disk& disk = disks[static_cast<std::size_t>(found->second) - 1];
            vol.D = found->second;
            vol.Kind = disk.Kind;
            vol.Bus = disk.Bus;
        } else if (!bus.empty()) {
            vol.Bus = busName(raw.DBus);
        }
    }

    if (dt == kNetworkDrive) {
        vol.Loc = "net";
    } else if (isVirtualBus(bus)) {
        vol.Loc = "virt";
        vol.Bus = "Virtual";
    } else if (dt == kRemovableDrive || isExternalBus(bus)) {
        vol.Loc = "ext";
    } else if (!dn.empty()) {
        vol.Loc = "int";
    } else if (raw.POK && dt == kFixedDrive) {
        // A fixed letter on no physical drive while the mapping worked.
        vol.Loc = "virt";
    }

    if (vol.Loc == "ext" && vol.Bus.empty()) vol.Bus = "USB";
    return vol;
}

void addDrives(Payload& payload, const std::vector<rawDisk>& disks,
               DiskIndex& diskIndex, int localYear, SeekPenaltyFn seekPenalty) {
    const std::size_t count = std::min(disks.size(), kMaxDrives);
    for (std::size_t i = 0; i < count; ++i) {
        const rawDisk& raw = disks[i];
        Disk disk;
        fillFromRaw(raw, disk, localYear);  // model, whole gigabytes, health
        disk.Kind = diskKind(raw.Media, raw.Bus);
        if (disk.Kind == "Unknown") disk.Kind = probeKind(raw.Num, seekPenalty);
        disk.Bus = busName(raw.Bus);
        payload.Disks.push_back(std::move(disk));

        const std::string_view num = trimSpace(raw.Num);
        if (!num.empty()) {
            diskIndex.insert_or_assign(std::string(num),
                                       static_cast<int>(payload.Disks.size()));
        }
    }
}

void addVolumes(Payload& payload, const std::vector<rawVol>& vols,
                const DiskIndex& diskIndex, int localYear) {
    const std::size_t count = std::min(vols.size(), kMaxVolumeEntries);
    for (std::size_t i = 0; i < count; ++i) {
        const rawVol& raw = vols[i];
        std::string letter = clean(raw.L, kLetterLimit);
        if (letter.size() != 2 || letter[1] != ':') continue;

        Vol vol;
        vol.L = std::move(letter);
        fillFromRaw(raw, vol, localYear);  // sizes, the Windows volume
        payload.Vols.push_back(volInfo(std::move(vol), raw, payload.Disks, diskIndex));
    }
}

}  // namespace velmora
