#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "scan/main/progress_line.h"
#include "scan/main/scan_script.h"

namespace velmora {
namespace {

// The names the embedded collector script passes to Step, in text order;
// each call writes its line "VL-STEP <name>".
std::vector<std::string> scriptSteps() {
    const std::string text(scanScript);
    const std::regex call(R"(\bStep '([^']*)')");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1].str());
    return names;
}

TEST(CollectorSteps, TheScriptTakesTheStepsOfTheProgressLineInTheirOrder) {
    std::vector<std::string> known;
    for (const auto& step : kCollectorSteps) known.emplace_back(step.name);
    EXPECT_EQ(scriptSteps(), known);
}

}  // namespace
}  // namespace velmora
