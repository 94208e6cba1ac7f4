#include "scan/payload/raw_decode.h"

#include <cstdint>
#include <optional>
#include <span>

#include "scan/common/text.h"

namespace velmora {
namespace {

using Kind = JsonCursor::Kind;

// Where a value sits, for error texts: "sys" and "pcType" give "sys.pcType".
struct Where {
    std::string_view parent;
    std::string_view key;
};

const char* describe(Kind kind) {
    switch (kind) {
        case Kind::Object: return "an object";
        case Kind::Array: return "an array";
        case Kind::String: return "a string";
        case Kind::Number: return "a number";
        case Kind::True:
        case Kind::False: return "a boolean";
        case Kind::Null: return "null";
    }
    return "a value";
}

std::string name(Where where) {
    std::string text(where.parent);
    if (!text.empty()) text += '.';
    text += where.key;
    return text;
}

// The value at the cursor does not fit its member: skip it, and in strict
// mode remember why.
void typeError(JsonCursor& c, DecodeState& state, Where where, const std::string& found,
               const char* wanted) {
    c.skipValue();
    state.typeError = true;
    if (!state.tolerant && !state.error)
        state.error = Error::New("\"" + name(where) + "\" is " + found + ", not " + wanted);
}

void typeError(JsonCursor& c, DecodeState& state, Where where, Kind found,
               const char* wanted) {
    typeError(c, state, where, describe(found), wanted);
}

bool stopped(const DecodeState& state) { return !state.tolerant && state.error; }

// ---- scalar members --------------------------------------------------------

void readValue(JsonCursor& c, std::string& out, DecodeState& state, Where where) {
    const Kind kind = c.kind();
    if (kind == Kind::String) c.readString(out);
    else if (kind == Kind::Null) c.skipNull();
    else typeError(c, state, where, kind, "a string");
}

void readValue(JsonCursor& c, double& out, DecodeState& state, Where where) {
    const Kind kind = c.kind();
    if (kind == Kind::Number) {
        double value;
        if (c.readNumber(value)) {
            out = value;
        } else {
            state.typeError = true;
            if (!state.tolerant && !state.error)
                state.error = Error::New("\"" + name(where) +
                                         "\" is a number beyond the range of a double");
        }
    } else if (kind == Kind::Null) {
        c.skipNull();
    } else {
        typeError(c, state, where, kind, "a number");
    }
}

void readValue(JsonCursor& c, bool& out, DecodeState& state, Where where) {
    const Kind kind = c.kind();
    if (kind == Kind::True || kind == Kind::False) out = c.readBool();
    else if (kind == Kind::Null) c.skipNull();
    else typeError(c, state, where, kind, "a boolean");
}

void readValue(JsonCursor& c, ListValue& out, DecodeState&, Where) {
    out = RawDecoder::makeList(c.skipValue());
}

// ---- blocks ----------------------------------------------------------------

template <class S>
struct Field {
    std::string_view key;
    void (*read)(JsonCursor&, S&, DecodeState&, Where);
};

template <class S>
struct FieldMatch {
    const Field<S>* field = nullptr;
    bool exact = false;
};

template <class S>
FieldMatch<S> findField(std::span<const Field<S>> fields, std::string_view key) {
    for (const Field<S>& f : fields)
        if (f.key == key) return {&f, true};
    for (const Field<S>& f : fields)
        if (keyFoldEquals(key, f.key)) return {&f, false};
    return {};
}

// Fields that have an exact key somewhere in the object. A key that only
// differs in letter case counts for a field just when no exact key exists,
// wherever in the object that key stands.
template <class S>
std::uint32_t fieldsWithExactKey(JsonCursor objectStart, std::span<const Field<S>> fields) {
    std::uint32_t mask = 0;
    std::string scratch;
    std::string_view key;
    while (objectStart.nextMember(key, scratch)) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].key == key) mask |= std::uint32_t{1} << i;
        objectStart.skipValue();
    }
    return mask;
}

template <class S>
void readObject(JsonCursor& c, S& out, std::span<const Field<S>> fields,
                DecodeState& state, std::string_view parent) {
    c.enterObject();
    const JsonCursor start = c;
    std::optional<std::uint32_t> exactKeys;  // worked out on the first case variant
    std::string_view key;
    while (c.nextMember(key, state.keyScratch)) {
        const FieldMatch<S> match = findField(fields, key);
        bool use = match.field != nullptr;
        if (use && !match.exact) {
            if (!exactKeys) exactKeys = fieldsWithExactKey(start, fields);
            use = !(*exactKeys & (std::uint32_t{1} << (match.field - fields.data())));
        }
        if (!use) {
            c.skipValue();
            continue;
        }
        match.field->read(c, out, state, Where{parent, match.field->key});
        if (stopped(state)) return;
    }
}

