#include "scan/browser/browser_choice.h"

#include <optional>
#include <string_view>

#include "scan/browser/browser.h"
#include "scan/browser/open_command.h"
#include "scan/browser/reg_text.h"
#include "scan/common/text.h"

namespace velmora {
namespace {

constexpr const char* kAppPaths = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

std::string_view trimQuotesAndBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == '"' || s.front() == ' ')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == '"' || s.back() == ' ')) s.remove_suffix(1);
    return s;
}

bool namesInternetExplorer(std::string_view text) {
    return toLowerSimple(text).find("iexplore.exe") != std::string::npos;
}

// The user's https choice, each value read from the registry at most once.
class HttpsChoice {
public:
    explicit HttpsChoice(const RegQueryFn& query)
        : query_(query), progId_(query({kUserChoiceKey, "/v", "ProgId"})) {}

    // The ProgId decides when there is one; otherwise the https command.
    bool isIE() {
        return progId_.empty() ? namesInternetExplorer(httpsCommand()) : isIEProgID(progId_);
    }

    // The path at the start of the ProgId's open command, else of the https
    // open command, when it is an existing file and not Internet Explorer.
    std::string program(const FileExistsFn& exists) {
        std::string found;
        if (!progId_.empty()) found = launchable(openCommand(progId_), exists);
        return found.empty() ? launchable(httpsCommand(), exists) : found;
    }

private:
    std::string openCommand(const std::string& name) {
        return query_({openCommandKey(name), "/ve"});
    }

    const std::string& httpsCommand() {
        if (!httpsCommand_) httpsCommand_ = openCommand("https");
        return *httpsCommand_;
    }

    static std::string launchable(const std::string& command, const FileExistsFn& exists) {
        std::string path = commandProgram(command);
        if (path.empty() || namesInternetExplorer(path) || !exists(path)) return {};
        return path;
    }

    const RegQueryFn& query_;
    std::string progId_;
    std::optional<std::string> httpsCommand_;
};

}  // namespace

std::string openCommandKey(const std::string& name) {
    return "HKCR\\" + name + "\\shell\\open\\command";
}

bool defaultBrowserIsIE(const RegQueryFn& query) { return HttpsChoice(query).isIE(); }

std::string findModernBrowser(const RegQueryFn& query, const FileExistsFn& exists) {
    for (const char* browser : {"chrome.exe", "msedge.exe", "firefox.exe"}) {
        for (const char* hive : {"HKCU", "HKLM"}) {
            for (const char* view : {"", "/reg:64", "/reg:32"}) {
                std::vector<std::string> args = {std::string(hive) + kAppPaths + browser, "/ve"};
                if (*view) args.emplace_back(view);
                const std::string path(trimQuotesAndBlanks(query(args)));
                if (!path.empty() && exists(path)) return path;
            }
        }
    }
    return {};
}

Result<Launch> browserLaunch(const std::string& link, const RegQueryFn& query,
                             const FileExistsFn& exists) {
    HttpsChoice choice(query);
    const bool defaultIsIE = choice.isIE();
    if (!defaultIsIE && link.size() <= kUrlHandlerMaxLink)
        return Launch{"rundll32", {"url.dll,FileProtocolHandler", link}};
    std::string browser = defaultIsIE ? std::string() : choice.program(exists);
    if (browser.empty()) browser = findModernBrowser(query, exists);
    if (browser.empty()) return defaultIsIE ? errOnlyIE() : errNoBrowserForLongLink();
    return Launch{std::move(browser), {link}};
}

}  // namespace velmora
