// Whole-file read of a saved raw scan record.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "scan/common/error.h"

namespace velmora {

// The file's bytes exactly as stored, or an error naming the path and the
// system's reason. Running out of memory is such an error, never a throw.
Result<std::string> readWholeFile(const std::string& path);

// The rest of an open stream. `sizeHint` is the byte count of a regular
// file: the bytes then go into one buffer of exactly that size. Without it
// (a pipe, a device) the buffer grows as the bytes come.
Result<std::string> readStream(std::FILE* f, std::optional<std::uint64_t> sizeHint,
                               const std::string& path);

}  // namespace velmora
