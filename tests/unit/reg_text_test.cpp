/*
 * Tests two text helpers: one takes the data of the first string value from registry query output,
 * the other tells whether a program ID belongs to Internet Explorer. Both work on text alone, so
 * no registry is needed.
 */
#include "scan/browser/reg_text.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(RegValueTest, DataOfTheFirstStringValueLine) {
    struct Case {
        std::string output;
        std::string expected;
    };
    // Data is trimmed at both ends but otherwise kept: quotes stay and %ProgramFiles% is not
    // expanded. No string line and a string line without data both give an empty text, so a caller
    // cannot tell them apart.
    const Case cases[] = {
        {"\r\nHKEY_CURRENT_USER\\Software\\...\\UserChoice\r\n"
         "    ProgId    REG_SZ    IE.HTTPS\r\n\r\n",
         "IE.HTTPS"},
        {"\r\nHKEY_CLASSES_ROOT\\https\\shell\\open\\command\r\n"
         "    (Default)    REG_SZ    \"C:\\Program Files\\Internet Explorer\\iexplore.exe\" %1\r\n",
         "\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" %1"},
        {"    (Default)    REG_EXPAND_SZ    %ProgramFiles%\\Mozilla Firefox\\firefox.exe\r\n",
         "%ProgramFiles%\\Mozilla Firefox\\firefox.exe"},
        // Other types are passed over; the first string line wins.
        {"    Flags    REG_DWORD    0x1\n    A    REG_SZ    first\n    B    REG_SZ    second\n",
         "first"},
        {"    Data    REG_BINARY    00FF\n    Count    REG_DWORD    0x2\n", ""},
        {"    (Default)    REG_SZ    \r\n", ""},
        {"ERROR: The system was unable to find the specified registry key or value.\r\n", ""},
        {"", ""},
        // Data is taken after the first occurrence of the type word.
        {"    V    REG_SZ    x REG_SZ y\n", "x REG_SZ y"},
        {"    V    REG_SZ    \t padded \t \r\r\n", "padded"},
    };
    for (const auto& c : cases) EXPECT_EQ(regValue(c.output), c.expected) << c.output;
}

TEST(IsIEProgIDTest, IEPrefixInAnyCase) {
    // Surrounding white space and case are ignored, but the dot is required: "IE." passes, "IE"
    // and "IEXPLORE" do not.
    for (const char* id : {"IE.HTTP", "IE.HTTPS", "ie.http", " \tie.https \r\n", "Ie.AssocFile.URL",
                           "IE."})
        EXPECT_TRUE(isIEProgID(id)) << id;
    for (const char* id : {"ChromeHTML", "MSEdgeHTM", "FirefoxURL-308046B0AF4A39CB", "", "IE",
                           "IEXPLORE", "xIE.HTTP", "IE HTTP"})
        EXPECT_FALSE(isIEProgID(id)) << id;
}

}  // namespace
}  // namespace velmora
