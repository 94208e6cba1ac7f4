// docs/payload.schema.json promises the results site each text's byte limit,
// each number's range and each list's length. These tests build payloads
// that push every one of them and compare what is written with the numbers
// read from the schema file, so that neither side can change alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "scan/payload/build_payload.h"
#include "scan/payload/payload_json.h"
#include "scan/payload/payload_members.h"
#include "scan/payload/raw_fields.h"
#include "tests/support/json_pointer.h"
#include "tests/unit/payload_schema.h"

namespace velmora {
namespace {

using testing::elementCount;
using testing::numberAt;
using testing::textAt;

const std::string& schema() { return testing::payloadSchema(); }

// 2024-03-05T14:07:09Z, read in a zone two hours east of UTC.
const ZonedTime kNow{1709647629, 7200};

// A keyword of the schema that must be there.
double schemaNumber(const std::string& member, std::string_view keyword) {
    const auto number = numberAt(schema(), member + "/" + std::string(keyword));
    EXPECT_TRUE(number.has_value()) << member << " has no " << keyword;
    // NaN equals nothing, so comparisons with a missing limit fail as well. Loops that count up to
    // it stop at once, because i < NaN is false.
    return number.value_or(std::numeric_limits<double>::quiet_NaN());
}

// The JSON text the program writes for a raw record.
std::string written(const std::string& record, const ZonedTime& now = kNow) {
    // Runs the same two steps for each record: BuildPayload, then writePayloadJson if that worked.
    // An error from either is recorded along with the record. The "null" returned then makes
    // lookups give nothing, and the recorded failure keeps a test that expects an absent member
    // from passing by accident.
    const auto payload = BuildPayload(record, "123456", now);
    const auto json = payload.ok() ? writePayloadJson(payload.value())
                                   : Result<std::string>(payload.error());
    if (json.ok()) return json.value();
    ADD_FAILURE() << record << ": " << json.error().text();
    return "null";
}

// The record with its "@" replaced by `value`.
std::string with(std::string_view record, std::string_view value) {
    // Only the first "@" is replaced, and the record must have one. Without it find gives npos,
    // npos + 1 wraps to 0, and the whole record would appear twice.
    const std::size_t at = record.find('@');
    return std::string(record.substr(0, at)) + std::string(value) +
           std::string(record.substr(at + 1));
}

std::string numberText(double x) {
    std::ostringstream out;
    // 17 significant digits bring any double back unchanged. The default of 6 would turn 1000001
    // into 1e+06, and a probe one above a limit could then land on the limit.
    out.precision(17);
    out << x;
    return out.str();
}

// A member of the schema, a raw record that sets it through "@", and where
// the program writes it.
struct Member {
    // JSON Pointer to the member's definition, to which schemaNumber adds "/" and a keyword.
    const char* schema;
    const char* record;
    // JSON Pointer into the output, where names can differ from the record: "family" goes in and
    // "fam" comes out.
    const char* written;
};

TEST(PayloadSchemaLimits, TextsAreCutToTheirByteLimits) {
    // In the schema paths "oneOf/1" picks the second alternative, the one that describes the
    // list's items.
    const Member texts[] = {
        {"/properties/sys/properties/mfr", R"({"sys":{"mfr":"@"}})", "/sys/mfr"},
        {"/properties/sys/properties/model", R"({"sys":{"model":"@"}})", "/sys/model"},
        {"/properties/sys/properties/fam", R"({"sys":{"family":"@"}})", "/sys/fam"},
        {"/properties/os/properties/name", R"({"os":{"name":"@"}})", "/os/name"},
        {"/properties/os/properties/ver", R"({"os":{"ver":"@"}})", "/os/ver"},
        // the cut build, "." and the largest revision
        {"/properties/os/properties/build", R"({"os":{"build":"@","ubr":1e15}})", "/os/build"},
        {"/properties/os/properties/disp", R"({"os":{"disp":"@"}})", "/os/disp"},
        {"/properties/os/properties/arch", R"({"os":{"arch":"@"}})", "/os/arch"},
        {"/properties/cpu/properties/name", R"({"cpu":[{"name":"@"}]})", "/cpu/name"},
        {"/properties/ram/properties/sticks/items/properties/type",
         R"({"ram":{"sticks":[{"type":"@"}]}})", "/ram/sticks/0/type"},
        {"/properties/ram/properties/sticks/items/properties/mfr",
         R"({"ram":{"sticks":[{"mfr":"@"}]}})", "/ram/sticks/0/mfr"},
        {"/properties/gpu/oneOf/1/items/properties/name", R"({"gpu":[{"name":"@"}]})",
         "/gpu/0/name"},
        {"/properties/disks/oneOf/1/items/properties/model", R"({"disks":[{"model":"@"}]})",
         "/disks/0/model"},
        {"/properties/disks/oneOf/1/items/properties/bus", R"({"disks":[{"bus":"@"}]})",
         "/disks/0/bus"},
        {"/properties/disks/oneOf/1/items/properties/health", R"({"disks":[{"health":"@"}]})",
         "/disks/0/health"},
        // a letter whose drive is not among the drives keeps its own bus text
        {"/properties/vols/oneOf/1/items/properties/bus",
         R"({"vols":[{"l":"C:","dn":"5","dbus":"@"}]})", "/vols/0/bus"},
        {"/properties/tpm", R"({"tpm":"@"})", "/tpm"},
    };
    // Has to be longer than the largest maxBytes in the table, or the text would be written uncut
    // and its size would not match.
    const std::string longText(300, 'x');
    for (const Member& m : texts) {
        SCOPED_TRACE(m.schema);
        const double maxBytes = schemaNumber(m.schema, "maxBytes");
        // JSON Schema's maxLength counts characters, while maxBytes is the schema's own keyword.
        // For ASCII text the two come to the same, so the schema has to give them the same number.
        EXPECT_EQ(schemaNumber(m.schema, "maxLength"), maxBytes) << "for ASCII texts";
        const std::string json = written(with(m.record, longText));
        const auto text = textAt(json, m.written);
        // Stops the whole test at the first absent text, since the next line dereferences it.
        ASSERT_TRUE(text.has_value()) << json;
        EXPECT_EQ(static_cast<double>(text->size()), maxBytes) << json;
    }
}

// clampInt holds these at its bound, and 0 is never written.
TEST(PayloadSchemaLimits, CountsAreHeldWithinTheirRange) {
    const Member counts[] = {
        {"/properties/cpu/properties/mhz", R"({"cpu":[{"mhz":@}]})", "/cpu/mhz"},
        {"/properties/ram/properties/slots", R"({"ram":{"slots":@}})", "/ram/slots"},
        {"/properties/ram/properties/sticks/items/properties/mhz",
         R"({"ram":{"sticks":[{"mhz":@}]}})", "/ram/sticks/0/mhz"},
        {"/properties/bat/properties/design", R"({"bat":{"design":@}})", "/bat/design"},
        {"/properties/bat/properties/full", R"({"bat":{"full":@}})", "/bat/full"},
        {"/properties/bat/properties/cycles", R"({"bat":{"design":1,"cycles":@}})",
         "/bat/cycles"},
    };
    for (const Member& m : counts) {
        SCOPED_TRACE(m.schema);
        const double min = schemaNumber(m.schema, "minimum");
        const double max = schemaNumber(m.schema, "maximum");
        // Puts one raw number through the whole path from record to JSON and reads it back. An
        // absent member gives nullopt, which equals no number, so the checks below tell "held at
        // the bound" from "left out".
        const auto at = [&](double raw) {
            return numberAt(written(with(m.record, numberText(raw))), m.written);
        };
        EXPECT_EQ(at(max + 1), max);
        EXPECT_EQ(at(max), max);
        EXPECT_EQ(at(min), min);
        // Half a step below the minimum must not be rounded up to it: with a minimum of 1, a raw
        // 0.5 leaves the member out.
        EXPECT_EQ(at(min - 0.5), std::nullopt);
    }
}

// A figure (Made::inRange) of a block the payload holds once, with where
// the raw record carries it and where the program writes it.
struct Figure {
    std::string schema;   // "/properties/m/properties/cpuLoad"
    std::string record;   // {"m":{"cpuLoad":@}}
    std::string written;  // "/m/cpuLoad"
    Rule rule;
};

template <class T>
struct Unwrapped {
    using type = T;
};
template <class T>
struct Unwrapped<std::optional<T>> {
    using type = T;
};

template <class P>
struct RawBlockOf;
template <class Raw, class T>
struct RawBlockOf<T Raw::*> {
    using type = Raw;
};

// The key raw_fields.h gives a raw member.
template <class Raw, class RawPtr>
std::string rawKeyOf(RawPtr raw) {
    std::string key;
    forEachRawField<Raw>([&](const auto& f) {
        if constexpr (std::is_same_v<decltype(f.member), RawPtr>)
            if (f.member == raw) key = f.key;
    });
    return key;
}

// Every figure of every block, found through the declarations, so that a
// figure added to any block is tried here through the whole builder.
std::vector<Figure> figures() {
    std::vector<Figure> found;
    forEachMember<Payload>([&](auto block) {
        using Block = typename Unwrapped<
            std::remove_cvref_t<decltype(std::declval<Payload>().*block.out)>>::type;
        if constexpr (requires { MembersOf<Block>::members; }) {
            const std::string key(block.key);
            bool rawList = false, rawBlock = false;
            forEachRawField<rawScan>([&](const auto& f) {
                if (f.key != key) return;
                rawBlock = true;
                rawList = !std::is_void_v<typename std::remove_cvref_t<decltype(f)>::entry>;
            });
            EXPECT_TRUE(rawBlock) << "no raw block \"" << key << "\" for the payload's";
            forEachMember<Block>([&](auto m) {
                using RawPtr = std::remove_cv_t<decltype(m.raw)>;
                if constexpr (!std::is_null_pointer_v<RawPtr>) {
                    if (m.rule.made != Made::inRange) return;
                    const std::string raw = rawKeyOf<typename RawBlockOf<RawPtr>::type>(m.raw);
                    const std::string entry = "{\"" + raw + "\":@}";
                    found.push_back({"/properties/" + key + "/properties/" + std::string(m.key),
                                     "{\"" + key + "\":" + (rawList ? "[" + entry + "]" : entry) + "}",
                                     "/" + key + "/" + std::string(m.key), m.rule});
                }
            });
        }
    });
    return found;
}

// A figure outside its range is left out, never held at the bound.
TEST(PayloadSchemaLimits, FiguresOutsideTheirRangeAreLeftOut) {
    int tried = 0;
    for (const Figure& f : figures()) {
        if (f.rule.maxYearsAhead) continue;
        SCOPED_TRACE(f.schema);
        ++tried;
        const double min = schemaNumber(f.schema, "minimum");
        const double max = schemaNumber(f.schema, "maximum");
        const auto at = [&](double raw) {
            return numberAt(written(with(f.record, numberText(raw))), f.written);
        };
        EXPECT_EQ(at(min), min);
        EXPECT_EQ(at(min - 1), std::nullopt);
        EXPECT_EQ(at(max), max);
        EXPECT_EQ(at(max + 1), std::nullopt);
    }
    EXPECT_GT(tried, 0);
}

// A year's maximum follows the year of the check, in whichever block it is.
TEST(PayloadSchemaLimits, FiguresWithoutAFixedMaximum) {
    int tried = 0;
    for (const Figure& f : figures()) {
        if (!f.rule.maxYearsAhead) continue;
        SCOPED_TRACE(f.schema);
        ++tried;
        const auto year = [&](double raw, const ZonedTime& now) {
            return numberAt(written(with(f.record, numberText(raw)), now), f.written);
        };
        const double firstYear = schemaNumber(f.schema, "minimum");
        EXPECT_EQ(year(firstYear, kNow), firstYear);
        EXPECT_EQ(year(firstYear - 1, kNow), std::nullopt);

        // The schema counts from the UTC year of "t"; the program from the
        // local year, which runs a year ahead on New Year's morning east of UTC.
        const ZonedTime newYearsMorning{1735686000, 7200};  // 2024-12-31T23:00:00Z
        const double latest = 2024 + schemaNumber(f.schema, "maxYearAfterCheck");
        EXPECT_EQ(year(latest, newYearsMorning), latest);
        EXPECT_EQ(year(latest + 1, newYearsMorning), std::nullopt);
    }
    EXPECT_GT(tried, 0);

    const std::string up = "/properties/up";
    const double least = schemaNumber(up, "minimum");
    EXPECT_EQ(numberAt(written(with(R"({"up":@})", numberText(least))), "/up"), least);
    EXPECT_EQ(numberAt(written(with(R"({"up":@})", numberText(least - 0.1))), "/up"),
              std::nullopt);
}

// Sums over processors are bounded only by the whole-number type.
TEST(PayloadSchemaLimits, ProcessorSums) {
    const std::string cpu = "/properties/cpu/properties/";
    for (const char* member : {"cores", "threads", "n"}) {
        SCOPED_TRACE(member);
        // Taken from the type of CPU::Cores, so changing that type fails here until the schema
        // follows. For a 32-bit int the number is 2147483647, which a double holds exactly. The
        // threads and n limits are held to the same type.
        EXPECT_EQ(schemaNumber(cpu + member, "maximum"),
                  std::numeric_limits<decltype(CPU::Cores)>::max());
    }
    const Member sums[] = {
        {"/properties/cpu/properties/cores", R"({"cpu":[{"cores":@}]})", "/cpu/cores"},
        {"/properties/cpu/properties/threads", R"({"cpu":[{"threads":@}]})", "/cpu/threads"},
    };
    for (const Member& m : sums) {
        SCOPED_TRACE(m.schema);
        const double min = schemaNumber(m.schema, "minimum");
        EXPECT_EQ(numberAt(written(with(m.record, numberText(min))), m.written), min);
        EXPECT_EQ(numberAt(written(with(m.record, numberText(min - 0.5))), m.written),
                  std::nullopt);
    }
    const double fewest = schemaNumber(cpu + "n", "minimum");
    // Starts with one entry and adds the rest, so a minimum of 2 gives "{},{}".
    std::string entries = "{}";
    for (int i = 1; i < fewest; ++i) entries += ",{}";
    EXPECT_EQ(numberAt(written(R"({"cpu":[)" + entries + "]}"), "/cpu/n"), fewest);
    // Dropping the first three characters, "{},", leaves one processor fewer than the minimum, and
    // "n" must then be absent. This needs a minimum of at least 2, since with a single "{}"
    // substr(3) would throw.
    EXPECT_EQ(numberAt(written(R"({"cpu":[)" + entries.substr(3) + "]}"), "/cpu/n"),
              std::nullopt);
}

TEST(PayloadSchemaLimits, ListsAreCutToTheirLengths) {
    struct List {
        const char* schema;
        const char* record;  // "@" stands for the entries
        // Repeated unchanged, so identical entries must each count and not be merged.
        const char* entry;
        const char* written;
    };
    const List lists[] = {
        {"/properties/ram/properties/sticks", R"({"ram":{"sticks":[@]}})", "{}", "/ram/sticks"},
        {"/properties/gpu/oneOf/1", R"({"gpu":[@]})", R"({"name":"G"})", "/gpu"},
        {"/properties/disks/oneOf/1", R"({"disks":[@]})", "{}", "/disks"},
        {"/properties/vols/oneOf/1", R"({"vols":[@]})", R"({"l":"C:"})", "/vols"},
    };
    for (const List& l : lists) {
        SCOPED_TRACE(l.schema);
        const double maxItems = schemaNumber(l.schema, "maxItems");
        std::string entries = l.entry;
        // Makes three times as many entries as the limit: for a maxItems of 8 the first entry is
        // joined by 23 more, and 8 of the 24 may remain.
        for (int i = 1; i < 3 * maxItems; ++i) entries += std::string(",") + l.entry;
        const std::string json = written(with(l.record, entries));
        EXPECT_EQ(static_cast<double>(elementCount(json, l.written)), maxItems) << json;
    }

    // A letter names its drive by position, so "d" runs from the first drive
    // to the last one kept.
    std::string disks, vols;
    // Volume i names drive i by its number. The 40 has to exceed the drive limit, so that the list
    // is really cut and some volumes name a drive that was dropped.
    for (int i = 0; i < 40; ++i) {
        disks += (i ? "," : "") + std::string(R"({"num":")") + std::to_string(i) + R"("})";
        vols += (i ? "," : "") + std::string(R"({"l":"C:","dn":")") + std::to_string(i) + R"("})";
    }
    const std::string json = written(R"({"disks":[)" + disks + R"(],"vols":[)" + vols + "]}");
    std::vector<double> positions;
    for (std::size_t i = 0; i < elementCount(json, "/vols"); ++i) {
        const auto d = numberAt(json, "/vols/" + std::to_string(i) + "/d");
        // A volume written without "d" adds no position.
        if (d) positions.push_back(*d);
    }
    // minmax_element returns the end iterator for an empty range, and that must not be
    // dereferenced below.
    ASSERT_FALSE(positions.empty()) << json;
    const std::string d = "/properties/vols/oneOf/1/items/properties/d";
    const auto [first, last] = std::minmax_element(positions.begin(), positions.end());
    EXPECT_EQ(*first, schemaNumber(d, "minimum"));
    EXPECT_EQ(*last, schemaNumber(d, "maximum"));
    // Ties two parts of the schema together: with N drives kept, "0" to "N-1", the last position
    // is N, so counting starts at 1. The volume list has to be long enough to still include the
    // volume that names the last drive.
    EXPECT_EQ(*last, schemaNumber("/properties/disks/oneOf/1", "maxItems"));
}

}  // namespace
}  // namespace velmora
