// The one line of progress shown while the collector runs: its text, and
// which lines of the collector's standard error move it on.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace velmora {

// What the collector is checking at the step it names ("drives" gives
// "the drives"); empty for a name it never writes.
std::string_view stepPhrase(std::string_view step);

// The phrase of a line "VL-STEP <name>" whose name is known; empty for any
// other line, so that nothing else the script writes is ever shown.
std::string_view markedStep(std::string_view line);

// "  Checking the drives... 0:12", or "  Starting... 0:01" before the
// first step: plain ASCII, indented by two blanks, shorter than 79 columns.
std::string progressText(std::string_view phrase, std::chrono::seconds elapsed);

}  // namespace velmora
