/*
 * Checks how a computer gets its ID: usableID brings a hardware or system identifier into one
 * spelling or rejects it, and computerID hashes the first usable one of its two arguments. The
 * spelling must be settled before the hash, since a change of case or braces would otherwise give
 * the same computer another ID. A tag for the source goes into the hash as well, so one identifier
 * yields different IDs by the argument it came in.
 */
#include "scan/payload/computer_id.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

constexpr const char* kId = "4C4C4544-0038-3510-8052-B2C04F384D32";
// First 32 hex digits of SHA-256 over the ID prefix, tag and identifier,
// computed independently with sha256sum.
constexpr const char* kIdFromUuid = "577c663f93f798997f1c1f7f3f2e739b";
// Made from the same identifier as the value above; only the tag differs.
constexpr const char* kIdFromGuid = "07c9fa33ccae09f5135ee95d9da76a2a";

struct UsableCase {
    const char* name;
    std::string input;
    std::string expected;  // empty: unusable
};

// Outer blanks go first, no-break spaces included, then braces in any number and order. Blanks
// inside the braces therefore remain and make the text too long. What is left must be 36 bytes
// with dashes in the four fixed places and hex digits elsewhere. The accented case has 34 bytes
// plus a two-byte letter, so it passes on length and must fail on its characters. Values that many
// machines could share, such as all zeros, are refused too.
TEST(UsableIDTest, CanonicalisesOrRejects) {
    const std::string id = kId;
    const UsableCase cases[] = {
        {"upper case", id, id},
        {"lower case", "4c4c4544-0038-3510-8052-b2c04f384d32", id},
        {"braces", "{" + id + "}", id},
        {"two pairs of braces", "{{" + id + "}}", id},
        {"mixed braces", "}{" + id + "{}", id},
        {"blanks outside braces", "  {" + id + "}\t", id},
        {"no-break spaces around", "\u00a0" + id + "\u00a0", id},
        {"blanks inside braces", "{ " + id + " }", ""},
        {"empty", "", ""},
        {"digits in the dash places", "4C4C4544A0038B3510C8052DB2C04F384D32", ""},
        {"32 digits", "4C4C4544003835108052B2C04F384D32", ""},
        {"dash one place off", "4C4C454-40038-3510-8052-B2C04F384D32", ""},
        {"blank replacing a digit", "4C4C4544-0038-3510-8052-B2C0 F384D32", ""},
        {"non-hex letter", "4C4C4544-0038-3510-8052-B2C04F384D3G", ""},
        {"non-ASCII of the right byte length",
         "4C4C4544-0038-3510-8052-B2C04F384D\u00e9", ""},
        {"too long", id + "0", ""},
        {"all zeros", "00000000-0000-0000-0000-000000000000", ""},
        {"all F", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", ""},
        {"all f, lower case", "ffffffff-ffff-ffff-ffff-ffffffffffff", ""},
        {"one digit differs", "00000000-0000-0000-0000-000000000001",
         "00000000-0000-0000-0000-000000000001"},
        {"firmware placeholder", "03000200-0400-0500-0006-000700080009", ""},
        {"firmware placeholder in braces",
         "{03000200-0400-0500-0006-000700080009}", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(usableID(c.input), c.expected) << c.name;
    }
}

struct IdCase {
    const char* name;
    std::string u, g;
    std::string expected;
};

// The second argument counts only when the first is unusable, whether empty, a placeholder or all
// zeros. With neither usable the result is empty, not the hash of an empty text.
TEST(ComputerIDTest, PrefersTheUuidAndFallsBackToTheMachineGuid) {
    const std::string id = kId;
    const std::string other = "6F1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8";
    const IdCase cases[] = {
        {"uuid", id, "", kIdFromUuid},
        {"uuid lower case in braces", "{4c4c4544-0038-3510-8052-b2c04f384d32}",
         "", kIdFromUuid},
        {"uuid wins over another guid", id, other, kIdFromUuid},
        {"placeholder uuid, guid used",
         "03000200-0400-0500-0006-000700080009", id, kIdFromGuid},
        {"zero uuid, guid used", "00000000-0000-0000-0000-000000000000", id,
         kIdFromGuid},
        {"empty uuid, guid in braces", "", "{" + id + "}", kIdFromGuid},
        {"both unusable", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "not-a-guid",
         ""},
        {"both empty", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(computerID(c.u, c.g), c.expected) << c.name;
    }
}

TEST(ComputerIDTest, IsThirtyTwoLowerHexDigitsWithoutTheIdentifier) {
    const std::string ids[] = {kId, "6F1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8",
                               "00000000-0000-0000-0000-000000000001"};
    for (const auto& id : ids) {
        const std::string cid = computerID(id, "");
        ASSERT_EQ(cid.size(), 32u) << id;
        EXPECT_EQ(cid.find_first_not_of("0123456789abcdef"), std::string::npos)
            << cid;
        EXPECT_EQ(cid.find(id.substr(0, 8)), std::string::npos) << cid;
        // The same identifier goes in once as the first and once as the second argument.
        EXPECT_NE(cid, computerID("", id)) << "the source tag must count";
    }
}

}  // namespace
}  // namespace velmora
