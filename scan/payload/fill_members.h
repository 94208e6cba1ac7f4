// Fills the members of a Payload block that payload_members.h makes straight
// from one raw member, each by its declared normaliser.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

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

template <class At>
void make(std::string& out, const std::string& raw, At m, int) {
    out = clean(raw, m.rule.limit);
}
template <class At>
void make(int& out, double raw, At m, int) {
    out = clampInt(raw, static_cast<int>(*m.rule.max));
}
template <class At>
void make(double& out, double raw, At m, int) {
    out = m.rule.made == Made::roundWhole ? roundHalfAway(raw) : round1(raw);
}
template <class At>
void make(std::optional<int>& out, const std::optional<double>& raw, At m, int localYear) {
    const double max =
        m.rule.maxYearsAhead ? localYear + *m.rule.maxYearsAhead : *m.rule.max;
    out = inRange(raw, *m.rule.min, max);
}
template <class T, class At>
void make(T& out, const T& raw, At, int) {
    out = raw;
}

}  // namespace fill_detail

// `localYear` is the calendar year of the check where the computer is, for
// the bounds that follow it (figureToYearAhead). Every block takes it, so a
// member with such a bound is kept in any block; with no default, a builder
// cannot leave it out.
template <class Out, class Raw>
void fillFromRaw(const Raw& raw, Out& out, int localYear) {
    forEachMember<Out>([&](auto m) {
        using RawPtr = std::remove_const_t<decltype(m.raw)>;
        if constexpr (!std::is_null_pointer_v<RawPtr>) {
            if constexpr (std::is_same_v<typename fill_detail::ClassOf<RawPtr>::type, Raw>)
                fill_detail::make(out.*m.out, raw.*m.raw, m, localYear);
        }
    });
}

}  // namespace velmora
