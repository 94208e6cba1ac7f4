#include "scan/payload/health.h"

#include <cmath>
#include <limits>

#include "scan/payload/normalize.h"

namespace velmora {

std::optional<int> inRange(std::optional<double> value, double min,
                           double max) {
    if (!value) return std::nullopt;
    const double v = *value;
    if (std::isnan(v) || std::isinf(v)) return std::nullopt;
    if (v < min || v > max) return std::nullopt;
    const double rounded = roundHalfAway(v);
    // Callers' bounds fit an int; wider bounds must not reach a UB cast.
    if (rounded < std::numeric_limits<int>::min() ||
        rounded > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(rounded);
}

std::optional<M> buildM(const std::optional<rawM>& raw, const ZonedTime& now) {
    if (!raw) return std::nullopt;
    const double maxBiosYear = static_cast<double>(localYear(now)) + 1;

    M m;
    m.CPULoad = inRange(raw->CPULoad, 0, 100);
    m.RAMUsed = inRange(raw->RAMUsed, 1, 100);
    m.Startup = inRange(raw->Startup, 0, 500);
    m.DiskW = inRange(raw->DiskW, 1, 20000);
    m.DiskR = inRange(raw->DiskR, 1, 20000);
    m.TempC = inRange(raw->TempC, 15, 110);
    m.UpdDays = inRange(raw->UpdDays, 0, 5000);
    m.BIOSYear = inRange(raw->BIOSYear, 1995, maxBiosYear);
    m.FastBoot = raw->FastBoot;
    m.AVCount = inRange(raw->AVCount, 0, 20);
    m.AVOn = inRange(raw->AVOn, 0, 20);
    m.DefOn = raw->DefOn;
    m.DefSigDays = inRange(raw->DefSigDays, 0, 5000);
    m.OneDrive = raw->OneDrive;

    const bool anyPresent =
        m.CPULoad || m.RAMUsed || m.Startup || m.DiskW || m.DiskR || m.TempC ||
        m.UpdDays || m.BIOSYear || m.FastBoot || m.AVCount || m.AVOn ||
        m.DefOn || m.DefSigDays || m.OneDrive;
    if (!anyPresent) return std::nullopt;
    return m;
}

}  // namespace velmora
