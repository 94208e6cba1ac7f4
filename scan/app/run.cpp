#include "scan/app/run.h"

#include <algorithm>
#include <exception>
#include <new>

#include "scan/app/check_code.h"
#include "scan/app/options.h"
#include "scan/browser/browser.h"
#include "scan/common/text.h"
#include "scan/console/close_wait.h"
#include "scan/payload/build_payload.h"
#include "scan/payload/scan_url.h"

namespace velmora {

namespace {

constexpr const char* kRule =
    "==============================================================";
constexpr const char* kSorryPrefix = "  Sorry, the check didn't work: ";
constexpr const char* kAnswerOnWebsite =
    "  You can still answer a few questions on the website instead.";
constexpr const char* kLinkCopied =
    "  (The link is already copied - just press Ctrl+V in the address bar.)\n";
// The build number of the first Windows 10 release; any build below it
// gets the older-Windows note.
constexpr long kFirstWindows10Build = 10240;

void printBanner(TextOut& out, const std::string& shownCode) {
    out << kRule << '\n'
        << "  Velmora - one-time computer check\n"
        << kRule << '\n'
        << '\n'
        << "  This app will read your computer's HARDWARE and HEALTH info:\n"
        << "  model, Windows version, processor, memory, graphics card,\n"
        << "  drives (type, free space, internal or external), battery\n"
        << "  (laptops), security settings, and a few quick health and\n"
        << "  speed tests (a 5-second drive test with a temporary file that\n"
        << "  is deleted right away).\n"
        << '\n'
        << "  It will NOT read your files, photos, passwords, browsing\n"
        << "  or user name, and never sends a serial number. It installs\n"
        << "  nothing, runs once, and closes. Nothing is uploaded by this\n"
        << "  app: your results open in your web browser on the Velmora\n"
        << "  page, with a scrambled computer ID (one-way, can't be\n"
        << "  turned back) so the site knows it's the same computer.\n"
        << '\n'
        << "  Your check code: " << shownCode
        << "  (the website shows the same code)\n"
        << '\n';
}

// An empty answer (Enter, or input already at its end), "y" or "yes".
bool isConsent(const std::string& line) {
    const std::string answer = toLowerSimple(trimSpace(line));
    return answer.empty() || answer == "y" || answer == "yes";
}

int closeWaitThenExit(RunSeams& s, int status) {
    waitToClose(s.console, s.out, s.closeWaitTimeout);
    return status;
}

// Called only inside a catch handler: names what is being handled.
void writeThrownReason(TextOut& out) {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        out << "not enough memory";
    } catch (const std::exception& e) {
        std::string_view what = e.what();
        what = what.substr(0, std::min(what.find_first_of("\r\n"), std::size_t{200}));
        out << (what.empty() ? std::string_view("unexpected error") : what);
    } catch (...) {
        out << "unexpected error";
    }
}

}  // namespace

int runGuarded(const std::vector<std::string>& args, std::string_view programName,
               RunSeams& s) noexcept {
    try {
        return run(args, programName, s);
    } catch (...) {
        try {
            s.out << '\n' << kSorryPrefix;
            writeThrownReason(s.out);
            s.out << '\n';
            return closeWaitThenExit(s, 1);
        } catch (...) {
            return 1;  // not even the message could be shown
        }
    }
}

long leadingBuildNumber(std::string_view build) {
    long n = 0;
    for (const char ch : build) {
        if (ch < '0' || ch > '9') break;
        if (n < 100000000) n = n * 10 + (ch - '0');  // beyond any build; saturate
    }
    return n;
}

int run(const std::vector<std::string>& args, std::string_view programName,
        RunSeams& s) {
    const ParsedOptions parsed = parseOptions(args, programName, s.err);
    if (!parsed.options) return parsed.exitStatus;
    const Options& opt = *parsed.options;

    const std::string code = s.checkCode();
    TextOut& out = s.out;
    printBanner(out, displayCode(code));

    if (!opt.yes) {
        out << "  Allow this one-time check? Press Enter or type Y for yes, N for no: ";
        out.flush();
        if (!isConsent(s.console.readLine())) {
            out << "\n  OK - nothing was checked. You can close this window.\n";
            out.flush();
            s.sleep(s.declinePause);
            return 0;
        }
    }

    out << "\n  Checking... (about 20-40 seconds; an older computer can take a few minutes)\n";
    out.flush();

    Result<std::string> raw =
        opt.fromJson.empty() ? s.runCollector() : s.readFile(opt.fromJson);
    if (!raw.ok()) {
        out << '\n' << kSorryPrefix << raw.error().text() << '\n'
            << kAnswerOnWebsite << '\n';
        return closeWaitThenExit(s, 1);
    }

    const Result<Payload> built = BuildPayload(raw.value(), code, s.now(), s.seekPenalty);
    if (!built.ok()) {
        out << kSorryPrefix << built.error().text() << '\n';
        return closeWaitThenExit(s, 1);
    }
    const Payload& payload = built.value();

    if (payload.CPU.Name.empty() && payload.RAM.GB == 0 && payload.Disks.empty()) {
        out << "  Sorry, Windows didn't share any hardware info with this app.\n"
            << kAnswerOnWebsite << '\n';
        return closeWaitThenExit(s, 1);
    }

    const Result<std::string> url = ScanURL(payload);
    if (!url.ok()) {
        out << "  Sorry, something went wrong building the results link.\n";
        return closeWaitThenExit(s, 1);
    }
    const std::string& link = url.value();

    out << '\n';
    if (opt.noBrowser) {
        out << link << '\n';
        out.flush();
        return 0;
    }

    const long build = leadingBuildNumber(payload.OS.Build);
    if (build >= 1 && build < kFirstWindows10Build) {
        out << "  Note: this is an older version of Windows, so a few details (like\n"
            << "  battery or security settings) may show as not available.\n"
            << '\n';
    }
    out.flush();

    const Error opened = s.openBrowser(link);
    if (!opened) {
        out << "  Opening your results on the Velmora website...\n";
        out.flush();
        return 0;
    }
    if (opened.kind() == ErrorKind::onlyInternetExplorer) {
        out << "  Your computer's browser is Internet Explorer, which is too old to show\n"
            << "  the results page. Open a newer browser (Chrome, Edge or Firefox) and paste\n"
            << "  this link into its address bar:\n"
            << '\n'
            << "  " << link << '\n'
            << '\n';
        out.flush();
        if (s.copyToClipboard(link)) out << kLinkCopied;
        return closeWaitThenExit(s, 0);
    }
    out << "  Your browser didn't open. Copy this link into your browser:\n"
        << "  " << link << '\n';
    // No browser would take a link this long: it is copied as well.
    if (opened.kind() == ErrorKind::noBrowserForLongLink) {
        out.flush();
        if (s.copyToClipboard(link)) out << '\n' << kLinkCopied;
    }
    return closeWaitThenExit(s, 0);
}

}  // namespace velmora
