// UTF-8 helpers with Unicode semantics (tables generated from the Unicode
// Character Database, see tools/gen_unicode_tables.py).
#pragma once

#include <string>
#include <string_view>

#include "scan/common/utf8.h"

namespace velmora {

// Unicode White_Space property.
bool isUnicodeSpace(char32_t cp);

// General category L, M, N, P or S, or U+0020.
bool isPrintable(char32_t cp);

// Simple (one-to-one) case mappings.
char32_t simpleLower(char32_t cp);
char32_t simpleUpper(char32_t cp);

// Whole-text forms. Invalid bytes are kept as they are.
std::string toLowerSimple(std::string_view s);
std::string toUpperSimple(std::string_view s);

// Removes Unicode white space from both ends.
std::string_view trimSpace(std::string_view s);

}  // namespace velmora
