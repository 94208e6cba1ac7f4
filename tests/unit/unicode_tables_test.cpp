// Compares the compiled tables with the installed Unicode Character Database
// for every code point.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scan/common/text.h"
#include "scan/common/unicode_tables.h"

namespace velmora {
namespace {

constexpr const char* kDatabasePath = "/usr/share/unicode/UnicodeData.txt";
constexpr char32_t kMaxCodePoint = 0x10FFFF;

// Each vector is indexed by code point and has kMaxCodePoint + 1 entries, so 0x10FFFF is a valid
// index.
struct Database {
    std::vector<bool> printable;
    std::vector<char32_t> lower;
    std::vector<char32_t> upper;
};

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ';')) fields.push_back(field);
    // getline yields no field after a final separator: "a;b;" gives two, and this adds the empty
    // third. Without it, database lines whose last field is empty would have 14 fields and be
    // skipped below.
    if (!line.empty() && line.back() == ';') fields.emplace_back();
    return fields;
}

// The database leaves a mapping empty when the character maps to itself, so callers pass the code
// point as the fallback.
char32_t parseHex(const std::string& text, char32_t fallback) {
    return text.empty() ? fallback : static_cast<char32_t>(std::stoul(text, nullptr, 16));
}

Database readDatabase(std::ifstream& file) {
    Database db;
    // Code points the database doesn't list are unassigned and stay unprintable.
    db.printable.assign(kMaxCodePoint + 1, false);
    db.lower.resize(kMaxCodePoint + 1);
    db.upper.resize(kMaxCodePoint + 1);
    // Every character starts out mapped to itself, which also covers the inside of ranges, where
    // no line sets a mapping.
    for (char32_t cp = 0; cp <= kMaxCodePoint; ++cp) db.lower[cp] = db.upper[cp] = cp;

    std::string line;
    char32_t rangeFirst = 0;
    while (std::getline(file, line)) {
        const std::vector<std::string> f = splitFields(line);
        if (f.size() < 15) continue;
        const char32_t cp = parseHex(f[0], 0);
        // Field 2 is the general category, and its first letter is the major class. Separators (Z)
        // and controls, formats and the like (C) are left out.
        const bool printable = std::string("LMNPS").find(f[2][0]) != std::string::npos;
        // Large blocks are given as two lines, First and Last. The first line just stores the
        // start, and the second fills everything from there to its own code point.
        if (f[1].ends_with(", First>")) {
            rangeFirst = cp;
            continue;
        }
        const char32_t first = f[1].ends_with(", Last>") ? rangeFirst : cp;
        for (char32_t c = first; c <= cp; ++c) db.printable[c] = printable;
        db.upper[cp] = parseHex(f[12], cp);
        db.lower[cp] = parseHex(f[13], cp);
    }
    return db;
}

TEST(UnicodeTables, MatchInstalledDatabaseForEveryCodePoint) {
    std::ifstream file(kDatabasePath);
    if (!file) {
        GTEST_SKIP() << "skipped: " << kDatabasePath
                     << " is absent (install the unicode-data package)";
    }
    const Database db = readDatabase(file);
    // Stopping at 20 mismatches keeps a wholly different table from flooding the log.
    int mismatches = 0;
    for (char32_t cp = 0; cp <= kMaxCodePoint && mismatches < 20; ++cp) {
        // U+0020 has category Zs, so the class letters miss it, yet isPrintable accepts it.
        const bool wantPrintable = db.printable[cp] || cp == 0x20;
        if (isPrintable(cp) != wantPrintable ||
            simpleLower(cp) != db.lower[cp] || simpleUpper(cp) != db.upper[cp]) {
            ++mismatches;
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(cp)
                          << ": printable " << isPrintable(cp) << " lower "
                          << static_cast<std::uint32_t>(simpleLower(cp)) << " upper "
                          << static_cast<std::uint32_t>(simpleUpper(cp));
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(UnicodeTables, NameTheirVersion) {
    EXPECT_STRNE(unicode_tables::kUnicodeVersion, "unknown");
}

}  // namespace
}  // namespace velmora
