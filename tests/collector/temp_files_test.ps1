# The collector's temporary files, in a TEMP folder of the test's own: the
# real drive test (write, flush, read back, delete) and the battery report
# with powercfg.exe's messages beside it, each deleted on every path.
param([Parameter(Mandatory = $true)][string]$Tool)

. (Join-Path $PSScriptRoot 'harness.ps1')

$text = Get-CollectorScript $Tool
$base = Read-Fixture 'all_fail'
$sep = [regex]::Escape([string][System.IO.Path]::DirectorySeparatorChar)
$speedName = '^vl-speed-[0-9a-f]{32}\.tmp$'
$writeArgs = 'CreateNew\|Write\|None\|4096\|WriteThrough$'
$readArgs = 'Open\|Read\|None\|1\|536870912$'

function Get-Opened($Run) {
    return @($Run.Streams | ForEach-Object { $_.Split('|')[0] } | Sort-Object -Unique)
}

$real = Invoke-Collector $text (Merge-Fixture $base @{ Drive = 'real' }) -WatchTemp
Write-Host ("real drive test: diskW {0}, diskR {1}, the script took {2:N2} s" -f $real.Record.m['diskW'], $real.Record.m['diskR'], $real.Seconds)

Test-Case 'real drive test: one vl-speed file made in TEMP, and deleted' {
    Assert-WellFormedRun $real
    $made = @($real.Created | Where-Object { $_ -like 'vl-speed-*' })
    Assert-Equal 1 $made.Count "drive-test files created (created: $($real.Created -join ', '))"
    Assert-True ($made[0] -match $speedName) "file name $($made[0]) is not vl-speed-<32 hex digits>.tmp"
}

Test-Case 'real drive test: the write figure is a whole number of MiB/s' {
    $w = $real.Record.m['diskW']
    Assert-True ($w -is [long] -and $w -gt 0) "diskW is $(Format-Value $w)"
    # The read-back bypasses the cache; a file system that refuses that
    # (tmpfs) leaves diskR out, which is allowed.
    $r = $real.Record.m['diskR']
    Assert-True ($null -eq $r -or ($r -is [long] -and $r -gt 0)) "diskR is $(Format-Value $r)"
}

$realConstrained = Invoke-Collector $text (Merge-Fixture $base @{ Drive = 'real' }) -WatchTemp -Constrained
Test-Case 'drive test in ConstrainedLanguage mode, which refuses its file stream: no figure, no file made' {
    Assert-WellFormedRun $realConstrained
    Assert-RecordPaths $realConstrained.Record ([ordered]@{ 'm.diskW' = $null; 'm.diskR' = $null })
    Assert-Equal 0 $realConstrained.Streams.Count 'streams opened'
    Assert-Equal '' (@($realConstrained.Created | Where-Object { $_ -like 'vl-speed-*' }) -join ', ') 'drive-test files created'
}

$noFlush = Invoke-Collector $text (Merge-Fixture $base @{ Drive = 'no-flush' }) -WatchTemp
Test-Case 'drive test without Flush(bool), as under PowerShell 2.0: Flush() instead, the write figure, the file is deleted' {
    Assert-WellFormedRun $noFlush
    Assert-True ($noFlush.Record.m['diskW'] -is [long]) "diskW is $(Format-Value $noFlush.Record.m['diskW'])"
    # The stand-in writes nothing, so the read-back finds an empty file.
    Assert-RecordPaths $noFlush.Record ([ordered]@{ 'm.diskR' = $null })
    Assert-Equal 2 $noFlush.Streams.Count 'streams opened (the write, then the read-back)'
    Assert-True ($noFlush.Streams[0] -match ('^' + [regex]::Escape($noFlush.Temp) + $sep + 'vl-speed-[0-9a-f]{32}\.tmp\|' + $writeArgs)) "write stream: $($noFlush.Streams[0])"
    Assert-Equal 1 @($noFlush.Created | Where-Object { $_ -match $speedName }).Count 'drive-test files created'
}

