// Ends the way an exception escaping one of the program's threads ends it:
// through the C++ library's terminate handler. Built twice, with the
// program's own demangler (scan/app/demangle_windows.cpp) and with the
// library's, so that a test can compare what each prints.
//   terminate_probe alloc|length|nested|int
#include <new>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace velmora::probe {
struct Fault {};
}  // namespace velmora::probe

int main(int argc, char** argv) {
    const std::string_view kind = argc > 1 ? argv[1] : "";
    std::thread([kind] {
        if (kind == "length") throw std::length_error("probe length");
        if (kind == "nested") throw velmora::probe::Fault{};
        if (kind == "int") throw 7;
        throw std::bad_alloc();
    }).join();
    return 0;
}
