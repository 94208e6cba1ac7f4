#include "scan/process/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

struct SplitCase {
    const char* name;
    std::vector<std::string> pieces;  // fed one after another
    std::vector<std::string> lines;   // handed on, finish() included
};

std::vector<std::string> split(const std::vector<std::string>& pieces, std::size_t maxLine,
                               std::size_t maxTotal) {
    std::vector<std::string> got;
    LineSplitter splitter(maxLine, maxTotal,
                          [&](std::string_view line) { got.emplace_back(line); });
    for (const auto& p : pieces) splitter.feed(p);
    splitter.finish();
    return got;
}

TEST(LineSplitter, CutsAtLineEnds) {
    const SplitCase cases[] = {
        {"lf", {"a\nbb\n"}, {"a", "bb"}},
        {"cr lf", {"a\r\nbb\r\n"}, {"a", "bb"}},
        {"only the last cr goes", {"a\r\r\n"}, {"a\r"}},
        {"cr inside stays", {"a\rb\n"}, {"a\rb"}},
        {"empty lines", {"\n\r\n"}, {"", ""}},
        {"pieces join", {"VL-S", "TEP dri", "ves\r", "\nx\n"}, {"VL-STEP drives", "x"}},
        {"last line without an end", {"a\nrest"}, {"a", "rest"}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.pieces, 16, 1000), c.lines) << c.name;
}

TEST(LineSplitter, DropsOverlongLinesWholeAndGoesOn) {
    const SplitCase cases[] = {
        {"at the limit", {"12345\n"}, {"12345"}},
        {"at the limit with cr", {"12345\r\n"}, {"12345"}},
        {"one over", {"123456\nok\n"}, {"ok"}},
        {"one over with cr", {"123456\r\nok\n"}, {"ok"}},
        {"over across pieces", {"1234", "5678", "9\nok\n"}, {"ok"}},
        {"over and unended", {"ok\n123456789"}, {"ok"}},
        {"far over in one piece", {std::string(100000, 'x') + "\nok\n"}, {"ok"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.pieces, 5, 1 << 20), c.lines) << c.name;
}

TEST(LineSplitter, HandsOnNothingEndingBeyondTheTotal) {
    const SplitCase cases[] = {
        // The bound is 10 bytes.
        {"ends within", {"aaaa\nbbbb\n"}, {"aaaa", "bbbb"}},
        {"second ends beyond", {"aaaa\nbbbbb\n"}, {"aaaa"}},
        {"unended line cut by the bound", {"aaaa\nbbbbbbbbbbbb"}, {"aaaa"}},
        {"later pieces are dropped", {"aaaa\n", "bbbbbbbbbbbbbbbbbb\n", "c\n"}, {"aaaa"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.pieces, 64, 10), c.lines) << c.name;
}

}  // namespace
}  // namespace velmora
