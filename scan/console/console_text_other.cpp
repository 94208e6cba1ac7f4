#include "scan/console/console_text.h"

namespace velmora {

bool writeToConsole(std::FILE*, std::string_view) { return false; }

bool isConsole(std::FILE*) { return false; }

}  // namespace velmora
