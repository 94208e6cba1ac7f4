/*
 * Builds JSON by appending to one string that the caller owns; nested writers share that string
 * and the finite flag. Member methods go through key(), which writes the comma and the name and
 * returns the string for the value, so the order of calls is the order of the text. The closing
 * brace comes from the destructor, so the text is complete once the outermost writer is gone.
 */
#include "scan/json/json_writer.h"

#include <cmath>
#include <cstdlib>

#include "scan/common/hex.h"
#include "scan/common/utf8.h"
#include "scan/json/number_text.h"

namespace velmora {

void appendJsonNumber(std::string& out, double x) {
    // Negative zero equals 0 too, so the sign has to be read from its sign bit.
    if (x == 0) {
        out += std::signbit(x) ? "-0" : "0";
        return;
    }
    const ShortestDecimal d = shortestDecimal(x);
    if (d.negative) out += '-';
    const std::string& digits = d.digits;
    const int k = static_cast<int>(digits.size());
    const int n = d.pointPos;  // position of the decimal point
    if (k <= n && n <= 21) {
        out += digits;
        // Whole numbers, filled up with zeros to the point: digits 12 with n = 4 give 1200.
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // The point falls among the digits: 1234 with n = 2 gives 12.34.
        out.append(digits, 0, static_cast<std::size_t>(n));
        out += '.';
        out.append(digits, static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        // Small fractions need zeros after the point: 5 with n = -2 gives 0.005.
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        // One digit stands before the point, so the exponent is n - 1: digits 15 with n = 22 give
        // 1.5e+21, and 1 with n = -6 gives 1e-7.
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += n - 1 < 0 ? '-' : '+';
        out += std::to_string(std::abs(n - 1));
    }
}

void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const Utf8Char ch = decodeUtf8(s, i);
            // The length test spares a real U+FFFD, three bytes long, which is copied unchanged.
            if (ch.cp == kReplacementChar && ch.len == 1) out += "\\ufffd";
            else if (ch.cp == 0x2028) out += "\\u2028";
            else if (ch.cp == 0x2029) out += "\\u2029";
            else out.append(s, i, ch.len);
            i += ch.len;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '<': out += "\\u003c"; break;
            case '>': out += "\\u003e"; break;
            case '&': out += "\\u0026"; break;
            default:
                if (c < 0x20) {
                    out += "\\u";
                    appendHex(out, c, 4);
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

// The flag is never set to true here, so the caller must start it as true; one bad number at any
// depth leaves it false.
JsonObjectWriter::JsonObjectWriter(std::string& out, bool& finite) : out_(out), finite_(finite) {
    out_ += '{';
}

JsonObjectWriter::~JsonObjectWriter() { out_ += '}'; }

std::string& JsonObjectWriter::key(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    // The name is copied without escaping, so it must hold no quote, backslash or control byte.
    out_ += name;
    out_ += "\":";
    return out_;
}

void JsonObjectWriter::text(std::string_view name, std::string_view value) {
    appendJsonString(key(name), value);
}

void JsonObjectWriter::textIfSet(std::string_view name, std::string_view value) {
    if (!value.empty()) text(name, value);
}

void JsonObjectWriter::whole(std::string_view name, int value) {
    key(name) += std::to_string(value);
}

void JsonObjectWriter::wholeIfSet(std::string_view name, int value) {
    if (value != 0) whole(name, value);
}

void JsonObjectWriter::wholeIfPresent(std::string_view name, const std::optional<int>& value) {
    if (value) whole(name, *value);
}

void JsonObjectWriter::number(std::string_view name, double value) {
    std::string& out = key(name);
    if (!std::isfinite(value)) {
        // The name and colon are already written, so the text is not valid JSON from here on.
        finite_ = false;
        return;
    }
    appendJsonNumber(out, value);
}

void JsonObjectWriter::numberIfSet(std::string_view name, double value) {
    if (value != 0) number(name, value);  // NaN too, which then fails
}

void JsonObjectWriter::boolean(std::string_view name, bool value) {
    key(name) += value ? "true" : "false";
}

void JsonObjectWriter::booleanIfPresent(std::string_view name, const std::optional<bool>& value) {
    if (value) boolean(name, *value);
}

void JsonObjectWriter::null(std::string_view name) { key(name) += "null"; }

}  // namespace velmora
