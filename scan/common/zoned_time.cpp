#include "scan/common/zoned_time.h"

#include <cstdio>
#include <ctime>

namespace velmora {
namespace {

struct CivilDate {
    std::int64_t year;
    int month;  // 1..12
    int day;    // 1..31
};

// Days since 1970-01-01 to a proleptic Gregorian date and back.
CivilDate civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

std::int64_t secondsOf(const std::tm& tm) {
    return daysFromCivil(tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday) * 86400 +
           tm.tm_hour * 3600LL + tm.tm_min * 60LL + tm.tm_sec;
}

}  // namespace

std::string utcRfc3339(const ZonedTime& t) {
    const std::int64_t days = floorDiv(t.unixSeconds, 86400);
    const std::int64_t secs = t.unixSeconds - days * 86400;
    const CivilDate date = civilFromDays(days);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02dZ",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                  static_cast<int>(secs % 60));
    return buf;
}

int localYear(const ZonedTime& t) {
    const std::int64_t local = t.unixSeconds + t.offsetSeconds;
    return static_cast<int>(civilFromDays(floorDiv(local, 86400)).year);
}

ZonedTime currentLocalTime() {
    const std::time_t now = std::time(nullptr);
    ZonedTime result;
    result.unixSeconds = static_cast<std::int64_t>(now);
    // Only the main thread reads the clock, so the shared buffers of
    // localtime/gmtime are safe here.
    const std::tm* local = std::localtime(&now);
    if (!local) return result;
    const std::tm localCopy = *local;
    const std::tm* utc = std::gmtime(&now);
    if (!utc) return result;
    result.offsetSeconds =
        static_cast<std::int32_t>(secondsOf(localCopy) - secondsOf(*utc));
    return result;
}

}  // namespace velmora
