#include "scan/payload/health.h"

#include <cmath>
#include <limits>

#include "scan/payload/fill_members.h"
#include "scan/payload/normalize.h"

namespace velmora {

std::optional<int> inRange(std::optional<double> value, double min,
                           double max) {
    if (!value) return std::nullopt;
    const double v = *value;
    if (std::isnan(v) || std::isinf(v)) return std::nullopt;
    if (v < min || v > max) return std::nullopt;
    const double rounded = roundHalfAway(v);
    // Callers' bounds fit an int; wider bounds must not reach a UB cast.
    if (rounded < std::numeric_limits<int>::min() ||
        rounded > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(rounded);
}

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
