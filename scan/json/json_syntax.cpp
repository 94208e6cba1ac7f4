/*
 * Walks the text once and stops at the first byte that breaks the JSON grammar; the error gives
 * its offset, except at the end of input. Nothing is decoded or kept. value() holds the open
 * containers on a vector and hands strings, numbers and literals to small methods, which share the
 * pointer p_ and leave it just past what they accepted. JsonCursor relies on this check having
 * passed.
 */
#include "scan/json/json_syntax.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace velmora {
namespace {

// JSON allows just these four; std::isspace would also take vertical tab and form feed.
bool isJsonSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isHex(unsigned char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Bytes that stand for themselves inside a string: all but the quote, the
// backslash and the control bytes.
constexpr auto kPlainStringByte = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 256; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

class Checker {
public:
    explicit Checker(std::string_view text)
        : p_(reinterpret_cast<const unsigned char*>(text.data())),
          begin_(p_),
          end_(p_ + text.size()) {}

    Error run() {
        skipSpace();
        if (Error e = value()) return e;
        skipSpace();
        // One value is the whole text, so "1 2" fails at byte 2.
        if (p_ != end_) return unexpected("after the top-level value");
        return {};
    }

private:
    // Containers are walked with an explicit stack: '{' or '['.
    Error value() {
        std::vector<char> stack;
        for (;;) {
            // At the start of a value.
            if (p_ == end_) return endOfInput();
            const unsigned char c = *p_;
            if (c == '{' || c == '[') {
                // Tested before the push, so kMaxJsonDepth open containers are accepted and one
                // more is refused, at its opening bracket.
                if (stack.size() >= kMaxJsonDepth) return tooDeep();
                stack.push_back(static_cast<char>(c));
                ++p_;
                skipSpace();
                if (p_ == end_) return endOfInput();
                // An empty container is closed here, the one place where a closing bracket may
                // follow the opening one. It then counts as a finished value below.
                if (*p_ == (c == '{' ? '}' : ']')) {
                    ++p_;
                    stack.pop_back();
                } else {
                    if (c == '{' && (*p_ != '"')) return unexpected("where a key belongs");
                    if (c == '{') {
                        if (Error e = memberKey()) return e;
                    }
                    continue;  // parse the first element or member value
                }
            } else if (Error e = scalar()) {
                return e;
            }
            // After a value: close containers or move to the next element.
            for (;;) {
                // With no container open, the value just finished was the top-level one.
                if (stack.empty()) return {};
                skipSpace();
                if (p_ == end_) return endOfInput();
                const char open = stack.back();
                const unsigned char d = *p_;
                if (d == ',') {
                    ++p_;
                    skipSpace();
                    if (open == '{') {
                        if (p_ == end_) return endOfInput();
                        // This refuses a comma before the closing brace, as in {"a":1,}.
                        if (*p_ != '"') return unexpected("where a key belongs");
                        if (Error e = memberKey()) return e;
                    }
                    // Back to the outer loop, which demands a value. So [1,] fails there: scalar()
                    // finds the bracket where a value belongs.
                    break;
                }
                // The bracket must match the innermost open container; [1} falls through to the
                // error.
                if (d == (open == '{' ? '}' : ']')) {
                    ++p_;
                    stack.pop_back();
                    // The closed container is itself a finished value of its parent, so the same
                    // step runs again one level up. For [[1]] both brackets are closed in this
                    // loop.
                    continue;
                }
                return unexpected(open == '{' ? "after an object member"
                                              : "after an array element");
            }
        }
    }

    // A key string, the colon, and the white space before the value.
    Error memberKey() {
        if (Error e = string()) return e;
        skipSpace();
        if (p_ == end_) return endOfInput();
        if (*p_ != ':') return unexpected("where a colon belongs");
        ++p_;
        skipSpace();
        return {};
    }

    Error scalar() {
        const unsigned char c = *p_;
        if (c == '"') return string();
        if (c == '-' || isDigit(c)) return number();
        if (c == 't') return literal("true");
        if (c == 'f') return literal("false");
        if (c == 'n') return literal("null");
        return unexpected("where a value belongs");
    }

    Error literal(std::string_view word) {
        for (char w : word) {
            if (p_ == end_) return endOfInput();
            // Compared byte by byte, so the error points at the first wrong letter. What follows
            // the word is left to the caller: "truex" fails after the value.
            if (*p_ != static_cast<unsigned char>(w)) return unexpected("in a literal");
            ++p_;
        }
        return {};
    }

    Error number() {
        if (*p_ == '-') ++p_;
        if (p_ == end_) return endOfInput();
        // A leading zero ends the whole part. In 01 the number is 0, and the 1 is then refused by
        // whoever expects a comma, a bracket or the end.
        if (*p_ == '0') {
            ++p_;
        } else if (isDigit(*p_)) {
            while (p_ != end_ && isDigit(*p_)) ++p_;
        } else {
            return unexpected("in a number");
        }
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_) return endOfInput();
            // At least one digit must follow the point, so 1. is refused; the exponent below has
            // the same rule.
            if (!isDigit(*p_)) return unexpected("in a number");
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_) return endOfInput();
            if (!isDigit(*p_)) return unexpected("in a number");
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        return {};
    }

