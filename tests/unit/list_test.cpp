/*
 * Tests how list and forEachEntry turn a raw JSON value into typed entries. One text is placed in
 * four members of a record and read by readRawScan; its parts are then decoded as rawCPU, rawGPU,
 * rawStick or double. A lone value counts only when it has no type errors, while an array keeps an
 * entry for every element and empties what does not fit.
 */
#include "scan/payload/list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/payload/raw_reader.h"

namespace velmora {
namespace {

// Reads `value` as the cpu, gpu, sticks and chassis members of a record and
// keeps the record's bytes alive, since list values view them.
struct Lists {
    explicit Lists(std::string value)
        : json("{\"cpu\":" + value + ",\"gpu\":" + value + ",\"ram\":{\"sticks\":" + value +
               "},\"sys\":{\"chassis\":" + value + "}}") {
        auto r = readRawScan(json);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a constructor. The
        // text must read without error even where it has the wrong type for some of the four
        // members.
        EXPECT_TRUE(r.ok()) << json << ": " << r.error().text();
        if (r.ok()) scan = r.value();
    }
    std::vector<rawCPU> cpu() const { return list<rawCPU>(scan.CPU); }
    std::vector<rawGPU> gpu() const { return list<rawGPU>(scan.GPU); }
    std::vector<rawStick> sticks() const { return list<rawStick>(scan.RAM.Sticks); }
    std::vector<double> chassis() const { return list<double>(scan.Sys.Chassis); }
    // Must stay in place as long as scan is used: the lists of a copied Lists would still view the
    // original's string.
    std::string json;
    rawScan scan;
};

TEST(List, EmptyForMissingNullAndEmptyArray) {
    EXPECT_TRUE(list<rawCPU>(ListValue{}).empty());
    EXPECT_TRUE(Lists("null").cpu().empty());
    EXPECT_TRUE(Lists("[]").cpu().empty());
    EXPECT_TRUE(Lists("[ ]").chassis().empty());
}

TEST(List, SingleValueGivesOneEntryOnlyWithoutTypeErrors) {
    // 1e999 is valid JSON but no double can hold it, so it counts as a type error, whereas an
    // unknown member does not.
    const std::pair<const char*, std::size_t> blockCases[] = {
        {R"({"name":"A","cores":4})", 1},
        {R"({"name":5,"cores":4})", 0},   // one wrong field drops the entry
        {R"({"cores":1e999})", 0},        // beyond the double range
        {R"({"unknown":[1,2]})", 1},
        {R"("text")", 0},
        {"12", 0},
        {"true", 0},
    };
    for (const auto& [value, n] : blockCases) EXPECT_EQ(Lists(value).cpu().size(), n) << value;

    EXPECT_EQ(Lists("10").chassis(), std::vector<double>{10});
    EXPECT_TRUE(Lists(R"("10")").chassis().empty());
    EXPECT_TRUE(Lists(R"({"a":1})").chassis().empty());
}

TEST(List, ArrayKeepsEveryElementWithWrongFieldsEmptied) {
    // The Lists is a temporary that is gone after this line, so the entries must own their text
    // and not view the record's bytes.
    const auto cpu = Lists(R"([{"name":5,"cores":4},null,"x",{"threads":8,"mhz":"fast"}])").cpu();
    // Null and the string keep their places as empty entries, so positions still match the input.
    ASSERT_EQ(cpu.size(), 4u);
    EXPECT_EQ(cpu[0].Name, "");
    EXPECT_EQ(cpu[0].Cores, 4);
    EXPECT_EQ(cpu[1].Name, "");
    EXPECT_EQ(cpu[2].Cores, 0);
    EXPECT_EQ(cpu[3].Threads, 8);
    EXPECT_EQ(cpu[3].MHz, 0);

    const auto gpu = Lists(R"([1,{"name":"B","vram":2}])").gpu();
    ASSERT_EQ(gpu.size(), 2u);
    EXPECT_EQ(gpu[0].Name, "");
    EXPECT_EQ(gpu[1].Name, "B");

    EXPECT_EQ(Lists(R"(["10",3.5,null,1e999,-2])").chassis(),
              (std::vector<double>{0, 3.5, 0, 0, -2}));
}

TEST(List, NestedBlocksAndCaseVariantsInsideEntries) {
    const auto sticks = Lists(R"([{"GB":8,"gb":16,"Type":"DDR4","ff":12},{"type":{"x":1}}])").sticks();
    ASSERT_EQ(sticks.size(), 2u);
    // Member names match in either case and the later one wins: GB 8 followed by gb 16 gives 16.
    EXPECT_EQ(sticks[0].GB, 16);
    EXPECT_EQ(sticks[0].Type, "DDR4");
    EXPECT_EQ(sticks[1].Type, "");
}

TEST(List, LimitStopsEarly) {
    const Lists l(R"([{"name":"a"},{"name":"b"},{"name":"c"}])");
    const auto two = list<rawCPU>(l.scan.CPU, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].Name, "b");
    // A limit of 0 means no entries, not an unlimited number.
    EXPECT_TRUE(list<rawCPU>(l.scan.CPU, 0).empty());
}

TEST(List, ForEachEntryVisitsAllInOrder) {
    const Lists l(R"([{"cores":1},{"cores":2},{"cores":3}])");
    std::vector<double> seen;
    forEachEntry<rawCPU>(l.scan.CPU, [&](const rawCPU& c) { seen.push_back(c.Cores); });
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3}));
}

}  // namespace
}  // namespace velmora
