#include "scan/app/type_name.h"

namespace velmora {
namespace {

bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_';
}

// <length><identifier> at the front of `in`, consumed; nullopt when there is
// none. A leading zero or a name the demangler treats specially is refused.
std::optional<std::string_view> takeSourceName(std::string_view& in) {
    std::size_t digits = 0;
    std::size_t length = 0;
    while (digits < in.size() && in[digits] >= '0' && in[digits] <= '9') {
        length = length * 10 + static_cast<std::size_t>(in[digits] - '0');
        if (++digits > 4 || length == 0) return std::nullopt;
    }
    if (digits == 0 || length > in.size() - digits) return std::nullopt;
    const std::string_view name = in.substr(digits, length);
    for (const char c : name) {
        if (!isIdentifierChar(c)) return std::nullopt;
    }
    if (name.starts_with("_GLOBAL_")) return std::nullopt;
    in.remove_prefix(digits + length);
    return name;
}

// One name with its ABI tags ("3abcB5cxx11" -> "abc[abi:cxx11]"), appended.
bool appendUnqualified(std::string_view& in, std::string& out) {
    const auto name = takeSourceName(in);
    if (!name) return false;
    out += *name;
    while (in.starts_with('B')) {
        in.remove_prefix(1);
        const auto tag = takeSourceName(in);
        if (!tag) return false;
        out += "[abi:";
        out += *tag;
        out += ']';
    }
    return true;
}

}  // namespace

std::optional<std::string> readableTypeName(std::string_view in) {
    std::string out;
    const bool nested = in.starts_with('N');
    if (nested) in.remove_prefix(1);
    if (in.starts_with("St")) {
        in.remove_prefix(2);
        out = "std::";
    }
    if (!appendUnqualified(in, out)) return std::nullopt;
    if (nested) {
        while (!in.starts_with('E')) {
            out += "::";
            if (!appendUnqualified(in, out)) return std::nullopt;
        }
        in.remove_prefix(1);
    }
    if (!in.empty()) return std::nullopt;
    return out;
}

}  // namespace velmora
