// The browser and clipboard hand-off with the real reg.exe and stand-in
// browsers, rundll32 and clip.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include "scan/browser/browser.h"
#include "scan/browser/browser_windows.h"
#include "scan/platform/environment_windows.h"
#include "scan/platform/utf16.h"
#include "tests/windows/wine_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

const char kLink[] = "https://results.velmora.example/#scan=eyJ2IjoxLCJjIjoiMTIzNDU2In0";
const char kTestKey[] = "HKCU\\Software\\VelmoraTest";
const char kIECommand[] = "\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" %1";

class BrowserWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        records_ = temp_.path() / "records";
        bin_ = temp_.path() / "bin";
        fs::create_directories(records_);
        fs::create_directories(bin_);
        env_.set("VL_STANDIN_DIR", records_.string());
        for (const char* role : {"CHROME", "MSEDGE", "FIREFOX", "RUNDLL32", "CLIP"})
            env_.unset(std::string("VL_STANDIN_") + role + "_EXIT");
        // The stand-ins' folder comes first; reg.exe is still found after it.
        env_.set("PATH", bin_.string() + ";" + getEnv("PATH"));
    }

    TempFolder temp_;
    EnvironmentGuard env_;
    BrowserRegistry registry_;
    fs::path records_, bin_;
};

TEST_F(BrowserWineTest, RegQueryReturnsStringDataAsStored) {
    reg({"delete", kTestKey, "/f"});
    reg({"add", kTestKey, "/v", "S", "/t", "REG_SZ", "/d", "two  words ", "/f"});
    reg({"add", kTestKey, "/v", "E", "/t", "REG_EXPAND_SZ", "/d", "%ProgramFiles%\\x.exe", "/f"});
    reg({"add", kTestKey, "/v", "D", "/t", "REG_DWORD", "/d", "7", "/f"});
    EXPECT_EQ(regQuery({kTestKey, "/v", "S"}), "two  words");
    EXPECT_EQ(regQuery({kTestKey, "/v", "E"}), "%ProgramFiles%\\x.exe");
    EXPECT_EQ(regQuery({kTestKey, "/v", "D"}), "");
    EXPECT_EQ(regQuery({kTestKey, "/v", "Missing"}), "");
    EXPECT_EQ(regQuery({std::string(kTestKey) + "\\NoSuchKey", "/ve"}), "");
    reg({"delete", kTestKey, "/f"});
}

