#include "scan/disk/disk.h"

namespace velmora {

SeekPenaltyFn platformSeekPenalty() { return {}; }

}  // namespace velmora
