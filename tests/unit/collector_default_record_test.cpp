// The collector's default record ($vlPlain in record.ps1: what every key
// holds when its section never finished) against the keys the reader takes
// (raw_fields.h), both ways, and through the strict reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scan/collector/scan_script.h"
#include "scan/payload/raw_reader.h"
#include "tests/support/raw_keys.h"

namespace velmora {
namespace {

// ---- the default record, read from the script's text -------------------------

// A value of the hashtable literal, in the forms the default uses.
struct Plain {
    enum class Kind { block, emptyList, null, text, number, boolean } kind = Kind::null;
    std::vector<std::pair<std::string, Plain>> members;  // a block's, in text order
    std::string text;                                    // a text, number or boolean
};

// Reads `@{ key = value; ... }` with values @{...}, @(), $null, $true,
// $false, numbers and '...' texts; anything else is an error naming where.
class PlainReader {
public:
    explicit PlainReader(std::string_view text) : text_(text) {}

    std::optional<Plain> block(std::string& error) {
        if (!take("@{")) return fail(error, "@{");
        Plain out{Plain::Kind::block, {}, {}};
        while (true) {
            skipSeparators();
            if (take("}")) return out;
            std::string key;
            while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
                key += text_[at_++];
            skipBlanks();
            if (key.empty() || !take("=")) return fail(error, "a key and =");
            skipBlanks();
            std::optional<Plain> v = value(error);
            if (!v) return std::nullopt;
            for (const auto& [seen, _] : out.members)
                if (seen == key) return fail(error, "a key not given before (" + key + ")");
            out.members.emplace_back(std::move(key), std::move(*v));
        }
    }

    std::size_t end() const { return at_; }

private:
    std::optional<Plain> value(std::string& error) {
        if (text_.substr(at_).starts_with("@{")) return block(error);
        if (take("@()")) return Plain{Plain::Kind::emptyList, {}, {}};
        if (take("$null")) return Plain{Plain::Kind::null, {}, {}};
        for (const char* word : {"$true", "$false"})
            if (take(word)) return Plain{Plain::Kind::boolean, {}, std::string(word + 1)};
        if (take("'")) {
            std::string text;
            while (at_ < text_.size()) {
                if (take("''")) text += '\'';
                else if (take("'")) return Plain{Plain::Kind::text, {}, text};
                else text += text_[at_++];
            }
            return fail(error, "the end of a text");
        }
        std::string number;
        while (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '-' || text_[at_] == '.'))
            number += text_[at_++];
        if (!number.empty()) return Plain{Plain::Kind::number, {}, number};
        return fail(error, "a value of a form this test knows");
    }

