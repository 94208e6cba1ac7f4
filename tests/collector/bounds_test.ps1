# Time bounds: sources that never answer or answer slowly, on the stand-in
# clock of mocks.ps1 (nothing really waits, so the script's default bounds
# are what is tested). A source that never answers costs one bound and
# empties only what it feeds; when every source is slow, nothing starts
# after the deadline and the record is still printed.
param([Parameter(Mandatory = $true)][string]$Tool)

. (Join-Path $PSScriptRoot 'harness.ps1')

$text = Get-CollectorScript $Tool
$budget = 150
$limit = 20

function Remove-RecordPath($Record, [string]$Path) {
    $parts = $Path.Split('.')
    $node = $Record
    for ($i = 0; $i -lt $parts.Count - 1; $i++) { $node = $node[$parts[$i]] }
    [void]$node.Remove($parts[-1])
}

# The sources asked at or after the deadline.
function Get-LateStarts($Run, [double]$Deadline) {
    return @($Run.Starts | Where-Object { [double]($_.Split('|')[0]) -ge $Deadline })
}

$machines = @{
    win11 = @{ Fixture = (Read-Fixture 'win11_laptop') }
    win7 = @{ Fixture = (Read-Fixture 'win7_desktop') }
}
foreach ($name in $machines.Keys) { $machines[$name].Answering = Invoke-Collector $text $machines[$name].Fixture }

# Hung: the source that never answers. Expect: the paths it changes (JSON
# text, or $null for left out); the rest of the record must be as on the
# machine where everything answers.
$cases = @(
    @{ Machine = 'win11'; Hung = 'Win32_VideoController'; Expect = [ordered]@{
            gpu = '[{"name":"Intel(R) Iris(R) Xe Graphics","vram":2,"drv":"31.0.101.4502"},{"name":"NVIDIA RTX A500 Laptop GPU","vram":4,"drv":"31.0.15.3179"},{"name":"AMD Radeon HD 7500M","vram":null,"drv":"8.9.1"}]' } }
    @{ Machine = 'win11'; Hung = 'Get-PhysicalDisk'; Expect = [ordered]@{
            disks = '[{"model":"Samsung SSD 980 PRO 1TB","media":"","bus":"SCSI","gb":931.5,"health":"OK","num":"0"},{"model":"SanDisk Ultra USB Device","media":"","bus":"USB","gb":28.6,"health":"OK","num":"1"}]' } }
    @{ Machine = 'win11'; Hung = 'Get-Partition'; Expect = [ordered]@{
            vols = '[{"l":"C:","gb":930.3,"free":384,"sys":true,"dt":3,"pok":true,"dn":"5","dbus":null},{"l":"E:","gb":28.6,"free":1.5,"sys":false,"dt":2,"pok":true},{"l":"Z:","gb":2048,"free":1024,"sys":false,"dt":4,"pok":true}]' } }
    @{ Machine = 'win11'; Hung = 'powercfg.exe'; Expect = [ordered]@{ bat = '{"design":50000,"full":0,"cycles":0,"charge":87}' }
        Also = { param($r) Assert-Equal 'powercfg.exe' ($r.Kills -join ' ') 'programs ended by the script' } }
    @{ Machine = 'win11'; Hung = 'root/cimv2/Security/MicrosoftTpm:Win32_Tpm'; Expect = [ordered]@{ tpm = 'null' } }
    @{ Machine = 'win11'; Hung = 'root/wmi:MSAcpi_ThermalZoneTemperature'; Expect = [ordered]@{ 'm.tempC' = $null } }
    @{ Machine = 'win11'; Hung = 'Win32_QuickFixEngineering'; Expect = [ordered]@{ 'm.updDays' = $null } }
    @{ Machine = 'win11'; Hung = 'Get-MpComputerStatus'; Expect = [ordered]@{ 'm.defOn' = $null; 'm.defSigDays' = $null } }
    @{ Machine = 'win11'; Hung = 'root/SecurityCenter2:AntiVirusProduct'; Limit = 3; Expect = [ordered]@{ 'm.avCount' = $null; 'm.avOn' = $null } }
    @{ Machine = 'win7'; Hung = 'Win32_LogicalDiskToPartition'; Expect = [ordered]@{
            vols = '[{"l":"C:","gb":465.6,"free":100,"sys":true,"dt":3,"pok":false},{"l":"D:","gb":465.8,"free":null,"sys":false,"dt":3,"pok":false},{"l":"E:","gb":14.4,"free":7.5,"sys":false,"dt":2,"pok":false},{"l":"F:","gb":null,"free":null,"sys":false,"dt":2,"pok":false},{"l":"Z:","gb":1024,"free":200,"sys":false,"dt":4,"pok":false}]' } }
    @{ Machine = 'win7'; Hung = 'Win32_PhysicalMemory'; Expect = [ordered]@{ 'ram.sticks' = '[]' } }
)

