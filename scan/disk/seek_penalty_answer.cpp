/*
 * Lays out the query and reads the reply byte by byte, independent of host byte order and struct
 * padding.
 */
#include "scan/disk/seek_penalty_answer.h"

namespace velmora {

SeekPenaltyQuery seekPenaltyQuery() {
    SeekPenaltyQuery q{};
    for (int i = 0; i < 4; ++i) {
        q[i] = static_cast<unsigned char>(kStorageDeviceSeekPenaltyProperty >> (8 * i));
        q[4 + i] = static_cast<unsigned char>(kPropertyStandardQuery >> (8 * i));
    }
    return q;
}

SeekPenaltyAnswer decodeSeekPenalty(const SeekPenaltyBuffer& answer,
                                    std::uint32_t bytesReturned) {
    // Offset 8 is the ninth byte: a count of 8 stops just short of it.
    if (bytesReturned <= 8) return {false, false};
    return {answer[8] != 0, true};
}

}  // namespace velmora
