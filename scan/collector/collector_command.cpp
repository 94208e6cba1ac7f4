#include "scan/collector/collector_command.h"

#include <algorithm>
#include <set>

#include "scan/common/hex.h"
#include "scan/common/text.h"

namespace velmora {
namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// The name part of "NAME=value". Windows keeps per-drive folders in entries
// such as "=C:=C:\dir", so a leading "=" belongs to the name.
std::string_view envName(std::string_view entry) {
    const auto eq = entry.find('=', 1);
    return eq == std::string_view::npos ? entry : entry.substr(0, eq);
}

// Past the white space (but a line feed) and byte-order marks at `at`.
std::size_t skipLineLead(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        if (text.substr(at).starts_with(kByteOrderMark)) {
            at += kByteOrderMark.size();
            continue;
        }
        const Utf8Char c = decodeUtf8(text, at);
        if (c.cp == '\n' || !isUnicodeSpace(c.cp)) break;
        at += c.len;
    }
    return at;
}

// Where the record starts: at the first line that begins with "{" (after
// blanks, and a byte-order mark), else at the first "{" at all. A line the
// shell might echo from the script never begins with "{" (the build keeps
// none that does), and a prompt, a warning or an echoed line before the
// record line stays before it, even when it holds a "{" of its own.
std::size_t recordStart(std::string_view text) {
    for (std::size_t line = 0; line < text.size();) {
        const std::size_t at = skipLineLead(text, line);
        if (at < text.size() && text[at] == '{') return at;
        const std::size_t lineFeed = text.find('\n', line);
        if (lineFeed == std::string_view::npos) break;
        line = lineFeed + 1;
    }
    return text.find('{');
}

}  // namespace

std::vector<std::string> shellArguments() {
    return {"-NoProfile", "-NonInteractive", "-Command", "-"};
}

std::vector<std::string> powershellCandidates(std::string_view root) {
    if (root.empty()) return {};
    std::string base(root);
    while (!base.empty() && base.back() == '\\') base.pop_back();
    const std::string tail = "\\WindowsPowerShell\\v1.0\\" + std::string(kShellName);
    return {base + "\\Sysnative" + tail, base + "\\System32" + tail};
}

std::string shellCommandName(std::string_view program, std::string_view root) {
    const std::vector<std::string> candidates = powershellCandidates(root);
    if (!candidates.empty() && program == candidates.front()) return candidates.back();
    return std::string(program);
}

std::vector<std::string> childEnvironment(const std::vector<std::string>& inherited,
                                          std::string_view systemRoot) {
    // Walk from the end so that the last entry of each name is the one kept.
    std::vector<std::string> kept;
    std::set<std::string> seen;
    bool haveSystemRoot = false;
    for (auto it = inherited.rbegin(); it != inherited.rend(); ++it) {
        const std::string name = toUpperSimple(envName(*it));
        if (!seen.insert(name).second) continue;
        if (name == "SYSTEMROOT") haveSystemRoot = true;
        kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    if (!haveSystemRoot) kept.push_back("SYSTEMROOT=" + std::string(systemRoot));
    return kept;
}

std::string exitStatusText(std::uint32_t status) {
    if (status < 65536) return "exit status " + std::to_string(status);
    std::string text = "exit status 0x";
    appendHex(text, status);
    return text;
}

std::string trimCollectorOutput(std::string_view output) {
    std::string_view text = trimSpace(output);
    const auto brace = recordStart(text);
    if (brace != std::string_view::npos && brace > 0) text.remove_prefix(brace);
    return std::string(text);
}

bool holdsCompleteRecordLine(std::string_view output) {
    // The end first: most output read while the shell runs fails here cheaply.
    const std::string_view text = trimSpace(output);
    const std::size_t end = static_cast<std::size_t>(text.data() - output.data()) + text.size();
    if (!text.ends_with('}') || output.find('\n', end) == std::string_view::npos) return false;

    const std::size_t lineFeed = output.rfind('\n', end - 1);
    const std::size_t lineStart = lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
    const std::size_t at = skipLineLead(output, lineStart);
    return at < end && output[at] == '{' && recordStart(output) == at;
}

}  // namespace velmora