foreach ($c in $cases) {
    $answering = $machines[$c.Machine].Answering
    $fx = Merge-Fixture $machines[$c.Machine].Fixture @{ Hung = @($c.Hung) }
    $preset = @{}
    $cost = $limit
    if ($c.Contains('Limit')) { $preset.vlLimit = $c.Limit; $cost = $c.Limit }
    $run = Invoke-Collector $text $fx -Preset $preset
    Test-Case "$($c.Machine), $($c.Hung) never answers: $cost s lost, only what it feeds is empty" {
        Assert-WellFormedRun $run
        Assert-RecordPaths $run.Record $c.Expect
        $got = $run.Record
        $want = ConvertFrom-JsonText $answering.Text
        foreach ($path in $c.Expect.Keys) { Remove-RecordPath $got $path; Remove-RecordPath $want $path }
        Assert-Json $want $got 'the rest of the record'
        Assert-Equal ([double]$cost) ([math]::Round($run.Clock - $answering.Clock, 3)) 'seconds lost'
        if ($c.Contains('Also')) { & $c.Also $run }
    }
    if ($c.Machine -eq 'win11') {
        $constrained = Invoke-Collector $text $fx -Preset $preset -Constrained
        Test-Case "$($c.Machine), $($c.Hung) never answers, constrained (the sections inline): as in FullLanguage, the same seconds lost" {
            Assert-ConstrainedTwin $run $constrained
            Assert-Equal $run.Clock $constrained.Clock 'seconds on the clock'
            Assert-Equal ($run.Kills -join ' ') ($constrained.Kills -join ' ') 'programs ended by the script'
        }
    }
}

$allHung = Invoke-Collector $text (Merge-Fixture (Read-Fixture 'all_fail') @{ Hung = @('*') })
Test-Case "every source hung: a record at most 1 s after the $budget s deadline, nothing asked after it" {
    Assert-WellFormedRun $allHung
    $expected = Read-Expected 'all_fail'
    Remove-RecordPath $expected 'm.startup'
    Assert-Json $expected $allHung.Record 'record'
    Assert-True ($allHung.Clock -le $budget + 1) "the record came at $($allHung.Clock) s"
    Assert-Equal '' ((Get-LateStarts $allHung $budget) -join ', ') 'sources asked after the deadline'
}

$allHungConstrained = Invoke-Collector $text (Merge-Fixture (Read-Fixture 'all_fail') @{ Hung = @('*') }) -Constrained
Test-Case "every source hung, constrained: as in FullLanguage, nothing asked after the deadline" {
    Assert-ConstrainedTwin $allHung $allHungConstrained
    Assert-True ($allHungConstrained.Clock -le $budget + 1) "the record came at $($allHungConstrained.Clock) s"
    Assert-Equal '' ((Get-LateStarts $allHungConstrained $budget) -join ', ') 'sources asked after the deadline'
}

$slow = Invoke-Collector $text (Merge-Fixture $machines.win11.Fixture @{ Delay = 7 })
Test-Case "every source answering after 7 s: the early sections are read, the record comes by the deadline" {
    Assert-WellFormedRun $slow
    Assert-RecordPaths $slow.Record ([ordered]@{
        'sys.mfr' = '"LENOVO"'; 'disks.0.num' = '"0"'; 'vols.0.dn' = '"0"'; bat = '{"design":52000,"full":41000,"cycles":120,"charge":87}'
        tpm = '"2.0"'; 'm.updDays' = $null; 'm.avCount' = $null; 'm.startup' = $null; 'm.fastBoot' = 'true' })
    Assert-True ($slow.Clock -le $budget + 1) "the record came at $($slow.Clock) s"
    Assert-Equal '' ((Get-LateStarts $slow $budget) -join ', ') 'sources asked after the deadline'
    Assert-True ($slow.Markers -contains 'VL-STEP updates') 'every section still marks its start'
}

$short = Invoke-Collector $text (Merge-Fixture (Read-Fixture 'all_fail') @{ Hung = @('*') }) -Preset @{ vlBudget = 30; vlLimit = 4 }
Test-Case 'bounds set beforehand (as the tests do): a 30 s deadline and 4 s per source' {
    Assert-WellFormedRun $short
    Assert-True ($short.Clock -le 31) "the record came at $($short.Clock) s"
    Assert-Equal '' ((Get-LateStarts $short 30) -join ', ') 'sources asked after the deadline'
    Assert-Equal 8 $short.Starts.Count 'sources asked (7 of 4 s and one of the 2 s left)'
}

