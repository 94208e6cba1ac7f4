// The program's own __cxa_demangle, linked into the exe in place of the C++
// library's (about 46 KiB). Its one caller is the library's terminate
// handler, which prints "terminate called after throwing an instance of
// 'TYPE'" with the readable name, or the mangled one when the answer is not
// 0: so the line stays the same for every exception type this program can
// throw (plain class names, readableTypeName), and only other forms show
// mangled.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "scan/app/type_name.h"

extern "C" char* __cxa_demangle(const char* mangled, char* buffer, std::size_t* length,
                                int* status) {
    // The status values of the C++ ABI: 0 done, -1 out of memory, -2 not a
    // name demangled here, -3 an invalid argument.
    int result = -3;
    char* out = nullptr;
    if (mangled && (!buffer || length)) {
        try {
            const auto name = velmora::readableTypeName(mangled);
            result = -2;
            if (name) {
                // A buffer given and long enough is written in place; else
                // the answer goes into a grown or new one, whose size is told.
                const std::size_t size = name->size() + 1;
                if (buffer && *length >= size) {
                    out = buffer;
                } else {
                    out = static_cast<char*>(std::realloc(buffer, size));
                    if (out && length) *length = size;
                }
                result = out ? 0 : -1;
                if (out) std::memcpy(out, name->c_str(), size);
            }
        } catch (...) {
            result = -1;
        }
    }
    if (status) *status = result;
    return out;
}
