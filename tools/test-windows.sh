#!/usr/bin/env bash
# Cross-builds the shipped 32-bit Windows program (build-win/velmora-check.exe)
# and runs all its tests under 32-bit Wine: the unit suite, the Wine tests,
# the end-to-end cases that can run on Windows and the payload comparison
# with the native program ($VELMORA_NATIVE_PROGRAM, else build/velmora-check).
# 32-bit Wine runs natively where the kernel starts 32-bit programs, else
# under qemu-i386 emulation (tools/wine-run.sh); VELMORA_WINE32=emulated
# uses emulation everywhere. When neither works the run fails.
# Needs tools/install-windows-toolchain.sh and tools/install-emulation.sh to
# have run.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

native="${VELMORA_NATIVE_PROGRAM:-$repo/build/velmora-check}"
[ -x "$native" ] || native=""
[ -n "$native" ] || echo "test-windows: no native program; the payload comparison is left out"

jobs="${VELMORA_JOBS:-2}"
unset DISPLAY WAYLAND_DISPLAY

way=$(tools/wine-run.sh --check-32) || exit 1
echo "test-windows: 32-bit Wine runs $way here"

cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
      -DVELMORA_NATIVE_PROGRAM="$native" >/dev/null
cmake --build build-win -j "$jobs"
ctest --test-dir build-win --output-on-failure -j "$jobs"
