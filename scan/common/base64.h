#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Standard alphabet, padded with "=".
std::string base64Std(std::string_view bytes);

// URL-safe alphabet ("-" and "_"), no padding.
std::string base64Url(std::string_view bytes);

}  // namespace velmora
