#include "scan/payload/raw_decode.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

#include "scan/common/text.h"
#include "scan/payload/raw_fields.h"

namespace velmora {
namespace {

using Kind = JsonCursor::Kind;

// Where a value sits, for error texts: "sys" and "pcType" give "sys.pcType".
struct Where {
    // Key of the directly enclosing block only; empty for members of the scan record and of list
    // entries.
    std::string_view parent;
    std::string_view key;
};

// True and False share one text because an error speaks of the type, not the value.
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
    // Reached only when no case above matched.
    return "a value";
}

// An empty parent adds no dot, so {"", "cpu"} gives "cpu" and not ".cpu".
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
    // Skipped in both modes, so tolerant reading can go on with the next member. The flag is also
    // set in both, while the message is kept only in strict mode and only for the first mismatch.
    c.skipValue();
    state.typeError = true;
    if (!state.tolerant && !state.error)
        state.error = Error::New("\"" + name(where) + "\" is " + found + ", not " + wanted);
}

void typeError(JsonCursor& c, DecodeState& state, Where where, Kind found,
               const char* wanted) {
    typeError(c, state, where, describe(found), wanted);
}

// Is never true in tolerant mode, whatever mismatches were seen.
bool stopped(const DecodeState& state) { return !state.tolerant && state.error; }

// ---- scalar members --------------------------------------------------------

void readValue(JsonCursor& c, std::string& out, DecodeState& state, Where where) {
    const Kind kind = c.kind();
    // Null is no type error: it leaves out as it was, which matters when the key came earlier with
    // a real value.
    if (kind == Kind::String) c.readString(out);
    else if (kind == Kind::Null) c.skipNull();
    else typeError(c, state, where, kind, "a string");
}

