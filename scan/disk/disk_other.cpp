/*
 * Returns a null probe, so a caller must test it before calling.
 */
#include "scan/disk/disk.h"

namespace velmora {

SeekPenaltyFn platformSeekPenalty() { return nullptr; }

}  // namespace velmora
