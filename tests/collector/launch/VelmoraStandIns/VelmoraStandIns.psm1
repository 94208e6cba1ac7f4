# Loads the fixture named by VL_TEST_FIXTURE and answers with the shared
# stand-ins of mocks.ps1. Only the commands this shell lacks are exported;
# the registry, processes, sleeps and files stay real in this run.
$VLFixture = & $env:VL_TEST_FIXTURE
foreach ($pair in @(@('Cim', $true), @('Classes', @{}), @('FailingClasses', @()), @('Registry', @{}), @('Commands', @{}),
        @('FailingCommands', @()), @('Processes', @()), @('BatteryReport', $null), @('PowercfgFails', $false))) {
    if (-not $VLFixture.ContainsKey($pair[0])) { $VLFixture[$pair[0]] = $pair[1] }
}
$VLFixture.Drive = 'real'
. (Join-Path $PSScriptRoot '../../mocks.ps1')

function Get-PhysicalDisk { VLCommand 'Get-PhysicalDisk' }
function Get-Partition { VLCommand 'Get-Partition' }
function Get-Disk { VLCommand 'Get-Disk' }
function Get-MpComputerStatus { [CmdletBinding()] param() VLCommand 'Get-MpComputerStatus' }
function Get-HotFix { VLCommand 'Get-HotFix' }

Export-ModuleMember -Function Get-CimInstance, Get-PhysicalDisk, Get-Partition, Get-Disk, Get-MpComputerStatus, Get-HotFix
