/*
 * Checks the syntax of the whole input first, because the cursor works on checked text, then
 * decodes an object or accepts null as an empty record.
 */
#include "scan/payload/raw_reader.h"

#include "scan/json/json_cursor.h"
#include "scan/json/json_syntax.h"
#include "scan/payload/raw_decode.h"

namespace velmora {

Result<rawScan> readRawScan(std::string_view bytes) {
    if (Error e = checkJsonSyntax(bytes)) return e;
    JsonCursor cursor(bytes);
    rawScan scan;
    switch (cursor.kind()) {
        case JsonCursor::Kind::Null:
            return scan;  // every member empty
        case JsonCursor::Kind::Object: {
            // The defaults mean strict mode, so one type error discards the partly filled scan.
            DecodeState state;
            RawDecoder::read(cursor, scan, state);
            if (state.error) return state.error;
            return scan;
        }
        default:
            return Error::New("the scan record is not a JSON object");
    }
}

}  // namespace velmora
