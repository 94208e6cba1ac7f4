// The declarations of scan/payload/payload_members.h as the tests and the
// fuzz target use them: the declaration as a tree of keys and rules, a
// payload with every member set from its rule, and the rules a payload
// breaks.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "scan/payload/payload_members.h"

namespace velmora::testing {

enum class ValueKind { text, whole, number, flag, block, list };

struct Declared {
    std::string key;
    ValueKind kind;
    Rule rule;
    std::vector<Declared> members;  // of a block, or of each entry of a list
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

template <class Block>
std::vector<Declared> declaredMembers();

template <class T>
Declared declare(std::string_view key, const Rule& rule) {
    if constexpr (IsOptional<T>::value) {
        return declare<typename T::value_type>(key, rule);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return {std::string(key), ValueKind::text, rule, {}};
    } else if constexpr (std::is_same_v<T, bool>) {
        return {std::string(key), ValueKind::flag, rule, {}};
    } else if constexpr (std::is_same_v<T, int>) {
        return {std::string(key), ValueKind::whole, rule, {}};
    } else if constexpr (std::is_same_v<T, double>) {
        return {std::string(key), ValueKind::number, rule, {}};
    } else if constexpr (IsList<T>::value) {
        return {std::string(key), ValueKind::list, rule,
                declaredMembers<typename T::value_type>()};
    } else {
        return {std::string(key), ValueKind::block, rule, declaredMembers<T>()};
    }
}

// The members of Block, in the order they are written.
template <class Block>
std::vector<Declared> declaredMembers() {
    std::vector<Declared> members;
    forEachMember<Block>([&](auto m) {
        using T = std::remove_cvref_t<decltype(std::declval<Block>().*m.out)>;
        members.push_back(declare<T>(m.key, m.rule));
    });
    return members;
}

// The largest value a rule allows, for whole numbers and figures.
inline double highest(const Rule& rule, int localYear) {
    return rule.maxYearsAhead ? localYear + *rule.maxYearsAhead : rule.max.value_or(0);
}

// ---- every member set --------------------------------------------------------

template <class Block>
void setEveryMember(Block& block, int localYear);

// Texts at their byte limit (or the first of their set), numbers at their
// maximum, flags true, one entry in each list. A text of a fixed form (the
// check code, the time, a letter, the ID) keeps the value it has.
template <class T>
void setValue(T& v, const Rule& rule, int localYear) {
    if constexpr (IsOptional<T>::value) {
        if (!v) v.emplace();
        setValue(*v, rule, localYear);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!rule.oneOf.empty()) v = std::string(rule.oneOf.front());
        else if (rule.limit > 0) v = std::string(rule.limit + rule.extraBytes, 'x');
    } else if constexpr (std::is_same_v<T, bool>) {
        v = true;
    } else if constexpr (std::is_same_v<T, int>) {
        v = static_cast<int>(highest(rule, localYear));
    } else if constexpr (std::is_same_v<T, double>) {
        v = rule.made == Made::roundWhole ? 1 : 1.5;
    } else if constexpr (IsList<T>::value) {
        if (v.empty()) v.emplace_back();
        for (auto& entry : v) setEveryMember(entry, localYear);
    } else {
        setEveryMember(v, localYear);
    }
}

template <class Block>
void setEveryMember(Block& block, int localYear) {
    forEachMember<Block>([&](auto m) { setValue(block.*m.out, m.rule, localYear); });
}

// ---- the rules a payload breaks ----------------------------------------------

template <class Block>
void findBreaks(const Block& block, int localYear, const std::string& where,
                std::vector<std::string>& breaks);

template <class T>
bool isSet(const T& v) {
    if constexpr (IsOptional<T>::value) return v.has_value();
    else if constexpr (std::is_same_v<T, std::string> || IsList<T>::value) return !v.empty();
    else if constexpr (std::is_arithmetic_v<T>) return v != 0;
    else return true;
}

template <class T>
void checkValue(const T& v, const Rule& rule, int localYear, const std::string& where,
                std::vector<std::string>& breaks) {
    const auto broken = [&](const std::string& why) { breaks.push_back(where + ": " + why); };
    if constexpr (IsOptional<T>::value) {
        if (v) checkValue(*v, rule, localYear, where, breaks);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (rule.limit > 0 && v.size() > rule.limit + rule.extraBytes)
            broken(std::to_string(v.size()) + " bytes");
        bool known = rule.oneOf.empty() || (v.empty() && rule.when != Written::always);
        for (std::string_view value : rule.oneOf) known = known || v == value;
        if (!known) broken("\"" + v + "\" is not one of its values");
    } else if constexpr (std::is_same_v<T, int>) {
        const bool leftOut = v == 0 && rule.when == Written::ifSet;
        if (!leftOut && (v < rule.min.value_or(v) || v > highest(rule, localYear)))
            broken(std::to_string(v) + " is out of range");
    } else if constexpr (std::is_same_v<T, double>) {
        if (rule.min && v < *rule.min) broken(std::to_string(v) + " is below its minimum");
        if (rule.made == Made::roundWhole && std::isfinite(v) && v != std::trunc(v))
            broken(std::to_string(v) + " is not whole");
    } else if constexpr (IsList<T>::value) {
        if (v.size() > rule.maxItems) broken(std::to_string(v.size()) + " entries");
        for (std::size_t i = 0; i < v.size(); ++i)
            findBreaks(v[i], localYear, where + "/" + std::to_string(i), breaks);
    } else if constexpr (!std::is_same_v<T, bool>) {
        bool any = false;
        forEachMember<T>([&](auto m) { any = any || isSet(v.*m.out); });
        if (rule.when == Written::ifSet && !any) broken("an empty block");
        findBreaks(v, localYear, where, breaks);
    }
}

template <class Block>
void findBreaks(const Block& block, int localYear, const std::string& where,
                std::vector<std::string>& breaks) {
    forEachMember<Block>([&](auto m) {
        checkValue(block.*m.out, m.rule, localYear, where + "/" + std::string(m.key), breaks);
    });
}

// Each member of the payload that its declared rule does not allow, as
// "/m/diskW: 20001 is out of range"; empty when there is none.
inline std::vector<std::string> ruleBreaks(const Payload& payload, int localYear) {
    std::vector<std::string> breaks;
    findBreaks(payload, localYear, "", breaks);
    return breaks;
}

}  // namespace velmora::testing
