// Reading the text that reg.exe prints, and telling Internet Explorer's
// ProgIds apart.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The data of the first REG_SZ or REG_EXPAND_SZ value line of a "reg query"
// output (expandable values as stored), or empty text.
std::string regValue(std::string_view output);

// True for "ie.http", "ie.https" or any ProgId beginning with "ie.", in any
// case, with white space around it.
bool isIEProgID(std::string_view progId);

}  // namespace velmora
