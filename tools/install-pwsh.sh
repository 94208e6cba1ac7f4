#!/usr/bin/env bash
# Installs PowerShell 7 as a .NET tool from NuGet, for the collector script's
# tests (plain pwsh scripts; no test module is needed). Idempotent and quiet.
#   PWSH_TOOL_DIR   where to put PowerShell (default: <repo>/.tools/pwsh)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tool_dir="${PWSH_TOOL_DIR:-$repo/.tools/pwsh}"
. "$repo/tools/versions.sh"

export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1

if ! command -v dotnet >/dev/null 2>&1; then
  echo "install-pwsh: the dotnet SDK is needed" >&2
  exit 1
fi

if [ -x "$tool_dir/pwsh" ] && "$tool_dir/pwsh" -NoProfile -NonInteractive -Command '$PSVersionTable.PSVersion.ToString()' 2>/dev/null | grep -qx "$pwsh_version"; then
  exit 0
fi

mkdir -p "$tool_dir"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if [ -e "$tool_dir/.store/powershell" ]; then
  dotnet tool update PowerShell --version "$pwsh_version" --tool-path "$tool_dir" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
else
  dotnet tool install PowerShell --version "$pwsh_version" --tool-path "$tool_dir" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
fi
"$tool_dir/pwsh" -NoProfile -NonInteractive -Command 'exit 0' >/dev/null
