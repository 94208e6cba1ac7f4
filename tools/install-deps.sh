#!/usr/bin/env bash
# Installs the Debian packages the native build and its tests need, only when
# one is missing. Idempotent.
set -euo pipefail

# libicu72: PowerShell's culture data; the collector tests run under en-US
# and tr-TR (.NET takes the culture from LC_ALL and its data from ICU, so no
# system locale has to be generated).
packages=(build-essential cmake ninja-build pkg-config googletest libgtest-dev
          libgmock-dev libbenchmark-dev unicode-data python3 tzdata
          python3-jsonschema clang-14 libclang-rt-14-dev gcovr libicu72)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
echo "install-deps: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