template <class S>
std::span<const Field<S>> fieldsOf();

// A block member: an object, or null which leaves it as it is.
template <class S>
void readBlock(JsonCursor& c, S& out, DecodeState& state, Where where) {
    const Kind kind = c.kind();
    if (kind == Kind::Object) readObject(c, out, fieldsOf<S>(), state, where.key);
    else if (kind == Kind::Null) c.skipNull();
    else typeError(c, state, where, kind, "an object");
}

template <class T>
void readValue(JsonCursor& c, std::optional<T>& out, DecodeState& state, Where where);

template <class T>
void readAny(JsonCursor& c, T& out, DecodeState& state, Where where) {
    if constexpr (requires { readValue(c, out, state, where); })
        readValue(c, out, state, where);
    else
        readBlock(c, out, state, where);
}

// An optional member: null makes it absent; otherwise a value is read into
// it (on top of an earlier one, when the key came twice).
template <class T>
void readValue(JsonCursor& c, std::optional<T>& out, DecodeState& state, Where where) {
    if (c.kind() == Kind::Null) {
        c.skipNull();
        out.reset();
        return;
    }
    if (!out) out.emplace();
    readAny(c, *out, state, where);
}

template <auto Member>
struct MemberOf;
template <class S, class V, V S::*Member>
struct MemberOf<Member> {
    static void read(JsonCursor& c, S& s, DecodeState& state, Where where) {
        readAny(c, s.*Member, state, where);
    }
};

template <auto Member>
constexpr auto member = &MemberOf<Member>::read;

// ---- field tables ------------------------------------------------------------

const Field<rawSys> kSys[] = {
    {"mfr", member<&rawSys::Mfr>},       {"model", member<&rawSys::Model>},
    {"family", member<&rawSys::Family>}, {"pcType", member<&rawSys::PCType>},
    {"chassis", member<&rawSys::Chassis>},
};
const Field<rawOS> kOS[] = {
    {"name", member<&rawOS::Name>}, {"ver", member<&rawOS::Ver>},
    {"build", member<&rawOS::Build>}, {"disp", member<&rawOS::Disp>},
    {"ubr", member<&rawOS::UBR>},   {"arch", member<&rawOS::Arch>},
};
const Field<rawCPU> kCPU[] = {
    {"name", member<&rawCPU::Name>},       {"cores", member<&rawCPU::Cores>},
    {"threads", member<&rawCPU::Threads>}, {"mhz", member<&rawCPU::MHz>},
};
const Field<rawRAM> kRAM[] = {
    {"gb", member<&rawRAM::GB>},
    {"slots", member<&rawRAM::Slots>},
    {"sticks", member<&rawRAM::Sticks>},
};
const Field<rawStick> kStick[] = {
    {"gb", member<&rawStick::GB>},     {"mhz", member<&rawStick::MHz>},
    {"type", member<&rawStick::Type>}, {"mfr", member<&rawStick::Mfr>},
};
const Field<rawGPU> kGPU[] = {
    {"name", member<&rawGPU::Name>},
    {"vram", member<&rawGPU::VRAM>},
};
const Field<rawDisk> kDisk[] = {
    {"model", member<&rawDisk::Model>}, {"media", member<&rawDisk::Media>},
    {"bus", member<&rawDisk::Bus>},     {"gb", member<&rawDisk::GB>},
    {"health", member<&rawDisk::Health>}, {"num", member<&rawDisk::Num>},
};
const Field<rawVol> kVol[] = {
    {"l", member<&rawVol::L>},     {"gb", member<&rawVol::GB>},
    {"free", member<&rawVol::Free>}, {"sys", member<&rawVol::Sys>},
    {"dt", member<&rawVol::DT>},   {"pok", member<&rawVol::POK>},
    {"dn", member<&rawVol::DN>},   {"dbus", member<&rawVol::DBus>},
};
const Field<rawBat> kBat[] = {
    {"design", member<&rawBat::Design>},
    {"full", member<&rawBat::Full>},
    {"cycles", member<&rawBat::Cycles>},
};
// The health block's keys, as health_figures.h declares them.
#define VELMORA_RAW_FIGURE(name, key, rule) {key, member<&rawM::name>},
#define VELMORA_RAW_FLAG(name, key) {key, member<&rawM::name>},
const Field<rawM> kM[] = {VELMORA_HEALTH_MEMBERS(VELMORA_RAW_FIGURE, VELMORA_RAW_FLAG)};
#undef VELMORA_RAW_FIGURE
#undef VELMORA_RAW_FLAG
const Field<rawHW> kHW[] = {
    {"u", member<&rawHW::U>},
    {"g", member<&rawHW::G>},
};
const Field<rawScan> kScan[] = {
    {"sys", member<&rawScan::Sys>},     {"os", member<&rawScan::OS>},
    {"cpu", member<&rawScan::CPU>},     {"ram", member<&rawScan::RAM>},
    {"gpu", member<&rawScan::GPU>},     {"disks", member<&rawScan::Disks>},
    {"vols", member<&rawScan::Vols>},   {"bat", member<&rawScan::Bat>},
    {"sb", member<&rawScan::SB>},       {"tpm", member<&rawScan::TPM>},
    {"up", member<&rawScan::Up>},       {"m", member<&rawScan::M>},
    {"hw", member<&rawScan::HW>},
};

