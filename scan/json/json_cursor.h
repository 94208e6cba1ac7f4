// A forward reader over JSON text that checkJsonSyntax has accepted. It
// trusts the syntax and only decodes: strings (escapes, UTF-16 surrogates,
// invalid UTF-8 as U+FFFD), numbers and the structure of containers.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

class JsonCursor {
public:
    enum class Kind { Object, Array, String, Number, True, False, Null };

    explicit JsonCursor(std::string_view validated)
        : p_(validated.data()), end_(validated.data() + validated.size()) {}

    // Kind of the value that starts at the cursor (white space skipped).
    Kind kind();

    // The value at the cursor, consumed.
    void readString(std::string& out);
    // False when the number lies beyond the double range; a number too small
    // for a double reads as zero of its sign.
    bool readNumber(double& out);
    bool readBool();  // true or false
    void skipNull();
    // The raw text of the value, consumed.
    std::string_view skipValue();

    // Containers: enterObject(), then nextMember(key) until it returns false
    // (the closing brace consumed), reading each member's value in between.
    // The key view lives until the next call; it may point into `scratch`.
    void enterObject();
    bool nextMember(std::string_view& key, std::string& scratch);
    void enterArray();
    bool nextElement();

private:
    void skipSpace();
    char32_t readHex4();

    const char* p_;
    const char* end_;
    bool first_ = false;  // no element read yet in the container just entered
};

}  // namespace velmora