$readFails = Invoke-Collector $text (Merge-Fixture $base @{ Drive = 'read-fails' })
Test-Case 'drive test whose read-back cannot open: diskW stays, no diskR, the file is deleted' {
    Assert-WellFormedRun $readFails
    Assert-True ($readFails.Record.m['diskW'] -is [long]) "diskW is $(Format-Value $readFails.Record.m['diskW'])"
    Assert-RecordPaths $readFails.Record ([ordered]@{ 'm.diskR' = $null })
    Assert-Equal 2 $readFails.Streams.Count 'streams opened'
    Assert-True ($readFails.Streams[0] -match $writeArgs) "write stream: $($readFails.Streams[0])"
    Assert-True ($readFails.Streams[1] -match $readArgs) "read stream (no buffering, 0x20000000): $($readFails.Streams[1])"
    Assert-Equal 1 @(Get-Opened $readFails).Count 'files opened (the read opens the written one)'
}

$cannot = Invoke-Collector $text (Merge-Fixture $base @{ Drive = 'off' })
Test-Case 'drive test that cannot create its file: no figure, nothing left' {
    Assert-WellFormedRun $cannot
    Assert-RecordPaths $cannot.Record ([ordered]@{ 'm.diskW' = $null; 'm.diskR' = $null })
}

$battery = @{
    'Win32_Battery' = [pscustomobject]@{ EstimatedChargeRemaining = [uint16]90 }
    'root/wmi:BatteryStaticData' = [pscustomobject]@{ DesignedCapacity = [uint32]0 }
}
$report = '<BatteryReport><Batteries><Battery><DesignCapacity>45000</DesignCapacity><FullChargeCapacity>40000</FullChargeCapacity><CycleCount>3</CycleCount></Battery></Batteries></BatteryReport>'
# The report and the file powercfg.exe's standard output goes to, named
# alike: vl-bat-<GUID>.xml and .txt.
function Assert-BatteryFiles($Run) {
    $made = @($Run.Created | Where-Object { $_ -like 'vl-bat-*' } | Sort-Object)
    Assert-Equal 2 $made.Count "report files created (created: $($Run.Created -join ', '))"
    Assert-True ($made[0] -match '^vl-bat-([0-9a-f]{32})\.txt$') "file name $($made[0]) is not vl-bat-<32 hex digits>.txt"
    Assert-Equal "vl-bat-$($matches[1]).xml" $made[1] 'the report beside it'
}

$bat = Invoke-Collector $text (Merge-Fixture $base @{ Classes = $battery; BatteryReport = $report }) -WatchTemp
Test-Case 'battery report: written into TEMP as vl-bat-<GUID>.xml, powercfg.exe''s messages beside it in .txt, read, and both deleted' {
    Assert-WellFormedRun $bat
    Assert-RecordPaths $bat.Record ([ordered]@{ bat = '{"design":45000,"full":40000,"cycles":3,"charge":90}' })
    Assert-BatteryFiles $bat
}

$batConstrained = Invoke-Collector $text (Merge-Fixture $base @{ Classes = $battery; BatteryReport = $report }) -WatchTemp -Constrained
Test-Case 'battery report in ConstrainedLanguage mode: made, read and deleted as in FullLanguage' {
    Assert-ConstrainedTwin $bat $batConstrained
    Assert-BatteryFiles $batConstrained
}

$batFails = Invoke-Collector $text (Merge-Fixture $base @{ Classes = $battery; BatteryReport = $report; PowercfgFails = $true }) -WatchTemp
Test-Case 'battery report: a powercfg.exe failure after writing still leaves no file' {
    Assert-WellFormedRun $batFails
    Assert-BatteryFiles $batFails
}

# Ended after its bound: the files it had made go too.
$batHung = Invoke-Collector $text (Merge-Fixture $base @{ Classes = $battery; BatteryReport = $report; Hung = @('powercfg.exe') }) -WatchTemp
Test-Case 'battery report: a powercfg.exe that never ends is stopped, and leaves no file' {
    Assert-WellFormedRun $batHung
    Assert-Equal 'powercfg.exe' ($batHung.Kills -join ' ') 'programs ended'
    Assert-BatteryFiles $batHung
}

Complete-Tests
