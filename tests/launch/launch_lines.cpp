// Every command line the program starts a process with, built by the
// program's own functions, for the launch checks (launch_forms_test.py):
//   velmora_launch_lines        one "what<TAB>command line" a line
// The Windows folder is C:\Windows, a tool named without a folder is shown
// where a standard Windows has it (System32), and the link is a sample of
// each length that takes its own route.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "scan/browser/browser_choice.h"
#include "scan/collector/collector_command.h"
#include "scan/common/build_config.h"
#include "scan/process/command_line.h"

namespace {

using namespace velmora;

constexpr const char* kRoot = "C:\\Windows";
constexpr const char* kChrome = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";

void print(const std::string& what, const std::string& program,
           const std::vector<std::string>& args) {
    const bool bare = program.find('\\') == std::string::npos;
    std::string path = bare ? std::string(kRoot) + "\\System32\\" + program : program;
    if (bare && !path.ends_with(".exe")) path += ".exe";
    std::printf("%s\t%s\n", what.c_str(), windowsCommandLine(path, args).c_str());
}

// The registry as browserLaunch asks it, answering from `answers` (the
// query's key and value name joined by a blank) and noting each question.
struct Registry {
    std::vector<std::pair<std::string, std::string>> answers;
    std::set<std::vector<std::string>>* asked;

    std::string operator()(const std::vector<std::string>& args) const {
        asked->insert(args);
        std::string key;
        for (const auto& a : args) key += (key.empty() ? "" : " ") + a;
        for (const auto& [k, v] : answers)
            if (k == key) return v;
        return {};
    }
};

}  // namespace

int main() {
    const std::vector<std::string> candidates = powershellCandidates(kRoot);
    for (const auto& program : candidates)
        print("collector shell", shellCommandName(program, kRoot), shellArguments());

    const std::string shortLink = std::string("https://") + kResultsHost + "/#scan=eyJ2IjoxfQ";
    const std::string longLink = shortLink + std::string(kUrlHandlerMaxLink, 'A');
    const std::string choice = std::string(kUserChoiceKey) + " /v ProgId";
    const std::string chromeCommand = std::string("\"") + kChrome + "\" --single-argument %1";
    const std::string appPaths =
        "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\chrome.exe /ve";
    struct Scenario {
        const char* what;
        std::string link;
        std::vector<std::pair<std::string, std::string>> answers;
    } scenarios[] = {
        {"link to the URL handler", shortLink, {{choice, "ChromeHTML"}}},
        {"long link to the browser of the user's choice", longLink,
         {{choice, "ChromeHTML"}, {openCommandKey("ChromeHTML") + " /ve", chromeCommand}}},
        {"link to a modern browser where Internet Explorer is the default", shortLink,
         {{choice, "IE.HTTPS"}, {appPaths, kChrome}}},
        {"long link with no browser found", longLink, {}},
    };
    std::set<std::vector<std::string>> asked;
    for (const auto& s : scenarios) {
        auto launch = browserLaunch(s.link, Registry{s.answers, &asked},
                                    [](const std::string& path) { return path == kChrome; });
        if (launch.ok()) print(s.what, launch.value().program, launch.value().args);
    }
    for (const auto& args : asked) {
        std::vector<std::string> all = {"query"};
        all.insert(all.end(), args.begin(), args.end());
        print("registry question", "reg.exe", all);
    }
    print("clipboard (the link on standard input)", "clip.exe", {});
    return 0;
}
