#!/usr/bin/env bash
# Signs the program with tools/sign.sh and a throwaway self-signed
# code-signing certificate made here, then checks that osslsigncode verifies
# the signature and the file's digest, that a changed byte fails the check,
# and that removing the signature gives back the unsigned bytes.
#   check_signing.sh EXE
# With --run, the signed program must then also give the same payloads as the
# native program (compare_payload.sh, WINDOWS_RUNNER being wine-run.sh):
#   check_signing.sh --run EXE NATIVE_PROGRAM WINDOWS_RUNNER... -- RECORD...
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

run=""
if [ "${1:-}" = "--run" ]; then run=1; shift; fi
exe="$1"
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-signing.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "check_signing: $*" >&2; exit 1; }

# Valid for a day, for code signing only; made anew on every run.
openssl req -x509 -newkey rsa:3072 -sha256 -nodes -days 1 \
  -subj "/CN=velmora-check throwaway test signer" \
  -addext "basicConstraints=critical,CA:FALSE" \
  -addext "keyUsage=critical,digitalSignature" \
  -addext "extendedKeyUsage=codeSigning" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

signed="$work/velmora-check.exe"
VELMORA_SIGN_CERT="$work/cert.pem" VELMORA_SIGN_KEY="$work/key.pem" \
  "$repo/tools/sign.sh" "$exe" "$signed" >/dev/null

# The throwaway certificate is the only trusted root: the chain verifies,
# and with it the signature over the file's digest.
verify() {
  osslsigncode verify -CAfile "$work/cert.pem" -in "$1" 2>&1
}
report=$(verify "$signed") || { echo "$report" >&2; fail "osslsigncode verify failed on the signed program"; }
current=$(sed -n 's/^Current message digest *: *\([0-9A-F]*\).*/\1/p' <<<"$report")
calculated=$(sed -n 's/^Calculated message digest *: *\([0-9A-F]*\).*/\1/p' <<<"$report")
[ -n "$current" ] && [ "$current" = "$calculated" ] || fail "the file's digest does not match the signed one"
grep -q '^Signature verification: ok' <<<"$report" || fail "the signature does not verify"
echo "signature and digest verify (digest $current)"

# The check itself must see a change: one byte of the code, flipped.
cp "$signed" "$work/changed.exe"
printf '\x5a' | dd of="$work/changed.exe" bs=1 seek=4096 conv=notrunc status=none
if verify "$work/changed.exe" >/dev/null; then
  fail "osslsigncode verify accepts a changed program"
fi

osslsigncode remove-signature -in "$signed" -out "$work/unsigned.exe" >/dev/null
cmp -s "$exe" "$work/unsigned.exe" || fail "removing the signature does not give back the unsigned bytes"
echo "removing the signature gives back the unsigned bytes ($(sha256sum <"$exe" | cut -c1-64))"

if [ -n "$run" ]; then
  native="$1"
  shift
  runner=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do runner+=("$1"); shift; done
  "$here/compare_payload.sh" "$native" "${runner[@]}" "$signed" "$@"
fi
