# Loads the fixture named by VL_TEST_FIXTURE and answers with the shared
# stand-ins of mocks.ps1. Only the commands this shell lacks are exported,
# and Test-Path for the one file this system lacks, CIM's native client
# (the script's check for it comes after Has 'Get-CimInstance', which
# loads this module), and Start-Process for the hidden window this system
# lacks; the registry, processes, sleeps, other files, jobs
# and the clock stay real in this run.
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

# Start-Process -WindowStyle Hidden as Windows runs it: the program gets a
# hidden window of its own, so its output never reaches this shell's. This
# system has no windows: the real Start-Process, its output to the null
# device.
function Start-Process {
    param([string]$FilePath, [string[]]$ArgumentList, [string]$WindowStyle, [switch]$PassThru)
    Microsoft.PowerShell.Management\Start-Process -FilePath $FilePath -ArgumentList $ArgumentList -RedirectStandardOutput '/dev/null' -PassThru:$PassThru
}

Export-ModuleMember -Function Get-CimInstance, Get-PhysicalDisk, Get-Partition, Get-Disk, Get-MpComputerStatus, Test-Path, Start-Process