    Error string() {
        ++p_;  // opening quote
        for (;;) {
            // Plain bytes: anything but a quote, a backslash or a control byte.
            while (p_ != end_ && kPlainStringByte[*p_]) ++p_;
            if (p_ == end_) return endOfInput();
            const unsigned char c = *p_;
            if (c == '"') {
                ++p_;
                return {};
            }
            // Control bytes must be written as escapes, so a raw line break or tab inside a string
            // is an error.
            if (c < 0x20) return unexpected("in a string");
            // The table excludes just quotes, backslashes and control bytes, and two of these are
            // handled above.
            ++p_;  // backslash
            if (p_ == end_) return endOfInput();
            switch (*p_) {
                case '"': case '\\': case '/': case 'b':
                case 'f': case 'n': case 'r': case 't':
                    ++p_;
                    break;
                case 'u':
                    ++p_;
                    for (int i = 0; i < 4; ++i) {
                        if (p_ == end_) return endOfInput();
                        if (!isHex(*p_)) return unexpected("in a \\u escape");
                        ++p_;
                    }
                    break;
                default:
                    return unexpected("in an escape");
            }
        }
    }

    void skipSpace() {
        while (p_ != end_ && isJsonSpace(*p_)) ++p_;
    }

    Error endOfInput() const {
        return Error::New("invalid JSON: unexpected end of input");
    }

    Error tooDeep() const {
        return Error::New("invalid JSON: nested more than " +
                          std::to_string(kMaxJsonDepth) + " levels deep at byte " +
                          std::to_string(p_ - begin_));
    }

    // Reads the byte at p_, so callers must test for the end first and must not have moved past
    // the offending byte. Offsets count from 0.
    Error unexpected(const char* where) const {
        const unsigned char c = *p_;
        // The longest form, such as byte 0xFF, takes 9 characters and the terminator.
        char shown[16];
        // Space, control and non-ASCII bytes are shown in hex, which keeps the message printable
        // ASCII.
        if (c >= 0x21 && c < 0x7f)
            std::snprintf(shown, sizeof shown, "'%c'", c);
        else
            std::snprintf(shown, sizeof shown, "byte 0x%02X", c);
        return Error::New("invalid JSON: unexpected " + std::string(shown) + " " +
                          where + " at byte " + std::to_string(p_ - begin_));
    }

    const unsigned char* p_;
    const unsigned char* begin_;
    const unsigned char* end_;
};

}  // namespace

Error checkJsonSyntax(std::string_view text) { return Checker(text).run(); }

}  // namespace velmora
