#include "scan/app/type_name.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ios>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <typeinfo>

namespace velmora {

// A class of the program's own namespace, as its exceptions would be.
struct TypeNameProbe {};

namespace {

// The C++ library's own answer, the reference.
std::optional<std::string> libraryName(const char* mangled) {
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status != 0) return std::nullopt;
    std::string text = name;
    std::free(name);
    return text;
}

TEST(ReadableTypeName, NamesTheProgramsExceptionTypesAsTheLibraryDoes) {
    const std::type_info* types[] = {
        &typeid(std::bad_alloc),    &typeid(std::length_error),
        &typeid(std::system_error), &typeid(std::bad_function_call),
        &typeid(std::out_of_range), &typeid(std::ios_base::failure),
        &typeid(TypeNameProbe),
    };
    for (const std::type_info* type : types) {
        SCOPED_TRACE(type->name());
        const auto name = readableTypeName(type->name());
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(name, libraryName(type->name()));
    }
}

TEST(ReadableTypeName, GivesOnlyWhatTheLibraryGives) {
    const struct {
        const char* mangled;
        std::optional<std::string> expected;
    } cases[] = {
        {"St9bad_alloc", "std::bad_alloc"},
        {"9Exception", "Exception"},
        {"N7velmora5ErrorE", "velmora::Error"},
        {"N7velmora1a1BE", "velmora::a::B"},
        {"N1aE", "a"},
        {"NSt6thread6_StateE", "std::thread::_State"},
        {"NSt8ios_base7failureB5cxx11E", "std::ios_base::failure[abi:cxx11]"},
        {"St3abcB3xyz", "std::abc[abi:xyz]"},
        {"N1aB3xyzB2pqE", "a[abi:xyz][abi:pq]"},
        {"12_under_score", "_under_score"},
        // Forms left to the mangled name: built-in types, pointers,
        // templates, substitutions, anonymous namespaces, leading zeros.
        {"i", std::nullopt},
        {"PKc", std::nullopt},
        {"NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", std::nullopt},
        {"Ss", std::nullopt},
        {"N12_GLOBAL__N_15LocalE", std::nullopt},
        {"01a", std::nullopt},
        {"N1aSt1bE", std::nullopt},
        {"5a.b.c", std::nullopt},
        // Not names at all.
        {"", std::nullopt},
        {"St", std::nullopt},
        {"NE", std::nullopt},
        {"N1a", std::nullopt},
        {"St1aE", std::nullopt},
        {"St1a1b", std::nullopt},
        {"St3abcB", std::nullopt},
        {"10short", std::nullopt},
        {"99999999999999999999a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mangled);
        const auto name = readableTypeName(c.mangled);
        EXPECT_EQ(name, c.expected);
        if (name) {
            EXPECT_EQ(name, libraryName(c.mangled));
        }
    }
}

}  // namespace
}  // namespace velmora
