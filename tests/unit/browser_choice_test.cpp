#include "scan/browser/browser_choice.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "scan/browser/browser.h"

namespace velmora {
namespace {

const std::string kAppPaths = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) s += (s.empty() ? "" : " ") + a;
    return s;
}

// reg.exe answers by argument list, with every question recorded.
struct FakeRegistry {
    std::map<std::string, std::string> values;  // joined arguments -> data
    std::set<std::string> files;
    std::vector<std::string> asked;

    RegQueryFn query() {
        return [this](const std::vector<std::string>& args) {
            asked.push_back(joined(args));
            auto it = values.find(joined(args));
            return it == values.end() ? std::string() : it->second;
        };
    }
    FileExistsFn exists() {
        return [this](const std::string& p) { return files.count(p) > 0; };
    }
    void userChoice(const std::string& progId) {
        values[std::string(kUserChoiceKey) + " /v ProgId"] = progId;
    }
    void progIdCommand(const std::string& progId, const std::string& command) {
        values["HKCR\\" + progId + "\\shell\\open\\command /ve"] = command;
    }
    void httpsCommand(const std::string& command) {
        values["HKCR\\https\\shell\\open\\command /ve"] = command;
    }
    void appPath(const std::string& hive, const std::string& exe, const std::string& view,
                 const std::string& data) {
        values[hive + kAppPaths + exe + " /ve" + (view.empty() ? "" : " " + view)] = data;
    }
};

