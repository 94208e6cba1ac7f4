#include "scan/main/file_read.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

namespace fs = std::filesystem;

class ReadWholeFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("velmora-read-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ReadWholeFile, ReturnsTheBytesExactlyAsStored) {
    // A byte-order mark, a NUL, CR LF and a long body all pass through.
    std::string bytes = "\xEF\xBB\xBF{\"a\":1}\r\n";
    bytes += std::string(1, '\0');
    bytes += std::string(200000, 'x');
    const fs::path p = dir_ / "scan.json";
    std::ofstream(p, std::ios::binary) << bytes;
    const Result<std::string> r = readWholeFile(p.string());
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r.value(), bytes);
}

TEST_F(ReadWholeFile, EmptyFileIsNotAnError) {
    const fs::path p = dir_ / "empty.json";
    std::ofstream(p, std::ios::binary).flush();
    const Result<std::string> r = readWholeFile(p.string());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), "");
}

TEST_F(ReadWholeFile, MissingFileNamesPathAndReason) {
    const std::string p = (dir_ / "missing.json").string();
    const Result<std::string> r = readWholeFile(p);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), "could not open " + p + ": No such file or directory");
}

TEST_F(ReadWholeFile, FolderIsAnError) {
    const Result<std::string> r = readWholeFile(dir_.string());
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().text().find(dir_.string()), std::string::npos);
}

}  // namespace
}  // namespace velmora
