# Shared helpers of the collector tests: named cases with plain failure
# messages, a JSON comparison that names the differing path, a runner that
# executes the collector script in a fresh runspace with the Windows
# commands replaced by the stand-ins of mocks.ps1, and one for programs.
#
# Each test file dot-sources this file, runs its cases and ends with
# Complete-Tests, which prints "N passed, N failed" and sets the exit status.

Set-StrictMode -Version 3.0
$ErrorActionPreference = 'Stop'
if ($PSVersionTable.PSVersion.Major -ge 7) { $PSStyle.OutputRendering = "PlainText" }

# CTest names the culture each run must be under (see CMakeLists.txt); a
# machine without the culture's data would silently test another one.
if ($env:VL_TEST_CULTURE -and [cultureinfo]::CurrentCulture.Name -ne $env:VL_TEST_CULTURE) {
    throw "the tests should run under the culture $env:VL_TEST_CULTURE but run under '$([cultureinfo]::CurrentCulture.Name)' (LC_ALL=$env:LC_ALL)"
}

$script:VLPassed = 0
$script:VLFailed = 0
$script:VLHere = $PSScriptRoot

# Runs one named case; an exception inside it (a failed assertion included)
# fails the case and the file goes on with the next one.
function Test-Case([string]$Name, [scriptblock]$Body) {
    try {
        & $Body
        $script:VLPassed++
        Write-Host "ok    $Name"
    } catch {
        $script:VLFailed++
        Write-Host "FAIL  $Name"
        foreach ($line in "$($_.Exception.Message)".Split("`n")) { Write-Host "        $line" }
    }
}

function Complete-Tests {
    Write-Host ''
    Write-Host "$($script:VLPassed) passed, $($script:VLFailed) failed"
    if ($script:VLFailed -gt 0 -or $script:VLPassed -eq 0) { exit 1 }
    exit 0
}

function Assert-Equal($Expected, $Actual, [string]$What) {
    $same = ($null -eq $Expected -and $null -eq $Actual) -or
            ($null -ne $Expected -and $null -ne $Actual -and $Expected.GetType() -eq $Actual.GetType() -and $Expected -ceq $Actual)
    if (-not $same) {
        throw "${What}: expected $(Format-Value $Expected), got $(Format-Value $Actual)"
    }
}

function Assert-True([bool]$Condition, [string]$What) {
    if (-not $Condition) { throw $What }
}

function Format-Value($v) {
    if ($null -eq $v) { return 'null' }
    if ($v -is [string]) { return "'$v' (text)" }
    return "$v ($($v.GetType().Name))"
}

# ---- JSON comparison ----

function ConvertFrom-JsonText([string]$Text) {
    return ConvertFrom-Json -InputObject $Text -AsHashtable -NoEnumerate -DateKind String
}

function Get-JsonKind($v) {
    if ($null -eq $v) { return 'null' }
    if ($v -is [bool]) { return 'boolean' }
    if ($v -is [string]) { return 'string' }
    if ($v -is [System.Collections.IDictionary]) { return 'object' }
    if ($v -is [System.Collections.IList]) { return 'array' }
    if ($v -is [long] -or $v -is [int] -or $v -is [double] -or $v -is [decimal] -or $v -is [System.Numerics.BigInteger]) { return 'number' }
    return $v.GetType().Name
}

function Format-Json($v) {
    if ($null -eq $v) { return 'null' }
    return (ConvertTo-Json -InputObject $v -Compress -Depth 20)
}

