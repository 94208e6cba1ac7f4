#!/usr/bin/env bash
# The progress line in a real console: velmora-check.exe runs under Wine in
# a terminal (a detached tmux pane, so Wine gives it a console) with a
# stand-in shell that marks a few steps over some seconds. While it runs the
# pane must show the line moving on; at the end the pane must read exactly
# as the same run's output redirected to a file (check code and record put
# aside), so the line left nothing behind.
#   console_progress.sh WINE_RUN PREFIX PROGRAM STANDIN RECORD
# Exit status 77 (skipped) without tmux.
set -euo pipefail
wine_run="$1" prefix="$2" program="$3" standin="$4" record="$5"

command -v tmux >/dev/null || { echo "console_progress: tmux is not installed"; exit 77; }

work="$(mktemp -d)"
sock="velmora-progress-$$"
shell="$prefix/drive_c/windows/system32/WindowsPowerShell/v1.0/powershell.exe"
saved="$shell.velmora-saved"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  if [ -f "$saved" ]; then mv -f "$saved" "$shell"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Makes the prefix on first use; Wine's own powershell.exe is then there.
"$wine_run" --prefix "$prefix" "$standin" </dev/null >/dev/null 2>&1
[ -f "$shell" ] || { echo "console_progress: no powershell.exe in $prefix"; exit 1; }
[ -f "$saved" ] || mv "$shell" "$saved"
cp "$standin" "$shell"

# The shell prints the sample record, as the collector would.
printf '\xef\xbb\xbf\r\n' >"$work/record.txt"
cat "$record" >>"$work/record.txt"
export VL_STANDIN_POWERSHELL_OUTPUT="Z:${work//\//\\}\\record.txt"
export VL_STANDIN_POWERSHELL_STDERR="SHELL-STDERR-MARKER"
unset VL_STANDIN_DIR VL_STANDIN_POWERSHELL_EXIT VL_STANDIN_POWERSHELL_HANG

# As a screen shows it: no blanks at the ends of lines and no empty lines at
# the end; the check code and the link's record put aside (the console
# breaks the long link over several rows).
normalise() {
  tr -d '\r' | sed -E -e 's/ +$//' -e 's/(Your check code: )[0-9]{3} [0-9]{3}/\1### ###/' |
    awk '/#scan=/ { sub(/#scan=.*/, "#scan=RECORD"); print; link = 1; next }
         link && /^[A-Za-z0-9_-]+$/ { next }
         { link = 0; print }' |
    sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

"$wine_run" --prefix "$prefix" "$program" -yes -no-browser </dev/null >"$work/redirected.txt"
normalise <"$work/redirected.txt" >"$work/expected.txt"

export VL_STANDIN_POWERSHELL_STEPS="system;graphics;drives;disk-speed;protection"
export VL_STANDIN_POWERSHELL_STEP_MS=1500
printf '%s\n' "\"\$@\"; echo \"[exit \$?]\"; sleep 600" >"$work/run.sh"
tmux -L "$sock" -f /dev/null new-session -d -x 160 -y 100 \
  bash "$work/run.sh" "$wine_run" --prefix "$prefix" "$program" -yes -no-browser

: >"$work/seen.txt"
for _ in $(seq 1 600); do
  tmux -L "$sock" capture-pane -p -J >"$work/pane.txt"
  grep -E '^  (Starting|Checking .*)\.\.\. [0-9]+:[0-9]{2} *$' "$work/pane.txt" |
    sed 's/ *$//' >>"$work/seen.txt" || true
  grep -q '^\[exit ' "$work/pane.txt" && break
  sleep 0.2
done
tmux -L "$sock" capture-pane -p -J -S - >"$work/pane.txt"

status=0
if ! grep -qx '\[exit 0\]' "$work/pane.txt"; then
  echo "console_progress: the program did not end with status 0:"; cat "$work/pane.txt"; exit 1
fi
sed '/^\[exit /,$d' "$work/pane.txt" | normalise >"$work/final.txt"
if ! diff -u "$work/expected.txt" "$work/final.txt"; then
  echo "console_progress: the console's final text differs from the redirected output"
  status=1
fi
for line in "  Checking the graphics card... " "  Checking the drives... " \
            "  Checking drive speed (a 5-second test)... "; do
  if ! grep -qF "$line" "$work/seen.txt"; then
    echo "console_progress: never saw \"$line\" while it ran"
    status=1
  fi
done
if grep -q SHELL-STDERR-MARKER "$work/pane.txt"; then
  echo "console_progress: the shell's standard error reached the console"
  status=1
fi
echo "console_progress: progress lines seen while it ran:"
sort -u "$work/seen.txt" | sed 's/^/    /'
exit $status
