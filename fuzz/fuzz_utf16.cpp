// UTF-8 <-> UTF-16: valid UTF-8 survives UTF-8 -> UTF-16 -> UTF-8 unchanged;
// any UTF-16 text (lone surrogates included) survives UTF-16 -> UTF-8 ->
// UTF-16; any bytes give valid UTF-16 with U+FFFD for what was not UTF-8.
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/utf8_check.h"
#include "scan/platform/utf16.h"


extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    using namespace velmora;
    const std::string_view bytes = fuzz::bytesOf(data, size);

    const std::u16string wide = utf8ToUtf16(bytes);
    const std::string back = utf16ToUtf8(wide);
    if (fuzz::validUtf8(bytes)) FUZZ_CHECK(back == bytes);
    FUZZ_CHECK(utf8ToUtf16(back) == wide);  // stable after one pass

    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    FUZZ_CHECK(utf8ToUtf16(utf16ToUtf8(units)) == units);
    return 0;
}
