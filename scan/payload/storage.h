// Drive kind, bus names and the placement of drive letters.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "scan/payload/records.h"
#include "scan/payload/seek_penalty.h"

namespace velmora {

// Trimmed drive number text -> 1-based position in Payload.Disks.
using DiskIndex = std::map<std::string, int, std::less<>>;

std::string diskKind(std::string_view media, std::string_view bus);
std::string busName(std::string_view bus);

// Fills Kind, Bus, Loc and D of a Vol that already holds L, GB, Free, Sys.
Vol volInfo(Vol vol, const rawVol& raw, const std::vector<Disk>& disks,
            const DiskIndex& diskIndex);

// The drive step: at most 8 drives appended to payload.Disks, diskIndex
// filled. `seekPenalty`, when given, decides the drives whose kind the
// collector could not tell. `localYear` is the year of the check where the
// computer is, as every block is filled with (fill_members.h).
void addDrives(Payload& payload, const std::vector<rawDisk>& disks,
               DiskIndex& diskIndex, int localYear, SeekPenaltyFn seekPenalty = nullptr);

// The volume step: at most 12 raw entries examined.
void addVolumes(Payload& payload, const std::vector<rawVol>& vols,
                const DiskIndex& diskIndex, int localYear);

// How many raw entries each step looks at.
inline constexpr std::size_t kMaxDrives = 8;
inline constexpr std::size_t kMaxVolumeEntries = 12;

}  // namespace velmora
