#!/usr/bin/env bash
# Runs the collector once in the harness's prefix the way the launcher does:
# the script text in VL_SCAN_SCRIPT, the launcher's own shell arguments (the
# encoded Invoke-Expression), under a Windows pwsh, with the launcher's limit
# and its grace for a shell that goes on running after its whole record.
#   run_collector.sh SHELL SCRIPT ARGUMENTS LIMIT OUT
# SHELL is the Windows path of pwsh.exe, SCRIPT the script text as the
# program embeds it, ARGUMENTS the shell arguments one a line, LIMIT the
# seconds after which the shell is killed. Writes OUT.json (standard
# output), OUT.err (standard error), OUT.status (the exit status; 124 when
# killed at the limit, "grace" when ended after the grace), OUT.seconds (wall
# time) and OUT.record_seconds (when the record line was whole, if it was).
# Needs wine_env.sh. A shell ended here may leave Wine processes behind: the
# caller ends the prefix's wineserver.
set -euo pipefail

shell="$1"
script_file="$2"
arguments_file="$3"
limit="$4"
out="$5"
grace=10

mapfile -t arguments <"$arguments_file"
# pwsh's console host fails without a terminal, so it gets one from script;
# its output goes to files because Wine's services would hold a pipe open.
command=$(printf '%q ' "$WINELOADER" "$shell" "${arguments[@]}")
command+=">$(printf '%q' "$out.json") 2>$(printf '%q' "$out.err")"

# Byte for byte: a command substitution alone would drop the final line feed.
text="$(cat "$script_file"; printf x)"
export VL_SCAN_SCRIPT="${text%x}"

rm -f "$out.json" "$out.record_seconds"
now() { date +%s.%N; }
since() { awk -v s="$1" -v e="$(now)" 'BEGIN { printf "%.1f\n", e - s }'; }
# The record is whole once the output ends in a line feed.
whole() { [ -s "$out.json" ] && [ "$(tail -c 1 "$out.json" | od -An -tx1 | tr -d ' ')" = 0a ]; }

start=$(now)
timeout --kill-after=5 "$limit" script -qec "$command" /dev/null </dev/null >/dev/null 2>&1 &
runner=$!
record_at=""
ended_after_grace=""
while kill -0 "$runner" 2>/dev/null; do
  if [ -z "$record_at" ] && whole; then
    record_at=$(now)
    since "$start" >"$out.record_seconds"
  fi
  if [ -n "$record_at" ] && awk -v r="$record_at" -v n="$(now)" -v g="$grace" 'BEGIN { exit !(n - r > g) }'; then
    ended_after_grace=1
    kill -TERM "$runner" 2>/dev/null || true
    break
  fi
  sleep 0.5
done
status=0
wait "$runner" || status=$?
if [ -z "$record_at" ] && whole; then since "$start" >"$out.record_seconds"; fi

if [ -n "$ended_after_grace" ]; then echo grace; else echo "$status"; fi >"$out.status"
since "$start" >"$out.seconds"
