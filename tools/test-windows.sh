#!/usr/bin/env bash
# Cross-builds the Windows program and runs its tests under Wine:
#   build-win/    the shipped 32-bit program (velmora-check.exe);
#   build-win64/  the same sources for x86-64, whose tests run under 64-bit
#                 Wine on hosts that cannot run 32-bit programs.
# The 32-bit tests run too when this host runs 32-bit Wine. The native
# program used for the payload comparison is $VELMORA_NATIVE_PROGRAM, else
# build/velmora-check when it exists.
# Needs tools/install-windows-toolchain.sh to have run.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

native="${VELMORA_NATIVE_PROGRAM:-$repo/build/velmora-check}"
[ -x "$native" ] || native=""
[ -n "$native" ] || echo "test-windows: no native program; the payload comparison is left out"

jobs="${VELMORA_JOBS:-2}"
unset DISPLAY WAYLAND_DISPLAY

configure_and_build() {  # folder toolchain
  cmake -S . -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/$2" \
        -DVELMORA_NATIVE_PROGRAM="$native" >/dev/null
  cmake --build "$1" -j "$jobs"
}

configure_and_build build-win mingw-i686.cmake
configure_and_build build-win64 mingw-x86_64.cmake

if tools/wine-run.sh --can-run-32; then
  ctest --test-dir build-win --output-on-failure
else
  echo "test-windows: this host cannot run 32-bit programs; build-win runs only the checks that need no Wine"
  ctest --test-dir build-win --output-on-failure -LE 'wine|unit'
fi
ctest --test-dir build-win64 --output-on-failure
