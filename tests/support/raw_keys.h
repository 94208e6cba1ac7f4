// The keys the raw record's reader takes (scan/payload/raw_fields.h) as a
// tree, for the tests that hold other copies of the record's shape to it.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "scan/payload/raw_fields.h"

namespace velmora::testing {

struct ReaderKey {
    std::string key;
    bool optional = false;          // null or absence is its own default
    bool block = false;             // members: the block's keys
    bool listOfBlocks = false;      // members: each entry's keys
    std::vector<ReaderKey> members;
};

namespace raw_keys_detail {
template <class T>
struct Unwrapped {
    using type = T;
    static constexpr bool optional = false;
};
template <class T>
struct Unwrapped<std::optional<T>> {
    using type = T;
    static constexpr bool optional = true;
};
template <class T>
concept Block = requires { RawFieldsOf<T>::fields; };
}  // namespace raw_keys_detail

template <class Raw>
std::vector<ReaderKey> readerKeys() {
    using namespace raw_keys_detail;
    std::vector<ReaderKey> keys;
    forEachRawField<Raw>([&](const auto& f) {
        using Member = std::remove_cvref_t<decltype(std::declval<Raw>().*f.member)>;
        using Value = typename Unwrapped<Member>::type;
        using Entry = typename std::remove_cvref_t<decltype(f)>::entry;
        ReaderKey k{std::string(f.key), Unwrapped<Member>::optional, false, false, {}};
        if constexpr (Block<Value>) {
            k.block = true;
            k.members = readerKeys<Value>();
        } else if constexpr (Block<Entry>) {
            k.listOfBlocks = true;
            k.members = readerKeys<Entry>();
        }
        keys.push_back(std::move(k));
    });
    return keys;
}

}  // namespace velmora::testing
