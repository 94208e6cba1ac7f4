/*
 * Decodes JSON text in one forward pass, with a pointer that each read moves past the value it
 * took. The text must already have passed checkJsonSyntax, because most reads here do not test for
 * the end. A caller may look at kind(), then calls the matching read or skipValue(), or enters a
 * container and asks for members or elements until the answer is false. One first_ flag serves all
 * nesting levels, so a container that is entered must be read to its close before its parent goes
 * on.
 */
#include "scan/json/json_cursor.h"

#include <cstring>
#include <optional>

#include "scan/common/text.h"
#include "scan/json/number_text.h"

namespace velmora {
namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Expects a hex digit: whatever is not 0-9 or a-f is taken for A-F.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

}  // namespace

void JsonCursor::skipSpace() {
    while (p_ != end_ && isJsonSpace(*p_)) ++p_;
}

JsonCursor::Kind JsonCursor::kind() {
    skipSpace();
    switch (*p_) {
        case '{': return Kind::Object;
        case '[': return Kind::Array;
        case '"': return Kind::String;
        case 't': return Kind::True;
        case 'f': return Kind::False;
        case 'n': return Kind::Null;
        // A digit or a minus sign, the only other ways a checked value can start.
        default: return Kind::Number;
    }
}

void JsonCursor::readString(std::string& out) {
    skipSpace();
    out.clear();
    ++p_;  // opening quote
    for (;;) {
        // Plain ASCII is copied in whole runs; the loop stops for the closing quote, an escape or
        // a non-ASCII byte.
        const char* run = p_;
        while (*p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) < 0x80) ++p_;
        out.append(run, p_);
        const char c = *p_;
        if (c == '"') {
            ++p_;
            return;
        }
        if (c == '\\') {
            ++p_;
            const char e = *p_++;
            switch (e) {
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    char32_t unit = readHex4();
                    if (unit >= 0xD800 && unit < 0xDC00) {
                        // A high surrogate forms one character only with a
                        // low surrogate escape right after it.
                        if (end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                            const char* save = p_;
                            p_ += 2;
                            const char32_t low = readHex4();
                            if (low >= 0xDC00 && low < 0xE000) {
                                // Each half carries ten bits. For D83D and DE00 this is 0x10000 +
                                // (0x3D << 10) + 0x200 = 0x1F600.
                                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                            } else {
                                p_ = save;
                                unit = kReplacementChar;
                            }
                        } else {
                            unit = kReplacementChar;
                        }
                    } else if (unit >= 0xDC00 && unit < 0xE000) {
                        unit = kReplacementChar;
                    }
                    appendUtf8(out, unit);
                    break;
                }
                default: out += e; break;  // " \ /
            }
            continue;
        }
        // A non-ASCII byte: keep a valid sequence, replace an invalid byte.
        const std::string_view rest(p_, static_cast<std::size_t>(end_ - p_));
        // The length tells two cases apart: an invalid byte comes back as U+FFFD with length 1,
        // while a real U+FFFD in the text is three bytes long and is copied as it stands.
        const Utf8Char ch = decodeUtf8(rest, 0);
        if (ch.cp == kReplacementChar && ch.len == 1)
            appendUtf8(out, kReplacementChar);
        else
            out.append(p_, ch.len);
        p_ += ch.len;
    }
}

char32_t JsonCursor::readHex4() {
    char32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 4 | static_cast<char32_t>(hexValue(*p_++));
    return v;
}

bool JsonCursor::readNumber(double& out) {
    skipSpace();
    const char* start = p_;
    // A loose scan is enough, since the order of signs, point and exponent was checked before.
    // Here the end is tested, because a top-level number may be the last thing in the text.
    while (p_ != end_ && (isDigit(*p_) || *p_ == '-' || *p_ == '+' || *p_ == '.' ||
                          *p_ == 'e' || *p_ == 'E'))
        ++p_;
    const std::optional<double> value =
        parseJsonNumber(std::string_view(start, static_cast<std::size_t>(p_ - start)));
    // The cursor is already past the number, so reading can go on after a false; out keeps its old
    // value.
    if (!value) return false;
    out = *value;
    return true;
}

bool JsonCursor::readBool() {
    skipSpace();
    const bool value = *p_ == 't';
    p_ += value ? 4 : 5;
    return value;
}

void JsonCursor::skipNull() {
    skipSpace();
    p_ += 4;
}

std::string_view JsonCursor::skipValue() {
    skipSpace();
    const char* start = p_;
    // Open containers seen so far. A scalar leaves it at 0, so the loop ends after one pass.
    std::size_t depth = 0;
    do {
        const char c = *p_;
        if (c == '"') {
            // The closing quote is the first one after an even run of
            // backslashes; the opening quote bounds the run.
            for (;;) {
                p_ = static_cast<const char*>(std::memchr(p_ + 1, '"', end_ - p_ - 1));
                const char* b = p_;
                while (b[-1] == '\\') --b;
                // p_ - b is the number of backslashes before the quote. One means the quote is
                // escaped and the search goes on; two are an escaped backslash, so the quote
                // closes the string.
                if ((p_ - b) % 2 == 0) break;
            }
            ++p_;
        } else if (c == '{' || c == '[') {
            ++depth;
            ++p_;
        } else if (c == '}' || c == ']') {
            --depth;
            ++p_;
        } else if (c == 't' || c == 'n') {
            p_ += 4;
        } else if (c == 'f') {
            p_ += 5;
        } else if (isDigit(c) || c == '-') {
            while (p_ != end_ && (isDigit(*p_) || *p_ == '-' || *p_ == '+' ||
                                  *p_ == '.' || *p_ == 'e' || *p_ == 'E'))
                ++p_;
        } else {
            ++p_;  // white space, ',' or ':' inside a container
        }
    } while (depth > 0);
    return {start, static_cast<std::size_t>(p_ - start)};
}

void JsonCursor::enterObject() {
    skipSpace();
    ++p_;
    first_ = true;
}

bool JsonCursor::nextMember(std::string_view& key, std::string& scratch) {
    skipSpace();
    if (*p_ == '}') {
        ++p_;
        // The container just closed was itself a value of its parent, so the parent's next member
        // has a comma before it. This also undoes the true that entering an empty container left
        // behind.
        first_ = false;
        return false;
    }
    if (!first_) {
        ++p_;  // ','
        skipSpace();
    }
    first_ = false;
    // Keys without escapes or non-ASCII bytes are used in place.
    const char* start = p_ + 1;
    const char* q = start;
    while (*q != '"' && *q != '\\' && static_cast<unsigned char>(*q) < 0x80) ++q;
    if (*q == '"') {
        key = std::string_view(start, static_cast<std::size_t>(q - start));
        p_ = q + 1;
    } else {
        // p_ still stands on the opening quote, so the key is decoded from its start; scratch must
        // outlive the use of key.
        readString(scratch);
        key = scratch;
    }
    skipSpace();
    ++p_;  // ':'
    return true;
}

void JsonCursor::enterArray() {
    skipSpace();
    ++p_;
    first_ = true;
}

bool JsonCursor::nextElement() {
    skipSpace();
    if (*p_ == ']') {
        ++p_;
        first_ = false;
        return false;
    }
    // White space after the comma is left for the read that follows, which skips it.
    if (!first_) ++p_;  // ','
    first_ = false;
    return true;
}

}  // namespace velmora
