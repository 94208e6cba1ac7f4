# Stand-ins for the Windows-only commands (and for the check of a Windows
# file), found by PowerShell's module auto-loading when the collector runs
# in a real shell started with -NoProfile (functions cannot be handed to it
# any other way). The fixture file is named by VL_TEST_FIXTURE.
@{
    RootModule = 'VelmoraStandIns.psm1'
    ModuleVersion = '1.0.0'
    GUID = '3f0c2d8e-6a7b-4c1d-9e2f-5a6b7c8d9e0f'
    FunctionsToExport = @('Get-CimInstance', 'Get-PhysicalDisk', 'Get-Partition', 'Get-Disk', 'Get-MpComputerStatus', 'Test-Path')
    CmdletsToExport = @()
    VariablesToExport = @()
    AliasesToExport = @()
}
