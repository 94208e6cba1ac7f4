// Handing the results link to a browser or the clipboard.
#pragma once

#include <string>

#include "scan/common/error.h"

namespace velmora {

// "only Internet Explorer found", of kind ErrorKind::onlyInternetExplorer,
// by which callers recognise it.
inline Error errOnlyIE() {
    return Error::New("only Internet Explorer found", ErrorKind::onlyInternetExplorer);
}

// "no browser found for a link this long", of kind
// ErrorKind::noBrowserForLongLink.
inline Error errNoBrowserForLongLink() {
    return Error::New("no browser found for a link this long", ErrorKind::noBrowserForLongLink);
}

// No error when a browser process was started; errOnlyIE() when the default
// browser is Internet Explorer and no modern browser is installed;
// errNoBrowserForLongLink() when the link is too long for the URL handler and
// no browser's program is found; otherwise the start's own error.
Error openBrowser(const std::string& link);

// True when the clipboard tool ran and exited with status 0.
bool copyToClipboard(const std::string& link);

}  // namespace velmora
