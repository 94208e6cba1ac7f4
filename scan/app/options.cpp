/*
 * Scans the arguments from left to right, looks each name up in one table and fills in the
 * options, stopping at the first argument that isn't an option. The same table produces the usage
 * listing, so a new entry shows up there by itself, but its effect must still be wired into the
 * parser by hand. Each early end prints the usage first and returns no options, so callers must
 * test for them before use. When an option is repeated, the last one wins.
 */
#include "scan/app/options.h"

#include <array>

#include "scan/common/hex.h"
#include "scan/common/text.h"

namespace velmora {

namespace {

// An onOff option takes a value only after an equals sign. In "-yes false" the second word is a
// plain word and ends the options, leaving yes on.
enum class OptionKind { text, onOff };

struct OptionInfo {
    std::string_view name;
    OptionKind kind;
    std::string_view usage;
};

// In name order, the order of the usage listing.
constexpr std::array<OptionInfo, 3> kOptions{{
    {"from-json", OptionKind::text,
     "testing: build the link from a saved scan JSON file instead of scanning"},
    {"no-browser", OptionKind::onOff,
     "testing: print the link instead of opening the browser"},
    {"yes", OptionKind::onOff, "testing: skip the Allow prompt"},
}};

// Names match exactly, with no abbreviations or change of case. The pointer leads into the
// constant table, so it stays valid; null means unknown.
const OptionInfo* findOption(std::string_view name) {
    for (const OptionInfo& o : kOptions)
        if (o.name == name) return &o;
    return nullptr;
}

// The accepted spellings of an on/off value.
std::optional<bool> parseOnOff(std::string_view v) {
    // Other spellings, such as "yes", "on" or an empty value, give nullopt, which the parser
    // reports as an error.
    if (v == "1" || v == "t" || v == "T" || v == "true" || v == "TRUE" || v == "True")
        return true;
    if (v == "0" || v == "f" || v == "F" || v == "false" || v == "FALSE" || v == "False")
        return false;
    return std::nullopt;
}

ParsedOptions fail(TextOut& err, std::string_view programName,
                   const std::string& line) {
    err << line << '\n';
    printUsage(programName, err);
    return ParsedOptions{std::nullopt, 2};
}

}  // namespace

std::string quoteForMessage(std::string_view value) {
    std::string out = "\"";
    for (std::size_t i = 0; i < value.size();) {
        // Kept before decoding, because a bad byte decodes to the replacement character and its
        // own value would be lost.
        const unsigned char b = static_cast<unsigned char>(value[i]);
        const Utf8Char c = decodeUtf8(value, i);
        // The length tells a bad byte from a real U+FFFD in the text, which takes three bytes in
        // UTF-8 and is not an error.
        if (c.cp == kReplacementChar && c.len == 1) {
            out += "\\x";  // a byte that is not valid UTF-8
            appendHex(out, b, 2);
        } else if (c.cp == '"' || c.cp == '\\') {
            out += '\\';
            out += static_cast<char>(c.cp);
        } else if (c.cp == '\a') {
            out += "\\a";
        } else if (c.cp == '\b') {
            out += "\\b";
        } else if (c.cp == '\f') {
            out += "\\f";
        } else if (c.cp == '\n') {
            out += "\\n";
        } else if (c.cp == '\r') {
            out += "\\r";
        } else if (c.cp == '\t') {
            out += "\\t";
        } else if (c.cp == '\v') {
            out += "\\v";
        } else if (c.cp < 0x80 && !isPrintable(c.cp)) {
            out += "\\x";
            appendHex(out, c.cp, 2);
        } else if (!isPrintable(c.cp)) {
            // Four digits reach up to U+FFFF; characters beyond that need the eight-digit form.
            const bool wide = c.cp > 0xFFFF;
            out += wide ? "\\U" : "\\u";
            appendHex(out, c.cp, wide ? 8 : 4);
        } else {
            out.append(value.substr(i, c.len));
        }
        i += c.len;
    }
    out += '"';
    return out;
}

void printUsage(std::string_view programName, TextOut& err) {
    err << "Usage of " << programName << ":\n";
    for (const OptionInfo& o : kOptions) {
        err << "  -" << o.name;
        if (o.kind == OptionKind::text) err << " string";
        err << "\n    \t" << o.usage << '\n';
    }
}

ParsedOptions parseOptions(const std::vector<std::string>& args,
                           std::string_view programName, TextOut& err) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A plain word or a lone hyphen ends the options.
        if (arg.size() < 2 || arg[0] != '-') break;
        std::size_t hyphens = 1;
        if (arg[1] == '-') {
            if (arg.size() == 2) break;  // "--" ends the options and is consumed
            hyphens = 2;
        }
        std::string_view name = std::string_view(arg).substr(hyphens);
        if (name.empty() || name[0] == '-' || name[0] == '=')
            return fail(err, programName, "bad flag syntax: " + arg);

        std::optional<std::string_view> joined;
        // Only the first equals sign splits, so "-from-json=a=b.json" gives the value "a=b.json".
        // An empty value after the sign still counts as given.
        if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
            joined = name.substr(eq + 1);
            name = name.substr(0, eq);
        }

        const OptionInfo* option = findOption(name);
        if (option == nullptr) {
            // Looked at only after the table, so an option of either name would take precedence.
            // "-help=1" works too, as its value is already split off.
            if (name == "help" || name == "h") {
                printUsage(programName, err);
                return ParsedOptions{std::nullopt, 0};
            }
            return fail(err, programName,
                        "flag provided but not defined: -" + std::string(name));
        }

        if (option->kind == OptionKind::onOff) {
            bool on = true;
            if (joined) {
                const std::optional<bool> parsed = parseOnOff(*joined);
                if (!parsed)
                    return fail(err, programName,
                                "invalid boolean value " + quoteForMessage(*joined) +
                                    " for -" + std::string(name) + ": parse error");
                on = *parsed;
            }
            (name == "yes" ? options.yes : options.noBrowser) = on;
            continue;
        }

        // A joined value leaves the next argument alone. Without one, "-from-json -yes" takes
        // "-yes" as the file name and doesn't set yes.
        if (joined) {
            options.fromJson = std::string(*joined);
        } else if (i + 1 < args.size()) {
            options.fromJson = args[++i];  // the next argument, whatever it looks like
        } else {
            return fail(err, programName,
                        "flag needs an argument: -" + std::string(name));
        }
    }
    return ParsedOptions{options, 0};
}

}  // namespace velmora
