// Readable names for the exception types a terminate message names, without
// the C++ library's full demangler (scan/app/demangle_windows.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The readable form of a mangled type name as std::type_info::name() gives
// it, for plain class names: "St9bad_alloc" -> "std::bad_alloc",
// "N7velmora5ErrorE" -> "velmora::Error", with "[abi:tag]" for ABI tags.
// Whatever it gives equals the library demangler's answer; any other form
// (templates, pointers, built-in types, anonymous namespaces) is nullopt.
std::optional<std::string> readableTypeName(std::string_view mangled);

}  // namespace velmora
