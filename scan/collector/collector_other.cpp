#include "scan/collector/collector.h"

namespace velmora {

// Only Windows runs the collector; elsewhere a saved scan is read instead.
Result<std::string> runCollector() {
    return Error::New(
        "Windows didn't return the hardware info (this build cannot run the collector)");
}

Result<std::string> runCollector(const LineSink&) { return runCollector(); }

}  // namespace velmora
