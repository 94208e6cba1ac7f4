/*
 * Writes the payload as JSON, hands on a writer error unchanged, and otherwise puts the encoded
 * text into the link's fragment, which browsers do not send to the server.
 */
#include "scan/payload/scan_url.h"

#include "scan/common/base64.h"
#include "scan/common/build_config.h"
#include "scan/payload/payload_json.h"

namespace velmora {

Result<std::string> ScanURL(const Payload& payload) {
    Result<std::string> json = writePayloadJson(payload);
    if (!json.ok()) return json.error();
    return std::string("https://") + kResultsHost + "/#scan=" + base64Url(json.value());
}

}  // namespace velmora
