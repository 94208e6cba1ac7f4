// A seek-penalty probe for tests: one answer for every drive, and the
// numbers it was asked about. The probe is a plain function, so the fake
// keeps both in statics, which answering() sets afresh.
#pragma once

#include <string>
#include <vector>

#include "scan/payload/seek_penalty.h"

namespace velmora {

struct FakeSeekPenalty {
    static inline std::vector<std::string> asked;
    static inline SeekPenaltyAnswer answer;

    static SeekPenaltyAnswer probe(const std::string& number) {
        asked.push_back(number);
        return answer;
    }

    // Forgets earlier calls and gives `a` from now on.
    static SeekPenaltyFn answering(SeekPenaltyAnswer a) {
        asked.clear();
        answer = a;
        return &probe;
    }
};

}  // namespace velmora
