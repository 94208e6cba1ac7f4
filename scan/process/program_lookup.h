// Finding the file a program name stands for, by the rules of PATH and
// PATHEXT but without the current folder. The file system is reached through
// the probe, so the rules run (and are tested) on any system.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "scan/common/error.h"

namespace velmora {

struct ProgramLookupContext {
    std::string path;           // the PATH variable, folders separated by ";"
    std::string pathext;        // the PATHEXT variable; empty: .com;.exe;.bat;.cmd
    std::string currentFolder;  // absolute
};

struct FileProbe {
    // True when the path names an existing file (not a folder).
    std::function<bool(const std::string&)> isFile;
    // True when both paths name the very same file.
    std::function<bool(const std::string&, const std::string&)> sameFile;
};

// A name with a folder part is taken as it is, or with the first PATHEXT
// extension that names a file. A bare name is looked up in the absolute
// folders of PATH, in order (relative entries would mean the current folder
// and are passed over); in each folder the name itself is tried first when it
// already ends in a PATHEXT extension, then the name with each extension.
// When a file of that name also stands in the current folder and is not the
// one found on PATH, the lookup fails: the current folder never supplies a
// program.
Result<std::string> lookupProgram(std::string_view name, const ProgramLookupContext& context,
                                  const FileProbe& probe);

}  // namespace velmora
