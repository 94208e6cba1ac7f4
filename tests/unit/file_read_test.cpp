#include "scan/app/file_read.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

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

    // A stream holding `bytes`, rewound, in a file of the test's folder
    // (Windows' tmpfile writes to the root of the drive, which needs rights
    // a user lacks).
    std::FILE* streamOf(const std::string& bytes) {
        const fs::path p = dir_ / ("stream-" + std::to_string(++streams_));
        std::FILE* f = std::fopen(p.string().c_str(), "w+b");
        if (f == nullptr) return nullptr;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        return f;
    }

    fs::path dir_;
    int streams_ = 0;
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

TEST_F(ReadWholeFile, BufferIsExactlyTheFileSize) {
    // A buffer that grows by doubling ends with up to twice the record's size
    // reserved; a record over 1 GiB then asked for more than the memory held.
    const fs::path p = dir_ / "scan.json";
    std::ofstream(p, std::ios::binary) << std::string(3 * 65536 + 7, ' ');
    const Result<std::string> r = readWholeFile(p.string());
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r.value().size(), 3u * 65536 + 7);
    EXPECT_EQ(r.value().capacity(), r.value().size());
}

TEST_F(ReadWholeFile, StreamSizeHintWrongOrAbsentStillGivesEveryByte) {
    // The hint is read once, before the bytes: a file may have grown or
    // shrunk since, and a pipe has no size at all.
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
    const struct {
        const char* name;
        std::optional<std::uint64_t> hint;
    } cases[] = {
        {"no size", std::nullopt},
        {"size 0 (as /proc files report)", 0},
        {"grew after the size was read", 1000},
        {"grew by one byte", 299999},
        {"shrank after the size was read", 500000},
        {"exact", 300000},
    };
    for (const auto& c : cases) {
        std::FILE* f = streamOf(bytes);
        ASSERT_NE(f, nullptr);
        const Result<std::string> r = readStream(f, c.hint, "scan.json");
        std::fclose(f);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().text();
        EXPECT_EQ(r.value(), bytes) << c.name;
    }
}

TEST_F(ReadWholeFile, StreamSizeBeyondMemoryIsAnErrorValue) {
    std::FILE* f = streamOf("{}");
    ASSERT_NE(f, nullptr);
    const Result<std::string> r =
        readStream(f, std::numeric_limits<std::uint64_t>::max(), "big.json");
    std::fclose(f);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), std::string("could not read big.json: ") + std::strerror(ENOMEM));
}

TEST_F(ReadWholeFile, StreamAllocationFailureIsAnErrorValue) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator ends the process on such a request";
#endif
    // A size the string can be asked for but no memory can hold (1 PiB).
    std::FILE* f = streamOf("{}");
    ASSERT_NE(f, nullptr);
    const Result<std::string> r = readStream(f, std::uint64_t{1} << 50, "big.json");
    std::fclose(f);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), std::string("could not read big.json: ") + std::strerror(ENOMEM));
}

#ifndef _WIN32
TEST_F(ReadWholeFile, SparseFileBeyond2GiBIsReadWhole) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "2.2 GB under the sanitizer's allocator; the end-to-end case covers the run";
#endif
    // 2.2 GB of which only the head is stored; the rest reads as zero bytes.
    const std::uint64_t size = 2200000000;
    const fs::path p = dir_ / "big.json";
    std::ofstream(p, std::ios::binary) << "null";
    fs::resize_file(p, size);
    const Result<std::string> r = readWholeFile(p.string());
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r.value().size(), size);
    EXPECT_EQ(r.value().capacity(), size);
    EXPECT_EQ(r.value().compare(0, 5, std::string("null\0", 5)), 0);
}
#endif

}  // namespace
}  // namespace velmora
