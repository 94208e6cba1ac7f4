#include "scan/payload/health.h"

#include "scan/payload/fill_members.h"

namespace velmora {

std::optional<M> buildM(const std::optional<rawM>& raw, const ZonedTime& now) {
    if (!raw) return std::nullopt;
    M m;
    fillFromRaw(*raw, m, localYear(now));
    bool anyPresent = false;
    forEachMember<M>([&](auto member) { anyPresent = anyPresent || (m.*member.out); });
    if (!anyPresent) return std::nullopt;
    return m;
}

}  // namespace velmora
