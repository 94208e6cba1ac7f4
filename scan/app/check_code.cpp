#include "scan/app/check_code.h"

#include <cstdio>

#include "scan/platform/secure_random.h"

namespace velmora {

namespace {

constexpr std::uint32_t kCodes = 1000000;
// The largest multiple of a million that fits in 32 bits: draws at or above
// it are thrown away, so that every code is equally likely.
constexpr std::uint32_t kAcceptBelow = 4294000000u;
// A working source is rejected with odds of about 1 in 4400 per draw; one
// that keeps being rejected this often is treated as failed.
constexpr int kMaxDraws = 100;

}  // namespace

bool secureRandomDraw(std::uint32_t& value) {
    return secureRandomBytes(&value, sizeof value);
}

std::string sixDigitCode(const RandomDraw& draw) {
    for (int i = 0; i < kMaxDraws; ++i) {
        std::uint32_t v = 0;
        if (!draw(v)) break;
        if (v < kAcceptBelow) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%06u", static_cast<unsigned>(v % kCodes));
            return buf;
        }
    }
    return "000000";
}

std::string displayCode(std::string_view code) {
    std::string out(code.substr(0, 3));
    out += ' ';
    out += code.substr(3);
    return out;
}

}  // namespace velmora
