// The storage driver's seek-penalty answer: twelve buffer bytes and the count
// the driver reported, decoded without reading past what was written.
#include <cstring>

#include "fuzz/fuzz_check.h"
#include "scan/disk/seek_penalty_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    using namespace velmora;
    if (size < 16) return 0;
    SeekPenaltyBuffer buffer{};
    std::memcpy(buffer.data(), data, buffer.size());
    std::uint32_t count;
    std::memcpy(&count, data + 12, sizeof count);
    const SeekPenaltyAnswer a = decodeSeekPenalty(buffer, count);
    FUZZ_CHECK(a.ok == (count > 8));
    if (a.ok) FUZZ_CHECK(a.penalty == (buffer[8] != 0));
    return 0;
}
