# Whole runs of the collector script on three mocked machines, each record
# compared with the expected one (parsed, so key order does not count).
# CTest runs it with TZ set to a zone west of UTC (see CMakeLists.txt): the
# Windows 7 firmware date of 1 January 2020 00:00 UTC then falls in 2019.
param([Parameter(Mandatory = $true)][string]$Tool)

. (Join-Path $PSScriptRoot 'harness.ps1')

$text = Get-CollectorScript $Tool
$stepMarkers = @(Get-CollectorSteps $Tool | ForEach-Object { "VL-STEP $_" }) -join ' | '

function Assert-NoBait($Run) {
    $found = [regex]::Matches($Run.Text, 'BAIT-[A-Z-]+') | ForEach-Object { $_.Value } | Sort-Object -Unique
    if ($found) { throw "the record holds values it must never read: $($found -join ', ')" }
}

function Get-CallLines($Run, [string]$Pattern) {
    return @($Run.Calls | Where-Object { $_ -like $Pattern })
}

$w11 = Invoke-Collector $text (Read-Fixture 'win11_laptop')
Write-Host ("Windows 11 laptop: the script took {0:N2} s under the mocks" -f $w11.Seconds)

Test-Case 'Windows 11 laptop: one well-formed record, nothing else, no file left' { Assert-WellFormedRun $w11 }
Test-Case 'Windows 11 laptop: record as expected' { Assert-Json (Read-Expected 'win11_laptop') $w11.Record 'record' }
Test-Case 'Windows 11 laptop: no serial number, name, label or product name in the record' { Assert-NoBait $w11 }
Test-Case 'Windows 11 laptop: battery report asked once, from the powercfg.exe on PATH, into TEMP, the path quoted' {
    Assert-Equal 1 $w11.Powercfg.Count 'powercfg.exe runs'
    $file, $arguments = "$($w11.Powercfg[0])".Split('|')
    Assert-Equal 'C:\Windows\system32\powercfg.exe' $file 'program started'
    $expected = '^/batteryreport /xml /output "' + [regex]::Escape($w11.Temp + [System.IO.Path]::DirectorySeparatorChar) + 'vl-bat-[0-9a-f]{32}\.xml"$'
    Assert-True ($arguments -match $expected) "arguments '$arguments' are not /batteryreport /xml /output `"TEMP\vl-bat-<32 hex digits>.xml`""
    Assert-Equal 0 $w11.Kills.Count 'programs ended by the script'
}
Test-Case 'Windows 11 laptop: a progress line on standard error at the start of each section, in order' {
    Assert-Equal $stepMarkers ($w11.Markers -join ' | ') 'standard error'
}
Test-Case 'Windows 11 laptop: three load readings with 900 ms between them' {
    Assert-Equal '900 900' ($w11.Sleeps -join ' ') 'waits'
    Assert-Equal 4 (@(Get-CallLines $w11 'cim Win32_Processor *').Count) 'Win32_Processor queries (inventory and three readings)'
}
Test-Case 'Windows 11 laptop: CIM only, and the Storage commands build the letter map' {
    Assert-Equal 0 (@(Get-CallLines $w11 'wmi *').Count) 'Get-WmiObject calls'
    Assert-Equal 0 (@(Get-CallLines $w11 '* Win32_LogicalDiskToPartition *').Count) 'WMI letter-map queries'
}

if ([TimeZoneInfo]::Local.BaseUtcOffset -ge [TimeSpan]::Zero) {
    Write-Host "note: the local time zone ($([TimeZoneInfo]::Local.Id)) is not west of UTC, so the firmware year keeps its UTC year here"
}
$w7 = Invoke-Collector $text (Read-Fixture 'win7_desktop')
Write-Host ("Windows 7 desktop: the script took {0:N2} s under the mocks" -f $w7.Seconds)

Test-Case 'Windows 7 desktop: one well-formed record, nothing else, no file left' { Assert-WellFormedRun $w7 }
Test-Case 'Windows 7 desktop: record as expected' {
    $expected = Read-Expected 'win7_desktop'
    # Without a thread count the script takes the logical processors of this machine.
    $expected.cpu[0].threads = [Environment]::ProcessorCount
    # The firmware year is the local one.
    $expected.m.biosYear = [DateTime]::SpecifyKind([DateTime]'2020-01-01', [DateTimeKind]::Utc).ToLocalTime().Year
    Assert-Json $expected $w7.Record 'record'
}
Test-Case 'Windows 7 desktop: no serial number, name, label or product name in the record' { Assert-NoBait $w7 }
Test-Case 'Windows 7 desktop: WMI namespaces written with backslashes' {
    $ns = @($w7.Calls | Where-Object { $_ -match ' ns=(\S+)' } | ForEach-Object { ([regex]::Match($_, ' ns=(\S+)')).Groups[1].Value } | Sort-Object -Unique)
    Assert-Equal 'root\cimv2\Security\MicrosoftTpm root\SecurityCenter2 root\wmi' ($ns -join ' ') 'namespaces asked'
    Assert-Equal 0 (@(Get-CallLines $w7 'cim *').Count) 'Get-CimInstance calls'
}
Test-Case 'Windows 7 desktop: TPM device list asked with the WQL filter' {
    $pnp = @(Get-CallLines $w7 'wmi Win32_PnPEntity *')
    Assert-Equal 1 $pnp.Count 'Win32_PnPEntity queries'
    Assert-Equal "wmi Win32_PnPEntity ns= filter=Name LIKE 'Trusted Platform Module%' OR DeviceID LIKE 'ACPI\\MSFT0101%'" $pnp[0] 'query'
}
Test-Case 'Windows 7 desktop: no battery, so neither the battery classes nor powercfg.exe are asked' {
    Assert-Equal 0 $w7.Powercfg.Count 'powercfg.exe runs'
    Assert-Equal 0 (@(Get-CallLines $w7 '* Battery*ns=root*').Count) 'battery class queries'
}

$fail = Invoke-Collector $text (Read-Fixture 'all_fail')
Write-Host ("Machine where every source fails: the script took {0:N2} s under the mocks" -f $fail.Seconds)

Test-Case 'every source failing: the record is still printed, and nothing else' { Assert-WellFormedRun $fail }
Test-Case 'every source failing: empty values by the conventions' { Assert-Json (Read-Expected 'all_fail') $fail.Record 'record' }

# The same machines where Windows runs PowerShell in ConstrainedLanguage
# mode (Windows 8 and later: PowerShell 2.0 has no such mode).
# Where a session is switched by hand, no job can start and the sections
# run inline; where a system policy sets the mode, they run in a job.
$twins = @(
    @{ Name = 'Windows 11 laptop'; Fixture = (Read-Fixture 'win11_laptop'); Full = $w11; Route = 'inline'; Jobs = '' }
    @{ Name = 'every source failing'; Fixture = (Read-Fixture 'all_fail'); Full = $fail; Route = 'inline'; Jobs = '' }
    @{ Name = 'Windows 11 laptop'; Fixture = (Merge-Fixture (Read-Fixture 'win11_laptop') @{ PolicyJobs = $true }); Full = $w11
        Route = 'in a job'; Jobs = 'Start-Job' }
    @{ Name = 'Windows 11 laptop'; Fixture = (Merge-Fixture (Read-Fixture 'win11_laptop') @{ PolicyJobs = 'fails' }); Full = $w11
        Route = 'inline after a job that failed'; Jobs = 'Start-Job (fails)' }
)
foreach ($twin in $twins) {
    $run = Invoke-Collector $text $twin.Fixture -Constrained
    Write-Host ("{0}, constrained, the sections {1}: the script took {2:N2} s under the mocks" -f $twin.Name, $twin.Route, $run.Seconds)
    Test-Case "$($twin.Name), constrained, the sections $($twin.Route): the record of the FullLanguage run, without progress lines" {
        Assert-Equal $twin.Jobs (@($run.Calls | Where-Object { $_ -like 'Start-Job*' }) -join ', ') 'jobs started'
        $run.Calls = @($run.Calls | Where-Object { $_ -notlike 'Start-Job*' })
        Assert-ConstrainedTwin $twin.Full $run
    }
}

# The stand-ins in a constrained run are no more lenient than Windows:
# New-Object refuses what a ConstrainedLanguage runspace refuses, but not
# System.Management's searcher, whose answer the shell enumerates but whose
# enumerator the mode refuses; a registry key lists its value names in
# Property and refuses its methods.
$probe = @'
$r = @()
$searcher = @('root\cimv2', 'SELECT * FROM Win32_BIOS')
foreach ($t in @(@('System.Text.StringBuilder'), @('System.Collections.ArrayList'), @('System.Diagnostics.Stopwatch'), @('System.Diagnostics.Process'),
        @('System.IO.FileStream', ('x', 'CreateNew')), @('System.Random'), @('System.Management.EnumerationOptions'),
        @('System.Management.ManagementObjectSearcher', $searcher), @('System.Collections.Hashtable'), @('DateTime', (2020, 1, 2)))) {
    try {
        if ($t.Count -gt 1) { $null = New-Object $t[0] $t[1] } else { $null = New-Object $t[0] }
        $r += "$($t[0]) made"
    } catch { $r += "$($t[0]) refused" }
}
$rows = (New-Object System.Management.ManagementObjectSearcher $searcher).Get()
$r += 'rows ' + @($rows).Count
try { $null = $rows.GetEnumerator(); $r += 'GetEnumerator answered' } catch { $r += 'GetEnumerator refused' }
$k = Get-Item -LiteralPath 'HKLM:\SYSTEM\CurrentControlSet\Control\Session Manager\Power'
$r += 'Property ' + ($k.Property -join ',')
try { $null = $k.GetValueNames(); $r += 'GetValueNames answered' } catch { $r += 'GetValueNames refused' }
Write-Output ('"' + ($r -join '; ') + '"')
'@
$probed = Invoke-Collector $probe (Read-Fixture 'win11_laptop') -Constrained
Test-Case 'constrained: the stand-ins refuse what ConstrainedLanguage refuses, as Windows does' {
    Assert-Equal ('System.Text.StringBuilder refused; System.Collections.ArrayList refused; System.Diagnostics.Stopwatch refused; ' +
        'System.Diagnostics.Process refused; System.IO.FileStream refused; System.Random refused; System.Management.EnumerationOptions refused; ' +
        'System.Management.ManagementObjectSearcher made; System.Collections.Hashtable made; DateTime made; rows 1; GetEnumerator refused; Property HiberbootEnabled; GetValueNames refused') $probed.Record 'what the probe was given'
}

Complete-Tests
