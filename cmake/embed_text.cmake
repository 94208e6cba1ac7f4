# Writes INPUT into OUTPUT as a C++ byte array behind the constant scanScript.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from the collector script; do not edit.\n"
"#include \"scan/collector/scan_script.h\"\n\n"
"namespace velmora {\n"
"namespace {\n"
"const char kBytes[] = {\n${bytes}0};\n"
"}  // namespace\n"
"const std::string_view scanScript(kBytes, ${size});\n"
"}  // namespace velmora\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