    bool take(std::string_view word) {
        if (!text_.substr(at_).starts_with(word)) return false;
        at_ += word.size();
        return true;
    }
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    }
    void skipSeparators() {
        while (at_ < text_.size() && std::string_view(" \t\r\n;").find(text_[at_]) != std::string_view::npos) ++at_;
    }
    std::nullopt_t fail(std::string& error, const std::string& wanted) {
        error = "cannot read the default record: " + wanted + " expected at \"" +
                std::string(text_.substr(at_, 30)) + "\"";
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

constexpr std::string_view kDefaultStart = "$vlPlain = @{";

// The literal's text, from its "@{" to its closing "}".
std::string defaultRecordText(std::string_view script) {
    const auto start = script.find(kDefaultStart);
    if (start == std::string_view::npos) return {};
    const std::string_view from = script.substr(start + kDefaultStart.size() - 2);
    std::string error;
    PlainReader reader(from);
    if (!reader.block(error)) return std::string(from.substr(0, 400));  // for the error
    return std::string(from.substr(0, reader.end()));
}

std::string json(const Plain& v) {
    switch (v.kind) {
        case Plain::Kind::block: {
            std::string out = "{";
            for (const auto& [key, member] : v.members)
                out += (out.size() > 1 ? "," : "") + ("\"" + key + "\":") + json(member);
            return out + "}";
        }
        case Plain::Kind::emptyList: return "[]";
        case Plain::Kind::null: return "null";
        case Plain::Kind::text: {
            std::string out = "\"";
            for (char c : v.text) out += (c == '"' || c == '\\') ? std::string{'\\', c} : std::string{c};
            return out + "\"";
        }
        case Plain::Kind::number:
        case Plain::Kind::boolean: return v.text;
    }
    return "null";
}

// ---- the comparison ----------------------------------------------------------

using testing::ReaderKey;

void compare(const Plain& given, const std::vector<ReaderKey>& taken, const std::string& where,
             std::vector<std::string>& found) {
    const auto path = [&](const std::string& key) { return where.empty() ? key : where + "." + key; };
    for (const ReaderKey& k : taken) {
        const auto at = std::find_if(given.members.begin(), given.members.end(),
                                     [&](const auto& m) { return m.first == k.key; });
        if (at == given.members.end()) {
            found.push_back(path(k.key) + ": the reader takes it, the default record lacks it");
            continue;
        }
        if (!k.block || at->second.kind != Plain::Kind::block) continue;
        // {} says "nothing measured": it stands for a block whose members
        // are all optional (the health block, filled figure by figure).
        const bool allOptional = std::all_of(k.members.begin(), k.members.end(),
                                             [](const ReaderKey& m) { return m.optional; });
        if (at->second.members.empty() && allOptional) continue;
        compare(at->second, k.members, path(k.key), found);
    }
    for (const auto& [key, _] : given.members) {
        const bool taken_ = std::any_of(taken.begin(), taken.end(),
                                        [&](const ReaderKey& k) { return k.key == key; });
        if (!taken_) found.push_back(path(key) + ": in the default record, the reader does not take it");
    }
}

// What is wrong with the default record in `script`; empty when nothing is.
std::vector<std::string> defaultRecordProblems(std::string_view script) {
    const auto start = script.find(kDefaultStart);
    if (start == std::string_view::npos)
        return {"no \"" + std::string(kDefaultStart) + "\" in the script"};
    std::string error;
    PlainReader reader(script.substr(start + kDefaultStart.size() - 2));
    const std::optional<Plain> given = reader.block(error);
    if (!given) return {error};
    std::vector<std::string> found;
    compare(*given, testing::readerKeys<rawScan>(), "", found);
    const std::string text = json(*given);
    if (Result<rawScan> read = readRawScan(text); !read.ok())
        found.push_back("the strict reader refuses the default record " + text + ": " +
                        read.error().text());
    return found;
}

TEST(CollectorDefaultRecord, HoldsEveryKeyTheReaderTakesAndNoOther) {
    EXPECT_EQ(defaultRecordProblems(scanScript), std::vector<std::string>{})
        << defaultRecordText(scanScript);
}

// The check itself, on the shipped default with one planted change each.
TEST(CollectorDefaultRecord, RefusesEachPlantedChangeNamingTheKey) {
    const std::string shipped = "\n$vlPlain = " + defaultRecordText(scanScript) + "\n";
    ASSERT_TRUE(shipped.find("@{") != std::string::npos) << shipped;
    const struct {
        const char* name;
        std::string_view from, to;
        std::string expected;  // one of the problems
    } cases[] = {
        {"a block member left out", "; arch = ''", "",
         "os.arch: the reader takes it, the default record lacks it"},
        {"a block member the reader does not take", "mfr = ''", "mfr = ''; serial = ''",
         "sys.serial: in the default record, the reader does not take it"},
        {"a top-level key left out", "hw = @{", "hwid = @{",
         "hw: the reader takes it, the default record lacks it"},
        {"{} for a block with members that are not optional", "hw = @{ u = ''; g = '' }",
         "hw = @{}", "hw.u: the reader takes it, the default record lacks it"},
        {"a value of the wrong type", "pcType = 0", "pcType = ''",
         "the strict reader refuses the default record"},
        {"a value of a form the test cannot read", "tpm = $null", "tpm = (Get-Tpm)",
         "cannot read the default record: a value of a form this test knows expected at "
         "\"(Get-Tpm)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = shipped;
        const auto at = script.find(c.from);
        ASSERT_NE(at, std::string::npos) << "no \"" << c.from << "\" in " << shipped;
        script.replace(at, c.from.size(), c.to);
        const std::vector<std::string> found = defaultRecordProblems(script);
        EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                [&](const std::string& p) { return p.starts_with(c.expected); }))
            << "expected \"" << c.expected << "\" among:\n"
            << ::testing::PrintToString(found);
    }
}

}  // namespace
}  // namespace velmora
