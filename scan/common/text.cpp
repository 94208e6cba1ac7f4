#include "scan/common/text.h"

#include <algorithm>
#include <cstdint>

#include "scan/common/unicode_tables.h"

namespace velmora {

namespace {

namespace ut = unicode_tables;

// Finds the run that may hold cp and applies its delta; cp unchanged when no
// run covers it.
char32_t mapCase(const ut::CaseRun* runs, std::size_t count, char32_t cp) {
    const ut::CaseRun* end = runs + count;
    const ut::CaseRun* it = std::upper_bound(
        runs, end, cp,
        [](char32_t c, const ut::CaseRun& r) { return c < r.lo; });
    if (it == runs) return cp;
    const ut::CaseRun& r = *(it - 1);
    const char32_t offset = cp - r.lo;
    if (offset > r.span || offset % r.stride != 0) return cp;
    return static_cast<char32_t>(static_cast<std::int32_t>(cp) + r.delta);
}

template <char32_t (*Map)(char32_t)>
std::string mapText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Char c = decodeUtf8(s, i);
        if (c.cp == kReplacementChar && c.len == 1) {
            out.push_back(s[i]);  // an invalid byte stays as it was
        } else {
            appendUtf8(out, Map(c.cp));
        }
        i += c.len;
    }
    return out;
}

}  // namespace

bool isUnicodeSpace(char32_t cp) {
    switch (cp) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
        case 0x20: case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return cp >= 0x2000 && cp <= 0x200A;
    }
}

bool isPrintable(char32_t cp) {
    if (cp < 0x80) return cp >= 0x20 && cp < 0x7F;  // the ASCII space counts
    const std::uint32_t* begin = ut::kPrintableBounds;
    const std::uint32_t* end = begin + ut::kPrintableBoundCount;
    return (std::upper_bound(begin, end, static_cast<std::uint32_t>(cp)) - begin) % 2 == 1;
}

char32_t simpleLower(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return mapCase(ut::kLowerRuns, ut::kLowerRunCount, cp);
}

char32_t simpleUpper(char32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    return mapCase(ut::kUpperRuns, ut::kUpperRunCount, cp);
}

std::string toLowerSimple(std::string_view s) { return mapText<simpleLower>(s); }

std::string toUpperSimple(std::string_view s) { return mapText<simpleUpper>(s); }

std::string_view trimSpace(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        const Utf8Char c = decodeUtf8(s, begin);
        if (!isUnicodeSpace(c.cp)) break;
        begin += c.len;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last character; an invalid byte is
        // never white space, so it ends the trim.
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 &&
               isUtf8Continuation(static_cast<unsigned char>(s[start]))) {
            --start;
        }
        const Utf8Char c = decodeUtf8(s, start);
        if (start + c.len != end || !isUnicodeSpace(c.cp)) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

}  // namespace velmora
