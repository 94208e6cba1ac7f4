// The storage driver's seek-penalty question and answer, as bytes.
#pragma once

#include <array>
#include <cstdint>

#include "scan/payload/seek_penalty.h"

namespace velmora {

inline constexpr std::uint32_t kIoctlStorageQueryProperty = 0x2D1400;
inline constexpr std::uint32_t kStorageDeviceSeekPenaltyProperty = 7;
inline constexpr std::uint32_t kPropertyStandardQuery = 0;

using SeekPenaltyQuery = std::array<unsigned char, 12>;
using SeekPenaltyBuffer = std::array<unsigned char, 12>;

// PropertyId 7, QueryType 0, AdditionalParameters 0, little-endian; the
// three alignment bytes are zero.
SeekPenaltyQuery seekPenaltyQuery();

// The answer from the 12-byte buffer and the count of bytes the driver
// wrote: no answer when the count does not reach the IncursSeekPenalty byte
// (offset 8); otherwise that byte, non-zero meaning a penalty.
SeekPenaltyAnswer decodeSeekPenalty(const SeekPenaltyBuffer& answer,
                                    std::uint32_t bytesReturned);

}  // namespace velmora
