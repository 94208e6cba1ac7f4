#include "scan/process/program_lookup.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace velmora {
namespace {

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The entries of a ";" list; an entry wholly in double quotes loses them.
std::vector<std::string> splitList(std::string_view list) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= list.size()) {
        auto end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        std::string part(list.substr(start, end - start));
        if (part.size() >= 2 && part.front() == '"' && part.back() == '"')
            part = part.substr(1, part.size() - 2);
        if (!part.empty()) parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

std::vector<std::string> extensions(std::string_view pathext) {
    std::vector<std::string> exts;
    for (auto& e : splitList(pathext.empty() ? ".com;.exe;.bat;.cmd" : pathext))
        if (e.front() == '.') exts.push_back(lowerAscii(e));
    return exts;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// "C:\dir" or "\\server\share"; "C:dir" and "\dir" depend on the current
// folder or drive.
bool isAbsolute(std::string_view p) {
    return (p.size() >= 3 && p[1] == ':' && isSeparator(p[2])) ||
           (p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1]));
}

bool hasListedExtension(const std::string& name, const std::vector<std::string>& exts) {
    const auto dot = name.find_last_of(".\\/:");
    return dot != std::string::npos && name[dot] == '.' &&
           std::find(exts.begin(), exts.end(), lowerAscii(name.substr(dot))) != exts.end();
}

// The first of `base` (when it already has a listed extension) and
// base + extension that is a file.
std::optional<std::string> firstFile(const std::string& base, const std::vector<std::string>& exts,
                                     const FileProbe& probe) {
    if (hasListedExtension(base, exts) && probe.isFile(base)) return base;
    for (const auto& e : exts)
        if (probe.isFile(base + e)) return base + e;
    return std::nullopt;
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty() || isSeparator(dir.back())) return dir + name;
    return dir + "\\" + name;
}

}  // namespace

Result<std::string> lookupProgram(std::string_view nameView, const ProgramLookupContext& context,
                                  const FileProbe& probe) {
    const std::string name(nameView);
    if (name.empty()) return Error::New("empty program name");
    const auto exts = extensions(context.pathext);

    if (name.find_first_of("\\/:") != std::string::npos) {
        if (probe.isFile(name)) return name;
        if (auto found = firstFile(name, exts, probe)) return *found;
        return Error::New("\"" + name + "\": file does not exist");
    }

    std::optional<std::string> onPath;
    for (const auto& dir : splitList(context.path)) {
        if (!isAbsolute(dir)) continue;
        if ((onPath = firstFile(join(dir, name), exts, probe))) break;
    }
    if (!onPath) return Error::New("\"" + name + "\": executable file not found in %PATH%");
    if (!context.currentFolder.empty()) {
        const auto here = firstFile(join(context.currentFolder, name), exts, probe);
        if (here && !probe.sameFile(*here, *onPath))
            return Error::New("\"" + name +
                              "\": a different file of that name is in the current folder");
    }
    return *onPath;
}

}  // namespace velmora
