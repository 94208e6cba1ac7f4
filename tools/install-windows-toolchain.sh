#!/usr/bin/env bash
# Installs the MinGW-w64 cross compiler for 32-bit x86 (POSIX thread model)
# and Wine for the Windows build and its tests, only when something is
# missing. Idempotent. wine32 runs the shipped 32-bit program; wine64 brings
# the wineserver and Wine's own services, which run natively. Hosts whose
# kernel cannot start 32-bit programs run wine32 under emulation
# (tools/install-emulation.sh). osslsigncode and openssl sign the program and
# make the tests' throwaway signing certificate. tmux gives a Windows program a
# console under Wine (the progress line's test). python3-pefile reads the
# built program's file for the import and release checks. The x86-64 C
# compiler builds the Wine WMI harness's thin wminet_utils.dll
# (tools/test-wmi.sh).
set -euo pipefail

packages=(g++-mingw-w64-i686-posix gcc-mingw-w64-x86-64-posix wine wine64 wine32:i386
          osslsigncode openssl tmux python3-pefile)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-windows-toolchain: adding the i386 architecture"
  $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-windows-toolchain: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
