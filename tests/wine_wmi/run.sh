#!/usr/bin/env bash
# Runs the Wine WMI harness in a 64-bit (WoW64) prefix answered by Wine's own
# WMI: the collector under the Windows PowerShell on both routes (System.
# Management and CIM), each record checked against facts read independently
# in the same prefix, then the shipped 32-bit exe end to end, its payload
# compared with the native program's from the direct run.
#   run.sh WORK NATIVE COLLECTOR_TEXT EXE DLL PACKAGES
# WORK holds the prefix and every run's files; NATIVE is build/velmora-check,
# COLLECTOR_TEXT the native build's velmora_collector_text, EXE the shipped
# velmora-check.exe, DLL the built wminet_utils.dll, PACKAGES the NuGet folder.
# The 32-bit side runs natively where the kernel starts 32-bit programs, else
# everything runs under qemu-i386 (tools/with-i386-emulation.sh);
# VELMORA_WINE32=emulated forces that. Prints one line per check; exit status
# 1 when any fails.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
work="$1" native="$2" collector_text="$3" exe="$4" dll="$5" packages="$6"

if [ -z "${VELMORA_I386_EMULATION:-}" ]; then
  way=$("$repo/tools/wine-run.sh" --check-32) || exit 1
  echo "wine-wmi: 32-bit Wine runs $way here"
  if [ "$way" = emulated ]; then
    exec "$repo/tools/with-i386-emulation.sh" "${BASH_SOURCE[0]}" "$@"
  fi
fi

# The launcher's limit for the whole collector run, and the time within which
# the CIM route must have printed its record: well before that limit.
launcher_limit=240
cim_limit=150

mkdir -p "$work"
export WMI_PREFIX="$work/prefix"
. "$here/wine_env.sh"

failed=0
checks="$work/checks.log"
: >"$checks"
note() { echo "wine-wmi: $*"; }
# A checker's lines, kept for the count at the end.
check() {
  if "$@" | tee -a "$checks"; then return 0; fi
  failed=1
}
end_wine() { timeout 60 "$WINESERVER" -k >/dev/null 2>&1 || true; }
trap end_wine EXIT

start=$(date +%s)
bash "$here/make_prefix.sh" "$WMI_PREFIX" "$packages" "$dll"
note "prefix ready after $(( $(date +%s) - start )) s"

# One wineserver for the whole run: Wine's boot time, which the uptime is
# counted from, is its start.
"$WINESERVER" -p </dev/null >/dev/null 2>&1

harness="$WMI_PREFIX/drive_c/velmora-wmi"
mkdir -p "$harness"
cp "$here/facts.vbs" "$harness/"
timeout 120 "$WINELOADER" cscript //nologo 'C:\velmora-wmi\facts.vbs' </dev/null 2>/dev/null \
  | tr -d '\r' >"$work/facts.tsv" || true
if ! grep -q '^Win32_Processor' "$work/facts.tsv"; then
  echo "FAIL  facts: Wine's scripting WMI answered nothing (cscript facts.vbs)"
  exit 1
fi

"$collector_text" script "$work/scan_script.ps1"
"$collector_text" shell-arguments >"$work/shell-arguments.txt"

run_route() {
  local route="$1" limit="$2"
  bash "$here/run_collector.sh" "C:\\pwsh\\$route\\pwsh.exe" "$work/scan_script.ps1" \
    "$work/shell-arguments.txt" "$launcher_limit" "$work/$route"
  check python3 "$here/check_record.py" --route "$route" --run "$work/$route" \
    --facts "$work/facts.tsv" --limit "$limit"
}

run_route wmi "$launcher_limit"

# The shipped exe as a person runs it; it finds the shell through Sysnative.
cp "$exe" "$harness/velmora-check.exe"
exe_start=$(date +%s)
exe_status=0
timeout --kill-after=5 "$launcher_limit" script -qec \
  "$(printf '%q ' "$WINELOADER" 'C:\velmora-wmi\velmora-check.exe' -yes -no-browser)>$(printf '%q' "$work/exe.out") 2>/dev/null" \
  /dev/null </dev/null >/dev/null 2>&1 || exe_status=$?
note "the exe ran $(( $(date +%s) - exe_start )) s"
if [ "$exe_status" -eq 0 ]; then
  echo "ok    exe: velmora-check.exe -yes -no-browser ended with status 0" | tee -a "$checks"
else
  echo "FAIL  exe: velmora-check.exe -yes -no-browser ended with status $exe_status" | tee -a "$checks"
  failed=1
fi
"$native" -yes -no-browser -from-json "$work/wmi.json" >"$work/native.out" 2>&1 || true
check python3 "$here/compare_payload.py" --exe-output "$work/exe.out" --native-output "$work/native.out"

# Last: a shell that hangs here is ended with the prefix's wineserver.
run_route cim "$cim_limit"

echo "wine-wmi: $(grep -c '^ok ' "$checks") passed, $(grep -c '^FAIL ' "$checks") failed"
exit "$failed"
