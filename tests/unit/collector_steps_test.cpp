#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "scan/collector/scan_script.h"
#include "scan/console/progress_line.h"

namespace velmora {
namespace {

// The names the embedded collector script passes to Step, in text order;
// each call writes its line "VL-STEP <name>". (No std::regex: GCC 12 warns
// inside it under the sanitizers.)
std::vector<std::string> scriptSteps() {
    const std::string_view text(scanScript);
    const std::string_view call = "Step '";
    std::vector<std::string> names;
    for (auto at = text.find(call); at != std::string_view::npos; at = text.find(call, at + 1)) {
        const bool wordStart = at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
        const auto nameStart = at + call.size();
        const auto nameEnd = text.find('\'', nameStart);
        if (!wordStart || nameEnd == std::string_view::npos) continue;
        names.emplace_back(text.substr(nameStart, nameEnd - nameStart));
    }
    return names;
}

TEST(CollectorSteps, TheScriptTakesTheStepsOfTheProgressLineInTheirOrder) {
    std::vector<std::string> known;
    for (const auto& step : kCollectorSteps) known.emplace_back(step.name);
    EXPECT_EQ(scriptSteps(), known);
}

}  // namespace
}  // namespace velmora
