// What the program hands to the collector's shell, for the collector tests:
//   velmora_collector_text script OUT_FILE   the script exactly as embedded
//   velmora_collector_text shell-arguments   the launcher's shell arguments,
//                                            one a line
//   velmora_collector_text steps             the names of the collector's
//                                            steps, one a line, in order
#include <cstdio>
#include <cstring>

#include "scan/collector/collector_command.h"
#include "scan/collector/scan_script.h"
#include "scan/console/progress_line.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: velmora_collector_text script OUT_FILE\n"
                 "       velmora_collector_text shell-arguments\n"
                 "       velmora_collector_text steps\n");
    return 2;
}

int writeScript(const char* path) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "velmora_collector_text: cannot write %s\n", path);
        return 1;
    }
    const auto& text = velmora::scanScript;
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return (std::fclose(out) == 0 && ok) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "script") == 0) return writeScript(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "shell-arguments") == 0) {
        for (const auto& arg : velmora::shellArguments()) std::printf("%s\n", arg.c_str());
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "steps") == 0) {
        for (const auto& step : velmora::kCollectorSteps)
            std::printf("%.*s\n", static_cast<int>(step.name.size()), step.name.data());
        return 0;
    }
    return usage();
}
