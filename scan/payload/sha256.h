#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

std::array<std::uint8_t, 32> sha256(std::string_view data);

// Lower-case hexadecimal, high nibble first.
std::string toHex(const std::uint8_t* data, std::size_t n);

}  // namespace velmora
