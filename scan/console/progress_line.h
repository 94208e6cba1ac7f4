// The one line of progress shown while the collector runs: its text, and
// which lines of the collector's standard error move it on.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>

namespace velmora {

// The collector's steps, in the order it takes them: the name in its line
// "VL-STEP <name>" and what the progress line says meanwhile. The collector
// script's steps are held to this list by a unit test.
struct CollectorStep {
    std::string_view name;
    std::string_view phrase;
};
inline constexpr std::array<CollectorStep, 13> kCollectorSteps{{
    {"system", "the model, Windows and processor"},
    {"graphics", "the graphics card"},
    {"drives", "the drives"},
    {"battery", "the battery"},
    {"security", "the security settings"},
    {"load", "the processor load"},
    {"memory", "memory use"},
    {"startup", "the startup programs"},
    {"disk-speed", "drive speed (a 5-second test)"},
    {"temperature", "the temperature"},
    {"updates", "Windows updates"},
    {"firmware", "the firmware"},
    {"protection", "virus protection"},
}};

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
