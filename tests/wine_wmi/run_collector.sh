#!/usr/bin/env bash
# Runs the collector once in the harness's prefix the way the launcher does:
# the script text in VL_SCAN_SCRIPT, the launcher's own shell arguments (the
# encoded Invoke-Expression), under a Windows pwsh.
#   run_collector.sh SHELL SCRIPT ARGUMENTS LIMIT OUT
# SHELL is the Windows path of pwsh.exe, SCRIPT the script text as the
# program embeds it, ARGUMENTS the shell arguments one a line, LIMIT the
# seconds after which the shell is killed. Writes OUT.json (standard
# output), OUT.err (standard error), OUT.status (exit status, 124 when
# killed at the limit) and OUT.seconds (wall time). Needs wine_env.sh.
set -euo pipefail

shell="$1"
script_file="$2"
arguments_file="$3"
limit="$4"
out="$5"

mapfile -t arguments <"$arguments_file"
# pwsh's console host fails without a terminal, so it gets one from script;
# its output goes to files because Wine's services would hold a pipe open.
command=$(printf '%q ' "$WINELOADER" "$shell" "${arguments[@]}")
command+=">$(printf '%q' "$out.json") 2>$(printf '%q' "$out.err")"

# Byte for byte: a command substitution alone would drop the final line feed.
text="$(cat "$script_file"; printf x)"
export VL_SCAN_SCRIPT="${text%x}"

start=$(date +%s.%N)
status=0
timeout --kill-after=5 "$limit" script -qec "$command" /dev/null </dev/null >/dev/null 2>&1 || status=$?
end=$(date +%s.%N)

echo "$status" >"$out.status"
awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f\n", e - s }' >"$out.seconds"
