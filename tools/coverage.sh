#!/usr/bin/env bash
# Line and branch coverage of scan/ (the native build's code: the portable
# core and the _other stand-ins) over the unit, end-to-end and
# collector-launch tests: a GCC build with --coverage in build-cov/, reported by gcovr.
#
#   tools/coverage.sh            summary, and build-cov/coverage.txt with the
#                                uncovered lines of each file
# PowerShell 7 for the collector-launch test is taken from .tools/pwsh/pwsh, or
# VELMORA_PWSH; without it those tests are skipped.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

pwsh="${VELMORA_PWSH:-$repo/.tools/pwsh/pwsh}"
[ -x "$pwsh" ] || pwsh=""
cmake -S . -B build-cov -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS="--coverage -O0" -DCMAKE_EXE_LINKER_FLAGS="--coverage" \
      -DVELMORA_PWSH="$pwsh" >/dev/null
cmake --build build-cov
find build-cov -name '*.gcda' -delete
find build-cov/CMakeFiles -path '*CompilerId*' -name '*.gcno' -delete  # CMake's own probe
ctest --test-dir build-cov --output-on-failure -j "$(nproc)" -L 'unit|e2e|collector_launch'

# Throw branches (the C++ library's allocation failures) and branches the
# compiler adds for itself are left out of the branch figure.
gcovr --root . --object-directory build-cov --filter 'scan/' \
      --exclude-throw-branches --exclude-unreachable-branches \
      --txt build-cov/coverage.txt --print-summary
gcovr --root . --object-directory build-cov --filter 'scan/' \
      --exclude-throw-branches --exclude-unreachable-branches \
      --branches --txt build-cov/coverage-branches.txt >/dev/null
