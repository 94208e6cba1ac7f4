#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own.
#   wine-run.sh --prefix DIR PROGRAM [ARGS...]
#   wine-run.sh --can-run-32     exit status 0 when this host runs 32-bit Wine
# The prefix is created (quietly, once) on first use. The loader follows the
# program's machine type: 32-bit programs need the 32-bit loader, which hosts
# whose kernel cannot start 32-bit programs do not run.
set -euo pipefail

wine32=/usr/lib/wine/wine
wine64=/usr/lib/wine/wine64

can_run() { [ -x "$1" ] && "$1" --version >/dev/null 2>&1; }

if [ "${1:-}" = "--can-run-32" ]; then
  can_run "$wine32"
  exit
fi

if [ "${1:-}" != "--prefix" ] || [ $# -lt 3 ]; then
  echo "usage: wine-run.sh --prefix DIR PROGRAM [ARGS...]" >&2
  exit 2
fi
prefix="$2"
shift 2

# The PE machine field: 014c for x86, 8664 for x86-64.
machine() {
  local offset
  offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || return 0
  [ -n "$offset" ] || return 0
  od -An -tx2 -j$((offset + 4)) -N2 "$1" 2>/dev/null | tr -d ' '
}

if [ -f "$1" ] && [ "$(machine "$1")" = "014c" ]; then
  loader="$wine32"
  if ! can_run "$loader"; then
    echo "wine-run.sh: this host cannot run 32-bit Wine; $1 is a 32-bit program" >&2
    exit 127
  fi
elif can_run "$wine64"; then
  loader="$wine64"
elif can_run "$wine32"; then
  loader="$wine32"
else
  echo "wine-run.sh: no usable Wine loader (run tools/install-windows-toolchain.sh)" >&2
  exit 127
fi

export WINEPREFIX="$prefix" WINELOADER="$loader" WINEDEBUG=-all
# No Mono or Gecko installer dialogs when the prefix is made.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

mkdir -p "$(dirname "$prefix")"
{
  flock 9
  if [ ! -f "$prefix/.velmora-ready" ]; then
    "$loader" wineboot -i >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
    if [ ! -f "$prefix/system.reg" ]; then
      echo "wine-run.sh: could not create the Wine prefix $prefix" >&2
      exit 1
    fi
    touch "$prefix/.velmora-ready"
  fi
} 9>"$prefix.lock"

exec "$loader" "$@"
