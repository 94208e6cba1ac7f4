#!/usr/bin/env bash
# wine-run.sh with the 32-bit emulator missing, on a host that would need it:
# running the 32-bit program fails with status 127 and says why, and
# --check-32 fails the same way. Nothing may be skipped quietly.
#   wine_run_test.sh WINE_RUN PREFIX PROGRAM
set -uo pipefail
wine_run="$1" prefix="$2" program="$3"
missing=/nonexistent/qemu-i386-static
failed=0

expect() {  # what status wanted-status command...
  local what="$1" wanted="$2"
  shift 2
  local err status
  err=$(env -u VELMORA_I386_EMULATION VELMORA_WINE32=emulated VELMORA_QEMU_I386="$missing" \
        "$@" 2>&1 >/dev/null)
  status=$?
  if [ "$status" -ne "$wanted" ]; then
    echo "FAIL $what: status $status, not $wanted ($err)"
    failed=1
  elif [[ "$err" != *"32-bit emulation is missing"*"$missing is missing"* ]]; then
    echo "FAIL $what: the message does not say that emulation is missing: $err"
    failed=1
  else
    echo "ok   $what: $err"
  fi
}

expect "running the 32-bit program" 127 "$wine_run" --prefix "$prefix" "$program" -h
expect "--check-32" 1 "$wine_run" --check-32
exit $failed
