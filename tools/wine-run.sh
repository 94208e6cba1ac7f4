#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own.
#   wine-run.sh --prefix DIR PROGRAM [ARGS...]
#   wine-run.sh --prefix DIR --start PROGRAM   makes the prefix and starts its
#                              wineserver for PROGRAM's kind, runs nothing
#   wine-run.sh --prefix DIR --stop            ends the prefix's wineserver
#   wine-run.sh --check-32     tells how this host runs 32-bit Wine ("native"
#                              or "emulated"); status 1, with the reason, when
#                              it cannot
# The loader follows the program's machine type. 32-bit programs need the
# 32-bit loader, an i386 Linux program: where the kernel cannot start it, it
# runs under qemu-i386 in a private namespace (tools/with-i386-emulation.sh).
# When neither works, this says so and fails with status 127: a test that
# runs a 32-bit program then fails, it is never skipped.
# VELMORA_WINE32=native or =emulated chooses the way instead of trying native
# first.
# The prefix is created (quietly, once) on first use. Its wineserver stays up
# for VELMORA_WINESERVER_LINGER seconds (default 60) after its last program
# ends, so that the runs of one test suite find it, and its Wine services,
# started: a cold start costs seconds, under emulation many.
set -euo pipefail

tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
wine32=/usr/lib/wine/wine
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

runs() { [ -x "$1" ] && "$1" --version >/dev/null 2>&1; }

# How 32-bit Wine runs here: prints native or emulated, or the reason it
# cannot and returns 1.
way32() {
  local wanted="${VELMORA_WINE32:-}"
  if [ ! -x "$wine32" ]; then
    echo "the 32-bit Wine loader $wine32 is missing (wine32:i386; run tools/install-windows-toolchain.sh)"
    return 1
  fi
  if [ -n "${VELMORA_I386_EMULATION:-}" ]; then
    runs "$wine32" && { echo emulated; return 0; }
    echo "32-bit Wine does not start even under qemu-i386 emulation"
    return 1
  fi
  if [ "$wanted" != emulated ] && runs "$wine32"; then
    echo native
    return 0
  fi
  if [ "$wanted" = native ]; then
    echo "this host's kernel cannot start 32-bit programs (VELMORA_WINE32=native)"
    return 1
  fi
  local why
  if ! why=$("$tools/with-i386-emulation.sh" "$wine32" --version 2>&1 >/dev/null); then
    why="${why#with-i386-emulation: }"
    if [ "$wanted" = emulated ]; then
      echo "32-bit emulation is missing (VELMORA_WINE32=emulated): ${why:-32-bit Wine did not start}"
    else
      echo "32-bit emulation is missing: this host's kernel cannot start 32-bit programs," \
           "and qemu-i386 emulation does not work here: ${why:-32-bit Wine did not start}"
    fi
    return 1
  fi
  echo emulated
}

if [ "${1:-}" = "--check-32" ]; then
  if way=$(way32); then
    echo "$way"
    exit 0
  fi
  echo "wine-run.sh: $way" >&2
  exit 1
fi

if [ "${1:-}" != "--prefix" ] || [ $# -lt 3 ]; then
  echo "usage: wine-run.sh --prefix DIR PROGRAM [ARGS...]" >&2
  exit 2
fi
prefix="$2"
shift 2
start_only=""
case "$1" in
  --stop)
    WINEPREFIX="$prefix" "$wineserver" -k >/dev/null 2>&1 || true
    exit 0 ;;
  --start)
    start_only=1
    shift ;;
esac
[ $# -gt 0 ] || { echo "usage: wine-run.sh --prefix DIR [--start] PROGRAM [ARGS...]" >&2; exit 2; }

# The PE machine field: 014c for x86, 8664 for x86-64.
machine() {
  local offset
  offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || return 0
  [ -n "$offset" ] || return 0
  od -An -tx2 -j$((offset + 4)) -N2 "$1" 2>/dev/null | tr -d ' '
}

if [ -f "$1" ] && [ "$(machine "$1")" = "014c" ]; then
  if ! way=$(way32); then
    echo "wine-run.sh: cannot run the 32-bit program $1: $way" >&2
    exit 127
  fi
  if [ "$way" = emulated ] && [ -z "${VELMORA_I386_EMULATION:-}" ]; then
    exec "$tools/with-i386-emulation.sh" "${BASH_SOURCE[0]}" --prefix "$prefix" \
      ${start_only:+--start} "$@"
  fi
  loader="$wine32"
elif runs "$wine64"; then
  loader="$wine64"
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
    "$loader" wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
    "$wineserver" -w >/dev/null 2>&1 || true
    if [ ! -f "$prefix/system.reg" ]; then
      echo "wine-run.sh: could not create the Wine prefix $prefix" >&2
      exit 1
    fi
    touch "$prefix/.velmora-ready"
  fi
  # A wineserver that stays up once idle, and Wine's own services started by
  # a run whose output goes nowhere: services started by the program's run
  # would hold its output open for as long as the server stays.
  status=0
  "$wineserver" -p"${VELMORA_WINESERVER_LINGER:-60}" </dev/null >/dev/null 2>&1 9>&- || status=$?
  if [ "$status" -eq 0 ]; then
    "$loader" wineboot </dev/null >/dev/null 2>&1 9>&- || true
  fi
} 9>"$prefix.lock"

[ -z "$start_only" ] || exit 0
exec "$loader" "$@"
