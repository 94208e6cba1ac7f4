#include "scan/platform/startup_hardening.h"

namespace velmora {

void hardenProcess() {}

}  // namespace velmora