# The differences between two parsed JSON values, one line each, named by
# their path ("m.cpuLoad", "vols[1].dn"). Key order does not count.
function Compare-Json($Expected, $Actual, [string]$Path = '$') {
    $diffs = New-Object System.Collections.Generic.List[string]
    $ek = Get-JsonKind $Expected
    $ak = Get-JsonKind $Actual
    if ($ek -ne $ak) {
        $diffs.Add("${Path}: expected $ek $(Format-Json $Expected), got $ak $(Format-Json $Actual)")
        return $diffs
    }
    switch ($ek) {
        'object' {
            foreach ($k in $Expected.Keys) {
                if (-not $Actual.Contains($k)) { $diffs.Add("${Path}.${k}: missing (expected $(Format-Json $Expected[$k]))") }
                else { foreach ($d in (Compare-Json $Expected[$k] $Actual[$k] "$Path.$k")) { $diffs.Add($d) } }
            }
            foreach ($k in $Actual.Keys) {
                if (-not $Expected.Contains($k)) { $diffs.Add("${Path}.${k}: unexpected key with $(Format-Json $Actual[$k])") }
            }
        }
        'array' {
            if ($Expected.Count -ne $Actual.Count) {
                $diffs.Add("${Path}: expected $($Expected.Count) elements $(Format-Json $Expected), got $($Actual.Count) $(Format-Json $Actual)")
            } else {
                for ($i = 0; $i -lt $Expected.Count; $i++) {
                    foreach ($d in (Compare-Json $Expected[$i] $Actual[$i] "$Path[$i]")) { $diffs.Add($d) }
                }
            }
        }
        'number' { if ([double]$Expected -ne [double]$Actual) { $diffs.Add("${Path}: expected $Expected, got $Actual") } }
        'null' { }
        default { if ($Expected -cne $Actual) { $diffs.Add("${Path}: expected $(Format-Json $Expected), got $(Format-Json $Actual)") } }
    }
    return $diffs
}

function Assert-Json($Expected, $Actual, [string]$What) {
    if ($Expected -is [string]) { $Expected = ConvertFrom-JsonText $Expected }
    if ($Actual -is [string]) { $Actual = ConvertFrom-JsonText $Actual }
    $diffs = @(Compare-Json $Expected $Actual)
    if ($diffs.Count -gt 0) { throw "${What} differs:`n" + ($diffs -join "`n") }
}

# The value at a dotted path of a parsed record ("m.cpuLoad", "vols.0.dn");
# $null with Found false when a key on the way is missing.
function Get-JsonPath($Value, [string]$Path) {
    foreach ($part in $Path.Split('.')) {
        if ($Value -is [System.Collections.IDictionary]) {
            if (-not $Value.Contains($part)) { return @{ Found = $false; Value = $null } }
            $Value = $Value[$part]
        } elseif ($Value -is [System.Collections.IList] -and $part -match '^\d+$' -and [int]$part -lt $Value.Count) {
            $Value = $Value[[int]$part]
        } else {
            return @{ Found = $false; Value = $null }
        }
    }
    return @{ Found = $true; Value = $Value }
}

# Checks selected paths of a record: each value is the expected JSON text,
# or $null to demand that the key is absent.
function Assert-RecordPaths($Record, [System.Collections.IDictionary]$Checks) {
    $problems = New-Object System.Collections.Generic.List[string]
    foreach ($path in $Checks.Keys) {
        $got = Get-JsonPath $Record $path
        $want = $Checks[$path]
        if ($null -eq $want) {
            if ($got.Found) { $problems.Add("${path}: expected to be left out, got $(Format-Json $got.Value)") }
        } elseif (-not $got.Found) {
            $problems.Add("${path}: missing (expected $want)")
        } else {
            foreach ($d in (Compare-Json (ConvertFrom-JsonText $want) $got.Value $path)) { $problems.Add($d) }
        }
    }
    if ($problems.Count -gt 0) { throw ($problems -join "`n") }
}

# ---- The script under test ----

# The script exactly as the program embeds it, written out by the
# velmora_collector_text tool.
function Get-CollectorScript([string]$Tool) {
    $file = Join-Path ([System.IO.Path]::GetTempPath()) ("vl-script-" + [guid]::NewGuid().ToString('N') + '.ps1')
    try {
        & $Tool script $file
        if ($LASTEXITCODE -ne 0) { throw "velmora_collector_text failed with status $LASTEXITCODE" }
        return [System.IO.File]::ReadAllText($file, [System.Text.Encoding]::ASCII)
    } finally {
        Remove-Item -LiteralPath $file -Force -ErrorAction SilentlyContinue
    }
}

