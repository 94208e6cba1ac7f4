#include "scan/main/startup_hardening.h"

namespace velmora {

void hardenProcess() {}

}  // namespace velmora
