#!/usr/bin/env bash
# The collector under a Windows PowerShell in 64-bit Wine, answered by Wine's
# own WMI, in FullLanguage and locked down to ConstrainedLanguage mode
# (tests/wine_wmi/run.sh says what it checks). Sets up what is
# missing first: packages, the native (build/) and Windows (build-win/)
# programs, the NuGet packages (PowerShell and its .NET runtime, restored
# into .tools/wine-wmi/), the harness's own Windows files (the thin
# wminet_utils.dll, feed_stdin.exe and log_shell.exe) and the prefix
# (build-wmi/). VELMORA_WINE32=emulated runs the 32-bit side under qemu-i386
# even where the kernel could start it.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

jobs="${VELMORA_JOBS:-2}"
. tools/versions.sh
work="$repo/build-wmi"
packages="$repo/.tools/wine-wmi/packages"
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
unset DISPLAY WAYLAND_DISPLAY

tools/install-windows-toolchain.sh
tools/install-emulation.sh
command -v dotnet >/dev/null || { echo "test-wmi: the dotnet SDK is needed (NuGet restore)" >&2; exit 1; }

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja >/dev/null
fi
cmake --build build -j "$jobs" --target velmora-check velmora_collector_text
if [ ! -f build-win/CMakeCache.txt ]; then
  cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
        -DVELMORA_NATIVE_PROGRAM="$repo/build/velmora-check" >/dev/null
fi
cmake --build build-win -j "$jobs" --target velmora-check

mkdir -p "$work"
mingw64=(x86_64-w64-mingw32-gcc -std=c11 -O2 -Wall -Wextra -Werror)
"${mingw64[@]}" -shared -o "$work/wminet_utils.dll" \
  tests/wine_wmi/wminet_utils.c tests/wine_wmi/wminet_utils.def -lole32 -loleaut32 -lwbemuuid -luuid
for program in feed_stdin log_shell; do
  "${mingw64[@]}" -municode -o "$work/$program.exe" tests/wine_wmi/$program.c tests/wine_wmi/child.c
done

if [ ! -d "$packages/powershell/$pwsh_version" ] ||
   [ ! -d "$packages/microsoft.netcore.app.runtime.win-x64/$dotnet_version" ] ||
   [ ! -d "$packages/microsoft.windowsdesktop.app.runtime.win-x64/$dotnet_version" ]; then
  echo "test-wmi: fetching PowerShell and the .NET runtime for Windows from NuGet"
  timeout 900 dotnet restore tests/wine_wmi/packages.csproj --packages "$packages" \
    -p:BaseIntermediateOutputPath="$repo/.tools/wine-wmi/obj/" -p:PwshVersion="$pwsh_version" \
    -p:DotnetVersion="$dotnet_version" -p:DotnetFramework="$dotnet_framework" >/dev/null
fi

start=$(date +%s)
status=0
tests/wine_wmi/run.sh "$work" build/velmora-check build/tests/collector/velmora_collector_text \
  build-win/velmora-check.exe "$work" "$packages" || status=$?
echo "test-wmi: the harness took $(( $(date +%s) - start )) s"
exit "$status"
