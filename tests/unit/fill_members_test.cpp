#include "scan/payload/fill_members.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <tuple>

namespace velmora {
namespace {

// A block outside the health block with a member whose maximum follows the
// year of the check, as the installation year of Windows would be.
struct rawInstalled {
    std::string Name;
    std::optional<double> Year;
};
struct Installed {
    std::string Name;
    std::optional<int> Year;
};

}  // namespace

template <>
struct MembersOf<Installed> {
    static constexpr auto members = std::tuple{
        member("name", &Installed::Name, cleaned(20), &rawInstalled::Name),
        member("year", &Installed::Year, figureToYearAhead(1995, 1), &rawInstalled::Year),
    };
};

namespace {

TEST(FillFromRaw, AYearBoundedMemberOfAnyBlockFollowsTheYearOfTheCheck) {
    const struct {
        double year;
        int localYear;
        std::optional<int> expected;
    } cases[] = {
        {2026, 2025, 2026},  // a year ahead of the check: kept
        {2027, 2025, std::nullopt},
        {2031, 2030, 2031},  // the bound moves with the year given
        {2025.4, 2025, 2025},
        {1995, 2025, 1995},
        {1994.9, 2025, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), 2025, std::nullopt},
    };
    for (const auto& c : cases) {
        const rawInstalled raw{"Windows", c.year};
        Installed out;
        fillFromRaw(raw, out, c.localYear);
        EXPECT_EQ(out.Year, c.expected) << c.year << " in the check's year " << c.localYear;
        EXPECT_EQ(out.Name, "Windows");
    }
}

}  // namespace
}  // namespace velmora
