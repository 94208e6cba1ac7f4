#include "scan/browser/browser.h"

namespace velmora {

const Error errOnlyIE = Error::New("only Internet Explorer found");

}  // namespace velmora
