#include "scan/process/command_line.h"

namespace velmora {

std::string quoteWindowsArg(std::string_view arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos)
        return std::string(arg);
    std::string out = "\"";
    std::size_t slashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        if (c == '"') {
            out.append(slashes * 2 + 1, '\\');
        } else {
            out.append(slashes, '\\');
        }
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, '\\');
    out += '"';
    return out;
}

std::string windowsCommandLine(std::string_view program,
                               const std::vector<std::string>& args) {
    std::string line;
    if (program.empty() || program.find_first_of(" \t") != std::string_view::npos)
        line = "\"" + std::string(program) + "\"";
    else
        line = std::string(program);
    for (const auto& a : args) {
        line += ' ';
        line += quoteWindowsArg(a);
    }
    return line;
}

}  // namespace velmora
