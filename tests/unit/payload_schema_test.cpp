// docs/payload.schema.json is held to the payload's declaration in both
// directions. A payload with every declared member set (from each member's
// rule, so that no member can be left out) is written; then every key written
// at every level must be declared and in the schema, every schema property
// must be one the program writes, and each member's byte limit, range, value
// set, list length and form must be the same in the declaration and in the
// schema. The cases below show the check refusing an added member, a member
// the program never writes and a changed bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/json/json_syntax.h"
#include "scan/payload/build_payload.h"
#include "scan/payload/payload_json.h"
#include "scan/payload/payload_members.h"
#include "tests/support/json_pointer.h"
#include "tests/support/payload_rules.h"
#include "tests/unit/payload_schema.h"

namespace velmora {
namespace {

using testing::Declared;
using testing::ValueKind;

// 2024-03-05T14:07:09Z, read in a zone two hours east of UTC.
const ZonedTime kNow{1709647629, 7200};

bool contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::string numberText(std::optional<double> x) {
    if (!x) return "none";
    std::string text = std::to_string(*x);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// Whether `text` meets `pattern` whole. The schema's patterns use only "^",
// "$", literal characters and classes such as [0-9a-f], each with an optional
// count {n}; anything else does not meet.
bool meets(std::string_view text, std::string_view pattern) {
    if (pattern.size() < 2 || pattern.front() != '^' || pattern.back() != '$') return false;
    pattern = pattern.substr(1, pattern.size() - 2);
    const auto inClass = [](std::string_view set, char c) {
        for (std::size_t i = 0; i < set.size(); ++i) {
            if (i + 2 < set.size() && set[i + 1] == '-') {
                if (c >= set[i] && c <= set[i + 2]) return true;
                i += 2;
            } else if (c == set[i]) {
                return true;
            }
        }
        return false;
    };
    constexpr const char* kBeyondTheSubset = "\\.*+?()|{}";
    std::size_t at = 0;
    while (!pattern.empty()) {
        std::string_view set = pattern.substr(0, 1);
        if (pattern.front() == '[') {
            const std::size_t close = pattern.find(']');
            if (close == std::string_view::npos) return false;
            set = pattern.substr(1, close - 1);
            pattern.remove_prefix(close + 1);
        } else if (std::string_view(kBeyondTheSubset).find(pattern.front()) !=
                   std::string_view::npos) {
            return false;
        } else {
            pattern.remove_prefix(1);
        }
        std::size_t count = 1;
        if (!pattern.empty() && pattern.front() == '{') {
            const std::size_t close = pattern.find('}');
            if (close == std::string_view::npos) return false;
            count = std::stoul(std::string(pattern.substr(1, close - 1)));
            pattern.remove_prefix(close + 1);
        }
        for (std::size_t i = 0; i < count; ++i, ++at)
            if (at >= text.size() || !inClass(set, text[at])) return false;
    }
    return at == text.size();
}

// Walks the declaration, the written payload and the schema side by side and
// collects each disagreement as "/m/diskW: ...".
class Comparison {
public:
    Comparison(std::string_view schema, std::string_view written)
        : schema_(schema), written_(written) {}

    std::vector<std::string> problems;

    void object(const std::string& s, const std::string& w, const std::vector<Declared>& members,
                const std::string& where, bool nonEmpty) {
        expectText(s + "/type", "object", where);
        if (testing::valueAt(schema_, s + "/additionalProperties") != "false")
            problem(where, "the schema allows other properties");
        if (number(s + "/minProperties") != (nonEmpty ? std::optional<double>(1) : std::nullopt))
            problem(where, "minProperties is " + numberText(number(s + "/minProperties")) +
                               (nonEmpty ? ", but the block is dropped when empty" : ""));

        const std::vector<std::string> inSchema = testing::keysAt(schema_, s + "/properties");
        const std::vector<std::string> inWritten = testing::keysAt(written_, w);
        std::vector<std::string> declared, required, writtenDeclared;
        for (const Declared& d : members) {
            declared.push_back(d.key);
            if (d.rule.when == Written::always || d.rule.when == Written::nullWhenEmpty)
                required.push_back(d.key);
        }
        for (const Declared& d : members) {
            const std::string at = where + "/" + d.key;
            if (!contains(inWritten, d.key)) problem(at, "declared, never written");
            if (!contains(inSchema, d.key)) problem(at, "declared, not in the schema");
            else member(s + "/properties/" + d.key, w + "/" + d.key, d, at);
        }
        for (const std::string& key : inSchema)
            if (!contains(declared, key))
                problem(where + "/" + key, "in the schema, not declared: never written");
        for (const std::string& key : inWritten) {
            if (!contains(declared, key)) problem(where + "/" + key, "written, not declared");
            if (!contains(inSchema, key)) problem(where + "/" + key, "written, not in the schema");
            else if (contains(declared, key)) writtenDeclared.push_back(key);
        }
        std::vector<std::string> expectedOrder;
        for (const std::string& key : declared)
            if (contains(writtenDeclared, key)) expectedOrder.push_back(key);
        if (writtenDeclared != expectedOrder) problem(where, "written in another order");

        std::vector<std::string> schemaRequired = testing::textsAt(schema_, s + "/required");
        std::sort(schemaRequired.begin(), schemaRequired.end());
        std::sort(required.begin(), required.end());
        if (schemaRequired != required) problem(where, "required members differ");
    }

private:
    void problem(const std::string& where, const std::string& what) {
        problems.push_back(where + ": " + what);
    }

    std::optional<double> number(const std::string& pointer) const {
        return testing::numberAt(schema_, pointer);
    }

    void same(const std::string& s, std::string_view keyword, std::optional<double> declared,
              const std::string& where) {
        const std::optional<double> inSchema = number(s + "/" + std::string(keyword));
        if (inSchema != declared)
            problem(where, std::string(keyword) + " is " + numberText(inSchema) +
                               " in the schema, " + numberText(declared) + " declared");
    }

    void expectText(const std::string& pointer, std::string_view text, const std::string& where) {
        const auto found = testing::textAt(schema_, pointer);
        if (found != text)
            problem(where, pointer + " is " + found.value_or("missing") + ", not " +
                               std::string(text));
    }

    void member(const std::string& s, const std::string& w, const Declared& d,
                const std::string& where) {
        const Rule& r = d.rule;
        switch (d.kind) {
            case ValueKind::text:
                if (!r.oneOf.empty()) {
                    std::vector<std::string> values(r.oneOf.begin(), r.oneOf.end());
                    if (testing::textsAt(schema_, s + "/enum") != values)
                        problem(where, "the schema's values differ from the declared ones");
                } else if (r.limit > 0) {
                    expectText(s + "/type", "string", where);
                    const double bytes = static_cast<double>(r.limit + r.extraBytes);
                    same(s, "maxBytes", bytes, where);
                    same(s, "maxLength", bytes, where);
                    if (r.when == Written::ifSet) same(s, "minLength", 1, where);
                } else {
                    // A text of a fixed form: what is written meets the pattern.
                    const auto pattern = testing::textAt(schema_, s + "/pattern");
                    const auto value = testing::textAt(written_, w);
                    if (!pattern) problem(where, "no pattern in the schema");
                    else if (value && !meets(*value, *pattern))
                        problem(where, "\"" + *value + "\" does not meet " + *pattern);
                }
                return;
            case ValueKind::whole:
                if (r.min == r.max) {
                    same(s, "const", r.min, where);
                    return;
                }
                expectText(s + "/type", "integer", where);
                same(s, "minimum", r.min, where);
                same(s, "maxEach", r.maxEach, where);
                if (r.maxYearsAhead) {
                    // The schema counts from the UTC year of "t", a year behind
                    // the local year at most.
                    same(s, "maxYearAfterCheck", *r.maxYearsAhead + 1, where);
                    const auto written = testing::numberAt(written_, w);
                    if (written && number(s + "/maximum") < *written)
                        problem(where, "the schema's maximum refuses " + numberText(written));
                } else {
                    same(s, "maximum", r.max, where);
                }
                return;
            case ValueKind::number:
                expectText(s + "/type", r.made == Made::roundWhole ? "integer" : "number", where);
                same(s, "minimum", r.min, where);
                if (number(s + "/not/const") != (r.when == Written::ifSet ? std::optional<double>(0)
                                                                          : std::nullopt))
                    problem(where, "the schema and the declaration differ on 0");
                return;
            case ValueKind::flag:
                if (r.when == Written::ifTrue) {
                    if (testing::valueAt(schema_, s + "/const") != "true")
                        problem(where, "written only when true, but the schema allows false");
                } else {
                    expectText(s + "/type", "boolean", where);
                }
                return;
            case ValueKind::block:
                object(s, w, d.members, where, r.when == Written::ifSet);
                return;
            case ValueKind::list: {
                std::string array = s;
                if (r.when == Written::nullWhenEmpty) {
                    expectText(s + "/oneOf/0/type", "null", where);
                    array = s + "/oneOf/1";
                }
                expectText(array + "/type", "array", where);
                same(array, "minItems", 1, where);
                same(array, "maxItems", static_cast<double>(r.maxItems), where);
                object(array + "/items", w + "/0", d.members, where + "/0", false);
                return;
            }
        }
    }

    std::string_view schema_;
    std::string_view written_;
};

std::vector<std::string> disagreements(std::string_view schema,
                                       const std::vector<Declared>& declared,
                                       std::string_view written) {
    Comparison comparison(schema, written);
    comparison.object("", "", declared, "", false);
    return comparison.problems;
}

// The program's own payload with every member set from its rule.
Payload everyMemberSet() {
    // The texts of a fixed form come from the builder.
    const auto built = BuildPayload(R"({"vols":[{"l":"C:"}],"hw":{)"
                                    R"("u":"4C4C4544-0042-3510-8052-B4C04F4E4D32",)"
                                    R"("g":"6f1c2a3e-8d4b-4c5a-9e7f-0a1b2c3d4e5f"}})",
                                    "123456", kNow);
    Payload payload = built.ok() ? built.value() : Payload{};
    testing::setEveryMember(payload, localYear(kNow));
    return payload;
}

const std::string& writtenInFull() {
    static const std::string json = [] {
        const auto written = writePayloadJson(everyMemberSet());
        return written.ok() ? written.value() : std::string("null");
    }();
    return json;
}

const std::vector<Declared>& declaration() {
    static const std::vector<Declared> members = testing::declaredMembers<Payload>();
    return members;
}

Declared& declaredAt(std::vector<Declared>& members, std::string_view key) {
    auto found = std::find_if(members.begin(), members.end(),
                              [&](const Declared& d) { return d.key == key; });
    if (found == members.end()) {
        ADD_FAILURE() << key << " is not declared";
        return members.front();
    }
    return *found;
}

// The schema with `from` replaced by `to` inside the value at `pointer`.
std::string edited(std::string_view pointer, std::string_view from, std::string_view to) {
    std::string schema = testing::payloadSchema();
    const auto value = testing::valueAt(schema, pointer);
    std::size_t at = std::string::npos;
    if (value) {
        const std::size_t start = static_cast<std::size_t>(value->data() - schema.data());
        at = schema.find(from, start);
        if (at != std::string::npos && at + from.size() > start + value->size())
            at = std::string::npos;
    }
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << from << " at " << pointer;
        return schema;
    }
    schema.replace(at, from.size(), to);
    if (checkJsonSyntax(schema)) ADD_FAILURE() << "the edit at " << pointer << " broke the JSON";
    return schema;
}

bool names(const std::vector<std::string>& problems, std::string_view where) {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
        return p.starts_with(std::string(where) + ":");
    });
}