# Calls that truly never return, whatever their bound says (a hung WMI
# provider): the record comes once vlWait has passed (2 s of real time
# here), with every value finished before the blocked call and what failed
# sources give for the rest. Blocked: the source; Keep: the top-level keys
# and the health figures read before it.
$defaults = Read-Expected 'all_fail'
$defaults.m.Remove('startup')
$before = @('cpuLoad', 'ramUsed', 'startup', 'tempC')
$blocked = @(
    @{ Blocked = 'Win32_ComputerSystem'; Keep = @(); M = @() }
    @{ Blocked = 'Win32_VideoController'; Keep = @('sys', 'os', 'cpu', 'ram', 'hw'); M = @() }
    @{ Blocked = 'Win32_QuickFixEngineering'; Keep = @('sys', 'os', 'cpu', 'ram', 'hw', 'gpu', 'disks', 'vols', 'bat', 'sb', 'tpm', 'up'); M = $before }
)
# The same in ConstrainedLanguage mode where a system policy sets it: the
# sections run in a job, whose values reach the record as it finished them.
$routes = @(
    @{ Name = ''; Change = @{}; Constrained = $false }
    @{ Name = 'constrained, the sections in a job, '; Change = @{ PolicyJobs = $true }; Constrained = $true }
)
foreach ($c in $blocked) {
    foreach ($route in $routes) {
        $fx = Merge-Fixture $machines.win11.Fixture (@{ Blocked = @($c.Blocked) } + $route.Change)
        $run = Invoke-Collector $text $fx -Preset @{ vlWait = 2 } -Constrained:$route.Constrained
        Test-Case "win11, $($route.Name)$($c.Blocked) never returns at all: the record after the wait, with what was read before it" {
            Assert-WellFormedRun $run
            Assert-True ($run.Calls -contains "blocked $($c.Blocked)") "the call of $($c.Blocked) was not blocked"
            Assert-Equal ([int]$route.Constrained) @($run.Calls | Where-Object { $_ -eq 'Start-Job' }).Count 'jobs started'
            $answering = ConvertFrom-JsonText $machines.win11.Answering.Text
            $want = ConvertFrom-JsonText (Format-Json $defaults)
            foreach ($k in $c.Keep) { $want[$k] = $answering[$k] }
            foreach ($k in $c.M) { $want.m[$k] = $answering.m[$k] }
            Assert-Json $want $run.Record 'record'
        }
    }
}

# CIM stands on its native client, mi.dll. Where it is missing CIM cannot
# start, and under Wine the thread that saw the failure would never return
# from its next call: the script does not try CIM at all, and WMI's own
# route reads the whole record. Where it is there, CIM serves every query.
$cimStates = @(
    @{ Name = 'a working CIM layer: CIM for every query'; Run = $machines.win11.Answering; Route = 'cim' }
    @{ Name = 'a CIM layer without its native client: WMI for every query, CIM never tried'; Route = 'wmi'
        Run = (Invoke-Collector $text (Merge-Fixture $machines.win11.Fixture @{ CimBroken = $true }) -Preset @{ vlWait = 20 }) }
)
foreach ($c in $cimStates) {
    Test-Case "win11 with $($c.Name), and the whole record" {
        Assert-WellFormedRun $c.Run
        Assert-Json $machines.win11.Answering.Text $c.Run.Record 'record'
        $routes = @($c.Run.Calls | Where-Object { $_ -match '^(cim|wmi|blocked) ' } | ForEach-Object { $_.Split(' ')[0] } | Sort-Object -Unique)
        Assert-Equal $c.Route ($routes -join ', ') 'routes of the queries'
    }
}

# Without CIM's native client in ConstrainedLanguage mode (Wine locked
# down): the mode refuses the searcher's options, so each query waits
# without a bound of its own (the job's wait bounds them all where a policy
# sets the mode); the record is the whole one.
$wmiConstrained = Invoke-Collector $text (Merge-Fixture $machines.win11.Fixture @{ CimBroken = $true }) -Constrained
Test-Case 'win11 without CIM''s native client, constrained: WMI for every query, searchers without a time-out, the whole record' {
    $wmi = @($wmiConstrained.Calls | Where-Object { $_ -like 'wmi *' })
    Assert-True ($wmi.Count -gt 0) 'no WMI query'
    Assert-Equal $wmi.Count $wmiConstrained.Unbounded.Count 'queries without a time-out'
    $wmiConstrained.Unbounded = @()
    Assert-ConstrainedTwin $cimStates[1].Run $wmiConstrained
}

Complete-Tests
