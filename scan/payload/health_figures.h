// The health block's members, each declared once, in the order they are
// written. FIGURE(member, key, rule) is a measurement kept only within its
// bounds and rounded to a whole number; FLAG(member, key) is a yes/no fact
// passed through. records.h declares the members of rawM and M from this
// list, the raw reader reads their keys, and payload_members.h gives each
// its rule (figure(min, max), or a maximum that follows the year of the
// check).
#pragma once

#define VELMORA_HEALTH_MEMBERS(FIGURE, FLAG)                \
    FIGURE(CPULoad, "cpuLoad", figure(0, 100))              \
    FIGURE(RAMUsed, "ramUsed", figure(1, 100))              \
    FIGURE(Startup, "startup", figure(0, 500))              \
    FIGURE(DiskW, "diskW", figure(1, 20000))                \
    FIGURE(DiskR, "diskR", figure(1, 20000))                \
    FIGURE(TempC, "tempC", figure(15, 110))                 \
    FIGURE(UpdDays, "updDays", figure(0, 5000))             \
    FIGURE(BIOSYear, "biosYear", figureToYearAhead(1995, 1)) \
    FLAG(FastBoot, "fastBoot")                              \
    FIGURE(AVCount, "avCount", figure(0, 20))               \
    FIGURE(AVOn, "avOn", figure(0, 20))                     \
    FLAG(DefOn, "defOn")                                    \
    FIGURE(DefSigDays, "defSigDays", figure(0, 5000))       \
    FLAG(OneDrive, "oneDrive")