std::string listed(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& p : problems) text += "\n  " + p;
    return text;
}

TEST(PayloadSchema, PatternsAreMetWhole) {
    EXPECT_TRUE(meets("123456", "^[0-9]{6}$"));
    EXPECT_FALSE(meets("12345", "^[0-9]{6}$"));
    EXPECT_FALSE(meets("1234567", "^[0-9]{6}$"));
    EXPECT_TRUE(meets("2024-03-05T14:07:09Z",
                      "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"));
    EXPECT_FALSE(meets("2024-03-05 14:07:09Z",
                       "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"));
    EXPECT_TRUE(meets("C:", "^[!-~]:$"));
    EXPECT_FALSE(meets(" :", "^[!-~]:$"));
    EXPECT_FALSE(meets("ab", "^a+$"));  // a pattern beyond the subset never meets
}

TEST(PayloadSchema, TheFullPayloadKeepsEveryRule) {
    EXPECT_EQ(testing::ruleBreaks(everyMemberSet(), localYear(kNow)), std::vector<std::string>{});
}

// The fuzz target's range property: each broken rule is named.
TEST(PayloadSchema, RuleBreaksNameTheMember) {
    const struct {
        void (*change)(Payload&);
        const char* expected;
    } cases[] = {
        {[](Payload& p) { p.M->DiskW = 20001; }, "/m/diskW: 20001 is out of range"},
        {[](Payload& p) { p.M->BIOSYear = 2026; }, "/m/biosYear: 2026 is out of range"},
        {[](Payload& p) { p.CPU.N = 1; }, "/cpu/n: 1 is out of range"},
        {[](Payload& p) { p.OS.Build += "x"; }, "/os/build: 22 bytes"},
        {[](Payload& p) { p.Vols[0].Loc = "far"; },
         "/vols/0/loc: \"far\" is not one of its values"},
        {[](Payload& p) { p.Sys.Type.clear(); }, "/sys/type: \"\" is not one of its values"},
        {[](Payload& p) { p.Disks.resize(9); }, "/disks: 9 entries"},
        {[](Payload& p) { p.Disks[0].GB = 1.5; }, "/disks/0/gb: 1.500000 is not whole"},
        {[](Payload& p) { p.Up = -0.1; }, "/up: -0.100000 is below its minimum"},
        {[](Payload& p) { p.M = M{}; }, "/m: an empty block"},
    };
    for (const auto& c : cases) {
        Payload payload = everyMemberSet();
        c.change(payload);
        const auto breaks = testing::ruleBreaks(payload, localYear(kNow));
        EXPECT_TRUE(contains(breaks, c.expected)) << c.expected << listed(breaks);
    }
}

