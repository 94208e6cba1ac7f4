#include "scan/browser/open_command.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(CommandProgramTest, ProgramPathOfTheCommandsBrowsersRegister) {
    struct Case {
        const char* command;
        const char* program;
    };
    const Case cases[] = {
        {"\"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe\" --single-argument %1",
         "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"},
        {"\"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe\" "
         "--single-argument %1",
         "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe"},
        {"\"C:\\Program Files\\Mozilla Firefox\\firefox.exe\" -osint -url \"%1\"",
         "C:\\Program Files\\Mozilla Firefox\\firefox.exe"},
        {"\"C:\\Users\\Ana\\AppData\\Local\\Programs\\Opera\\opera.exe\" --single-argument %1",
         "C:\\Users\\Ana\\AppData\\Local\\Programs\\Opera\\opera.exe"},
        {"\"C:\\Browsers\\b.exe\"", "C:\\Browsers\\b.exe"},
        {"\"C:\\Browsers\\b.exe\"\"%1\"", "C:\\Browsers\\b.exe"},
        {"  \t\"C:\\Browsers\\b.exe\" %1 \r\n", "C:\\Browsers\\b.exe"},
        // Unquoted: up to the first blank, even where the path goes on.
        {"C:\\Browsers\\chrome.exe %1", "C:\\Browsers\\chrome.exe"},
        {"C:\\Browsers\\chrome.exe\t-- \"%1\"", "C:\\Browsers\\chrome.exe"},
        {"c:/browsers/chrome.exe", "c:/browsers/chrome.exe"},
        {"C:\\Program Files\\Mozilla Firefox\\firefox.exe -osint -url \"%1\"", "C:\\Program"},
        {"\\\\server\\apps\\browser.exe %1", "\\\\server\\apps\\browser.exe"},
        {"\"C:\\Tools 100%\\b.exe\" %1", "C:\\Tools 100%\\b.exe"},
        {"\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" %1",
         "C:\\Program Files\\Internet Explorer\\iexplore.exe"},
        // Unexpanded names, relative paths and broken quotes give none.
        {"\"%ProgramFiles%\\Mozilla Firefox\\firefox.exe\" -osint -url \"%1\"", ""},
        {"%LOCALAPPDATA%\\Programs\\browser.exe %1", ""},
        {"\"C:\\%APPS%\\b.exe\" %1", ""},
        {"chrome.exe %1", ""},
        {"Apps\\chrome.exe %1", ""},
        {"\\Apps\\chrome.exe %1", ""},
        {"C:chrome.exe %1", ""},
        {"\\\\ %1", ""},
        {"\"C:\\Browsers\\b.exe %1", ""},
        {"\"\" %1", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(commandProgram(c.command), c.program) << c.command;
}

}  // namespace
}  // namespace velmora
