// Each member of the Payload declared once, block by block, in the order it
// is written: its JSON key, the Payload member that holds it, the rule its
// value keeps, when it is written and, for a member made from one raw member
// by one normaliser, that raw member. The builder fills those members from
// here, the JSON writer walks the tables, and the tests hold the schema and
// the fuzz target's range property to them. Members that need more than one
// normaliser (drive kinds, bus names, sums, the type rule) are filled by plain
// code in the builder; their rule still says what they may hold.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "scan/payload/records.h"
#include "scan/payload/storage.h"

namespace velmora {

enum class Written : unsigned char {
    always,         // even when empty, 0 or false
    ifSet,          // a text not empty, a number not 0, a list or block not empty
    ifPresent,      // an optional when present, also when 0 or false
    ifTrue,         // a boolean that is true
    nullWhenEmpty,  // a list always written, null when empty
};

// How the builder makes the member from its raw member.
enum class Made : unsigned char {
    byCode,      // plain code in the builder
    clean,       // clean(raw, limit)
    clampInt,    // clampInt(raw, max)
    round1,      // round1(raw)
    roundWhole,  // whole number, halves away from zero, kept as a floating number
    inRange,     // inRange(raw, min, max): absent outside the bounds
    copy,        // as read
};

struct Rule {
    Written when = Written::always;
    Made made = Made::byCode;
    std::size_t limit = 0;                      // texts: the byte limit of clean
    std::size_t extraBytes = 0;                 // texts: bytes added after the cut
    std::optional<double> min{}, max{};         // numbers, inclusive
    std::optional<int> maxYearsAhead{};         // max: the local year of the check plus this
    std::optional<double> maxEach{};            // sums: the bound of each entry
    std::span<const std::string_view> oneOf{};  // texts from a fixed set
    std::size_t maxItems = 0;                   // lists
};

// The declaration of one member; RawPtr is a pointer to the raw member the
// builder reads, or nullptr_t when plain code fills it.
template <class Out, class T, class RawPtr = std::nullptr_t>
struct Member {
    std::string_view key;
    T Out::*out;
    Rule rule;
    RawPtr raw{};
};

template <class Out, class T>
constexpr Member<Out, T> member(std::string_view key, T Out::*out, Rule rule) {
    return {key, out, rule};
}
template <class Out, class T, class Raw, class R>
constexpr Member<Out, T, R Raw::*> member(std::string_view key, T Out::*out, Rule rule,
                                          R Raw::*raw) {
    return {key, out, rule, raw};
}

// ---- rules -------------------------------------------------------------------

constexpr int kMaxWhole = std::numeric_limits<int>::max();

constexpr Rule always() { return {}; }
constexpr Rule ifPresent() { return {.when = Written::ifPresent}; }
constexpr Rule cleaned(std::size_t limit, Written when = Written::ifSet) {
    return {.when = when, .made = Made::clean, .limit = limit};
}
// Filled by plain code: a text within `limit` bytes, a whole number within
// its bounds; neither is written when empty or 0.
constexpr Rule text(std::size_t limit) { return {.when = Written::ifSet, .limit = limit}; }
constexpr Rule whole(double min, double max) {
    return {.when = Written::ifSet, .min = min, .max = max};
}
constexpr Rule oneOf(std::span<const std::string_view> values, Written when) {
    return {.when = when, .oneOf = values};
}
// A count held at its bound; 0 is not written.
constexpr Rule clamped(int max) {
    return {.when = Written::ifSet, .made = Made::clampInt, .min = 1, .max = max};
}
constexpr Rule sum(double min, double maxEach) {
    return {.when = Written::ifSet, .min = min, .max = kMaxWhole, .maxEach = maxEach};
}
constexpr Rule rounded1(Written when) { return {.when = when, .made = Made::round1}; }
constexpr Rule figure(double min, double max) {
    return {.when = Written::ifPresent, .made = Made::inRange, .min = min, .max = max};
}
constexpr Rule figureToYearAhead(double min, int years) {
    return {.when = Written::ifPresent, .made = Made::inRange, .min = min,
            .maxYearsAhead = years};
}
constexpr Rule flag() { return {.when = Written::ifPresent, .made = Made::copy}; }
constexpr Rule listOf(std::size_t maxItems, Written when) {
    return {.when = when, .maxItems = maxItems};
}

inline constexpr std::string_view kSysTypes[] = {"desktop", "laptop", "aio", "unknown"};
inline constexpr std::string_view kDiskKinds[] = {"SSD", "HDD", "Unknown"};
inline constexpr std::string_view kVolPlaces[] = {"net", "virt", "ext", "int"};

inline constexpr std::size_t kMaxSticks = 16;
inline constexpr std::size_t kMaxGPUs = 4;

// ---- the tables --------------------------------------------------------------

template <class Block>
struct MembersOf;

template <>
struct MembersOf<Sys> {
    static constexpr auto members = std::tuple{
        member("mfr", &Sys::Mfr, cleaned(40), &rawSys::Mfr),
        member("model", &Sys::Model, cleaned(60), &rawSys::Model),
        member("fam", &Sys::Fam, cleaned(40), &rawSys::Family),
        member("type", &Sys::Type, oneOf(kSysTypes, Written::always)),
    };
};

template <>
struct MembersOf<OS> {
    static constexpr auto members = std::tuple{
        member("name", &OS::Name, cleaned(60), &rawOS::Name),
        member("ver", &OS::Ver, cleaned(20), &rawOS::Ver),
        // then "." and the update revision, at most the largest whole number
        member("build", &OS::Build,
               Rule{.when = Written::ifSet, .made = Made::clean, .limit = 10,
                    .extraBytes = 1 + std::numeric_limits<int>::digits10 + 1},
               &rawOS::Build),
        member("disp", &OS::Disp, cleaned(10), &rawOS::Disp),
        member("arch", &OS::Arch, cleaned(12), &rawOS::Arch),
    };
};

// Name and clock from the first processor entry; the rest over all entries.
template <>
struct MembersOf<CPU> {
    static constexpr auto members = std::tuple{
        member("name", &CPU::Name, cleaned(70), &rawCPU::Name),
        member("cores", &CPU::Cores, sum(1, 512)),
        member("threads", &CPU::Threads, sum(1, 1024)),
        member("mhz", &CPU::MHz, clamped(10000), &rawCPU::MHz),
        member("n", &CPU::N, whole(2, kMaxWhole)),  // entries, when more than one
    };
};

template <>
struct MembersOf<Stick> {
    static constexpr auto members = std::tuple{
        member("gb", &Stick::GB, rounded1(Written::always), &rawStick::GB),
        member("mhz", &Stick::MHz, clamped(20000), &rawStick::MHz),
        member("type", &Stick::Type, cleaned(8), &rawStick::Type),
        member("mfr", &Stick::Mfr, cleaned(20), &rawStick::Mfr),
    };
};

template <>
struct MembersOf<RAM> {
    static constexpr auto members = std::tuple{
        member("gb", &RAM::GB, rounded1(Written::always), &rawRAM::GB),
        member("slots", &RAM::Slots, clamped(64), &rawRAM::Slots),
        member("sticks", &RAM::Sticks, listOf(kMaxSticks, Written::ifSet)),
    };
};

// An adapter without a name is not kept.
template <>
struct MembersOf<GPU> {
    static constexpr auto members = std::tuple{
        member("name", &GPU::Name, cleaned(70, Written::always), &rawGPU::Name),
        member("vram", &GPU::VRAM, rounded1(Written::ifSet), &rawGPU::VRAM),
    };
};

template <>
struct MembersOf<Disk> {
    static constexpr auto members = std::tuple{
        member("model", &Disk::Model, cleaned(50), &rawDisk::Model),
        member("kind", &Disk::Kind, oneOf(kDiskKinds, Written::always)),
        member("bus", &Disk::Bus, text(12)),  // busName
        member("gb", &Disk::GB, Rule{.made = Made::roundWhole}, &rawDisk::GB),
        member("health", &Disk::Health, cleaned(12), &rawDisk::Health),
    };
};

template <>
struct MembersOf<Vol> {
    static constexpr auto members = std::tuple{
        member("l", &Vol::L, always()),  // a letter and ":"
        member("gb", &Vol::GB, rounded1(Written::always), &rawVol::GB),
        member("free", &Vol::Free, rounded1(Written::always), &rawVol::Free),
        member("sys", &Vol::Sys, Rule{.when = Written::ifTrue, .made = Made::copy}, &rawVol::Sys),
        member("kind", &Vol::Kind, oneOf(kDiskKinds, Written::ifSet)),
        member("bus", &Vol::Bus, text(12)),
        member("loc", &Vol::Loc, oneOf(kVolPlaces, Written::ifSet)),
        member("d", &Vol::D, whole(1, kMaxDrives)),  // position in disks
    };
};

template <>
struct MembersOf<Bat> {
    static constexpr auto members = std::tuple{
        member("design", &Bat::Design, clamped(1000000), &rawBat::Design),
        member("full", &Bat::Full, clamped(1000000), &rawBat::Full),
        member("cycles", &Bat::Cycles, clamped(100000), &rawBat::Cycles),
    };
};

#define VELMORA_FIGURE(name, key, rule) member(key, &M::name, rule, &rawM::name),
#define VELMORA_FLAG(name, key) member(key, &M::name, flag(), &rawM::name),
template <>
struct MembersOf<M> {
    static constexpr auto members =
        std::tuple{VELMORA_HEALTH_MEMBERS(VELMORA_FIGURE, VELMORA_FLAG)};
};
#undef VELMORA_FIGURE
#undef VELMORA_FLAG

template <>
struct MembersOf<Payload> {
    static constexpr auto members = std::tuple{
        member("v", &Payload::V, Rule{.min = 1, .max = 1}),  // the format version
        member("c", &Payload::Code, always()),               // six digits
        member("t", &Payload::T, always()),                  // RFC 3339, UTC
        member("sys", &Payload::Sys, always()),
        member("os", &Payload::OS, always()),
        member("cpu", &Payload::CPU, always()),
        member("ram", &Payload::RAM, always()),
        member("gpu", &Payload::GPU, listOf(kMaxGPUs, Written::nullWhenEmpty)),
        member("disks", &Payload::Disks, listOf(kMaxDrives, Written::nullWhenEmpty)),
        member("vols", &Payload::Vols, listOf(kMaxVolumeEntries, Written::nullWhenEmpty)),
        member("bat", &Payload::Bat, ifPresent()),
        member("sb", &Payload::SB, Rule{.when = Written::ifPresent, .made = Made::copy},
               &rawScan::SB),
        member("tpm", &Payload::TPM, text(8)),
        member("up", &Payload::Up, Rule{.when = Written::ifPresent, .min = 0}),  // hours
        member("m", &Payload::M, Rule{.when = Written::ifSet}),  // dropped when empty
        member("cid", &Payload::CID, Rule{.when = Written::ifSet}),  // 32 hexadecimal digits
    };
};

// One declared member as constants of its own type, so that code reading it
// is compiled for that member alone and the tables never reach the program.
template <class Block, std::size_t I>
struct MemberAt {
    static constexpr const auto& declared = std::get<I>(MembersOf<Block>::members);
    static constexpr std::string_view key = declared.key;
    static constexpr auto out = declared.out;
    static constexpr Rule rule = declared.rule;
    static constexpr auto raw = declared.raw;
};

// Calls f(MemberAt<Block, I>{}) for each member of Block, in order.
template <class Block, class F>
constexpr void forEachMember(F&& f) {
    constexpr std::size_t count = std::tuple_size_v<decltype(MembersOf<Block>::members)>;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(MemberAt<Block, I>{}), ...);
    }(std::make_index_sequence<count>{});
}

// The rule declared for a member, for the plain code that fills it.
template <class Block, class T>
constexpr Rule ruleOf(T Block::*out) {
    Rule found{};
    forEachMember<Block>([&](auto m) {
        if constexpr (std::is_same_v<std::remove_const_t<decltype(m.out)>, T Block::*>)
            if (m.out == out) found = m.rule;
    });
    return found;
}

}  // namespace velmora