# The names of the collector's steps, in order, as the program knows them.
function Get-CollectorSteps([string]$Tool) {
    $steps = @(& $Tool steps)
    if ($LASTEXITCODE -ne 0 -or $steps.Count -eq 0) { throw "velmora_collector_text steps failed with status $LASTEXITCODE" }
    return $steps
}

# The script's functions (those of its sections' runspace included), for
# tests of the frame's helpers.
function Get-ScriptFunctions([string]$ScriptText) {
    $tokens = $null; $errors = $null
    $ast = [System.Management.Automation.Language.Parser]::ParseInput($ScriptText, [ref]$tokens, [ref]$errors)
    if ($errors.Count -gt 0) { throw "the script does not parse: $($errors[0].Message)" }
    $defs = @{}
    foreach ($f in $ast.FindAll({ param($n) $n -is [System.Management.Automation.Language.FunctionDefinitionAst] }, $true)) {
        $defs[$f.Name] = $f.Extent.Text
    }
    return $defs
}

# ---- Fixtures ----

function Read-Fixture([string]$Name) {
    $fx = & (Join-Path $script:VLHere "fixtures/$Name.ps1")
    return $fx
}

function Read-Expected([string]$Name) {
    return ConvertFrom-JsonText ([System.IO.File]::ReadAllText((Join-Path $script:VLHere "fixtures/$Name.json")))
}

# A copy of a fixture with some parts replaced. Classes, Registry and
# Commands are merged key by key (a $null value removes the key); other
# settings are replaced whole.
function Merge-Fixture([hashtable]$Base, [hashtable]$Change) {
    $fx = @{}
    foreach ($k in $Base.Keys) {
        $v = $Base[$k]
        if ($v -is [hashtable]) { $v = $v.Clone() }
        $fx[$k] = $v
    }
    foreach ($k in $Change.Keys) {
        if ($k -in 'Classes', 'Registry', 'Commands' -and $fx[$k] -is [hashtable]) {
            foreach ($inner in $Change[$k].Keys) {
                if ($null -eq $Change[$k][$inner]) { $fx[$k].Remove($inner) } else { $fx[$k][$inner] = $Change[$k][$inner] }
            }
        } else {
            $fx[$k] = $Change[$k]
        }
    }
    return $fx
}

# Settings every fixture has unless it says otherwise.
function Complete-Fixture([hashtable]$Fixture) {
    $defaults = @{
        Cim = $true; Classes = @{}; FailingClasses = @(); Registry = @{}; Commands = @{}
        FailingCommands = @(); Processes = @(); BatteryReport = $null; PowercfgFails = $false
        Drive = 'off'; SystemDrive = 'C:'; Hung = @(); Blocked = @(); CimBroken = $false
    }
    foreach ($k in $defaults.Keys) { if (-not $Fixture.ContainsKey($k)) { $Fixture[$k] = $defaults[$k] } }
    return $Fixture
}

$script:VLMocks = [System.IO.File]::ReadAllText((Join-Path $script:VLHere 'mocks.ps1'))

# The runspaces the script made for its sections since $Before: each one is
# waited for (a released source lets it end) and closed, so that none
# outlives its run.
function Close-ScriptRunspaces([int[]]$Before, [int]$Own) {
    foreach ($r in @(Get-Runspace | Where-Object { $Before -notcontains $_.Id -and $_.Id -ne $Own })) {
        $wait = [System.Diagnostics.Stopwatch]::StartNew()
        while ($r.RunspaceAvailability -eq 'Busy' -and $wait.Elapsed.TotalSeconds -lt 60) { Start-Sleep -Milliseconds 20 }
        $busy = $r.RunspaceAvailability -eq 'Busy'
        $r.Dispose()
        if ($busy) { throw "the script's runspace $($r.Id) still ran a minute after its sources were released" }
    }
}

