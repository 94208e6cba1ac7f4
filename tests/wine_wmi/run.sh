#!/usr/bin/env bash
# Runs the Wine WMI harness in a 64-bit (WoW64) prefix answered by Wine's own
# WMI: the collector under the Windows PowerShell on both routes (System.
# Management and CIM), each record checked against facts read independently
# in the same prefix, then the shipped 32-bit exe end to end, its payload
# compared with the native program's from the direct run. Then the same
# again with PowerShell locked down machine-wide (ConstrainedLanguage), the
# locked route: the direct run and the exe. Every shell, on every route and
# locked too, is started as the launcher starts it (the script on standard
# input through a Windows pipe), and what it reports of its own start is
# checked (check_launch.py): the direct routes' shells through a probe, the
# exe's through the prefix's powershell.exe (log_shell.c).
#   run.sh WORK NATIVE COLLECTOR_TEXT EXE BUILT PACKAGES
# WORK holds the prefix and every run's files; NATIVE is build/velmora-check,
# COLLECTOR_TEXT the native build's velmora_collector_text, EXE the shipped
# velmora-check.exe, BUILT the folder of the harness's own built Windows
# files (wminet_utils.dll, feed_stdin.exe, log_shell.exe), PACKAGES the
# NuGet folder.
# The 32-bit side runs natively where the kernel starts 32-bit programs, else
# everything runs under qemu-i386 (tools/with-i386-emulation.sh);
# VELMORA_WINE32=emulated forces that. Prints one line per check; exit status
# 1 when any fails.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
work="$1" native="$2" collector_text="$3" exe="$4" built="$5" packages="$6"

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
# result ok|FAIL TEXT: one check line of the harness's own.
result() {
  if [ "$1" = ok ]; then echo "ok    $2"; else echo "FAIL  $2"; failed=1; fi
  echo "$1 $2" >>"$checks"
}

# PowerShell's machine-wide lockdown, as an application control policy sets
# it: every shell in the prefix runs in ConstrainedLanguage mode while the
# value is there. Set only around the locked route, removed on the way out
# too and at the start of every run, so that no locked prefix is left behind.
lockdown_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
locked=off
lockdown() {
  locked="$1"
  if [ "$1" = on ]; then
    timeout 120 "$WINELOADER" reg add "$lockdown_key" /v __PSLockdownPolicy /t REG_SZ /d 4 /f </dev/null >/dev/null 2>&1
  else
    timeout 120 "$WINELOADER" reg delete "$lockdown_key" /v __PSLockdownPolicy /f </dev/null >/dev/null 2>&1 || true
  fi
}
end_wine() {
  if [ "$locked" = on ]; then lockdown off; fi
  timeout 60 "$WINESERVER" -k >/dev/null 2>&1 || true
}
trap end_wine EXIT

start=$(date +%s)
bash "$here/make_prefix.sh" "$WMI_PREFIX" "$packages" "$built"
note "prefix ready after $(( $(date +%s) - start )) s"

# One wineserver for the whole run: Wine's boot time, which the uptime is
# counted from, is its start.
"$WINESERVER" -p </dev/null >/dev/null 2>&1
lockdown off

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
cp "$built/feed_stdin.exe" "$harness/"
feeder='C:\velmora-wmi\feed_stdin.exe'

# The Windows path of the shell C:\pwsh\NAME (make_prefix.sh).
pwsh_in() { printf '%s' "C:\\pwsh\\$1\\pwsh.exe"; }

# probe NAME SHELL: how the shell SHELL, started as the collector is, reports
# its start, and its language mode (ConstrainedLanguage while locked).
probe() {
  local name="$1" shell mode=FullLanguage
  shell=$(pwsh_in "$2")
  if [ "$locked" = on ]; then mode=ConstrainedLanguage; fi
  bash "$here/run_collector.sh" "$feeder" "$shell" "$here/shell_probe.ps1" \
    "$work/shell-arguments.txt" 60 "$work/$name"
  check python3 "$here/check_launch.py" --route "$name" --report "$work/$name.json" \
    --arguments "$work/shell-arguments.txt" --program "$shell" --mode "$mode"
}

# run_route NAME SHELL LIMIT [--constrained]: the shell's start probed, then
# the collector under the shell SHELL, its record checked.
run_route() {
  local route="$1" shell="$2" limit="$3"
  shift 3
  probe "$route-start" "$shell"
  bash "$here/run_collector.sh" "$feeder" "$(pwsh_in "$shell")" "$work/scan_script.ps1" \
    "$work/shell-arguments.txt" "$launcher_limit" "$work/$route"
  check python3 "$here/check_record.py" --route "$route" --run "$work/$route" \
    --facts "$work/facts.tsv" --limit "$limit" "$@"
}

# run_exe NAME RECORD [--constrained]: the shipped exe as a person runs it
# (it finds the shell through Sysnative), its payload compared with the
# native program's from the direct run's RECORD, and the start of its shell
# as the prefix's powershell.exe (log_shell.c) noted it: the exe names the
# shell by its System32 path.
cp "$exe" "$harness/velmora-check.exe"
launches="$WMI_PREFIX/drive_c/windows/system32/WindowsPowerShell/v1.0/launches.jsonl"
launcher_shell='C:\Windows\System32\WindowsPowerShell\v1.0\powershell.exe'
run_exe() {
  local name="$1" record="$2"
  shift 2
  local exe_start exe_status=0
  rm -f "$launches"
  exe_start=$(date +%s)
  timeout --kill-after=5 "$launcher_limit" script -qec \
    "$(printf '%q ' "$WINELOADER" 'C:\velmora-wmi\velmora-check.exe' -yes -no-browser)>$(printf '%q' "$work/$name.out") 2>/dev/null" \
    /dev/null </dev/null >/dev/null 2>&1 || exe_status=$?
  note "$name: the exe ran $(( $(date +%s) - exe_start )) s"
  if [ "$exe_status" -eq 0 ]; then
    result ok "$name: velmora-check.exe -yes -no-browser ended with status 0"
  else
    result FAIL "$name: velmora-check.exe -yes -no-browser ended with status $exe_status"
  fi
  cp "$launches" "$work/$name-start.json" 2>/dev/null || : >"$work/$name-start.json"
  check python3 "$here/check_launch.py" --route "$name" --report "$work/$name-start.json" \
    --arguments "$work/shell-arguments.txt" --program "$launcher_shell"
  "$native" -yes -no-browser -from-json "$record" >"$work/$name-native.out" 2>&1 || true
  check python3 "$here/compare_payload.py" --exe-output "$work/$name.out" --native-output "$work/$name-native.out" "$@"
}

run_route wmi wmi "$launcher_limit"
run_exe exe "$work/wmi.json"

# The locked route: the System.Management shell, which the exe starts too.
# Its probe, first, shows that the lockdown took; the CIM shell's start is
# probed locked too.
locked_start=$(date +%s)
lockdown on
run_route locked wmi "$launcher_limit" --constrained
probe locked-cim-start cim
run_exe locked-exe "$work/locked.json" --constrained
lockdown off
note "the locked route took $(( $(date +%s) - locked_start )) s"

# Last: a shell that hangs here is ended with the prefix's wineserver.
run_route cim cim "$cim_limit"

echo "wine-wmi: $(grep -c '^ok ' "$checks") passed, $(grep -c '^FAIL ' "$checks") failed"
exit "$failed"
