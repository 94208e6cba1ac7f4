#include "scan/common/hex.h"

namespace velmora {

void appendHex(std::string& out, std::uint32_t value, int minDigits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    char reversed[8];
    int count = 0;
    do {
        reversed[count++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (; count < minDigits && count < 8; ++count) reversed[count] = '0';
    while (count > 0) out += reversed[--count];
}

std::string toHex(const std::uint8_t* data, std::size_t n) {
    std::string out;
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) appendHex(out, data[i], 2);
    return out;
}

}  // namespace velmora
