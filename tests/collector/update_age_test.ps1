# Days since the newest hot fix: InstalledOn in every form Windows gives it,
# read the way the machine writes dates. CTest runs this file under en-US
# (month-first), en-GB (day-first with slashes), de-DE and tr-TR (day-first
# with dots), see CMakeLists.txt.
param([Parameter(Mandatory = $true)][string]$Tool)

. (Join-Path $PSScriptRoot 'harness.ps1')

$text = Get-CollectorScript $Tool
$defs = Get-ScriptFunctions $text
if (-not $defs.ContainsKey('LastFix')) { throw 'the script defines no function LastFix' }
$frame = New-Module -Name VelmoraUpdates -ScriptBlock ([scriptblock]::Create("Set-StrictMode -Off`n" + $defs['LastFix']))

# The order in which each culture writes a day and a month, as its users
# know it (not as the script works it out).
$culture = [cultureinfo]::CurrentCulture.Name
$dayFirstCultures = @{ 'en-US' = $false; 'en-GB' = $true; 'de-DE' = $true; 'tr-TR' = $true }
$dayFirst = $dayFirstCultures[$culture]
if ($null -eq $dayFirst) { Write-Host "note: culture '$culture' has no known order; the cases that depend on it are left out" }

function D([string]$Iso) { return [datetime]::ParseExact($Iso, 'yyyy-MM-dd', [cultureinfo]::InvariantCulture) }
function Short([string]$Iso) { return (D $Iso).ToString('d') }
$noon = [datetime]::ParseExact('2024-02-10 12:30', 'yyyy-MM-dd HH:mm', [cultureinfo]::InvariantCulture)
$future = (Get-Date).AddDays(3)

# Values: the InstalledOn values of one machine. Expect: the newest date,
# $null for none, or @(month-first reading, day-first reading) where only
# the culture can tell.
$cases = @(
    @{ Name = 'month-first texts, 1/31/2024 proving the order, so 5/1/2024 is 1 May'
        Values = @('1/31/2024', '5/1/2024', '3/2/2024'); Expect = (D '2024-05-01') }
    @{ Name = 'day-first texts with slashes, 31/01/2024 proving the order, so 05/02/2024 is 5 February'
        Values = @('31/01/2024', '05/02/2024', '02/03/2023'); Expect = (D '2024-02-05') }
    @{ Name = 'day-first texts with dots'; Values = @('31.01.2024', '05.02.2024'); Expect = (D '2024-02-05') }
    @{ Name = 'day-first texts with dots and one-digit days'; Values = @('13.01.2024', '4.02.2024'); Expect = (D '2024-02-04') }
    @{ Name = 'year-first texts'; Values = @('2024-01-31', '2023-12-05', '2024-1-5'); Expect = (D '2024-01-31') }
    @{ Name = 'ambiguous texts only: the culture decides'; Values = @('5/1/2024', '4/2/2024'); Expect = @((D '2024-05-01'), (D '2024-02-04')) }
    @{ Name = 'conflicting proofs: the culture decides, and what it cannot read is skipped'
        Values = @('31/1/2024', '2/28/2024'); Expect = @((D '2024-02-28'), (D '2024-01-31')) }
    @{ Name = "the culture's own short dates, all ambiguous"; Values = @((Short '2024-01-05'), (Short '2024-02-03')); Expect = (D '2024-02-03') }
    @{ Name = "the culture's own short dates, one proving the order"
        Values = @((Short '2023-11-30'), (Short '2024-01-05'), (Short '2024-02-03')); Expect = (D '2024-02-03') }
    @{ Name = 'date-time values beside texts'; Values = @((D '2024-01-10'), '1/31/2024', $noon); Expect = $noon }
    @{ Name = 'FILETIME in 16 hex digits, either letter case'
        Values = @($noon.ToFileTime().ToString('x16'), (D '2024-01-10').ToFileTime().ToString('X16'), '1/2/2024'); Expect = $noon }
    @{ Name = 'dates in the future are skipped, never the newest'
        Values = @($future, $future.ToFileTime().ToString('x16'), '12/31/2099', '1/15/2024'); Expect = (D '2024-01-15') }
    @{ Name = 'unreadable entries are skipped'
        Values = @('not a date', '', '2/30/2024', '13/13/2024', '0x1234', '1d2b0e0c1a9e000', '24/1/24'); Expect = $null }
    @{ Name = 'no entries'; Values = @(); Expect = $null }
)

