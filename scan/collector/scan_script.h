#pragma once

#include <string_view>

namespace velmora {

// The collector script, plain ASCII with line feeds, as embedded at build time.
extern const std::string_view scanScript;

}  // namespace velmora
