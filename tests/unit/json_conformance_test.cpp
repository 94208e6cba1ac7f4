// The public JSON conformance corpus, each file placed as the value of a list
// member of an otherwise good record: y_ files must give a link, n_ files the
// reader's syntax error, and i_ files (either answer is allowed) no crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "scan/payload/build_payload.h"
#include "scan/payload/scan_url.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(VELMORA_SOURCE_DIR) / ".." / "shared" / "jsontestsuite";
const ZonedTime kNow{1709647629, 0};
constexpr std::string_view kSyntaxError = "could not read scan output: invalid JSON: ";

struct Sample {
    std::string name;
    std::string bytes;
};

// The corpus files whose names start with `prefix`, in name order.
std::vector<Sample> samples(const std::string& prefix) {
    std::vector<Sample> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        found.push_back({name, std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(found.begin(), found.end(),
              [](const Sample& a, const Sample& b) { return a.name < b.name; });
    return found;
}

// A record whose processor list is the sample; the memory total keeps the
// run going whatever the sample holds.
std::string wrapped(const Sample& s) { return R"({"ram":{"gb":8},"cpu":)" + s.bytes + "}"; }

class JsonConformance : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        if (!fs::is_directory(kCorpus, ec))
            GTEST_SKIP() << "JSON conformance corpus not found at " << kCorpus.string();
    }
};

TEST_F(JsonConformance, AcceptedFilesGiveALink) {
    const std::vector<Sample> all = samples("y_");
    ASSERT_FALSE(all.empty()) << "no y_ files in " << kCorpus.string();
    for (const Sample& s : all) {
        const Result<Payload> built = BuildPayload(wrapped(s), "123456", kNow);
        ASSERT_TRUE(built.ok()) << s.name << ": " << built.error().text();
        const Result<std::string> link = ScanURL(built.value());
        ASSERT_TRUE(link.ok()) << s.name << ": " << link.error().text();
        EXPECT_EQ(link.value().rfind("https://", 0), 0u) << s.name;
    }
}

TEST_F(JsonConformance, RefusedFilesGiveTheReaderError) {
    const std::vector<Sample> all = samples("n_");
    ASSERT_FALSE(all.empty()) << "no n_ files in " << kCorpus.string();
    for (const Sample& s : all) {
        const Result<Payload> built = BuildPayload(wrapped(s), "123456", kNow);
        ASSERT_FALSE(built.ok()) << s.name << " was accepted";
        EXPECT_EQ(built.error().text().substr(0, kSyntaxError.size()), kSyntaxError)
            << s.name << ": " << built.error().text();
    }
}

TEST_F(JsonConformance, UndecidedFilesEndEitherWay) {
    for (const Sample& s : samples("i_")) {
        SCOPED_TRACE(s.name);
        const Result<Payload> built = BuildPayload(wrapped(s), "123456", kNow);
        if (built.ok()) (void)ScanURL(built.value());
    }
}

}  // namespace
}  // namespace velmora