# Where the runs get their TEMP folders: a memory file system where there is
# one, so that the real drive test (up to 256 MiB written through) is quick.
function Get-TempRoot {
    $shm = '/dev/shm'
    if ((Test-Path -LiteralPath $shm -PathType Container) -and (New-Object System.IO.DriveInfo $shm).AvailableFreeSpace -gt 1GB) { return $shm }
    return [System.IO.Path]::GetTempPath()
}
$script:VLTempRoot = Get-TempRoot

# Runs the collector script for one fixture in a fresh runspace, the way the
# launcher's shell runs it (its text as one input at the top level), with
# the stand-ins handed to it in the test-only preset vlTest. Returns what it printed (standard output, and the lines it wrote
# to standard error) and what the stand-ins saw. $Preset sets script
# variables first: vlBudget, vlLimit and vlWait, the script's time bounds.
# Sources that never return are released once the record is out.
# -Constrained runs it as Windows' application control does: the stand-ins
# load trusted (as Windows' own commands are), then the session switches to
# ConstrainedLanguage, so the script's text runs constrained; the stand-ins
# then refuse what the mode refuses.
function Invoke-Collector([string]$ScriptText, [hashtable]$Fixture, [switch]$WatchTemp, [hashtable]$Preset = @{}, [switch]$Constrained) {
    $fx = Complete-Fixture $Fixture
    if ($Constrained) {
        $fx = $fx.Clone()
        $fx.Constrained = $true
    }
    # (::new: a constrained run marks the shared $false, which New-Object
    # would then refuse.)
    $log = [hashtable]::Synchronized(@{ Release = [System.Threading.ManualResetEvent]::new($false) })
    $before = @(Get-Runspace | ForEach-Object { $_.Id })
    $temp = Join-Path $script:VLTempRoot ('vl-collector-test-' + [guid]::NewGuid().ToString('N'))
    [void](New-Item -ItemType Directory -Path $temp)
    $saved = @{ TEMP = $env:TEMP; SystemDrive = $env:SystemDrive }
    $rs = [runspacefactory]::CreateRunspace()
    $watcher = $null
    $watchId = 'vl-watch-' + [guid]::NewGuid().ToString('N')
    try {
        if ($WatchTemp) {
            # Every file created in TEMP during the run, deleted or not.
            $watcher = New-Object System.IO.FileSystemWatcher $temp
            $null = Register-ObjectEvent -InputObject $watcher -EventName Created -SourceIdentifier $watchId
            $watcher.EnableRaisingEvents = $true
        }
        $rs.Open()
        $rs.SessionStateProxy.SetVariable('vlTest', @{ Setup = $(if ($Constrained) { $null } else { $script:VLMocks }); StandIns = $script:VLMocks; Fixture = $fx; Log = $log })
        foreach ($k in $Preset.Keys) { $rs.SessionStateProxy.SetVariable($k, $Preset[$k]) }
        $ps = [powershell]::Create()
        $ps.Runspace = $rs
        if ($Constrained) {
            [void]$ps.AddScript($script:VLMocks, $false).Invoke()
            if ($ps.HadErrors) { throw "the stand-ins did not load: $($ps.Streams.Error | Select-Object -First 1)" }
            $ps.Commands.Clear()
            $rs.SessionStateProxy.LanguageMode = 'ConstrainedLanguage'
        }

        $env:TEMP = $temp
        $env:SystemDrive = $fx.SystemDrive
        [void]$ps.AddScript($ScriptText, $false)
        $watch = [System.Diagnostics.Stopwatch]::StartNew()
        $stderr = New-Object System.IO.StringWriter
        $savedError = [Console]::Error
        [Console]::SetError($stderr)
        try {
            $out = $ps.Invoke()
            $watch.Stop()
            [void]$log.Release.Set()
            Close-ScriptRunspaces $before $rs.Id
        } finally { [Console]::SetError($savedError) }
        if (-not $log.ContainsKey('Culture')) { throw "the stand-ins did not load in the script's runspace: $($ps.Streams.Error | Select-Object -First 1)" }
        if ($Constrained -and "$($rs.SessionStateProxy.LanguageMode)" -ne 'ConstrainedLanguage') { throw "the script ran in $($rs.SessionStateProxy.LanguageMode) mode" }
        if ($env:VL_TEST_CULTURE -and $log.Culture -ne $env:VL_TEST_CULTURE) { throw "the script ran under the culture '$($log.Culture)', not $env:VL_TEST_CULTURE" }

        $texts = @($out | ForEach-Object { if ($null -eq $_) { '<null>' } else { "$_" } })
        $other = @()
        foreach ($stream in 'Warning', 'Verbose', 'Information', 'Debug') {
            foreach ($item in $ps.Streams.$stream) { $other += "${stream}: $item" }
        }
        $created = @()
        if ($WatchTemp) {
            # Give the watcher's last events a moment to arrive.
            $null = Wait-Event -SourceIdentifier $watchId -Timeout 1
            $created = @(Get-Event -SourceIdentifier $watchId -ErrorAction SilentlyContinue | ForEach-Object { $_.SourceEventArgs.Name })
        }
        $errors = @($ps.Streams.Error | Select-Object -First 3 | ForEach-Object { "$_" })
        $record = $null
        if ($texts.Count -eq 1) { $record = ConvertFrom-JsonText $texts[0] }
        return @{
            Output = $texts
            Text = $(if ($texts.Count -eq 1) { $texts[0] } else { $null })
            Record = $record
            OtherStreams = $other
            Leftovers = @(Get-ChildItem -LiteralPath $temp -Force | ForEach-Object { $_.Name })
            Temp = $temp
            Calls = @($log.Calls)
            Sleeps = @($log.Sleeps)
            Powercfg = @($log.Powercfg)
            Launches = @($log.Launches)
            Streams = @($log.Streams)
            Seconds = $watch.Elapsed.TotalSeconds
            Errors = $errors
            Created = $created
            Markers = @($stderr.ToString().Split("`n") | ForEach-Object { $_.TrimEnd("`r") } | Where-Object { $_ -ne '' })
            Clock = [double]$log.Clock
            Starts = @($log.Starts)
            Unbounded = @($log.Unbounded)
            Kills = @($log.Kills)
        }
    } finally {
        if ($null -ne $watcher) {
            Unregister-Event -SourceIdentifier $watchId -ErrorAction SilentlyContinue
            Remove-Event -SourceIdentifier $watchId -ErrorAction SilentlyContinue
            $watcher.Dispose()
        }
        [void]$log.Release.Set()
        $rs.Dispose()
        foreach ($k in $saved.Keys) { [Environment]::SetEnvironmentVariable($k, $saved[$k]) }
        Remove-Item -LiteralPath $temp -Recurse -Force -ErrorAction SilentlyContinue
    }
}

