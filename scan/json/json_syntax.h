// Whole-text JSON syntax check (RFC 8259), run before any member is read.
#pragma once

#include <cstddef>
#include <string_view>

#include "scan/common/error.h"

namespace velmora {

// Deeper nesting is refused: no record of ours comes close, and the limit
// keeps every later walk over the text cheap.
inline constexpr std::size_t kMaxJsonDepth = 10000;

// No error when `text` is exactly one JSON value, optionally surrounded by
// white space. Strings may hold bytes that are not valid UTF-8 (they read as
// U+FFFD later). The check keeps its own stack, so any depth is safe.
Error checkJsonSyntax(std::string_view text);

}  // namespace velmora
