/*
 * Sends text through one output backed by a stdio stream and one backed by a string, and checks
 * what arrives. The stream's bytes are read back from a temporary file, while the string keeps
 * both its text and whether writes are still unflushed. The static checks decide at compile time
 * which value types << accepts.
 */
#include "scan/console/text_out.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace velmora {
namespace {

template <typename T>
concept Printable = requires(TextOut& out, T value) { out << value; };

// A number would otherwise become one char, printed as a raw byte.
static_assert(Printable<char> && Printable<const char*> && Printable<std::string> &&
              Printable<std::string_view>);
static_assert(!Printable<int> && !Printable<unsigned char> && !Printable<bool> &&
              !Printable<double> && !Printable<long>);

TEST(StdioTextOut, WritesTheBytesUnchanged) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // The length of 8 is given because the embedded NUL would otherwise end the literal after "a".
    const std::string bytes("a\0b\xC3\xA9\xFF\r\n", 8);
    {
        StdioTextOut out(file);
        out << "line" << ' ' << std::string_view() << bytes << std::string("end\n");
        out.write("");
        out.flush();
    }
    std::rewind(file);
    std::string back(64, '\0');
    back.resize(std::fread(back.data(), 1, back.size(), file));
    std::fclose(file);
    EXPECT_EQ(back, "line " + bytes + "end\n");
}

TEST(StringTextOut, KeepsTheTextAndWhetherItWasFlushed) {
    StringTextOut out;
    EXPECT_TRUE(out.allFlushed());
    out << "prompt: ";
    EXPECT_FALSE(out.allFlushed());
    out.flush();
    EXPECT_TRUE(out.allFlushed());
    // An empty write leaves nothing pending, so the flushed state holds.
    out << "";
    EXPECT_TRUE(out.allFlushed());
    out << '\n';
    EXPECT_FALSE(out.allFlushed());
    EXPECT_EQ(out.str(), "prompt: \n");
}

}  // namespace
}  // namespace velmora
