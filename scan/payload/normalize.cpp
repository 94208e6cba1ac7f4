#include "scan/payload/normalize.h"

#include <array>
#include <cmath>
#include <limits>

#include "scan/common/text.h"

namespace velmora {

namespace {

// Trademark marks firmware vendors decorate names with.
constexpr std::array<std::string_view, 6> kRemovalTexts = {
    "(R)", "(TM)", "(r)", "(tm)", "\u00AE", "\u2122"};

// Texts firmware leaves in fields it did not fill, in lower case.
constexpr std::array<std::string_view, 8> kPlaceholderTexts = {
    "to be filled by o.e.m.", "system product name", "system manufacturer",
    "default string",         "not applicable",      "none",
    "o.e.m.",                 "unknown"};

// Printable characters kept; every other character, and every byte that
// does not start a valid sequence, handled as described in clean().
std::string keepPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {  // ASCII: printable from space to tilde
            out.push_back(byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : ' ');
            ++i;
            continue;
        }
        const Utf8Char c = decodeUtf8(text, i);
        if (isPrintable(c.cp)) {
            // An invalid byte becomes the U+FFFD it decoded as.
            if (c.cp == kReplacementChar) {
                appendUtf8(out, c.cp);
            } else {
                out.append(text.substr(i, c.len));
            }
        } else {
            out.push_back(' ');
        }
        i += c.len;
    }
    return out;
}

// Runs of ASCII spaces become one space; none is left at either end.
std::string collapseSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (char ch : text) {
        if (ch == ' ') {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out.push_back(' ');
        pendingSpace = false;
        out.push_back(ch);
    }
    return out;
}

// One left-to-right pass; what a removal joins together is not searched
// again. No removal text is a prefix of another, so at most one matches at
// any position.
std::string removeTrademarks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool removed = false;
        for (std::string_view mark : kRemovalTexts) {
            if (text.substr(i, mark.size()) == mark) {
                i += mark.size();
                removed = true;
                break;
            }
        }
        if (!removed) out.push_back(text[i++]);
    }
    return out;
}

bool isPlaceholder(std::string_view text) {
    const std::string lower = toLowerSimple(text);
    for (std::string_view placeholder : kPlaceholderTexts) {
        if (lower == placeholder) return true;
    }
    return false;
}

std::string cleanText(std::string_view text, std::size_t limit,
                      bool filterPlaceholders) {
    std::string out = collapseSpaces(removeTrademarks(collapseSpaces(keepPrintable(text))));
    if (filterPlaceholders && isPlaceholder(out)) return {};
    // A byte cut: it may split a character, and nothing is trimmed after it.
    if (out.size() > limit) out.resize(limit);
    return out;
}

}  // namespace

std::string clean(std::string_view text, std::size_t limit) {
    return cleanText(text, limit, true);
}

std::string cleanKeepingPlaceholders(std::string_view text, std::size_t limit) {
    return cleanText(text, limit, false);
}

double roundHalfAway(double x) {
    // From 2^52 on every double is whole.
    if (!(std::fabs(x) < 4503599627370496.0)) return x;
    // The whole part and the rest are exact, so no half is misjudged (an
    // added 0.5 would round first). copysign keeps -0.3 at -0.
    const double whole = std::copysign(static_cast<double>(static_cast<long long>(x)), x);
    const double rest = x - whole;
    if (rest >= 0.5) return whole + 1.0;
    if (rest <= -0.5) return whole - 1.0;
    return whole;
}

double round1(double x) { return roundHalfAway(x * 10.0) / 10.0; }

int clampInt(double x, int max) {
    if (std::isnan(x) || x < 0) return 0;
    if (x > max) return max;
    return static_cast<int>(x);
}

std::optional<int> wholePart(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return std::nullopt;  // NaN too
    return static_cast<int>(std::trunc(x));
}

std::optional<int> inRange(std::optional<double> value, double min,
                           double max) {
    if (!value) return std::nullopt;
    const double v = *value;
    if (std::isnan(v) || std::isinf(v)) return std::nullopt;
    if (v < min || v > max) return std::nullopt;
    const double rounded = roundHalfAway(v);
    // Callers' bounds fit an int; wider bounds must not reach a UB cast.
    if (rounded < std::numeric_limits<int>::min() ||
        rounded > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(rounded);
}

}  // namespace velmora