TEST(PayloadSchema, DeclarationWrittenPayloadAndSchemaAgree) {
    const auto problems = disagreements(testing::payloadSchema(), declaration(), writtenInFull());
    EXPECT_TRUE(problems.empty()) << writtenInFull() << listed(problems);
}

TEST(PayloadSchema, RefusesAMemberTheSchemaDoesNotHave) {
    // Declared (and so written) before the schema has it. The names here
    // are no member's, so that a figure added for real leaves these cases be.
    std::vector<Declared> added = declaration();
    declaredAt(added, "m").members.push_back({"newFigure", ValueKind::whole, figure(0, 100), {}});
    auto problems = disagreements(testing::payloadSchema(), added, writtenInFull());
    EXPECT_TRUE(contains(problems, "/m/newFigure: declared, not in the schema"))
        << listed(problems);

    // Written without a declaration.
    std::string written = writtenInFull();
    const std::size_t m = written.find(R"("m":{)");
    ASSERT_NE(m, std::string::npos) << written;
    written.insert(m + 5, R"("newFigure":5,)");
    problems = disagreements(testing::payloadSchema(), declaration(), written);
    EXPECT_TRUE(contains(problems, "/m/newFigure: written, not declared")) << listed(problems);
    EXPECT_TRUE(contains(problems, "/m/newFigure: written, not in the schema"))
        << listed(problems);
}

