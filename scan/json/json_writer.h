// Compact JSON text: numbers in the shortest form that reads back the same,
// strings that are safe inside an HTML page, objects member by member.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Shortest round-trip digits in the ECMAScript layout; -0 for negative zero.
// Precondition: finite.
void appendJsonNumber(std::string& out, double x);

// Quoted, with <, >, &, U+2028, U+2029 escaped and \ufffd per invalid byte.
void appendJsonString(std::string& out, std::string_view s);

// Writes one JSON object into `out`: its braces open and close with the
// writer's life, and the commas between members come by themselves. A
// number that is not finite has no JSON form: its value is left out and
// `finite` turns false, for the caller to refuse the text. The "IfSet"
// members are left out when empty or 0 (negative zero too), the
// "IfPresent" ones when absent.
class JsonObjectWriter {
public:
    JsonObjectWriter(std::string& out, bool& finite);
    ~JsonObjectWriter();
    JsonObjectWriter(const JsonObjectWriter&) = delete;
    JsonObjectWriter& operator=(const JsonObjectWriter&) = delete;

    void text(std::string_view name, std::string_view value);
    void textIfSet(std::string_view name, std::string_view value);
    void whole(std::string_view name, int value);
    void wholeIfSet(std::string_view name, int value);
    void wholeIfPresent(std::string_view name, const std::optional<int>& value);
    void number(std::string_view name, double value);
    void numberIfSet(std::string_view name, double value);
    void boolean(std::string_view name, bool value);
    void booleanIfPresent(std::string_view name, const std::optional<bool>& value);
    void null(std::string_view name);

    // A member whose value is an object: the writer of its members, which
    // closes it when it goes. Meanwhile nothing else is written here.
    JsonObjectWriter object(std::string_view name) {
        key(name);
        return JsonObjectWriter(out_, finite_);
    }

    // A member whose value is an array of objects, one for each item, each
    // written by fill(writer, item).
    template <class T, class Fill>
    void objects(std::string_view name, const std::vector<T>& items, Fill fill) {
        key(name);
        out_ += '[';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out_ += ',';
            JsonObjectWriter item(out_, finite_);
            fill(item, items[i]);
        }
        out_ += ']';
    }

private:
    // Writes the comma and the quoted name; the value follows in out_.
    std::string& key(std::string_view name);

    std::string& out_;
    bool& finite_;
    bool first_ = true;
};

}  // namespace velmora
