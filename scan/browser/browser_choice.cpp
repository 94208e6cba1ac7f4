#include "scan/browser/browser_choice.h"

#include <string_view>

#include "scan/browser/browser.h"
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

}  // namespace

bool defaultBrowserIsIE(const RegQueryFn& query) {
    const std::string progId = query({kUserChoiceKey, "/v", "ProgId"});
    if (!progId.empty()) return isIEProgID(progId);
    const std::string command = query({kHttpsCommandKey, "/ve"});
    return toLowerSimple(command).find("iexplore.exe") != std::string::npos;
}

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
    if (!defaultBrowserIsIE(query))
        return Launch{"rundll32", {"url.dll,FileProtocolHandler", link}};
    std::string browser = findModernBrowser(query, exists);
    if (browser.empty()) return errOnlyIE();
    return Launch{std::move(browser), {link}};
}

}  // namespace velmora
