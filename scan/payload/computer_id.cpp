#include "scan/payload/computer_id.h"

#include <string>

#include "scan/common/build_config.h"
#include "scan/common/hex.h"
#include "scan/common/sha256.h"
#include "scan/common/text.h"

namespace velmora {
namespace {

// A value some firmware ships in every unit of a model; it identifies nothing.
constexpr std::string_view kPlaceholderUUID =
    "03000200-0400-0500-0006-000700080009";

constexpr std::size_t kIdLength = 36;

bool isDashPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

bool isUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string usableID(std::string_view text) {
    std::string_view s = trimSpace(text);
    // Braces only come off after the blanks: "{ X }" stays unusable.
    while (!s.empty() && (s.front() == '{' || s.front() == '}')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == '{' || s.back() == '}')) {
        s.remove_suffix(1);
    }
    std::string id = toUpperSimple(s);
    if (id.size() != kIdLength) return {};

    // Byte-wise is enough: a byte of a non-ASCII character is never '-' or a
    // hex digit, so such text fails here whatever its characters are.
    for (std::size_t i = 0; i < kIdLength; ++i) {
        const char c = id[i];
        if (isDashPosition(i) ? c != '-' : !isUpperHex(c)) return {};
    }

    bool allSame = true;
    for (std::size_t i = 0; i < kIdLength; ++i) {
        if (!isDashPosition(i) && id[i] != id[0]) allSame = false;
    }
    if (allSame || id == kPlaceholderUUID) return {};
    return id;
}

std::string computerID(std::string_view u, std::string_view g) {
    std::string source;
    if (std::string id = usableID(u); !id.empty()) {
        source = "u|" + id;
    } else if (std::string fallback = usableID(g); !fallback.empty()) {
        source = "g|" + fallback;
    } else {
        return {};
    }
    const auto digest = sha256(std::string(kIdPrefix) + source);
    return toHex(digest.data(), digest.size() / 2);
}

}  // namespace velmora
