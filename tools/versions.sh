# The versions of what the tests fetch from NuGet, declared once. Sourced by
# tools/install-pwsh.sh, tools/test-wmi.sh and tests/wine_wmi/make_prefix.sh;
# tools/test-wmi.sh hands them to tests/wine_wmi/packages.csproj's restore as
# properties (-p:PwshVersion=... and so on).

# PowerShell 7: the .NET tool that runs the collector's tests on Linux, and
# the Windows build inside the same NuGet package for the Wine WMI harness.
pwsh_version=7.6.9
# The .NET runtime for Windows that the harness's PowerShell runs on, of the
# major version that PowerShell is built for.
dotnet_version=10.0.12
# Their target framework: the folder of the libraries inside the packages.
dotnet_framework="net${dotnet_version%.*}"
