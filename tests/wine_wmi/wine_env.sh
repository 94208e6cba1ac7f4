# Sourced: the environment every Wine command of the harness runs in.
#   WMI_PREFIX   the prefix (set before sourcing)
# 64-bit loader; WINEDLLPATH names the i386 Wine libraries too, without which
# Debian's split multiarch leaves syswow64 empty. mscoree stays enabled for
# .NET programs (disabled, the shell ends with 0xe0434352), and without
# DOTNET_EnableWriteXorExecute=0 the runtime fails now and then (0xc0000602)
# under Wine.
export WINEPREFIX="$WMI_PREFIX"
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver
export WINEDLLPATH=/usr/lib/i386-linux-gnu/wine
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export WINEDEBUG=-all
export DOTNET_EnableWriteXorExecute=0
export DOTNET_CLI_TELEMETRY_OPTOUT=1 POWERSHELL_TELEMETRY_OPTOUT=1 POWERSHELL_UPDATECHECK=Off
unset DISPLAY WAYLAND_DISPLAY
