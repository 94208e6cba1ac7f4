# 64-bit Windows build of the same sources. It exists for running the Windows
# tests under a 64-bit-only Wine, on hosts whose kernel cannot run 32-bit
# programs (and so cannot run the 32-bit Wine loader).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELMORA_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
