#!/usr/bin/env bash
# Makes the harness's 64-bit (WoW64) Wine prefix, once: Wine's own WMI, the
# Windows PowerShell on its .NET runtime, the thin wminet_utils.dll and the
# powershell.exe that notes its starts.
#   make_prefix.sh PREFIX PACKAGES BUILT
# PACKAGES is the NuGet folder of packages.csproj's restore, BUILT the folder
# of the built wminet_utils.dll and log_shell.exe. Run it with wine_env.sh
# sourced, inside the 32-bit emulation where the kernel cannot start 32-bit
# programs (wineboot fills syswow64 by running 32-bit programs). Idempotent:
# a finished prefix is marked with the Wine version that made it and left
# alone; a half-made one, or one of another Wine version (which Wine would
# update with mscoree on, offering the Mono installer), is made again.
#
# In the prefix:
#   C:\Program Files\dotnet          the machine-wide .NET (host/fxr, shared)
#   C:\pwsh\cim                      PowerShell as it ships: the CIM route
#   C:\pwsh\wmi                      the same without Modules\CimCmdlets: the
#                                    System.Management route
#   C:\windows\system32\WindowsPowerShell\v1.0\
#                                    the System.Management copy; in it, where
#                                    the launcher looks for the shell,
#                                    powershell.exe: log_shell.exe, which
#                                    notes each start in launches.jsonl and
#                                    hands over to the pwsh.exe beside it
#   C:\windows\Microsoft.NET\Framework64\v4.0.30319\wminet_utils.dll
#                                    found through the InstallRoot value
set -euo pipefail

prefix="$1"
packages="$2"
built="$3"
ready="$prefix/.velmora-wmi-ready"
c="$prefix/drive_c"
framework="$c/windows/Microsoft.NET/Framework64/v4.0.30319"
shell="$c/windows/system32/WindowsPowerShell/v1.0"

wine_version="$("$WINELOADER" --version)"

# The built files are copied on every run, so that rebuilt ones are used.
install_built() {
  cp "$built/wminet_utils.dll" "$framework/wminet_utils.dll"
  cp "$built/log_shell.exe" "$shell/powershell.exe"
}
if [ "$(cat "$ready" 2>/dev/null)" = "$wine_version" ]; then
  install_built
  exit 0
fi

. "$(dirname "${BASH_SOURCE[0]}")/../../tools/versions.sh"

rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"

# No Mono or Gecko installer while the prefix is made; .NET programs need
# mscoree afterwards (wine_env.sh leaves it enabled).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
timeout 600 "$WINELOADER" wineboot -i </dev/null >/dev/null 2>&1 || true
timeout 120 "$WINESERVER" -w || true
if [ ! -f "$prefix/system.reg" ] || [ -z "$(ls -A "$prefix/drive_c/windows/syswow64" 2>/dev/null)" ]; then
  echo "make_prefix: wineboot did not make $prefix (with syswow64 filled)" >&2
  exit 1
fi
timeout 120 "$WINELOADER" winecfg -v win10 </dev/null >/dev/null 2>&1

# .NET, laid out as the machine-wide install that pwsh.exe looks for.
dotnet="$c/Program Files/dotnet"
for pack in microsoft.netcore.app.runtime.win-x64:Microsoft.NETCore.App \
            microsoft.windowsdesktop.app.runtime.win-x64:Microsoft.WindowsDesktop.App; do
  source="$packages/${pack%%:*}/$dotnet_version/runtimes/win-x64"
  target="$dotnet/shared/${pack#*:}/$dotnet_version"
  mkdir -p "$target"
  cp -r "$source/lib/$dotnet_framework/." "$source/native/." "$target/"
done
mkdir -p "$dotnet/host/fxr/$dotnet_version"
mv "$dotnet/shared/Microsoft.NETCore.App/$dotnet_version/hostfxr.dll" "$dotnet/host/fxr/$dotnet_version/"

# PowerShell: the Windows build inside the NuGet tool package.
pwsh="$packages/powershell/$pwsh_version/tools/$dotnet_framework/any/win"
mkdir -p "$c/pwsh"
cp -r "$pwsh" "$c/pwsh/cim"
cp -r "$pwsh" "$c/pwsh/wmi"
rm -rf "$c/pwsh/wmi/Modules/CimCmdlets"
rm -rf "$shell"
cp -r "$c/pwsh/wmi" "$shell"

# System.Management loads wminet_utils.dll from the .NET Framework 4 folder
# under InstallRoot.
mkdir -p "$framework"
install_built
timeout 120 "$WINELOADER" reg add 'HKLM\SOFTWARE\Microsoft\.NETFramework' /v InstallRoot /t REG_SZ \
  /d 'C:\Windows\Microsoft.NET\Framework64\' /f </dev/null >/dev/null 2>&1

timeout 120 "$WINESERVER" -w || true
echo "$wine_version" >"$ready"
