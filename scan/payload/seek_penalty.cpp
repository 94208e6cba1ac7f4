/*
 * Holds the shared probe pointer, which is null until something assigns it.
 */
#include "scan/payload/seek_penalty.h"

namespace velmora {

SeekPenaltyFn seekPenaltyFn = nullptr;

}  // namespace velmora
