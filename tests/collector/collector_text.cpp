// Writes the collector script exactly as the program embeds it, so that the
// collector tests run the very bytes the program hands to the shell.
//   velmora_collector_text script OUT_FILE
#include <cstdio>
#include <cstring>

#include "scan/main/scan_script.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "script") != 0) {
        std::fprintf(stderr, "usage: velmora_collector_text script OUT_FILE\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "velmora_collector_text: cannot write %s\n", argv[2]);
        return 1;
    }
    const auto& text = velmora::scanScript;
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return (std::fclose(out) == 0 && ok) ? 0 : 1;
}
