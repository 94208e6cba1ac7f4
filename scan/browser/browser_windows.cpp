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
    ProcessSpec spec;
    spec.program = "reg.exe";
    spec.args = {"query"};
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    spec.captureOutput = true;
    auto run = runProcess(spec, kNoDeadline);
    if (!run.ok() || run.value().exitCode != 0) return {};
    return regValue(run.value().output);
}

bool defaultBrowserIsIE() { return defaultBrowserIsIE(regQuery); }

std::string findModernBrowser() { return findModernBrowser(regQuery, fileExists); }

Error openBrowser(const std::string& link) {
    auto launch = browserLaunch(link, regQuery, fileExists);
    if (!launch.ok()) return launch.error();
    ProcessSpec spec;
    spec.program = launch.value().program;
    spec.args = launch.value().args;
    return startProcess(spec);
}

bool copyToClipboard(const std::string& link) {
    ProcessSpec spec;
    spec.program = "clip.exe";
    spec.input = link;
    auto run = runProcess(spec, kNoDeadline);
    return run.ok() && run.value().exitCode == 0;
}

}  // namespace velmora
