#include "scan/browser/browser_windows.h"

#include "scan/browser/browser.h"
#include "scan/browser/browser_choice.h"
#include "scan/browser/reg_text.h"
#include "scan/common/process_windows.h"

namespace velmora {
namespace {

bool fileExists(const std::string& path) { return isFile(path); }

}  // namespace

std::string regQuery(const std::vector<std::string>& args) {
    ProcessSpec request;
    request.program = "reg.exe";
    request.args = {"query"};
    request.args.insert(request.args.end(), args.begin(), args.end());
    request.captureOutput = true;
    auto run = runProcess(request, kNoDeadline);
    if (!run.ok() || run.value().exitCode != 0) return {};
    return regValue(run.value().output);
}

bool defaultBrowserIsIE() { return defaultBrowserIsIE(regQuery); }

std::string findModernBrowser() { return findModernBrowser(regQuery, fileExists); }

Error openBrowser(const std::string& link) {
    auto launch = browserLaunch(link, regQuery, fileExists);
    if (!launch.ok()) return launch.error();
    ProcessSpec request;
    request.program = launch.value().program;
    request.args = launch.value().args;
    return startProcess(request);
}

bool copyToClipboard(const std::string& link) {
    ProcessSpec request;
    request.program = "clip.exe";
    request.input = link;
    auto run = runProcess(request, kNoDeadline);
    return run.ok() && run.value().exitCode == 0;
}

}  // namespace velmora
