// The program's own demangler in the terminate message: the same lines and
// exit status as with the C++ library's, for the plain class names the
// program's exceptions have.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "scan/process/process_windows.h"
#include "tests/windows/wine_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

struct Ending {
    std::vector<std::string> errorLines;
    unsigned long exitCode = 0;
};

Ending runProbe(const std::string& program, const std::string& kind) {
    Ending ending;
    ProcessRequest request;
    request.program = (programFolder() / program).string();
    request.args = {kind};
    request.input = "";
    request.captureOutput = true;
    request.onErrorLine = [&](std::string_view line) { ending.errorLines.emplace_back(line); };
    auto run = runProcess(request, std::chrono::steady_clock::now() + 120s);
    EXPECT_TRUE(run.ok()) << run.error().text();
    if (run.ok()) ending.exitCode = run.value().exitCode;
    return ending;
}

TEST(TerminateMessageWineTest, NamesTheExceptionAsTheLibraryDoes) {
    const struct {
        const char* kind;
        const char* firstLine;
    } cases[] = {
        {"alloc", "terminate called after throwing an instance of 'std::bad_alloc'"},
        {"length", "terminate called after throwing an instance of 'std::length_error'"},
        {"nested", "terminate called after throwing an instance of 'velmora::probe::Fault'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const Ending ours = runProbe("terminate_probe.exe", c.kind);
        const Ending library = runProbe("terminate_probe_library.exe", c.kind);
        ASSERT_FALSE(ours.errorLines.empty());
        EXPECT_EQ(ours.errorLines.front(), c.firstLine);
        EXPECT_EQ(ours.errorLines, library.errorLines);
        EXPECT_EQ(ours.exitCode, library.exitCode);
        EXPECT_NE(ours.exitCode, 0u);
    }
}

TEST(TerminateMessageWineTest, OtherFormsShowTheMangledName) {
    const Ending ours = runProbe("terminate_probe.exe", "int");
    ASSERT_FALSE(ours.errorLines.empty());
    EXPECT_EQ(ours.errorLines.front(), "terminate called after throwing an instance of 'i'");
    const Ending library = runProbe("terminate_probe_library.exe", "int");
    ASSERT_FALSE(library.errorLines.empty());
    EXPECT_EQ(library.errorLines.front(), "terminate called after throwing an instance of 'int'");
    EXPECT_EQ(ours.exitCode, library.exitCode);
}

}  // namespace
}  // namespace velmora::testing
