#!/usr/bin/env bash
# Reproducible bytes: builds the shipped program (velmora-check.exe, i686)
# of this commit again from a fresh clone in another folder, at another
# time, in another time zone, and compares the two SHA-256 sums. The first
# build is build-win/ of this worktree (made by tools/test-windows.sh, or here
# when missing); when the worktree holds changes that are not committed, it is
# no build of the commit, and a second clone is built in its place.
# The file's other release checks (flags, manifest, version, size, signing)
# are CTest tests of build-win/.
# Needs tools/install-windows-toolchain.sh to have run.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

jobs="${VELMORA_JOBS:-2}"
commit=$(git rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-repro.XXXXXX")
trap 'rm -rf "$work"' EXIT

build() {  # SOURCE_FOLDER [ENV...]: builds SOURCE_FOLDER/build-win/velmora-check.exe
  local source="$1"
  shift
  (cd "$source" &&
   { [ -f build-win/CMakeCache.txt ] ||
     env "$@" cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null; } &&
   env "$@" cmake --build build-win -j "$jobs" --target velmora-check >/dev/null)
}

clone() {  # FOLDER
  git clone --quiet --no-checkout "$repo" "$1"
  git -C "$1" checkout --quiet --detach "$commit"
}

if [ -z "$(git status --porcelain)" ]; then
  first="$repo"
  build "$first"
else
  echo "test-release: the worktree has changes that are not committed; building commit ${commit:0:12} twice from clones"
  first="$work/first/velmora-check"
  clone "$first"
  build "$first"
fi
second="$work/second/a/longer/path/velmora-check"
clone "$second"
build "$second" TZ=Pacific/Kiritimati LC_ALL=C

status=0
sums=()
for source in "$first" "$second"; do
  exe="$source/build-win/velmora-check.exe"
  sum=$(sha256sum "$exe" | cut -c1-64)
  sums+=("$sum")
  printf 'test-release: %s  %s bytes  %s\n' "$sum" "$(stat -c %s "$exe")" "$exe"
done
if [ "${sums[0]}" != "${sums[1]}" ]; then
  echo "test-release: the two builds of ${commit:0:12} differ in $(cmp -l "$first/build-win/velmora-check.exe" "$second/build-win/velmora-check.exe" | wc -l) bytes" >&2
  status=1
else
  echo "test-release: both builds of ${commit:0:12} are byte for byte the same"
fi
# The bytes depend on these; a published SHA-256 names them.
tools=$(dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-i686-posix \
        binutils-mingw-w64-i686 mingw-w64-i686-dev cmake ninja-build 2>/dev/null || true)
echo "test-release: built with $(paste -sd, <<<"$tools" | sed 's/,/, /g')"
exit $status
