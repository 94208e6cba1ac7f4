# The script frame's shared functions, taken from the embedded script and
# run alone: the JSON writer (JStr, J), GB, ToDate, RefId, Q, Bound and Has.
param([Parameter(Mandatory = $true)][string]$Tool)

. (Join-Path $PSScriptRoot 'harness.ps1')

$defs = Get-ScriptFunctions (Get-CollectorScript $Tool)
foreach ($name in 'GB', 'R1', 'Has', 'Q', 'Left', 'Bound', 'ToDate', 'RefId', 'JStr', 'J') {
    if (-not $defs.ContainsKey($name)) { throw "the script defines no function $name" }
}
# A module of their own: not under this file's strict mode, and with a
# script scope of their own for $script:cim, $script:qerr and the bounds.
# Their clock, Get-Date, stands still here.
$frameText = "Set-StrictMode -Off`n" + (($defs.Values) -join "`n") + "`n`$script:cim = `$true`n`$script:qerr = `$false`n" +
    "`$script:vlBudget = 150`n`$script:vlLimit = 20`n`$script:vlNow = [datetime]::Now`nfunction Get-Date { `$script:vlNow }`n"
$frame = New-Module -Name VelmoraFrame -ScriptBlock ([scriptblock]::Create($frameText))
# $Budget: seconds to the deadline, on a clock that stands still.
function Set-FrameState([bool]$Cim, [double]$Budget = 150, [int]$Limit = 20) {
    & $frame { param($c, $b, $l)
        $script:cim = $c; $script:qerr = $false; $script:vlBudget = $b; $script:vlLimit = $l
        $script:vlStart = $script:vlNow.ToUniversalTime()
    } $Cim $Budget $Limit
}
Set-FrameState $true
function Get-QErr { & $frame { $script:qerr } }

# ---- JSON writer ----

