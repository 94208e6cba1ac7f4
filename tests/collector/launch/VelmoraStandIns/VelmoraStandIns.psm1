# Loads the fixture named by VL_TEST_FIXTURE and answers with the shared
# stand-ins of mocks.ps1. Only the commands this shell lacks are exported,
# and Test-Path for the one file this system lacks, CIM's native client
# (the script's check for it comes after Has 'Get-CimInstance', which
# loads this module); the registry, processes, programs, sleeps, other
# files, jobs and the clock stay real in this run.
$VLFixture = & $env:VL_TEST_FIXTURE
foreach ($pair in @(@('Cim', $true), @('Classes', @{}), @('FailingClasses', @()), @('Registry', @{}), @('Commands', @{}),
        @('FailingCommands', @()), @('Processes', @()), @('BatteryReport', $null), @('PowercfgFails', $false), @('Hung', @()))) {
    if (-not $VLFixture.ContainsKey($pair[0])) { $VLFixture[$pair[0]] = $pair[1] }
}
$VLFixture.Drive = 'real'
# The script starts these commands as jobs: real thread jobs here, waited
# for by the real Wait-Job.
$VLFixture.RealJobs = $true
. (Join-Path $PSScriptRoot '../../mocks.ps1')

function Get-PhysicalDisk { param([switch]$AsJob) VLCommandOrJob 'Get-PhysicalDisk' $AsJob }
function Get-Partition { param([switch]$AsJob) VLCommandOrJob 'Get-Partition' $AsJob }
function Get-Disk { param([switch]$AsJob) VLCommandOrJob 'Get-Disk' $AsJob }
function Get-MpComputerStatus { param([switch]$AsJob) VLCommandOrJob 'Get-MpComputerStatus' $AsJob }

Export-ModuleMember -Function Get-CimInstance, Get-PhysicalDisk, Get-Partition, Get-Disk, Get-MpComputerStatus, Test-Path
