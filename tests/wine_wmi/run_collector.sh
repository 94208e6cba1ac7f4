#!/usr/bin/env bash
# Runs the collector once in the harness's prefix the way the launcher does:
# the launcher's own shell arguments, the script text written into the
# shell's standard input through a Windows pipe (feed_stdin.c: under Wine a
# Unix file or pipe as its input gives no output at all), under a Windows
# pwsh, with the launcher's limit and its grace for a shell that goes on
# running after its whole record.
#   run_collector.sh FEEDER SHELL SCRIPT ARGUMENTS LIMIT OUT
# FEEDER is the Windows path of feed_stdin.exe in the prefix, SHELL that of
# pwsh.exe, SCRIPT the text (an absolute Unix path) as the program embeds it,
# ARGUMENTS the shell arguments one a line, LIMIT the seconds after which
# the shell is killed. Writes OUT.json (standard output), OUT.err (standard
# error), OUT.status (the exit status; 124 when killed at the limit, "grace"
# when ended after the grace), OUT.seconds (wall time) and
# OUT.record_seconds (when the record line was whole, if it was). Needs
# wine_env.sh. The feeder's job ends the shell with the feeder; a Wine
# process left behind all the same is the caller's to end (with the
# prefix's wineserver).
set -euo pipefail

feeder="$1"
shell="$2"
script_file="$3"
arguments_file="$4"
limit="$5"
out="$6"
grace=10

mapfile -t arguments <"$arguments_file"
# Wine's drive Z: is the Unix root.
text="Z:${script_file//\//\\}"
# pwsh's console host fails without a terminal, so it gets one from script;
# its output goes to files because Wine's services would hold a pipe open.
command=$(printf '%q ' "$WINELOADER" "$feeder" "$text" "$shell" "${arguments[@]}")
command+=">$(printf '%q' "$out.json") 2>$(printf '%q' "$out.err")"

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
