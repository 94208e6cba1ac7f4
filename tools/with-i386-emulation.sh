#!/usr/bin/env bash
# Runs a command in a private user and mount namespace in which the kernel
# starts 32-bit x86 Linux programs (such as the 32-bit Wine loader) through
# qemu-i386, for hosts whose kernel cannot start them itself:
#   with-i386-emulation.sh COMMAND [ARGS...]
#   with-i386-emulation.sh --check     status 0 when the namespace can be made
# The handler is registered in the namespace's own binfmt_misc (Linux 6.7 or
# later), with the F flag: the emulator is opened once, at registration, so
# every program started in the namespace finds it. Outside the namespace
# nothing changes. Needs qemu-user-static 10 (tools/install-emulation.sh).
# VELMORA_I386_EMULATION=1 is set for the command. VELMORA_QEMU_I386 names
# another emulator (tests use it to see what happens when it is missing).
set -euo pipefail

emulator="${VELMORA_QEMU_I386:-/usr/bin/qemu-i386-static}"
name=velmora-i386
# ELF, 32-bit, little-endian, executable or shared object, machine 3 (i386).
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
binfmt=/proc/sys/fs/binfmt_misc

fail() { echo "with-i386-emulation: $*" >&2; exit 127; }

if [ "${1:-}" = "--inside" ]; then
  shift
  mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null \
    || fail "cannot mount binfmt_misc in a user namespace (needs Linux 6.7 or later)"
  printf '%s' ":$name:M::$magic:$mask:$emulator:F" >"$binfmt/register" 2>/dev/null \
    || fail "cannot register $emulator for i386 programs"
  export VELMORA_I386_EMULATION=1
  exec "$@"
fi

[ -x "$emulator" ] || fail "$emulator is missing (run tools/install-emulation.sh)"
if [ "${1:-}" = "--check" ]; then
  set -- true
fi
[ $# -gt 0 ] || { echo "usage: with-i386-emulation.sh COMMAND [ARGS...]" >&2; exit 2; }
command -v unshare >/dev/null || fail "unshare is missing"
exec unshare --user --map-root-user --mount "${BASH_SOURCE[0]}" --inside "$@"
