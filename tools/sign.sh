#!/usr/bin/env bash
# Signs a Windows program with an Authenticode signature (SHA-256), using
# Debian's osslsigncode. The certificate and key come from the environment;
# no key is ever kept in this repository.
#   sign.sh IN.exe OUT.exe
# Settings:
#   VELMORA_SIGN_CERT           code-signing certificate file, PEM or DER: the
#                               signer's certificate, then the intermediate
#                               certificates of its chain
#   VELMORA_SIGN_KEY            the certificate's private key file, PEM or DER
#   VELMORA_SIGN_KEY_PASSWORD   the key's passphrase (optional; passed through
#                               a pipe, never on a command line)
#   VELMORA_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server (optional; a
#                               release should have one, so that the signature
#                               stays valid after the certificate expires)
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: sign.sh IN.exe OUT.exe (with VELMORA_SIGN_CERT and VELMORA_SIGN_KEY set)" >&2
  exit 2
fi
in="$1"
out="$2"
for setting in VELMORA_SIGN_CERT VELMORA_SIGN_KEY; do
  if [ -z "${!setting:-}" ]; then
    echo "sign.sh: $setting is not set" >&2
    exit 2
  fi
  if [ ! -r "${!setting}" ]; then
    echo "sign.sh: cannot read $setting (${!setting})" >&2
    exit 2
  fi
done
command -v osslsigncode >/dev/null || {
  echo "sign.sh: osslsigncode is missing (run tools/install-windows-toolchain.sh)" >&2
  exit 127
}

args=(sign -certs "$VELMORA_SIGN_CERT" -key "$VELMORA_SIGN_KEY" -h sha256
      -n "Velmora computer check")
[ -n "${VELMORA_SIGN_TIMESTAMP_URL:-}" ] && args+=(-ts "$VELMORA_SIGN_TIMESTAMP_URL")

# Signed into a file beside OUT first, so that OUT is never half written.
tmp="$out.signing.$$"
trap 'rm -f "$tmp"' EXIT
if [ -n "${VELMORA_SIGN_KEY_PASSWORD:-}" ]; then
  osslsigncode "${args[@]}" -readpass <(printf '%s' "$VELMORA_SIGN_KEY_PASSWORD") \
               -in "$in" -out "$tmp" >/dev/null
else
  osslsigncode "${args[@]}" -in "$in" -out "$tmp" >/dev/null
fi
chmod --reference="$in" "$tmp"
mv -f "$tmp" "$out"
echo "sign.sh: signed $out"