TEST(PayloadSchema, RefusesASchemaPropertyTheProgramNeverWrites) {
    const std::string schema = edited("/properties/m/properties", R"("cpuLoad": {)",
                                      R"("newFigure": {"type": "integer"}, "cpuLoad": {)");
    const auto problems = disagreements(schema, declaration(), writtenInFull());
    EXPECT_TRUE(contains(problems, "/m/newFigure: in the schema, not declared: never written"))
        << listed(problems);
}

TEST(PayloadSchema, RefusesAChangedBound) {
    const struct {
        const char* pointer;
        const char* from;
        const char* to;
        const char* where;
    } edits[] = {
        {"/properties/m/properties/diskW", R"("maximum": 20000)", R"("maximum": 20001)",
         "/m/diskW"},
        {"/properties/m/properties/ramUsed", R"("minimum": 1)", R"("minimum": 0)", "/m/ramUsed"},
        {"/properties/m/properties/biosYear", R"("minimum": 1995)", R"("minimum": 1996)",
         "/m/biosYear"},
        {"/properties/m/properties/biosYear", R"("maxYearAfterCheck": 2)",
         R"("maxYearAfterCheck": 3)", "/m/biosYear"},
        {"/properties/m/properties/biosYear", R"("maximum": 9999)", R"("maximum": 2024)",
         "/m/biosYear"},
        {"/properties/m", R"("minProperties": 1,)", "", "/m"},
        {"/properties/cpu/properties/cores", R"("maxEach": 512)", R"("maxEach": 511)",
         "/cpu/cores"},
        {"/properties/cpu/properties/threads", R"("maxEach": 1024)", R"("maxEach": 2048)",
         "/cpu/threads"},
        {"/properties/cpu/properties/mhz", R"("maximum": 10000)", R"("maximum": 9999)",
         "/cpu/mhz"},
        {"/properties/sys/properties/type", R"("aio",)", "", "/sys/type"},
        {"/properties/disks/oneOf/1/items/properties/kind", R"("HDD")", R"("HD")",
         "/disks/0/kind"},
        {"/properties/vols/oneOf/1/items/properties/loc", R"("ext",)", "", "/vols/0/loc"},
        {"/properties/tpm", R"("maxBytes": 8)", R"("maxBytes": 9)", "/tpm"},
        {"/properties/os/properties/build", R"("maxLength": 21)", R"("maxLength": 20)",
         "/os/build"},
        {"/properties/ram/properties/sticks/items/properties/mfr", R"("minLength": 1,)", "",
         "/ram/sticks/0/mfr"},
        {"/properties/disks/oneOf/1", R"("maxItems": 8)", R"("maxItems": 9)", "/disks"},
        {"/properties/vols/oneOf/1/items/properties/d", R"("maximum": 8)", R"("maximum": 12)",
         "/vols/0/d"},
        {"/properties/bat/properties/cycles", R"("minimum": 1)", R"("minimum": 0)",
         "/bat/cycles"},
        {"/properties/up", R"("minimum": 0,)", "", "/up"},
        {"/properties/disks/oneOf/1/items/properties/gb", R"("integer")", R"("number")",
         "/disks/0/gb"},
        {"/properties/vols/oneOf/1/items/properties/sys", R"("const": true)",
         R"("type": "boolean")", "/vols/0/sys"},
        {"/properties/cid", "{32}", "{31}", "/cid"},
        {"", R"("gpu",)", "", ""},  // required
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(std::string(e.pointer) + ": " + e.from + " -> " + e.to);
        const auto problems = disagreements(edited(e.pointer, e.from, e.to), declaration(),
                                            writtenInFull());
        EXPECT_TRUE(names(problems, e.where)) << listed(problems);
    }
}

TEST(PayloadSchema, RefusesAChangedDeclaration) {
    std::vector<Declared> changed = declaration();
    declaredAt(declaredAt(changed, "m").members, "diskW").rule.max = 30000;
    const auto problems = disagreements(testing::payloadSchema(), changed, writtenInFull());
    EXPECT_TRUE(contains(problems, "/m/diskW: maximum is 20000 in the schema, 30000 declared"))
        << listed(problems);
}

}  // namespace
}  // namespace velmora
