// The command line: three options in the single-hyphen style.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/console/text_out.h"

namespace velmora {

struct Options {
    std::string fromJson;  // saved raw scan file; empty means scan this computer
    bool noBrowser = false;
    bool yes = false;
};

// Either the options to run with, or the exit status when the parser has
// already ended the run (usage asked for: 0; malformed or unknown option: 2).
struct ParsedOptions {
    std::optional<Options> options;
    int exitStatus = 0;
};

// Parses the arguments after the program name. Everything the parser has to
// say (the error line and the usage listing) goes to `err`.
ParsedOptions parseOptions(const std::vector<std::string>& args,
                           std::string_view programName, TextOut& err);

// "Usage of <program>:" and one entry per option, in name order.
void printUsage(std::string_view programName, TextOut& err);

// The value in double quotes, with escapes for quotes, backslashes, control
// bytes, invalid UTF-8 and non-printable characters.
std::string quoteForMessage(std::string_view value);

}  // namespace velmora
