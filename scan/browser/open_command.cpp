#include "scan/browser/open_command.h"

#include "scan/common/text.h"

namespace velmora {
namespace {

// A relative path would be taken from the current folder, which may hold
// anything.
bool isFullPath(std::string_view path) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto slash = [](char c) { return c == '\\' || c == '/'; };
    return path.size() >= 3 && ((letter(path[0]) && path[1] == ':' && slash(path[2])) ||
                                path.starts_with("\\\\"));
}

bool hasUnexpandedName(std::string_view path) {
    const auto open = path.find('%');
    return open != std::string_view::npos && path.find('%', open + 1) != std::string_view::npos;
}

}  // namespace

std::string commandProgram(std::string_view command) {
    command = trimSpace(command);
    std::string_view path;
    if (command.starts_with('"')) {
        const auto close = command.find('"', 1);
        if (close == std::string_view::npos) return {};
        path = command.substr(1, close - 1);
    } else {
        path = command.substr(0, command.find_first_of(" \t"));
    }
    if (!isFullPath(path) || hasUnexpandedName(path)) return {};
    return std::string(path);
}

}  // namespace velmora
