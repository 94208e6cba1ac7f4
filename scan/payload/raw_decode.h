// Decoding of raw-record values from checked JSON text, shared by the strict
// record reader and the tolerant list reader.
#pragma once

#include <string>
#include <string_view>

#include "scan/common/error.h"
#include "scan/json/json_cursor.h"
#include "scan/payload/records.h"

namespace velmora {

struct DecodeState {
    // Tolerant (list entries): a value of the wrong type leaves its field as
    // it was and reading goes on. Strict: the first one stops the reading.
    bool tolerant = false;
    bool typeError = false;
    Error error;  // the first type error, in strict mode
    std::string keyScratch;
};

// Reads one value into `out`. Blocks accept an object (or null, which leaves
// them as they are); entries of the list types are read the same way.
struct RawDecoder {
    static void read(JsonCursor& c, rawScan& out, DecodeState& state);
    static void read(JsonCursor& c, rawCPU& out, DecodeState& state);
    static void read(JsonCursor& c, rawStick& out, DecodeState& state);
    static void read(JsonCursor& c, rawGPU& out, DecodeState& state);
    static void read(JsonCursor& c, rawDisk& out, DecodeState& state);
    static void read(JsonCursor& c, rawVol& out, DecodeState& state);
    static void read(JsonCursor& c, double& out, DecodeState& state);

    static ListValue makeList(std::string_view checkedJson) { return ListValue(checkedJson); }
};

// Key matching: exact, or equal under simple case folding.
bool keyFoldEquals(std::string_view key, std::string_view name);

}  // namespace velmora
