// docs/payload.schema.json, read once for the tests that hold the payload to it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "scan/json/json_syntax.h"

namespace velmora::testing {

inline const std::string& payloadSchema() {
    static const std::string text = [] {
        std::ifstream file(VELMORA_SOURCE_DIR "/docs/payload.schema.json", std::ios::binary);
        std::ostringstream all;
        all << file.rdbuf();
        // The reader trusts its text, so only checked JSON reaches it.
        if (checkJsonSyntax(all.str())) {
            ADD_FAILURE() << "docs/payload.schema.json is missing or not JSON";
            return std::string("null");
        }
        return all.str();
    }();
    return text;
}

}  // namespace velmora::testing
