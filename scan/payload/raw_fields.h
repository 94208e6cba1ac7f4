// The keys of the raw scan record, block by block: each key with the member
// of the raw block that the reader puts its value in. The reader
// (raw_decode.cpp) takes its field tables from here, and the tests hold
// other copies of the record's shape to them: the collector's default
// record and the fuzz dictionary. A block member is a block with fields of
// its own here; a list value names the type of its entries, which list<T>
// (list.h) reads.
#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>

#include "scan/payload/health_figures.h"
#include "scan/payload/records.h"

namespace velmora {

// Entry is the type of a list value's entries (void for other members).
template <class Raw, class T, class Entry = void>
struct RawField {
    using entry = Entry;
    std::string_view key;
    T Raw::*member;
};

template <class Raw, class T>
constexpr RawField<Raw, T> field(std::string_view key, T Raw::*member) {
    return {key, member};
}
template <class Entry, class Raw>
constexpr RawField<Raw, ListValue, Entry> listField(std::string_view key, ListValue Raw::*member) {
    return {key, member};
}

template <class Raw>
struct RawFieldsOf;

template <>
struct RawFieldsOf<rawSys> {
    static constexpr auto fields = std::tuple{
        field("mfr", &rawSys::Mfr),       field("model", &rawSys::Model),
        field("family", &rawSys::Family), field("pcType", &rawSys::PCType),
        listField<double>("chassis", &rawSys::Chassis),
    };
};

template <>
struct RawFieldsOf<rawOS> {
    static constexpr auto fields = std::tuple{
        field("name", &rawOS::Name),   field("ver", &rawOS::Ver), field("build", &rawOS::Build),
        field("disp", &rawOS::Disp),   field("ubr", &rawOS::UBR), field("arch", &rawOS::Arch),
    };
};

template <>
struct RawFieldsOf<rawCPU> {
    static constexpr auto fields = std::tuple{
        field("name", &rawCPU::Name),       field("cores", &rawCPU::Cores),
        field("threads", &rawCPU::Threads), field("mhz", &rawCPU::MHz),
    };
};

template <>
struct RawFieldsOf<rawRAM> {
    static constexpr auto fields = std::tuple{
        field("gb", &rawRAM::GB),
        field("slots", &rawRAM::Slots),
        listField<rawStick>("sticks", &rawRAM::Sticks),
    };
};

template <>
struct RawFieldsOf<rawStick> {
    static constexpr auto fields = std::tuple{
        field("gb", &rawStick::GB),     field("mhz", &rawStick::MHz),
        field("type", &rawStick::Type), field("mfr", &rawStick::Mfr),
    };
};

template <>
struct RawFieldsOf<rawGPU> {
    static constexpr auto fields = std::tuple{
        field("name", &rawGPU::Name),
        field("vram", &rawGPU::VRAM),
    };
};

template <>
struct RawFieldsOf<rawDisk> {
    static constexpr auto fields = std::tuple{
        field("model", &rawDisk::Model),   field("media", &rawDisk::Media),
        field("bus", &rawDisk::Bus),       field("gb", &rawDisk::GB),
        field("health", &rawDisk::Health), field("num", &rawDisk::Num),
    };
};

template <>
struct RawFieldsOf<rawVol> {
    static constexpr auto fields = std::tuple{
        field("l", &rawVol::L),     field("gb", &rawVol::GB),   field("free", &rawVol::Free),
        field("sys", &rawVol::Sys), field("dt", &rawVol::DT),   field("pok", &rawVol::POK),
        field("dn", &rawVol::DN),   field("dbus", &rawVol::DBus),
    };
};

template <>
struct RawFieldsOf<rawBat> {
    static constexpr auto fields = std::tuple{
        field("design", &rawBat::Design),
        field("full", &rawBat::Full),
        field("cycles", &rawBat::Cycles),
    };
};

// The health block's keys, as health_figures.h declares them.
#define VELMORA_RAW_FIGURE(name, key, rule) field(key, &rawM::name),
#define VELMORA_RAW_FLAG(name, key) field(key, &rawM::name),
template <>
struct RawFieldsOf<rawM> {
    static constexpr auto fields =
        std::tuple{VELMORA_HEALTH_MEMBERS(VELMORA_RAW_FIGURE, VELMORA_RAW_FLAG)};
};
#undef VELMORA_RAW_FIGURE
#undef VELMORA_RAW_FLAG

template <>
struct RawFieldsOf<rawHW> {
    static constexpr auto fields = std::tuple{
        field("u", &rawHW::U),
        field("g", &rawHW::G),
    };
};

template <>
struct RawFieldsOf<rawScan> {
    static constexpr auto fields = std::tuple{
        field("sys", &rawScan::Sys),
        field("os", &rawScan::OS),
        listField<rawCPU>("cpu", &rawScan::CPU),
        field("ram", &rawScan::RAM),
        listField<rawGPU>("gpu", &rawScan::GPU),
        listField<rawDisk>("disks", &rawScan::Disks),
        listField<rawVol>("vols", &rawScan::Vols),
        field("bat", &rawScan::Bat),
        field("sb", &rawScan::SB),
        field("tpm", &rawScan::TPM),
        field("up", &rawScan::Up),
        field("m", &rawScan::M),
        field("hw", &rawScan::HW),
    };
};

// The number of keys of a block.
template <class Raw>
constexpr std::size_t kRawFieldCount = std::tuple_size_v<decltype(RawFieldsOf<Raw>::fields)>;

// Calls f(field) for each field of Raw, in order.
template <class Raw, class F>
constexpr void forEachRawField(F&& f) {
    std::apply([&](const auto&... each) { (f(each), ...); }, RawFieldsOf<Raw>::fields);
}

}  // namespace velmora