# Runs a program with $InputText as its standard input (nothing: at once
# its end); returns its exit status and its standard output and error.
function Invoke-Process([string]$File, [string[]]$Arguments, [hashtable]$Environment = @{}, [int]$TimeoutSeconds = 120, [string]$InputText = '') {
    $psi = New-Object System.Diagnostics.ProcessStartInfo $File
    foreach ($a in $Arguments) { $psi.ArgumentList.Add($a) }
    foreach ($k in $Environment.Keys) { $psi.Environment[$k] = $Environment[$k] }
    $psi.UseShellExecute = $false
    $psi.RedirectStandardInput = $true
    $psi.RedirectStandardOutput = $true
    $psi.RedirectStandardError = $true
    $p = [System.Diagnostics.Process]::Start($psi)
    $out = $p.StandardOutput.ReadToEndAsync()
    $err = $p.StandardError.ReadToEndAsync()
    $p.StandardInput.Write($InputText)
    $p.StandardInput.Close()
    if (-not $p.WaitForExit($TimeoutSeconds * 1000)) {
        $p.Kill($true)
        throw "$File did not end within $TimeoutSeconds s"
    }
    $p.WaitForExit()
    return @{ Status = $p.ExitCode; Out = $out.Result; Err = $err.Result }
}

# The checks that hold for every run, whatever the machine: one line of
# output that is a JSON object with the thirteen keys, lists as arrays,
# plain ASCII without white space outside texts, nothing on the other
# streams but progress lines on standard error, every wait bounded, and no
# temporary file left behind.
function Assert-WellFormedRun($Run) {
    $problems = New-Object System.Collections.Generic.List[string]
    if ($Run.Output.Count -ne 1) {
        $problems.Add("expected exactly one output line, got $($Run.Output.Count): $($Run.Output -join ' | ')")
        if ($Run.Errors.Count -gt 0) { $problems.Add("first errors of the run: $($Run.Errors -join ' | ')") }
    } else {
        $text = $Run.Text
        if ($text -notmatch '^[\x20-\x7e]+$') { $problems.Add('the record holds characters outside printable ASCII') }
        $outside = $text -replace '"(?:[^"\\]|\\.)*"', '""'
        if ($outside -match '\s') { $problems.Add('the record holds white space outside its texts') }
        $keys = @('sys', 'os', 'cpu', 'ram', 'gpu', 'disks', 'vols', 'bat', 'sb', 'tpm', 'up', 'm', 'hw')
        $rec = $Run.Record
        $missing = @($keys | Where-Object { -not $rec.Contains($_) })
        $extra = @($rec.Keys | Where-Object { $_ -notin $keys })
        if ($missing.Count -gt 0) { $problems.Add("missing top-level keys: $($missing -join ', ')") }
        if ($extra.Count -gt 0) { $problems.Add("unexpected top-level keys: $($extra -join ', ')") }
        foreach ($list in 'cpu', 'gpu', 'disks', 'vols', 'sys.chassis', 'ram.sticks') {
            $v = Get-JsonPath $rec $list
            if (-not $v.Found -or $v.Value -isnot [System.Collections.IList]) { $problems.Add("$list is not written as a JSON array") }
        }
    }
    if ($Run.OtherStreams.Count -gt 0) { $problems.Add("the script wrote to other streams: $($Run.OtherStreams -join ' | ')") }
    $badMarkers = @($Run.Markers | Where-Object { $_ -cnotmatch '^VL-STEP [a-z][a-z-]*$' })
    if ($badMarkers.Count -gt 0) { $problems.Add("standard error holds other lines than progress: $($badMarkers -join ' | ')") }
    if ($Run.Unbounded.Count -gt 0) { $problems.Add("waits without a time bound: $($Run.Unbounded -join ', ')") }
    if ($Run.Leftovers.Count -gt 0) { $problems.Add("files left in TEMP: $($Run.Leftovers -join ', ')") }
    if ($problems.Count -gt 0) { throw ($problems -join "`n") }
}

# A constrained run (Invoke-Collector -Constrained) held to its
# FullLanguage twin: the same record but for the drive test's figures
# (ConstrainedLanguage refuses its file stream), the same sources asked in
# the same order, and no progress lines (the mode refuses [Console]).
function Assert-ConstrainedTwin($Full, $Constrained) {
    Assert-WellFormedRun $Constrained
    $want = ConvertFrom-JsonText $Full.Text
    foreach ($k in 'diskW', 'diskR') { [void]$want.m.Remove($k) }
    Assert-Json $want $Constrained.Record 'the constrained record'
    Assert-Equal '' ($Constrained.Markers -join ' | ') 'progress lines'
    Assert-Equal ($Full.Calls -join ' | ') ($Constrained.Calls -join ' | ') 'sources asked'
}
