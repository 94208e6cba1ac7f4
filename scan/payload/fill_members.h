// Fills the members of a Payload block that payload_members.h makes straight
// from one raw member, each by its declared normaliser.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "scan/payload/health.h"
#include "scan/payload/normalize.h"
#include "scan/payload/payload_members.h"

namespace velmora {
namespace fill_detail {

template <class P>
struct ClassOf {};
template <class C, class T>
struct ClassOf<T C::*> {
    using type = C;
};

inline void make(std::string& out, const std::string& raw, const Rule& rule, int) {
    out = clean(raw, rule.limit);
}
inline void make(int& out, double raw, const Rule& rule, int) {
    out = clampInt(raw, static_cast<int>(*rule.max));
}
inline void make(double& out, double raw, const Rule& rule, int) {
    out = rule.made == Made::roundWhole ? roundHalfAway(raw) : round1(raw);
}
inline void make(std::optional<int>& out, const std::optional<double>& raw, const Rule& rule,
                 int localYear) {
    const double max = rule.maxYearsAhead ? localYear + *rule.maxYearsAhead : *rule.max;
    out = inRange(raw, *rule.min, max);
}
template <class T>
void make(T& out, const T& raw, const Rule&, int) {
    out = raw;
}

}  // namespace fill_detail

// `localYear` is the calendar year of the check where the computer is, for
// the bounds that follow it.
template <class Out, class Raw>
void fillFromRaw(const Raw& raw, Out& out, int localYear = 0) {
    forEachMember<Out>([&](const auto& m) {
        using RawPtr = decltype(m.raw);
        if constexpr (!std::is_null_pointer_v<RawPtr>) {
            if constexpr (std::is_same_v<typename fill_detail::ClassOf<RawPtr>::type, Raw>)
                fill_detail::make(out.*m.out, raw.*m.raw, m.rule, localYear);
        }
    });
}

}  // namespace velmora
