// Lower-case hexadecimal: digests, escapes and exit statuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

// Appends `value`, high digit first, with leading zeros up to `minDigits`.
void appendHex(std::string& out, std::uint32_t value, int minDigits = 1);

// Two digits per byte, in order.
std::string toHex(const std::uint8_t* data, std::size_t n);

}  // namespace velmora