TEST_F(BrowserWineTest, DefaultBrowserFromTheRegistry) {
    struct Case {
        const char* progId;  // nullptr: none
        const char* command;  // nullptr: none
        bool ie;
    };
    const Case cases[] = {
        {"  ie.http  ", nullptr, true},
        {"IE.HTTPS", "C:\\Chrome\\chrome.exe %1", true},
        {"ChromeHTML", kIECommand, false},
        {nullptr, "\"C:\\PROGRAM FILES\\INTERNET EXPLORER\\IEXPLORE.EXE\" %1", true},
        {nullptr, "\"C:\\Firefox\\firefox.exe\" -osint -url \"%1\"", false},
        {nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        BrowserRegistry state;
        if (c.progId) state.setUserChoice(c.progId);
        if (c.command) state.setHttpsCommand(c.command);
        EXPECT_EQ(defaultBrowserIsIE(), c.ie) << (c.progId ? c.progId : "-") << " / "
                                              << (c.command ? c.command : "-");
    }
}

TEST_F(BrowserWineTest, ChromeMachineWideChosenOverEdgeForTheUserAndStartedWithoutQuotes) {
    const fs::path chrome = installStandin(temp_.path() / "Google Chrome" / "Application", "chrome.exe");
    const fs::path edge = installStandin(temp_.path() / "Edge", "msedge.exe");
    registry_.setUserChoice("IE.HTTPS");
    registry_.setAppPath("HKLM", "chrome.exe", "", "\"" + chrome.string() + "\"");
    registry_.setAppPath("HKCU", "msedge.exe", "", edge.string());

    EXPECT_EQ(fs::path(findModernBrowser()), chrome);
    EXPECT_FALSE(openBrowser(kLink));
    const auto rec = awaitRecord(records_, "chrome", 60s);
    ASSERT_TRUE(rec);
    EXPECT_EQ(fs::path(rec->program), chrome);
    EXPECT_EQ(rec->args, std::vector<std::string>{kLink});
    EXPECT_EQ(rec->stdinType, FILE_TYPE_UNKNOWN);  // no standard handles at all
    EXPECT_FALSE(readRecord(records_, "msedge"));
}

TEST_F(BrowserWineTest, BrowserUnderANonAsciiFolderIsFound) {
    // reg.exe prints the path in its console's code page, not in UTF-8.
    // Wide paths throughout: the C++ library's narrow paths are not UTF-8.
    const fs::path chrome =
        installStandin(temp_.path() / L"Caf\u00e9 \u00c4rger", "chrome.exe");
    const std::wstring wide = chrome.wstring();
    registry_.setUserChoice("IE.HTTPS");
    registry_.setAppPath("HKCU", "chrome.exe", "",
                         utf16ToUtf8(std::u16string(wide.begin(), wide.end())));
    const std::u16string found = utf8ToUtf16(findModernBrowser());
    EXPECT_EQ(std::wstring(found.begin(), found.end()), wide);
}

TEST_F(BrowserWineTest, BrowserInTheThirtyTwoBitViewOnlyIsFound) {
    const fs::path firefox = installStandin(temp_.path() / "Mozilla Firefox", "firefox.exe");
    registry_.setHttpsCommand(kIECommand);
    // A registration naming a missing file is passed over.
    registry_.setAppPath("HKCU", "firefox.exe", "", (temp_.path() / "gone.exe").string());
    registry_.setAppPath("HKLM", "firefox.exe", "/reg:32", firefox.string());
    EXPECT_EQ(fs::path(findModernBrowser()), firefox);
}

TEST_F(BrowserWineTest, OnlyInternetExplorerThenTheLinkGoesToTheClipboard) {
    registry_.setUserChoice("IE.HTTP");
    EXPECT_EQ(openBrowser(kLink).kind(), ErrorKind::onlyInternetExplorer);

    installStandin(bin_, "clip.exe");
    EXPECT_TRUE(copyToClipboard(kLink));
    const auto rec = readRecord(records_, "clip");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->stdinData, kLink);  // no line end
    EXPECT_TRUE(rec->args.empty());
    EXPECT_EQ(rec->stdoutType, FILE_TYPE_CHAR);

    env_.set("VL_STANDIN_CLIP_EXIT", "1");
    EXPECT_FALSE(copyToClipboard(kLink));

    env_.set("PATH", (temp_.path() / "nothing").string());
    EXPECT_FALSE(copyToClipboard(kLink));
}

TEST_F(BrowserWineTest, OtherDefaultBrowserGoesThroughTheUrlHandler) {
    installStandin(bin_, "rundll32.exe");
    registry_.setUserChoice("ChromeHTML");
    registry_.setHttpsCommand(kIECommand);
    EXPECT_FALSE(openBrowser(kLink));
    const auto rec = awaitRecord(records_, "rundll32", 60s);
    ASSERT_TRUE(rec);
    EXPECT_EQ(fs::path(rec->program), bin_ / "rundll32.exe");
    EXPECT_EQ(rec->args, (std::vector<std::string>{"url.dll,FileProtocolHandler", kLink}));
}

TEST_F(BrowserWineTest, ABrowserThatCannotStartIsTheStartError) {
    installStandin(bin_, "rundll32.exe");
    const fs::path here = temp_.path() / "here";
    installStandin(here, "rundll32.exe");
    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    SetCurrentDirectoryW(here.c_str());
    const Error e = openBrowser(kLink);
    SetCurrentDirectoryW(saved);
    ASSERT_TRUE(e);
    EXPECT_EQ(e.kind(), ErrorKind::general);
    EXPECT_EQ(e.text(), "\"rundll32\": a different file of that name is in the current folder");
}

}  // namespace
}  // namespace velmora::testing
