/*
 * Turns a marked line of the collector's error output into readable progress text. markedStep
 * strips the marker and has stepPhrase look up the rest in a fixed table; the caller passes the
 * phrase on to progressText with the elapsed time. The functions keep no state between calls.
 */
#include "scan/main/progress_line.h"

#include <array>
#include <cstdio>
#include <utility>

namespace velmora {

namespace {

// The collector's steps, in the order it takes them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kSteps{{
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

constexpr std::string_view kMarker = "VL-STEP ";
// Beyond the collector's own time limit; it only keeps the line short.
constexpr int kLongestShown = 99 * 60 + 59;

}  // namespace

std::string_view stepPhrase(std::string_view step) {
    // The match is exact and case-sensitive. The view returned points into the static table, so it
    // outlives the line it was found from.
    for (const auto& [name, phrase] : kSteps)
        if (name == step) return phrase;
    return {};
}

std::string_view markedStep(std::string_view line) {
    if (!line.starts_with(kMarker)) return {};
    return stepPhrase(line.substr(kMarker.size()));
}

std::string progressText(std::string_view phrase, std::chrono::seconds elapsed) {
    const long long count = elapsed.count();
    // Clamped before narrowing to int: 75 seconds shows as 1:15, and anything from 5999 up as
    // 99:59.
    const int shown = count < 0 ? 0 : count > kLongestShown ? kLongestShown : static_cast<int>(count);
    std::string text = phrase.empty() ? "  Starting" : "  Checking " + std::string(phrase);
    char time[24];
    std::snprintf(time, sizeof time, "... %d:%02d", shown / 60, shown % 60);
    return text + time;
}

}  // namespace velmora
