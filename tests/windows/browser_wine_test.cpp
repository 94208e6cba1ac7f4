// The browser and clipboard hand-off with the real reg.exe and stand-in
// browsers, rundll32 and clip.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "scan/browser/browser.h"
#include "scan/browser/browser_choice.h"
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

// A link of exactly `length` characters, in the link's own alphabet.
std::string linkOfLength(std::size_t length) {
    std::string link = kLink;
    while (link.size() < length) link += "AbZz09-_"[link.size() % 8];
    link.resize(length);
    return link;
}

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

    // A rundll32 that opens a link as Windows' URL handler does: in this
    // browser, and only up to the handler's limit.
    void urlHandlerOpens(const fs::path& browser) {
        installStandin(bin_, "rundll32.exe");
        env_.set("VL_STANDIN_RUNDLL32_OPEN", browser.string());
        env_.set("VL_STANDIN_RUNDLL32_OPEN_MAX", std::to_string(kUrlHandlerMaxLink));
    }

    void forgetRecords() {
        for (const char* role : {"browser", "rundll32", "chrome", "msedge", "firefox", "iexplore"})
            fs::remove(records_ / (std::string(role) + ".rec"));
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

TEST_F(BrowserWineTest, LinksReachTheChosenBrowserWholeTheShortOnesThroughTheUrlHandler) {
    const fs::path spaced =
        installStandin(temp_.path() / "Velmora Browser" / "Application", "browser.exe");
    const fs::path bare = installStandin(temp_.path() / "bare", "browser.exe");
    ASSERT_EQ(bare.string().find(' '), std::string::npos) << bare;
    const std::string quoted = "\"" + spaced.string() + "\"";
    struct Case {
        bool userChoice;  // through kTestProgId, else the https command alone
        std::string command;
        fs::path browser;
    };
    const Case cases[] = {
        {true, quoted + " --single-argument %1", spaced},
        {true, quoted + " -osint -url \"%1\"", spaced},
        {true, bare.string() + " %1", bare},
        {false, quoted + " %1", spaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        BrowserRegistry state;
        if (c.userChoice) {
            state.setUserChoice(kTestProgId);
            state.setTestProgIdCommand(c.command);
        } else {
            state.setHttpsCommand(c.command);
        }
        urlHandlerOpens(c.browser);
        for (const std::size_t length :
             {kUrlHandlerMaxLink, kUrlHandlerMaxLink + 1, std::size_t{5493}}) {
            SCOPED_TRACE(length);
            forgetRecords();
            const std::string link = linkOfLength(length);
            EXPECT_FALSE(openBrowser(link));
            const auto rec = awaitRecord(records_, "browser", 60s);
            ASSERT_TRUE(rec);
            EXPECT_EQ(fs::path(rec->program), c.browser);
            EXPECT_EQ(rec->args, std::vector<std::string>{link});
            EXPECT_TRUE(rec->cmdline.ends_with(" " + link)) << rec->cmdline;
            if (length <= kUrlHandlerMaxLink) {
                const auto handler = readRecord(records_, "rundll32");
                ASSERT_TRUE(handler);
                EXPECT_EQ(handler->args,
                          (std::vector<std::string>{"url.dll,FileProtocolHandler", link}));
            } else {
                EXPECT_FALSE(readRecord(records_, "rundll32")) << "the handler would drop it";
                EXPECT_EQ(rec->stdinType, FILE_TYPE_UNKNOWN);  // started as browsers are
            }
        }
    }
}

TEST_F(BrowserWineTest, ALongLinkPassesOverCommandsWithoutAUsableProgram) {
    const fs::path ie = installStandin(temp_.path() / "Internet Explorer", "iexplore.exe");
    const fs::path chrome = installStandin(temp_.path() / "Chrome", "chrome.exe");
    const fs::path edge = installStandin(temp_.path() / "Edge", "msedge.exe");
    const std::string gone = "\"" + (temp_.path() / "Gone" / "browser.exe").string() + "\" %1";
    struct Case {
        const char* name;
        std::function<void(BrowserRegistry&)> setUp;
        const char* role;
    };
    const Case cases[] = {
        {"a ProgId that delegates to an app",
         [&](BrowserRegistry& r) {
             r.setTestProgIdDelegate();
             r.setAppPath("HKCU", "msedge.exe", "", edge.string());
         },
         "msedge"},
        {"Internet Explorer's own command, then a missing file",
         [&](BrowserRegistry& r) {
             r.setTestProgIdCommand("\"" + ie.string() + "\" %1");
             r.setHttpsCommand(gone);
             r.setAppPath("HKLM", "chrome.exe", "", chrome.string());
         },
         "chrome"},
        {"a path with an unexpanded name",
         [&](BrowserRegistry& r) {
             r.setTestProgIdCommand("\"%ProgramFiles%\\Velmora\\browser.exe\" %1");
             r.setAppPath("HKCU", "msedge.exe", "/reg:32", edge.string());
         },
         "msedge"},
    };
    installStandin(bin_, "rundll32.exe");
    const std::string link = linkOfLength(2094);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetRecords();
        BrowserRegistry state;
        state.setUserChoice(kTestProgId);
        c.setUp(state);
        EXPECT_FALSE(openBrowser(link));
        const auto rec = awaitRecord(records_, c.role, 60s);
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->args, std::vector<std::string>{link});
        for (const char* never : {"iexplore", "rundll32"})
            EXPECT_FALSE(readRecord(records_, never)) << never;
    }
}

TEST_F(BrowserWineTest, NoBrowserForALongLinkThenTheLinkGoesToTheClipboard) {
    const fs::path ie = installStandin(temp_.path() / "Internet Explorer", "iexplore.exe");
    installStandin(bin_, "rundll32.exe");
    installStandin(bin_, "clip.exe");
    registry_.setUserChoice(kTestProgId);
    registry_.setTestProgIdDelegate();
    registry_.setHttpsCommand("\"" + ie.string() + "\" %1");
    const std::string link = linkOfLength(5493);
    EXPECT_EQ(openBrowser(link).kind(), ErrorKind::noBrowserForLongLink);
    EXPECT_TRUE(copyToClipboard(link));
    const auto clip = readRecord(records_, "clip");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->stdinData, link);
    for (const char* never : {"iexplore", "rundll32"})
        EXPECT_FALSE(readRecord(records_, never)) << never;
}

}  // namespace
}  // namespace velmora::testing
