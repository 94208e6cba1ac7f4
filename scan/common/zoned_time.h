// A point in time together with the UTC offset of the zone it was read in.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

struct ZonedTime {
    std::int64_t unixSeconds = 0;  // seconds since 1970-01-01T00:00:00Z
    std::int32_t offsetSeconds = 0;  // local time minus UTC
};

// RFC 3339 in UTC to whole seconds, e.g. "2024-03-05T14:07:09Z".
std::string utcRfc3339(const ZonedTime& t);

// Calendar year of t in its own zone.
int localYear(const ZonedTime& t);

// The current local time (platform clock and zone).
ZonedTime currentLocalTime();

}  // namespace velmora
