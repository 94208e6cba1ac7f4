// The one-way computer ID.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Canonical upper-case 8-4-4-4-12 form, or empty when unusable.
std::string usableID(std::string_view text);

// First 32 lower-case hex digits of SHA-256(prefix + tag + identifier), or
// empty when neither identifier is usable.
std::string computerID(std::string_view u, std::string_view g);

}  // namespace velmora
