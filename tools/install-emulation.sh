#!/usr/bin/env bash
# Installs the user-mode emulator that runs 32-bit x86 Linux programs (the
# 32-bit Wine) on hosts whose kernel cannot start them: qemu-user-static 10
# from Debian 12's backports suite (bookworm's own 7.2 ignores
# MAP_FIXED_NOREPLACE, and Wine then never finishes making a prefix).
# Only when missing or too old. Idempotent.
set -euo pipefail

minimum_major=10
emulator=/usr/bin/qemu-i386-static
list=/etc/apt/sources.list.d/bookworm-backports.sources

major() { "$emulator" --version 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9]*\)\..*/\1/p'; }

have="$(major || true)"
if [ -n "$have" ] && [ "$have" -ge "$minimum_major" ]; then
  exit 0
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo

if ! grep -rqs --include='*.list' --include='*.sources' bookworm-backports \
     /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "install-emulation: adding the bookworm-backports suite"
  $sudo tee "$list" >/dev/null <<'EOF'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
fi

echo "install-emulation: installing qemu-user-static from bookworm-backports"
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
  --no-install-recommends -t bookworm-backports qemu-user-static >/dev/null

have="$(major || true)"
if [ -z "$have" ] || [ "$have" -lt "$minimum_major" ]; then
  echo "install-emulation: $emulator is not version $minimum_major or later" >&2
  exit 1
fi
