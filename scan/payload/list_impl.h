// Implementation of list<T> (included by list.h).
#pragma once

#include "scan/common/text.h"
#include "scan/json/json_cursor.h"
#include "scan/payload/raw_decode.h"

namespace velmora {
namespace detail {

// Walks the entries of a list value, stopping after `limit` of them or when
// fn returns false.
template <class T, class Fn>
void walkEntries(ListValue value, std::size_t limit, Fn&& fn) {
    const std::string_view text = trimSpace(value.json());
    if (text.empty() || text == "null" || limit == 0) return;
    JsonCursor cursor(text);
    if (text.front() == '[') {
        // Array form: every element is an entry; wrong types only empty fields.
        DecodeState state;
        state.tolerant = true;
        cursor.enterArray();
        std::size_t count = 0;
        while (count < limit && cursor.nextElement()) {
            T entry{};
            RawDecoder::read(cursor, entry, state);
            ++count;
            fn(std::move(entry));
        }
        return;
    }
    // Single-value form: one entry, only when it reads without a type error.
    DecodeState state;
    T entry{};
    RawDecoder::read(cursor, entry, state);
    if (!state.typeError) fn(std::move(entry));
}

}  // namespace detail

template <class T>
std::vector<T> list(ListValue value, std::size_t limit) {
    std::vector<T> entries;
    detail::walkEntries<T>(value, limit, [&](T&& entry) { entries.push_back(std::move(entry)); });
    return entries;
}

template <class T, class Fn>
void forEachEntry(ListValue value, Fn&& fn) {
    detail::walkEntries<T>(value, std::numeric_limits<std::size_t>::max(), fn);
}

}  // namespace velmora