void readValue(JsonCursor& c, double& out, DecodeState& state, Where where) {
    const Kind kind = c.kind();
    if (kind == Kind::Number) {
        // Read into a local first, so a number such as 1e999, valid JSON but too large for a
        // double, leaves out unchanged.
        double value;
        if (c.readNumber(value)) {
            out = value;
        } else {
            // Nothing is skipped on this path: tolerant reading relies on readNumber having moved
            // past the number even though it failed.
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
    // Only the JSON literals count; 1 or "true" is a type error.
    if (kind == Kind::True || kind == Kind::False) out = c.readBool();
    else if (kind == Kind::Null) c.skipNull();
    else typeError(c, state, where, kind, "a boolean");
}

void readValue(JsonCursor& c, ListValue& out, DecodeState&, Where) {
    // Accepts a value of any kind, even null or an object, without a type error. Only the text
    // span is kept, so it costs no copy and is valid as long as the input bytes are; a repeated
    // key replaces the earlier span.
    out = RawDecoder::makeList(c.skipValue());
}

// ---- blocks ----------------------------------------------------------------

template <class S>
struct Field {
    // The function pointer hides the member's type, so one table can mix strings, numbers, lists
    // and nested blocks.
    std::string_view key;
    void (*read)(JsonCursor&, S&, DecodeState&, Where);
};

template <class S>
struct FieldMatch {
    // Null means the key is unknown and its value is to be skipped.
    const Field<S>* field = nullptr;
    bool exact = false;
};

template <class S>
FieldMatch<S> findField(std::span<const Field<S>> fields, std::string_view key) {
    // Exact matches are tried over the whole table before any case folding, so a folded match can
    // never hide an exact one. With the key "GB", the first loop finds nothing and the second
    // returns the "gb" row with exact false.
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
    // The cursor came in by value, so this walk does not move the caller's. Bit i stands for
    // fields[i]: a stick with "gb" and "type" sets bits 0 and 2, giving 5. Unknown keys set no
    // bit.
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

// The cursor must stand on an object, since the kind is not tested here. A repeated key is read
// again over the earlier value. After a strict error the function returns in the middle of the
// object, so the cursor is of no further use.
template <class S>
void readObject(JsonCursor& c, S& out, std::span<const Field<S>> fields,
                DecodeState& state, std::string_view parent) {
    c.enterObject();
    // Copied just inside the object, so the exact-key walk sees members both before and after the
    // case variant.
    const JsonCursor start = c;
    std::optional<std::uint32_t> exactKeys;  // worked out on the first case variant
    std::string_view key;
    while (c.nextMember(key, state.keyScratch)) {
        const FieldMatch<S> match = findField(fields, key);
        bool use = match.field != nullptr;
        if (use && !match.exact) {
            // Done at most once per object, and not at all when the known keys are spelled
            // exactly, so the usual input is walked once.
            if (!exactKeys) exactKeys = fieldsWithExactKey(start, fields);
            // The pointer difference is the row's index and so its bit. {"GB":8,"gb":16} gives 16
            // in either order, because "GB" is skipped; {"GB":8} alone gives 8.
            use = !(*exactKeys & (std::uint32_t{1} << (match.field - fields.data())));
        }
        if (!use) {
            c.skipValue();
            continue;
        }
        // Passes the table's key, not the one from the input: it is a literal that stays valid
        // while nested objects reuse state.keyScratch, and error texts then show one spelling.
        match.field->read(c, out, state, Where{parent, match.field->key});
        if (stopped(state)) return;
    }
}

// Only declared here; the specializations below the tables supply the rows, so the templates can
// stand ahead of them.
template <class S>
std::span<const Field<S>> fieldsOf();

// A block member: an object, or null which leaves it as it is.
template <class S>
void readBlock(JsonCursor& c, S& out, DecodeState& state, Where where) {
    const Kind kind = c.kind();
    // The block's own key becomes the parent of its members, and the outer parent is dropped, so
    // names in errors have at most two parts.
    if (kind == Kind::Object) readObject(c, out, fieldsOf<S>(), state, where.key);
    else if (kind == Kind::Null) c.skipNull();
    else typeError(c, state, where, kind, "an object");
}

// Has to stand before readAny: the requires test there must find this overload, or optional
// members would be taken for blocks.
template <class T>
void readValue(JsonCursor& c, std::optional<T>& out, DecodeState& state, Where where);

template <class T>
void readAny(JsonCursor& c, T& out, DecodeState& state, Where where) {
    // Strings, doubles, bools, lists and optionals have a readValue; other types fall through to
    // readBlock and therefore need a field table. The parameters are non-const references, so no
    // conversion can pick a wrong overload.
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
    // Emplaced only when absent, so repeated blocks merge: "bat" given first with full 40 and then
    // with cycles 9 ends with both. A null in between would reset it and lose the 40.
    if (!out) out.emplace();
    readAny(c, *out, state, where);
}

template <auto Member>
struct MemberOf;
// Takes the struct and value types apart from the member pointer, giving each member a plain
// function with the signature Field::read wants.
template <class S, class V, V S::*Member>
struct MemberOf<Member> {
    static void read(JsonCursor& c, S& s, DecodeState& state, Where where) {
        readAny(c, s.*Member, state, where);
    }
};

template <auto Member>
constexpr auto member = &MemberOf<Member>::read;

// ---- field tables ------------------------------------------------------------

// Each block's table, made from its keys in raw_fields.h.
template <class S, std::size_t... I>
constexpr auto makeFields(std::index_sequence<I...>) {
    constexpr const auto& declared = RawFieldsOf<S>::fields;
    return std::array<Field<S>, sizeof...(I)>{
        Field<S>{std::get<I>(declared).key, member<std::get<I>(declared).member>}...};
}

template <class S>
constexpr auto kFields = makeFields<S>(std::make_index_sequence<kRawFieldCount<S>>{});

template <class S>
std::span<const Field<S>> fieldsOf() {
    // fieldsWithExactKey keeps one bit per field.
    static_assert(kRawFieldCount<S> <= 32);
    return kFields<S>;
}

// A list entry that is a block: an object is read; anything else (null, a
// number, ...) leaves the entry empty.
template <class S>
void readEntry(JsonCursor& c, S& out, DecodeState& state) {
    // Null counts as a mismatch here, unlike in readBlock. Only the flag is set, with no error
    // text, so this case does not stop a strict read. The empty parent makes member errors read
    // "gb" alone.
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

// Walks key by decoded character and name by byte, so name must be ASCII. A key spelling "diskW"
// with the long s has 6 bytes against 5, yet both indexes reach their ends together.
bool keyFoldEquals(std::string_view key, std::string_view name) {
    std::size_t i = 0, j = 0;
    while (i < key.size() && j < name.size()) {
        const Utf8Char ch = decodeUtf8(key, i);
        if (foldToAscii(ch.cp) != foldToAscii(static_cast<unsigned char>(name[j])))
            return false;
        i += ch.len;
        ++j;
    }
    // Both must be used up, otherwise "g" would match "gb".
    return i == key.size() && j == name.size();
}

// Expects the caller to have made sure that the cursor is on an object.
void RawDecoder::read(JsonCursor& c, rawScan& out, DecodeState& state) {
    readObject(c, out, fieldsOf<rawScan>(), state, "");
}
// The list entry overloads go through readEntry, so an entry of another kind is skipped and
// flagged instead of being entered as an object.
void RawDecoder::read(JsonCursor& c, rawCPU& out, DecodeState& state) { readEntry(c, out, state); }
void RawDecoder::read(JsonCursor& c, rawStick& out, DecodeState& state) { readEntry(c, out, state); }
void RawDecoder::read(JsonCursor& c, rawGPU& out, DecodeState& state) { readEntry(c, out, state); }
void RawDecoder::read(JsonCursor& c, rawDisk& out, DecodeState& state) { readEntry(c, out, state); }
void RawDecoder::read(JsonCursor& c, rawVol& out, DecodeState& state) { readEntry(c, out, state); }
void RawDecoder::read(JsonCursor& c, double& out, DecodeState& state) {
    // A bare number has no key, so "entry" takes its place in error texts.
    readValue(c, out, state, Where{"", "entry"});
}

}  // namespace velmora
