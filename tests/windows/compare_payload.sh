#!/usr/bin/env bash
# Builds the link from each saved record with the native program and with the
# Windows program, and compares the decoded payloads without the check code
# "c" and the time "t", which differ from run to run.
#   compare_payload.sh NATIVE_PROGRAM WINDOWS_RUNNER... -- RECORD...
# WINDOWS_RUNNER is the command that runs the Windows program (Wine and it).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools" && pwd)"

native="$1"
shift
runner=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do runner+=("$1"); shift; done
shift

# The payload of the link printed by "-yes -no-browser -from-json RECORD".
payload() {
  local link
  link=$("$@" </dev/null | tr -d '\r' | grep '^https://' | tail -n 1)
  [ -n "$link" ] || { echo "no link printed by: $*" >&2; return 1; }
  PYTHONPATH="$tools" python3 - "$link" <<'PY'
import json, sys
import velmora_link
payload = json.loads(velmora_link.decode(velmora_link.link_data(sys.argv[1])))
payload.pop("c", None)
payload.pop("t", None)
print(json.dumps(payload, sort_keys=True))
PY
}

status=0
for record in "$@"; do
  here=$(payload "$native" -yes -no-browser -from-json "$record")
  there=$(payload "${runner[@]}" -yes -no-browser -from-json "$record")
  if [ "$here" = "$there" ]; then
    echo "same payload: $record"
  else
    echo "DIFFERENT payload for $record" >&2
    diff <(echo "$here" | tr ',' '\n') <(echo "$there" | tr ',' '\n') >&2 || true
    status=1
  fi
done
exit $status