Test-Case 'JStr: quote, backslash, controls, DEL and non-ASCII escaped; slash and printable ASCII kept' {
    $cases = @(
        @("x`"y\z`tÄ", '"x\"y\\z\u0009\u00c4"'),
        @("a`nb`r", '"a\u000ab\u000d"'),
        @([string][char]0x7f, '"\u007f"'),
        @([string][char]0x1f, '"\u001f"'),
        @('é', '"\u00e9"'),
        @([char]::ConvertFromUtf32(0x1F600), '"\ud83d\ude00"'),
        @(' ~/', '" ~/"'),
        @('', '""'),
        @($null, '""'),
        @(123, '"123"')
    )
    foreach ($c in $cases) { Assert-Equal $c[1] (JStr $c[0]) "JStr of $(Format-Value $c[0])" }
}

Test-Case 'J: each kind of value by its rule' {
    $date = New-Object DateTime 2024, 1, 31, 13, 45, 0
    $list = New-Object System.Collections.ArrayList
    [void]$list.Add(@{})
    $cases = @(
        @({ $null }, 'null'),
        @({ $true }, 'true'),
        @({ $false }, 'false'),
        @({ 'a"b' }, '"a\"b"'),
        @({ [char]'q' }, '"q"'),
        @({ @{} }, '{}'),
        @({ , @() }, '[]'),
        @({ , @(@{}) }, '[{}]'),
        @({ , $list }, '[{}]'),
        @({ @{ a = 1 } }, '{"a":1}'),
        @({ @{ 'k"' = 'é' } }, '{"k\"":"\u00e9"}'),
        @({ @{ l = @(1, 'a', $null, $true, 2.5) } }, '{"l":[1,"a",null,true,2.5]}'),
        @({ [double]::NaN }, 'null'),
        @({ [double]::PositiveInfinity }, 'null'),
        @({ [double]::NegativeInfinity }, 'null'),
        @({ [single]::NaN }, 'null'),
        @({ 0.1 }, '0.1'),
        @({ 15.9 }, '15.9'),
        @({ [double]0 }, '0'),
        @({ 1e21 }, '1E+21'),
        @({ 1e-5 }, '1E-05'),
        @({ [single]1.5 }, '1.5'),
        @({ [int64]5 }, '5'),
        @({ [int]-7 }, '-7'),
        @({ [int16]-300 }, '-300'),
        @({ [uint16]65535 }, '65535'),
        @({ [uint32]4294967295 }, '4294967295'),
        @({ [uint64]::MaxValue }, '18446744073709551615'),
        @({ [int64]9007199254740993 }, '9007199254740993'),
        @({ [byte]200 }, '200'),
        @({ [sbyte]-3 }, '-3'),
        @({ [decimal]::Parse('2.50', [cultureinfo]::InvariantCulture) }, '2.50'),
        @({ $date }, ('"' + "$date" + '"')),
        @({ [DayOfWeek]::Friday }, '"Friday"'),
        @({ [guid]'0f8fad5b-d9cb-469f-a165-70867728950e' }, '"0f8fad5b-d9cb-469f-a165-70867728950e"')
    )
    foreach ($c in $cases) {
        $v = & $c[0]
        Assert-Equal $c[1] (J $v) "J of { $($c[0].ToString().Trim()) }"
    }
}

Test-Case 'J: a record with several keys has no white space and parses back' {
    $text = J @{ s = 'a b'; n = 1.5; l = @(1, @{ x = $null }); e = @{}; b = $false }
    Assert-True ($text -notmatch '\s(?=(?:[^"]*"[^"]*")*[^"]*$)') "white space outside texts in $text"
    Assert-Json '{"s":"a b","n":1.5,"l":[1,{"x":null}],"e":{},"b":false}' $text 'parsed text'
}

Test-Case 'J: entries already written as JSON (a job''s values) stand in for their keys, at the top level only' {
    Assert-Equal '{"a":[1,2]}' (J @{ a = 'x' } @{ a = '[1,2]' }) 'a key with a written entry'
    Assert-Equal '{"b":"x"}' (J @{ b = 'x' } @{ a = '[1,2]' }) 'a key without one'
    Assert-Equal '[{"a":"x"}]' (J @(@{ a = 'x' }) @{ a = '1' }) 'a dictionary inside a list'
}

# ---- R1, GB ----

# R1 stands in for [math]::Round(x, 1), which ConstrainedLanguage refuses:
# the same answer for midpoints, near-midpoints, negatives and large values.
Test-Case 'R1: the same as [math]::Round(x, 1) for every value tried' {
    $values = @(0, 0.05, 0.15, 0.25, 0.35, 2.25, 2.35, 27.85, 44.95, 1.45, -0.05, -2.25, 931.5, 476.94999999999993, 1e12 + 0.05, 123456.789)
    $values += @(1..400 | ForEach-Object { $_ / 20 })
    $values += @(2731..3300 | ForEach-Object { $_ / 10 - 273.15 })
    $random = New-Object System.Random 19
    $values += @(1..500 | ForEach-Object { $random.NextDouble() * 5000 })
    foreach ($v in $values) { Assert-Equal ([math]::Round([double]$v, 1)) (R1 $v) "R1 of $v" }
}


Test-Case 'GB: bytes to GiB with one decimal, midpoints to the even digit, 0 and missing give null' {
    $cases = @(
        @(0, $null), @($null, $null), @('', $null), @([uint64]0, $null),
        @(1073741824, [double]1), @(1610612736, [double]1.5),
        @(2415919104, [double]2.2), @(2684354560, [double]2.5),
        @(512110190592, [double]476.9), @([uint64]1000204886016, [double]931.5),
        @('1073741824', [double]1)
    )
    foreach ($c in $cases) { Assert-Equal $c[1] (GB $c[0]) "GB of $(Format-Value $c[0])" }
}

# ---- ToDate ----

Test-Case 'ToDate: WMI date texts with their offsets become local date-times' {
    $utc = [System.DateTimeKind]::Utc
    $cases = @(
        @('20240131000000.000000+060', (New-Object DateTime 2024, 1, 30, 23, 0, 0, $utc)),
        @('20240131000000.000000-300', (New-Object DateTime 2024, 1, 31, 5, 0, 0, $utc)),
        @('20240131000000.000000+000', (New-Object DateTime 2024, 1, 31, 0, 0, 0, $utc)),
        @('20240131123456', (New-Object DateTime 2024, 1, 31, 12, 34, 56, $utc)),
        @('20240131123456.5', (New-Object DateTime 2024, 1, 31, 12, 34, 56, $utc))
    )
    foreach ($c in $cases) {
        $d = ToDate $c[0]
        Assert-True ($d -is [datetime]) "ToDate '$($c[0])' gave $(Format-Value $d)"
        Assert-Equal ([System.DateTimeKind]::Local) $d.Kind "kind of ToDate '$($c[0])'"
        Assert-Equal $c[1] $d.ToUniversalTime() "ToDate '$($c[0])' in UTC"
    }
}

Test-Case 'ToDate: a date-time passes unchanged; null and malformed texts give null' {
    $cim = New-Object DateTime 2023, 3, 1, 8, 0, 0, ([System.DateTimeKind]::Local)
    $same = ToDate $cim
    Assert-Equal $cim $same 'date-time value'
    Assert-Equal $cim.Kind $same.Kind 'its kind'
    foreach ($bad in @($null, '', '20240131', '2024013100000a.000000+000', '20241331000000.000000+000', '20240131250000.000000+000', 'x20240131000000')) {
        Assert-Equal $null (ToDate $bad) "ToDate of $(Format-Value $bad)"
    }
}

# ---- RefId ----

# Key names in object paths are case-blind: Wine writes DeviceId.
Test-Case 'RefId: DeviceID from an object path text (key in any letter case) or a reference object' {
    $cases = @(
        @($null, ''),
        @('\\PC\root\cimv2:Win32_DiskPartition.DeviceID="Disk #0, Partition #1"', 'Disk #0, Partition #1'),
        @('\\PC\root\cimv2:Win32_LogicalDisk.DeviceID="C:"', 'C:'),
        @('\\WINE\root\cimv2:Win32_DiskPartition.DeviceId="Disk #0, Partition #0"', 'Disk #0, Partition #0'),
        @('\\PC\root\cimv2:Win32_LogicalDisk.DEVICEID="C:"', 'C:'),
        @('\\PC\root\cimv2:Win32_LogicalDisk.deviceid="i:"', 'i:'),
        @('\\PC\root\cimv2:Win32_DiskPartition.Name="Disk #0"', ''),
        @('', ''),
        @(([pscustomobject]@{ DeviceID = 'D:' }), 'D:'),
        @(([pscustomobject]@{ DeviceID = $null }), '')
    )
    foreach ($c in $cases) { Assert-Equal $c[1] (RefId $c[0]) "RefId of $(Format-Value $c[0])" }
}

# ---- Q, Bound and Has ----

$global:VLQCalls = New-Object System.Collections.ArrayList
$global:VLQClasses = @{
    'Win32_One' = @([pscustomobject]@{ N = 1 })
    'Win32_Two' = @([pscustomobject]@{ N = 1 }, [pscustomobject]@{ N = 2 })
    'Win32_None' = @()
    'root/wmi:Wmi_Thing' = @([pscustomobject]@{ N = 3 })
    'root\cimv2\Security\MicrosoftTpm:Win32_Tpm' = @([pscustomobject]@{ N = 4 })
    'root\cimv2:SELECT * FROM Win32_One' = @([pscustomobject]@{ N = 1 })
    'root\cimv2:SELECT * FROM Win32_Two' = @([pscustomobject]@{ N = 1 }, [pscustomobject]@{ N = 2 })
    'root\cimv2:SELECT * FROM Win32_None' = @()
    'root\cimv2:SELECT * FROM Win32_One WHERE N = 1' = @([pscustomobject]@{ N = 1 })
    'root\cimv2\Security\MicrosoftTpm:SELECT * FROM Win32_Tpm' = @([pscustomobject]@{ N = 4 })
}
# What Get-CimInstance throws instead of answering, when set.
$global:VLCimThrows = $null
function global:VLAnswer($kind, $class, $ns, $filter, $ea, $timeout) {
    [void]$VLQCalls.Add("$kind $class ns=$ns filter=$filter ea=$ea timeout=$timeout")
    if ($global:VLCimThrows) { throw $global:VLCimThrows }
    $key = $class
    if ($ns) { $key = "${ns}:$class" }
    if (-not $VLQClasses.ContainsKey($key)) {
        Write-Error -Exception ([Microsoft.Management.Infrastructure.CimException]::new("Invalid class $class")) -ErrorAction $ea
        return
    }
    foreach ($i in $VLQClasses[$key]) { $i }
}
function global:Get-CimInstance {
    [CmdletBinding()] param([string]$ClassName, [string]$Namespace, [string]$Filter, [uint32]$OperationTimeoutSec)
    VLAnswer 'cim' $ClassName $Namespace $Filter $PSBoundParameters['ErrorAction'] $PSBoundParameters['OperationTimeoutSec']
}
# The WMI searcher: its answer throws for an unknown class, as
# System.Management's does (there as the shell enumerates it).
function global:New-Object {
    param([Parameter(Position = 0)][string]$TypeName, [Parameter(Position = 1)][object[]]$ArgumentList)
    if ($TypeName -eq 'System.Management.EnumerationOptions') { return [pscustomobject]@{ Timeout = [TimeSpan]::MaxValue; ReturnImmediately = $false; Rewindable = $true } }
    if ($TypeName -ne 'System.Management.ManagementObjectSearcher') {
        if ($null -eq $ArgumentList) { return Microsoft.PowerShell.Utility\New-Object -TypeName $TypeName }
        return Microsoft.PowerShell.Utility\New-Object -TypeName $TypeName -ArgumentList $ArgumentList
    }
    $scope, $query, $options = $ArgumentList
    $o = $options
    [void]$VLQCalls.Add("wmi $scope $query timeout=$($o.Timeout.TotalSeconds) immediately=$($o.ReturnImmediately) rewindable=$($o.Rewindable)")
    $key = "${scope}:$query"
    $searcher = [pscustomobject]@{ Key = $key }
    Add-Member -InputObject $searcher -MemberType ScriptMethod -Name Get -Value {
        if (-not $VLQClasses.ContainsKey($this.Key)) { throw 'Invalid class' }
        , [object[]]@($VLQClasses[$this.Key])
    }
    $searcher
}

Test-Case 'Q with CIM: the three call forms, each with -ErrorAction Stop and the time bound' {
    Set-FrameState $true
    $VLQCalls.Clear()
    Assert-Equal 2 @(Q 'Win32_Two').Count 'instances of Win32_Two'
    Assert-Equal 1 @(Q 'Wmi_Thing' 'root/wmi' 'N = 1').Count 'instances of root/wmi Wmi_Thing'
    Assert-Equal 1 @(Q 'Win32_One' $null "Name LIKE 'x%'").Count 'instances of Win32_One'
    Assert-Equal ("cim Win32_Two ns= filter= ea=Stop timeout=20|cim Wmi_Thing ns=root/wmi filter= ea=Stop timeout=20|" +
        "cim Win32_One ns= filter=Name LIKE 'x%' ea=Stop timeout=20") ($VLQCalls -join '|') 'calls (a namespace takes no filter)'
}

Test-Case 'Q with WMI: a searcher with a time-out on each instance; slashes in the namespace become backslashes' {
    Set-FrameState $false
    $VLQCalls.Clear()
    Assert-Equal 4 @(Q 'Win32_Tpm' 'root/cimv2/Security/MicrosoftTpm')[0].N 'instance'
    Assert-Equal 1 @(Q 'Win32_One' $null 'N = 1').Count 'filtered instances'
    Assert-Equal 2 @(Q 'Win32_Two').Count 'instances of Win32_Two'
    Assert-Equal ('wmi root\cimv2\Security\MicrosoftTpm SELECT * FROM Win32_Tpm timeout=20 immediately=True rewindable=False|' +
        'wmi root\cimv2 SELECT * FROM Win32_One WHERE N = 1 timeout=20 immediately=True rewindable=False|' +
        'wmi root\cimv2 SELECT * FROM Win32_Two timeout=20 immediately=True rewindable=False') ($VLQCalls -join '|') 'searchers'
}

Test-Case 'Q: a failing query gives an empty array and qerr; none found leaves qerr false; each call resets it' {
    foreach ($cim in $true, $false) {
        Set-FrameState $cim
        $r = @(Q 'Win32_Missing')
        Assert-Equal 0 $r.Count "instances of a missing class (cim $cim)"
        Assert-Equal $true (Get-QErr) "qerr after a missing class (cim $cim)"
        $r = @(Q 'Win32_None')
        Assert-Equal 0 $r.Count "instances of an empty class (cim $cim)"
        Assert-Equal $false (Get-QErr) "qerr after an empty class (cim $cim)"
        [void](Q 'Win32_Missing')
        $r = @(Q 'Win32_One')
        Assert-Equal 1 $r.Count "one instance (cim $cim)"
        Assert-Equal $false (Get-QErr) "qerr after a good query that follows a failed one (cim $cim)"
    }
}

# CIM reports its ordinary failures (no such class, access denied, a
# time-out) as CimException; any other failure is the CIM layer itself.
Test-Case 'Q with CIM: a failure of the CIM layer itself sends that query and every later one down the WMI route' {
    $cim = [Microsoft.Management.Infrastructure.CimException]
    $cases = @(
        @('a CimException (access denied)', { $cim::new('Access denied') }, $false),
        @('a CimException inside another exception', { [System.Management.Automation.RuntimeException]::new('failed', $cim::new('Timed out')) }, $false),
        @('a type that cannot initialise over a missing native library', {
                [TypeInitializationException]::new('Microsoft.Management.Infrastructure.Native.ApplicationMethods', [DllNotFoundException]::new('mi.dll')) }, $true),
        @('a missing native library', { [DllNotFoundException]::new('mi.dll') }, $true),
        @('a missing assembly', { [System.IO.FileNotFoundException]::new('Microsoft.Management.Infrastructure') }, $true)
    )
    foreach ($c in $cases) {
        Set-FrameState $true
        $VLQCalls.Clear()
        $global:VLCimThrows = & $c[1]
        try { $first = @(Q 'Win32_One'); $firstErr = Get-QErr } finally { $global:VLCimThrows = $null }
        $second = @(Q 'Win32_Two')
        $routes = @($VLQCalls | ForEach-Object { $_.Split(' ')[0..1] -join ' ' }) -join ', '
        if ($c[2]) {
            Assert-Equal 1 $first.Count "instances after $($c[0])"
            Assert-Equal $false $firstErr "qerr after $($c[0])"
            Assert-Equal 'cim Win32_One, wmi root\cimv2, wmi root\cimv2' $routes "queries after $($c[0])"
        } else {
            Assert-Equal 0 $first.Count "instances after $($c[0])"
            Assert-Equal $true $firstErr "qerr after $($c[0])"
            Assert-Equal 'cim Win32_One, cim Win32_Two' $routes "queries after $($c[0])"
        }
        Assert-Equal 2 $second.Count "instances of the next query after $($c[0])"
    }
}

Test-Case 'Q after the deadline: nothing is asked, the result is empty and qerr is set' {
    foreach ($cim in $true, $false) {
        Set-FrameState $cim -Budget -1
        $VLQCalls.Clear()
        Assert-Equal 0 @(Q 'Win32_One').Count "instances (cim $cim)"
        Assert-Equal $true (Get-QErr) "qerr (cim $cim)"
        Assert-Equal 0 $VLQCalls.Count "queries made (cim $cim)"
    }
}

Test-Case 'Bound: the limit, or the seconds left rounded up when fewer, at least 1' {
    $cases = @(@(150, 20, 20), @(12.1, 20, 13), @(13, 20, 13), @(0.2, 20, 1), @(-5, 20, 1), @(150, 3, 3))
    foreach ($c in $cases) {
        Set-FrameState $true -Budget $c[0] -Limit $c[1]
        Assert-Equal $c[2] (& $frame { Bound }) "Bound with $($c[0]) s left and a limit of $($c[1]) s"
    }
}

Test-Case 'Has: true for a command that exists, false otherwise' {
    Assert-Equal $true (Has 'Get-Date') 'Has Get-Date'
    Assert-Equal $false (Has 'Get-VelmoraNoSuchCommand') 'Has of a missing command'
}

Complete-Tests
