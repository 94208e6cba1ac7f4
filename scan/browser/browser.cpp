#include "scan/browser/browser.h"

namespace velmora {

Error errOnlyIE() {
    return Error::New("only Internet Explorer found", ErrorKind::onlyInternetExplorer);
}

}  // namespace velmora
