#include "scan/common/base64.h"

namespace velmora {

std::string base64Url(std::string_view bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const std::size_t whole = bytes.size() / 3;
    const std::size_t rest = bytes.size() % 3;
    std::string out(whole * 4 + (rest == 0 ? 0 : rest + 1), '\0');
    const auto byte = [&](std::size_t k) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[k]));
    };
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, o += 4) {
        const unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        o[0] = alphabet[v >> 18 & 63];
        o[1] = alphabet[v >> 12 & 63];
        o[2] = alphabet[v >> 6 & 63];
        o[3] = alphabet[v & 63];
    }
    if (rest != 0) {
        const unsigned v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        o[0] = alphabet[v >> 18 & 63];
        o[1] = alphabet[v >> 12 & 63];
        if (rest == 2) o[2] = alphabet[v >> 6 & 63];
    }
    return out;
}

}  // namespace velmora