// fieldsWithExactKey keeps one bit per field.
static_assert(std::size(kM) <= 32 && std::size(kScan) <= 32);

template <> std::span<const Field<rawSys>> fieldsOf<rawSys>() { return kSys; }
template <> std::span<const Field<rawOS>> fieldsOf<rawOS>() { return kOS; }
template <> std::span<const Field<rawCPU>> fieldsOf<rawCPU>() { return kCPU; }
template <> std::span<const Field<rawRAM>> fieldsOf<rawRAM>() { return kRAM; }
template <> std::span<const Field<rawStick>> fieldsOf<rawStick>() { return kStick; }
template <> std::span<const Field<rawGPU>> fieldsOf<rawGPU>() { return kGPU; }
template <> std::span<const Field<rawDisk>> fieldsOf<rawDisk>() { return kDisk; }
template <> std::span<const Field<rawVol>> fieldsOf<rawVol>() { return kVol; }
template <> std::span<const Field<rawBat>> fieldsOf<rawBat>() { return kBat; }
template <> std::span<const Field<rawM>> fieldsOf<rawM>() { return kM; }
template <> std::span<const Field<rawHW>> fieldsOf<rawHW>() { return kHW; }
template <> std::span<const Field<rawScan>> fieldsOf<rawScan>() { return kScan; }

// A list entry that is a block: an object is read; anything else (null, a
// number, ...) leaves the entry empty.
template <class S>
void readEntry(JsonCursor& c, S& out, DecodeState& state) {
    if (c.kind() == Kind::Object) {
        readObject(c, out, fieldsOf<S>(), state, "");
    } else {
        c.skipValue();
        state.typeError = true;
    }
}

// Simple case folding of one character onto ASCII, enough for our ASCII key
// names: the long s folds to s and the Kelvin sign to k; no other non-ASCII
// character folds onto an ASCII letter.
char32_t foldToAscii(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + ('a' - 'A');
    if (cp == 0x017F) return 's';
    if (cp == 0x212A) return 'k';
    return cp;
}

}  // namespace

bool keyFoldEquals(std::string_view key, std::string_view name) {
    std::size_t i = 0, j = 0;
    while (i < key.size() && j < name.size()) {
        const Utf8Char ch = decodeUtf8(key, i);
        if (foldToAscii(ch.cp) != foldToAscii(static_cast<unsigned char>(name[j])))
            return false;
        i += ch.len;
        ++j;
    }
    return i == key.size() && j == name.size();
}

void RawDecoder::read(JsonCursor& c, rawScan& out, DecodeState& state) {
    readObject(c, out, fieldsOf<rawScan>(), state, "");
}
void RawDecoder::read(JsonCursor& c, rawCPU& out, DecodeState& state) { readEntry(c, out, state); }
void RawDecoder::read(JsonCursor& c, rawStick& out, DecodeState& state) { readEntry(c, out, state); }
void RawDecoder::read(JsonCursor& c, rawGPU& out, DecodeState& state) { readEntry(c, out, state); }
void RawDecoder::read(JsonCursor& c, rawDisk& out, DecodeState& state) { readEntry(c, out, state); }
void RawDecoder::read(JsonCursor& c, rawVol& out, DecodeState& state) { readEntry(c, out, state); }
void RawDecoder::read(JsonCursor& c, double& out, DecodeState& state) {
    readValue(c, out, state, Where{"", "entry"});
}

}  // namespace velmora
