// Values of a JSON text found by JSON Pointer ("/a/0/b"), for the tests
// that hold the payload's JSON text and its schema together. The text must
// be checked JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/json/json_cursor.h"

namespace velmora::testing {

// The raw JSON text of the value at a JSON Pointer ("/a/0/b"), or nothing.
inline std::optional<std::string_view> valueAt(std::string_view json, std::string_view pointer) {
    JsonCursor cursor(json);
    std::string scratch;
    while (!pointer.empty()) {
        pointer.remove_prefix(1);  // the "/"
        const std::string_view token = pointer.substr(0, pointer.find('/'));
        pointer.remove_prefix(token.size());
        bool found = false;
        if (cursor.kind() == JsonCursor::Kind::Object) {
            cursor.enterObject();
            std::string_view key;
            while (!found && cursor.nextMember(key, scratch)) {
                found = key == token;
                if (!found) cursor.skipValue();
            }
        } else if (cursor.kind() == JsonCursor::Kind::Array) {
            cursor.enterArray();
            for (std::size_t i = 0; !found && cursor.nextElement(); ++i) {
                found = std::to_string(i) == token;
                if (!found) cursor.skipValue();
            }
        }
        if (!found) return std::nullopt;
    }
    return cursor.skipValue();
}

inline std::optional<double> numberAt(std::string_view json, std::string_view pointer) {
    const auto value = valueAt(json, pointer);
    double number = 0;
    if (!value || JsonCursor(*value).kind() != JsonCursor::Kind::Number ||
        !JsonCursor(*value).readNumber(number)) {
        return std::nullopt;
    }
    return number;
}

inline std::optional<std::string> textAt(std::string_view json, std::string_view pointer) {
    const auto value = valueAt(json, pointer);
    if (!value || JsonCursor(*value).kind() != JsonCursor::Kind::String) return std::nullopt;
    std::string text;
    JsonCursor(*value).readString(text);
    return text;
}

inline std::size_t elementCount(std::string_view json, std::string_view pointer) {
    const auto value = valueAt(json, pointer);
    if (!value || JsonCursor(*value).kind() != JsonCursor::Kind::Array) return 0;
    JsonCursor cursor(*value);
    cursor.enterArray();
    std::size_t count = 0;
    for (; cursor.nextElement(); ++count) cursor.skipValue();
    return count;
}

// The keys of the object at `pointer`, in order; empty when it is no object.
inline std::vector<std::string> keysAt(std::string_view json, std::string_view pointer) {
    std::vector<std::string> keys;
    const auto value = valueAt(json, pointer);
    if (!value || JsonCursor(*value).kind() != JsonCursor::Kind::Object) return keys;
    JsonCursor cursor(*value);
    cursor.enterObject();
    std::string scratch;
    std::string_view key;
    while (cursor.nextMember(key, scratch)) {
        keys.emplace_back(key);
        cursor.skipValue();
    }
    return keys;
}

// The texts of the array at `pointer`, in order.
inline std::vector<std::string> textsAt(std::string_view json, std::string_view pointer) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < elementCount(json, pointer); ++i) {
        const auto text = textAt(json, std::string(pointer) + "/" + std::to_string(i));
        texts.push_back(text.value_or("(not a text)"));
    }
    return texts;
}

}  // namespace velmora::testing
