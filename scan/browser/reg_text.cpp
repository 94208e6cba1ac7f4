#include "scan/browser/reg_text.h"

#include "scan/common/text.h"

namespace velmora {

std::string regValue(std::string_view output) {
    std::size_t start = 0;
    while (start <= output.size()) {
        auto end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = output.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        for (const std::string_view type : {"REG_SZ", "REG_EXPAND_SZ"}) {
            const auto at = line.find(type);
            if (at != std::string_view::npos)
                return std::string(trimSpace(line.substr(at + type.size())));
        }
        start = end + 1;
    }
    return {};
}

bool isIEProgID(std::string_view progId) {
    const std::string id = toLowerSimple(trimSpace(progId));
    return id == "ie.http" || id == "ie.https" || id.starts_with("ie.");
}

}  // namespace velmora
