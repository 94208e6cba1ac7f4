#include "scan/browser/browser.h"

namespace velmora {

// Without Windows there is no browser to start: the main flow then shows
// the link for copying.
Error openBrowser(const std::string&) {
    return Error::New("this build cannot start a browser");
}

bool copyToClipboard(const std::string&) { return false; }

}  // namespace velmora
