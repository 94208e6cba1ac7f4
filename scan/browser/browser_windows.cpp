#include "scan/browser/browser_windows.h"

#include <windows.h>

#include "scan/browser/browser.h"
#include "scan/browser/browser_choice.h"
#include "scan/browser/reg_text.h"
#include "scan/platform/code_page_windows.h"
#include "scan/process/process_windows.h"
#include "scan/process/program_lookup_windows.h"

namespace velmora {
namespace {

bool fileExists(const std::string& path) { return isFile(path); }

}  // namespace

std::string regQueryWithin(const std::vector<std::string>& args,
                           std::chrono::milliseconds limit) {
    ProcessRequest request;
    request.program = "reg.exe";
    request.args = {"query"};
    request.args.insert(request.args.end(), args.begin(), args.end());
    request.captureOutput = true;
    auto run = runProcess(request, std::chrono::steady_clock::now() + limit);
    if (!run.ok() || run.value().timedOut || run.value().exitCode != 0) return {};
    // reg.exe runs in a hidden console of its own, whose code page is the
    // OEM one, and writes its redirected output in that code page.
    return regValue(codePageToUtf8(run.value().output, GetOEMCP()));
}

std::string regQuery(const std::vector<std::string>& args) {
    return regQueryWithin(args, kToolTimeLimit);
}

bool defaultBrowserIsIE() { return defaultBrowserIsIE(regQuery); }

std::string findModernBrowser() { return findModernBrowser(regQuery, fileExists); }

Error openBrowser(const std::string& link) {
    auto launch = browserLaunch(link, regQuery, fileExists);
    if (!launch.ok()) return launch.error();
    ProcessRequest request;
    request.program = launch.value().program;
    request.args = launch.value().args;
    return startProcess(request);
}

bool copyToClipboardWithin(const std::string& link, std::chrono::milliseconds limit) {
    ProcessRequest request;
    request.program = "clip.exe";
    request.input = link;
    auto run = runProcess(request, std::chrono::steady_clock::now() + limit);
    return run.ok() && !run.value().timedOut && run.value().exitCode == 0;
}

bool copyToClipboard(const std::string& link) {
    return copyToClipboardWithin(link, kToolTimeLimit);
}

}  // namespace velmora
