// Our command lines split back by Windows' own splitter.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "scan/platform/utf16.h"
#include "scan/process/command_line.h"

namespace velmora {
namespace {

TEST(CommandLineWineTest, CommandLineToArgvWGivesTheArgumentsBack) {
    const std::vector<std::string> args = {
        "",        " ",          "a b",       "\"",           "\\",        "\\\\",
        "a\\",     "a\\ b\\",    "a\\\"b",    "\"quoted\"",   "tab\there", "x\\\\\" y",
        "end\\\\", "\\\"\\\"",   "caf\xc3\xa9", "-EncodedCommand", "url.dll,FileProtocolHandler",
    };
    const std::string program = "C:\\Program Files\\Tool\\prog.exe";
    const std::u16string line = utf8ToUtf16(windowsCommandLine(program, args));
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &argc);
    ASSERT_NE(argv, nullptr);
    std::vector<std::string> split;
    for (int i = 0; i < argc; ++i) {
        const std::wstring w(argv[i]);
        split.push_back(utf16ToUtf8(std::u16string(w.begin(), w.end())));
    }
    LocalFree(argv);
    ASSERT_EQ(split.size(), args.size() + 1);
    EXPECT_EQ(split[0], program);
    EXPECT_EQ(std::vector<std::string>(split.begin() + 1, split.end()), args);
}

}  // namespace
}  // namespace velmora
