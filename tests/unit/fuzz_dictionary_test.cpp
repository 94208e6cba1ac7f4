// The payload fuzz target's dictionary (fuzz/payload.dict) names every key
// of the raw record, as the reader takes it (raw_fields.h) and as the
// collector writes it (its fixture records), and no other key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "scan/json/json_cursor.h"
#include "scan/json/json_syntax.h"
#include "tests/support/raw_keys.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = VELMORA_SOURCE_DIR;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The keys of the entries `key_NAME="\"NAME\":"`; a key entry of another
// form is a problem.
std::set<std::string> dictionaryKeys(const std::string& dict, std::vector<std::string>& problems) {
    std::set<std::string> keys;
    std::istringstream lines(dict);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("key_")) continue;
        const auto eq = line.find('=');
        const std::string name = line.substr(4, eq == std::string::npos ? 0 : eq - 4);
        if (eq == std::string::npos || line.substr(eq + 1) != "\"\\\"" + name + "\\\":\"")
            problems.push_back("fuzz/payload.dict: \"" + line + "\" is not key_NAME=\"\\\"NAME\\\":\"");
        keys.insert(name);
    }
    return keys;
}

void collectReaderKeys(const std::vector<testing::ReaderKey>& keys, std::set<std::string>& out) {
    for (const auto& k : keys) {
        out.insert(k.key);
        collectReaderKeys(k.members, out);
    }
}

void collectJsonKeys(JsonCursor& c, std::set<std::string>& out) {
    switch (c.kind()) {
        case JsonCursor::Kind::Object: {
            c.enterObject();
            std::string scratch;
            std::string_view key;
            while (c.nextMember(key, scratch)) {
                out.insert(std::string(key));
                collectJsonKeys(c, out);
            }
            return;
        }
        case JsonCursor::Kind::Array:
            c.enterArray();
            while (c.nextElement()) collectJsonKeys(c, out);
            return;
        default:
            c.skipValue();
    }
}

// Each key with where it comes from: the reader, or the collector fixture
// records (the collector writes some keys the reader passes over).
std::map<std::string, std::string> recordKeys(std::vector<std::string>& problems) {
    std::set<std::string> reader;
    collectReaderKeys(testing::readerKeys<rawScan>(), reader);
    std::map<std::string, std::string> from;
    for (const auto& key : reader) from[key] = "a key the reader takes";
    for (const auto& entry : fs::directory_iterator(kSource / "tests/collector/fixtures")) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".json") || name.ends_with(".payload.json")) continue;
        const std::string text = readFile(entry.path());
        if (const Error bad = checkJsonSyntax(text)) {
            problems.push_back(name + ": " + bad.text());
            continue;
        }
        std::set<std::string> keys;
        JsonCursor c(text);
        collectJsonKeys(c, keys);
        for (const auto& key : keys) from.emplace(key, "a key of the collector fixture " + name);
    }
    return from;
}

TEST(FuzzDictionary, NamesEveryKeyOfTheRecordAndNoOther) {
    std::vector<std::string> problems;
    const std::set<std::string> listed =
        dictionaryKeys(readFile(kSource / "fuzz/payload.dict"), problems);
    const std::map<std::string, std::string> wanted = recordKeys(problems);
    for (const auto& [key, why] : wanted)
        if (!listed.contains(key))
            problems.push_back("fuzz/payload.dict lacks key_" + key + " (" + why + ")");
    for (const auto& key : listed)
        if (!wanted.contains(key))
            problems.push_back("fuzz/payload.dict: key_" + key +
                               " is neither taken by the reader nor in a collector fixture");
    EXPECT_EQ(problems, std::vector<std::string>{});
}

}  // namespace
}  // namespace velmora
