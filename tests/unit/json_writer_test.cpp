/*
 * Pins the exact bytes the JSON writer appends to a caller's string. Numbers and strings are
 * checked on their own, then JsonObjectWriter, which builds an object member by member and closes
 * it when the writer goes out of scope. Nested writers add to the same string, so an inner one has
 * to end before its parent writes again.
 */
#include "scan/json/json_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

std::string number(double x) {
    std::string out;
    appendJsonNumber(out, x);
    return out;
}

std::string quoted(std::string_view s) {
    std::string out;
    appendJsonString(out, s);
    return out;
}

TEST(JsonNumber, EcmaScriptLayout) {
    // Plain digits are used from 0.000001 up to just below 1e21, and the exponent form outside
    // that: 1e20 is written in full, 1e21 becomes 1e+21. Minus zero keeps its sign.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {-0.0, "-0"},
        {16, "16"},
        {15.9, "15.9"},
        {0.1, "0.1"},
        {-2.3, "-2.3"},
        {476.9, "476.9"},
        {0.000001, "0.000001"},
        {0.0000015, "0.0000015"},
        {1.5e-7, "1.5e-7"},
        {1e-7, "1e-7"},
        {123456789012345680000.0, "123456789012345680000"},
        {1e21, "1e+21"},
        {1.5e300, "1.5e+300"},
        {-1e21, "-1e+21"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e20, "100000000000000000000"},
        {4294967296.5, "4294967296.5"},
    };
    for (const auto& [x, want] : cases) EXPECT_EQ(number(x), want) << want;
}

TEST(JsonString, Escapes) {
    // Input is a string_view because one case holds a NUL, which would end a C string. Angle
    // brackets, the ampersand, U+2028 and U+2029 are escaped although JSON does not ask for it.
    const std::pair<std::string_view, const char*> cases[] = {
        {"plain", R"("plain")"},
        {"a\"b\\c/d", R"("a\"b\\c/d")"},
        {"\n\r\t", R"("\n\r\t")"},
        {std::string_view("\0\x01\x1f\b\f", 5), R"("\u0000\u0001\u001f\u0008\u000c")"},
        {"<a> & b", R"("\u003ca\u003e \u0026 b")"},
        {"\x7f", "\"\x7f\""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")"},
        {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},  // a real U+FFFD stays as it is
        {"\xFF", R"("\ufffd")"},
        {"a\xC3", R"("a\ufffd")"},                     // cut inside a two-byte character
        {"\xE2\x82", R"("\ufffd\ufffd")"},             // one escape per stray byte
        {"\xC0\x80", R"("\ufffd\ufffd")"},             // overlong NUL
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},   // encoded surrogate
        {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // beyond U+10FFFF
    };
    for (const auto& [s, want] : cases) EXPECT_EQ(quoted(s), want) << want;
}

TEST(JsonObjectWriter, MembersNestedObjectsAndArrays) {
    std::string out;
    bool finite = true;
    {
        // The scope around w ends it before out is compared, since the last brace is added only
        // then.
        JsonObjectWriter w(out, finite);
        w.text("a", "x");
        // The IfSet calls leave out an empty string or a zero, minus zero included. IfPresent asks
        // only whether there is a value, so its zero is written.
        w.textIfSet("skipped", "");
        w.wholeIfSet("skipped", 0);
        w.wholeIfPresent("zero", 0);
        w.numberIfSet("skipped", -0.0);
        w.booleanIfPresent("skipped", std::nullopt);
        {
            JsonObjectWriter o = w.object("o");
            o.boolean("b", false);
        }
        // The returned writer is a temporary that ends with this statement, which leaves an empty
        // object.
        w.object("empty");
        w.objects("none", std::vector<int>{}, [](JsonObjectWriter&, int) {});
        w.objects("list", std::vector<int>{1, 2}, [](JsonObjectWriter& item, int n) {
            item.whole("n", n);
        });
        w.null("z");
    }
    EXPECT_TRUE(finite);
    EXPECT_EQ(out, R"({"a":"x","zero":0,"o":{"b":false},"empty":{},"none":[],)"
                   R"("list":[{"n":1},{"n":2}],"z":null})");
}

}  // namespace
}  // namespace velmora