TEST(DefaultBrowserIsIETest, UserChoiceDecidesBeforeTheHttpsCommand) {
    struct Case {
        const char* progId;  // nullptr: no value
        const char* command;
        bool ie;
        std::size_t queries;
    };
    const Case cases[] = {
        {"  ie.http  ", nullptr, true, 1},
        {"IE.HTTPS", "C:\\Chrome\\chrome.exe", true, 1},
        {"ChromeHTML", "\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" %1", false, 1},
        {nullptr, "\"C:\\PROGRAM FILES\\INTERNET EXPLORER\\IEXPLORE.EXE\" -nohome", true, 2},
        {nullptr, "\"C:\\Firefox\\firefox.exe\" -osint -url \"%1\"", false, 2},
        {nullptr, nullptr, false, 2},
    };
    for (const auto& c : cases) {
        FakeRegistry reg;
        if (c.progId) reg.userChoice(c.progId);
        if (c.command) reg.httpsCommand(c.command);
        EXPECT_EQ(defaultBrowserIsIE(reg.query()), c.ie) << (c.progId ? c.progId : c.command);
        EXPECT_EQ(reg.asked.size(), c.queries);
    }
}

TEST(FindModernBrowserTest, AsksEighteenCombinationsInOrder) {
    FakeRegistry reg;
    EXPECT_EQ(findModernBrowser(reg.query(), reg.exists()), "");
    std::vector<std::string> expected;
    for (const char* exe : {"chrome.exe", "msedge.exe", "firefox.exe"})
        for (const char* hive : {"HKCU", "HKLM"})
            for (const char* view : {"", " /reg:64", " /reg:32"})
                expected.push_back(std::string(hive) + kAppPaths + exe + " /ve" + view);
    EXPECT_EQ(reg.asked, expected);
}

TEST(FindModernBrowserTest, ChromeOnlyMachineWideBeatsEdgeForTheUser) {
    FakeRegistry reg;
    reg.appPath("HKLM", "chrome.exe", "", "C:\\Google\\chrome.exe");
    reg.appPath("HKCU", "msedge.exe", "", "C:\\Edge\\msedge.exe");
    reg.files = {"C:\\Google\\chrome.exe", "C:\\Edge\\msedge.exe"};
    EXPECT_EQ(findModernBrowser(reg.query(), reg.exists()), "C:\\Google\\chrome.exe");
    ASSERT_EQ(reg.asked.size(), 4u);  // the three per-user views, then HKLM
    EXPECT_EQ(reg.asked[3], "HKLM" + kAppPaths + "chrome.exe /ve");
}

TEST(FindModernBrowserTest, SkipsValuesThatNameNoFile) {
    FakeRegistry reg;
    reg.appPath("HKCU", "chrome.exe", "", "C:\\Gone\\chrome.exe");
    reg.appPath("HKLM", "chrome.exe", "/reg:64", "%ProgramFiles%\\Google\\chrome.exe");
    reg.appPath("HKLM", "msedge.exe", "/reg:32", "  \"C:\\Program Files (x86)\\Edge\\msedge.exe\" ");
    reg.files = {"C:\\Program Files (x86)\\Edge\\msedge.exe"};
    EXPECT_EQ(findModernBrowser(reg.query(), reg.exists()),
              "C:\\Program Files (x86)\\Edge\\msedge.exe");
    EXPECT_EQ(reg.asked.size(), 12u);
}

TEST(BrowserLaunchTest, UrlHandlerUnlessInternetExplorer) {
    const std::string link = "https://results.example/#scan=abc";
    FakeRegistry reg;
    reg.userChoice("ChromeHTML");
    auto launch = browserLaunch(link, reg.query(), reg.exists());
    ASSERT_TRUE(launch.ok());
    EXPECT_EQ(launch.value().program, "rundll32");
    EXPECT_EQ(launch.value().args,
              (std::vector<std::string>{"url.dll,FileProtocolHandler", link}));
    EXPECT_EQ(reg.asked.size(), 1u);  // no browser search
}

TEST(BrowserLaunchTest, ModernBrowserStartedDirectlyWhenIEIsTheDefault) {
    const std::string link = "https://results.example/#scan=abc";
    FakeRegistry reg;
    reg.userChoice("IE.HTTPS");
    reg.appPath("HKCU", "firefox.exe", "", "\"C:\\Mozilla Firefox\\firefox.exe\"");
    reg.files = {"C:\\Mozilla Firefox\\firefox.exe"};
    auto launch = browserLaunch(link, reg.query(), reg.exists());
    ASSERT_TRUE(launch.ok());
    EXPECT_EQ(launch.value().program, "C:\\Mozilla Firefox\\firefox.exe");
    EXPECT_EQ(launch.value().args, std::vector<std::string>{link});
}

// A link of exactly the given length.
std::string linkOfLength(std::size_t length) {
    std::string link = "https://results.example/#scan=";
    link.resize(length, 'A');
    return link;
}

TEST(BrowserLaunchTest, LinkTooLongForTheUrlHandlerGoesToTheChosenProgram) {
    const std::string chrome = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
    const std::string firefox = "C:\\Program Files\\Mozilla Firefox\\firefox.exe";
    const std::string edge = "C:\\Edge\\msedge.exe";
    const std::string ie = "C:\\Program Files\\Internet Explorer\\iexplore.exe";
    const std::string expandable = "%ProgramFiles%\\Google\\Chrome\\Application\\chrome.exe";
    const std::string progIdKey = "HKCR\\ChromeHTML\\shell\\open\\command /ve";
    const std::string userChoice = std::string(kUserChoiceKey) + " /v ProgId";
    const std::string httpsKey = "HKCR\\https\\shell\\open\\command /ve";
    struct Case {
        const char* name;
        std::size_t length;
        std::function<void(FakeRegistry&)> setUp;
        std::string program;  // "rundll32", a path, or "" for errNoBrowserForLongLink
        std::vector<std::string> asked;  // the first questions, in order
        std::size_t queries;
    };
    const Case cases[] = {
        {"at the handler's limit", kUrlHandlerMaxLink,
         [&](FakeRegistry& r) {
             r.userChoice("ChromeHTML");
             r.progIdCommand("ChromeHTML", "\"" + chrome + "\" %1");
         },
         "rundll32", {userChoice}, 1},
        {"one beyond: the ProgId's command", kUrlHandlerMaxLink + 1,
         [&](FakeRegistry& r) {
             r.userChoice("ChromeHTML");
             r.progIdCommand("ChromeHTML", "\"" + chrome + "\" --single-argument %1");
         },
         chrome, {userChoice, progIdKey}, 2},
        {"a ProgId that delegates: the https command", 5493,
         [&](FakeRegistry& r) {
             r.userChoice("ChromeHTML");
             r.httpsCommand("\"" + firefox + "\" -osint -url \"%1\"");
         },
         firefox, {userChoice, progIdKey, httpsKey}, 3},
        {"no ProgId: the https command, asked once", 2094,
         [&](FakeRegistry& r) { r.httpsCommand("\"" + chrome + "\" %1"); },
         chrome, {userChoice, httpsKey}, 2},
        {"missing files: a modern browser", 2204,
         [&](FakeRegistry& r) {
             r.userChoice("ChromeHTML");
             r.progIdCommand("ChromeHTML", "\"C:\\Gone\\chrome.exe\" %1");
             r.httpsCommand("C:\\Gone\\firefox.exe %1");
             r.appPath("HKCU", "msedge.exe", "", edge);
         },
         edge, {userChoice, progIdKey, httpsKey, "HKCU" + kAppPaths + "chrome.exe /ve"}, 3 + 6 + 1},
        {"unexpanded names and Internet Explorer are passed over", 2193,
         [&](FakeRegistry& r) {
             r.userChoice("ChromeHTML");
             r.progIdCommand("ChromeHTML", "\"" + expandable + "\" %1");
             r.httpsCommand("\"" + ie + "\" %1");
             r.appPath("HKLM", "firefox.exe", "", firefox);
         },
         firefox, {userChoice, progIdKey, httpsKey}, 3 + 12 + 4},
        {"no browser at all", 2084,
         [&](FakeRegistry& r) { r.userChoice("ChromeHTML"); r.httpsCommand("\"" + ie + "\" %1"); },
         "", {userChoice, progIdKey, httpsKey}, 3 + 18},
        {"Internet Explorer's default: a modern browser, as for any link", 5493,
         [&](FakeRegistry& r) {
             r.userChoice("IE.HTTPS");
             r.appPath("HKCU", "chrome.exe", "", chrome);
         },
         chrome, {userChoice, "HKCU" + kAppPaths + "chrome.exe /ve"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRegistry reg;
        c.setUp(reg);
        reg.files = {chrome, firefox, edge, ie, expandable};  // every one a file
        const std::string link = linkOfLength(c.length);
        auto launch = browserLaunch(link, reg.query(), reg.exists());
        if (c.program.empty()) {
            ASSERT_FALSE(launch.ok());
            EXPECT_EQ(launch.error().kind(), ErrorKind::noBrowserForLongLink);
        } else if (c.program == "rundll32") {
            ASSERT_TRUE(launch.ok());
            EXPECT_EQ(launch.value().program, "rundll32");
            EXPECT_EQ(launch.value().args,
                      (std::vector<std::string>{"url.dll,FileProtocolHandler", link}));
        } else {
            ASSERT_TRUE(launch.ok());
            EXPECT_EQ(launch.value().program, c.program);
            EXPECT_EQ(launch.value().args, std::vector<std::string>{link});
        }
        ASSERT_GE(reg.asked.size(), c.asked.size());
        EXPECT_EQ(std::vector<std::string>(reg.asked.begin(), reg.asked.begin() + c.asked.size()),
                  c.asked);
        EXPECT_EQ(reg.asked.size(), c.queries);
    }
}

TEST(BrowserLaunchTest, OnlyInternetExplorerIsAnErrorOfItsOwnKind) {
    FakeRegistry reg;
    reg.httpsCommand("\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" %1");
    auto launch = browserLaunch("https://results.example/#scan=abc", reg.query(), reg.exists());
    ASSERT_FALSE(launch.ok());
    EXPECT_EQ(launch.error().kind(), ErrorKind::onlyInternetExplorer);
    EXPECT_EQ(launch.error().text(), "only Internet Explorer found");
    EXPECT_EQ(reg.asked.size(), 2u + 18u);
}

}  // namespace
}  // namespace velmora
