#!/usr/bin/env bash
# Builds everything and runs every test:
#   1. native build (build/): unit, end-to-end and collector tests, benchmarks built;
#   2. the unit and end-to-end tests again under AddressSanitizer and
#      UndefinedBehaviorSanitizer (build-asan/);
#   3. the shipped 32-bit Windows program cross-built with MinGW-w64 and
#      tested under 32-bit Wine (emulated where the kernel cannot run it);
#   4. the collector under a Windows PowerShell in 64-bit Wine, answered by
#      Wine's own WMI, and the shipped program end to end there
#      (tools/test-wmi.sh);
#   5. the shipped Windows program built again from a fresh clone: same bytes.
# Between 2 and 3: the fuzz targets, about five minutes under ASan and UBSan
# (tools/fuzz.sh, build-fuzz/), and line and branch coverage of scan/ over the
# unit, end-to-end and collector-launch tests (tools/coverage.sh, build-cov/).
# Installs what a fresh Debian machine lacks first.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

step() { printf '\n== %s\n' "$*"; }

step "installing dependencies"
tools/install-deps.sh
tools/install-pwsh.sh
tools/install-windows-toolchain.sh
tools/install-emulation.sh

step "native build and tests"
cmake -S . -B build -G Ninja -DVELMORA_BENCHMARKS=ON \
      -DVELMORA_PWSH="$repo/.tools/pwsh/pwsh" >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

step "unit and end-to-end tests under ASan and UBSan"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

step "fuzzing under ASan and UBSan, bounded"
tools/fuzz.sh

step "coverage of scan/"
tools/coverage.sh

step "Windows build and tests under 32-bit Wine"
tools/test-windows.sh

step "the collector under a Windows PowerShell in 64-bit Wine, answered by Wine's WMI"
tools/test-wmi.sh

step "Windows program rebuilt from a fresh clone: reproducible bytes"
tools/test-release.sh

step "all tests passed"
