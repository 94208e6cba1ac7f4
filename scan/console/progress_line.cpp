#include "scan/console/progress_line.h"

#include <cstdio>

namespace velmora {

namespace {

constexpr std::string_view kMarker = "VL-STEP ";
// Beyond the collector's own time limit; it only keeps the line short.
constexpr int kLongestShown = 99 * 60 + 59;

}  // namespace

std::string_view stepPhrase(std::string_view step) {
    for (const auto& [name, phrase] : kCollectorSteps)
        if (name == step) return phrase;
    return {};
}

std::string_view markedStep(std::string_view line) {
    if (!line.starts_with(kMarker)) return {};
    return stepPhrase(line.substr(kMarker.size()));
}

std::string progressText(std::string_view phrase, std::chrono::seconds elapsed) {
    const long long count = elapsed.count();
    const int shown = count < 0 ? 0 : count > kLongestShown ? kLongestShown : static_cast<int>(count);
    std::string text = phrase.empty() ? "  Starting" : "  Checking " + std::string(phrase);
    char time[24];
    std::snprintf(time, sizeof time, "... %d:%02d", shown / 60, shown % 60);
    return text + time;
}

}  // namespace velmora
