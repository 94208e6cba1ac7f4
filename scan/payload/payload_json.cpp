#include "scan/payload/payload_json.h"

#include "scan/json/json_writer.h"
#include "scan/payload/payload_members.h"

namespace velmora {
namespace {

// Each value by its C++ kind and the member's Written; blocks through their
// own members, in the order payload_members.h declares them.
template <class Block>
void writeMembers(JsonObjectWriter& w, const Block& block);

void write(JsonObjectWriter& w, std::string_view key, Written when, const std::string& v) {
    if (when == Written::always) w.text(key, v);
    else w.textIfSet(key, v);
}
void write(JsonObjectWriter& w, std::string_view key, Written when, int v) {
    if (when == Written::always) w.whole(key, v);
    else w.wholeIfSet(key, v);
}
void write(JsonObjectWriter& w, std::string_view key, Written when, double v) {
    if (when == Written::always) w.number(key, v);
    else w.numberIfSet(key, v);
}
void write(JsonObjectWriter& w, std::string_view key, Written when, bool v) {
    if (v || when == Written::always) w.boolean(key, v);
}
void write(JsonObjectWriter& w, std::string_view key, Written, const std::optional<int>& v) {
    w.wholeIfPresent(key, v);
}
void write(JsonObjectWriter& w, std::string_view key, Written, const std::optional<bool>& v) {
    w.booleanIfPresent(key, v);
}
void write(JsonObjectWriter& w, std::string_view key, Written, const std::optional<double>& v) {
    if (v) w.number(key, *v);
}
template <class Block>
void write(JsonObjectWriter& w, std::string_view key, Written, const Block& v) {
    JsonObjectWriter inner = w.object(key);
    writeMembers(inner, v);
}
template <class Block>
void write(JsonObjectWriter& w, std::string_view key, Written when,
           const std::optional<Block>& v) {
    if (v) write(w, key, when, *v);
}
template <class Block>
void write(JsonObjectWriter& w, std::string_view key, Written when,
           const std::vector<Block>& items) {
    if (items.empty()) {
        if (when == Written::nullWhenEmpty) w.null(key);
        return;
    }
    w.objects(key, items, [](JsonObjectWriter& item, const Block& b) { writeMembers(item, b); });
}

template <class Block>
void writeMembers(JsonObjectWriter& w, const Block& block) {
    forEachMember<Block>([&](auto m) { write(w, m.key, m.rule.when, block.*m.out); });
}

}  // namespace

Result<std::string> writePayloadJson(const Payload& p) {
    std::string out;
    out.reserve(1024);
    bool finite = true;
    {
        JsonObjectWriter w(out, finite);
        writeMembers(w, p);
    }
    if (!finite) return Error::New("cannot write a number that is not finite");
    return out;
}

}  // namespace velmora
