# 32-bit Windows build (the shipped program), cross-compiled with MinGW-w64.
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELMORA_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# The C library's number conversions compute partly on the x87 unit: start
# the program with it rounding to double precision, as SSE2 code does.
set(CMAKE_EXE_LINKER_FLAGS_INIT "/usr/${VELMORA_MINGW_TRIPLE}/lib/CRT_fp8.o")