foreach ($c in $cases) {
    $expect = $c.Expect
    if ($expect -is [array]) {
        if ($null -eq $dayFirst) { continue }
        $expect = $expect[[int]$dayFirst]
    }
    Test-Case "LastFix: $($c.Name)" {
        $got = & $frame { param($v) LastFix $v } $c.Values
        Assert-Equal $expect $got "newest of $($c.Values -join ' | ')"
    }
}

# Whole runs: the texts come from Win32_QuickFixEngineering.
$base = Read-Fixture 'all_fail'
function Fixes([string[]]$InstalledOn) {
    return @{ Classes = @{ 'Win32_QuickFixEngineering' = @($InstalledOn | ForEach-Object { [pscustomobject]@{ HotFixID = 'KB1'; InstalledOn = $_ } }) } }
}
# Instances as the shell gives them: the raw text in CimInstanceProperties
# (CIM) or Properties (System.Management), and InstalledOn from the shell's
# own type data, which reads that text month-first (mocks.ps1).
Add-Type -TypeDefinition 'public class VLWmiInstance { public System.Collections.Hashtable CimInstanceProperties; public System.Collections.Hashtable Properties; }'
function CoveredFixes([bool]$Cim, [string[]]$InstalledOn) {
    $fixes = foreach ($text in $InstalledOn) {
        $i = New-Object VLWmiInstance
        $raw = @{ InstalledOn = @{ Value = $text } }
        if ($Cim) { $i.CimInstanceProperties = $raw } else { $i.Properties = $raw }
        $i
    }
    return @{ Cim = $Cim; Classes = @{ 'Win32_QuickFixEngineering' = @($fixes) } }
}
$inv = [cultureinfo]::InvariantCulture
$today = (Get-Date).Date
# Read month-first, 05/02/2024 would be 2 May.
$sinceFeb5 = [int][math]::Floor(((Get-Date) - (D '2024-02-05')).TotalDays)
$runs = @(
    @{ Name = 'a day-first machine whatever the culture: 25/12/2019 proves the order, the newest 10 days ago'
        Fixture = (Fixes @('25/12/2019', $today.AddDays(-10).ToString('dd/MM/yyyy', $inv), $today.AddDays(-40).ToString('dd/MM/yyyy', $inv))); Days = 10 }
    @{ Name = 'a machine writing its own short dates, the newest 3 days ago'
        Fixture = (Fixes @($today.AddDays(-40).ToString('d'), $today.AddDays(-3).ToString('d'))); Days = 3 }
    @{ Name = 'CIM instances of a day-first machine: the raw texts, not the type data''s month-first InstalledOn'
        Fixture = (CoveredFixes $true @('25/12/2019', '05/02/2024')); Days = $sinceFeb5 }
    @{ Name = 'System.Management objects of a day-first machine: the raw texts, not the type data''s month-first InstalledOn'
        Fixture = (CoveredFixes $false @('25/12/2019', '05/02/2024')); Days = $sinceFeb5 }
)
foreach ($r in $runs) {
    $run = Invoke-Collector $text (Merge-Fixture $base $r.Fixture)
    Test-Case "updDays: $($r.Name)" {
        Assert-WellFormedRun $run
        Assert-RecordPaths $run.Record ([ordered]@{ 'm.updDays' = "$($r.Days)" })
    }
}

Complete-Tests
