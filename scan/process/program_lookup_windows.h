// Finding program files on this computer.
#pragma once

#include <string>
#include <string_view>

#include "scan/common/error.h"

namespace velmora {

// The file a program name stands for, by lookupProgram's rules with this
// process's PATH, PATHEXT and current folder.
Result<std::string> findProgram(std::string_view name);

// True when the path names an existing file system entry.
bool pathExists(std::string_view path);

// True when the path names an existing file (not a folder).
bool isFile(std::string_view path);

}  // namespace velmora
