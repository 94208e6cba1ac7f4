#pragma once

#include <string>
#include <string_view>

namespace velmora {

// URL-safe alphabet ("-" and "_"), no padding.
std::string base64Url(std::string_view bytes);

}  // namespace velmora
