// Deciding which program receives the results link, from registry answers
// and file tests given as functions (reg.exe and the file system on Windows).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scan/common/error.h"

namespace velmora {

// "reg.exe query <arguments...>" → the first string value's data, or empty.
using RegQueryFn = std::function<std::string(const std::vector<std::string>&)>;
// True when the path names an existing file.
using FileExistsFn = std::function<bool(const std::string&)>;

inline constexpr const char* kUserChoiceKey =
    "HKCU\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice";

// The key of the open command registered for a link type or a ProgId:
// openCommandKey("https") is "HKCR\\https\\shell\\open\\command".
std::string openCommandKey(const std::string& name);

// The longest link Windows' URL handler (rundll32 url.dll,FileProtocolHandler)
// opens: its buffer holds INTERNET_MAX_URL_LENGTH characters. A longer one is
// dropped without a word, so it goes to the browser's own program instead.
inline constexpr std::size_t kUrlHandlerMaxLink = 2083;

// The user's https choice decides when there is one; otherwise whether the
// registered https command runs iexplore.exe.
bool defaultBrowserIsIE(const RegQueryFn& query);

// The App Paths entry of Chrome, Edge or Firefox (in that order), per user
// before machine-wide, each in the default, 64-bit and 32-bit registry view:
// the first whose value, stripped of quotes and blanks, is an existing file.
// Empty when none is.
std::string findModernBrowser(const RegQueryFn& query, const FileExistsFn& exists);

// A program file (or bare tool name) and its arguments.
struct Launch {
    std::string program;
    std::vector<std::string> args;
};

// The default URL handler through rundll32 for a link it can carry. A longer
// link goes straight to the program of the user's choice, else to a modern
// browser; errNoBrowserForLongLink() when there is neither. When the default
// is Internet Explorer, a modern browser is started directly; errOnlyIE()
// when there is none.
Result<Launch> browserLaunch(const std::string& link, const RegQueryFn& query,
                             const FileExistsFn& exists);

}  // namespace velmora
