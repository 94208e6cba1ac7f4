# The start of the sections' code (a runspace, a job or inline) and what
# every section uses: the preferences again (a runspace has its own), the
# tests' stand-ins, the deadline's clock, the health figures' table, and the
# shared functions. Everything here runs in ConstrainedLanguage mode too:
# cmdlets, core types and property reads only.
$ErrorActionPreference = 'SilentlyContinue'
$ProgressPreference = 'SilentlyContinue'
# Only the collector's tests set $vlTest: their stand-ins for Windows.
if ($vlTest.Setup) { . ([scriptblock]::Create($vlTest.Setup)) }
$script:vlStart = (Get-Date).ToUniversalTime()
$m = @{}

# One decimal, midpoint to even: what [math]::Round(x, 1) gives (the shell's
# cast to a whole number rounds to even), without [math].
function R1($x) {
    return ([double][int64]([double]$x * 10)) / 10
}

# Bytes to GB (2^30), one decimal; 0 and missing sizes give null.
function GB($b) {
    if (-not $b) { return $null }
    try { return R1 (([double]$b) / 1073741824) } catch { return $null }
}

function Has($cmd) {
    return [bool](Get-Command $cmd -ErrorAction SilentlyContinue)
}

# Whole number by the shell's cast (midpoint to even); unreadable gives 0.
function Int($v) {
    try { return [int]$v } catch { return 0 }
}

function Trim($v) {
    return "$v".Trim()
}

# Identifiers (letters, device ids, names) compared ignoring case the same
# way in every language: the Turkish culture, for one, makes i and I differ.
function Same($a, $b) {
    return [string]::Equals("$a", "$b", [System.StringComparison]::OrdinalIgnoreCase)
}

# Seconds left before the deadline.
function Left {
    return $script:vlBudget - ((Get-Date).ToUniversalTime() - $script:vlStart).TotalSeconds
}

# How long one query, command or program may take: the limit, or the time
# left if that is shorter, but at least 1 s.
function Bound {
    $l = Left
    $t = [int]$l
    if ($t -lt $l) { $t++ }
    if ($t -gt $script:vlLimit) { $t = $script:vlLimit }
    if ($t -lt 1) { $t = 1 }
    return [int]$t
}

# A finished value, published whole: into the table $vl that the first
# thread prints from, or, in a job (which shares no table), as a warning
# line "VL-PUT key JSON" that the first thread reads from the job.
function Put($k, $v) {
    if ($vlInJob) { Write-Warning ('VL-PUT ' + $k + ' ' + (J $v)) }
    else { $vl[$k] = $v }
}

# The start of a section: a line "VL-STEP name" on standard error, where the
# program reads its progress (standard output carries only the record;
# ConstrainedLanguage refuses [Console], and then there are none).
# False once the deadline has passed: the section is then left out. The
# health figures measured so far are published here.
function Step($name) {
    Put 'm' $m.Clone()
    try { [Console]::Error.WriteLine('VL-STEP ' + $name) } catch { }
    return ((Left) -gt 0)
}

$script:cim = Has 'Get-CimInstance'
# CIM stands on its native client, mi.dll (part of Windows 8 and later, and
# of WMF 3.0, which brings PowerShell 3.0 to Windows 7). Where it is missing
# CIM cannot start, and under Wine, which has none, the thread that saw it
# fail hangs or ends the shell at one of its next exceptions: WMI's own
# route from the start then.
if (-not (Test-Path -LiteralPath ([Environment]::SystemDirectory + '\mi.dll'))) { $script:cim = $false }
$script:qerr = $false

# One WMI query. CIM where the shell has it (3.0+), WMI otherwise. An error
# (missing class or namespace, access denied, no answer within its bound,
# the deadline passed) sets $script:qerr and gives nothing; "none found"
# leaves $script:qerr false.
function Q($class, $ns, $filter) {
    $script:qerr = $false
    if ((Left) -le 0) {
        $script:qerr = $true
        return @()
    }
    try {
        $t = Bound
        if ($script:cim) {
            if ($ns) { $r = @(Get-CimInstance -Namespace $ns -ClassName $class -OperationTimeoutSec $t -ErrorAction Stop) }
            elseif ($filter) { $r = @(Get-CimInstance -ClassName $class -Filter $filter -OperationTimeoutSec $t -ErrorAction Stop) }
            else { $r = @(Get-CimInstance -ClassName $class -OperationTimeoutSec $t -ErrorAction Stop) }
        } else {
            # Get-WmiObject has no time bound; a searcher waits at most $t
            # for each instance. A scope without a computer's name is this
            # computer's.
            $path = 'root\cimv2'
            $wql = 'SELECT * FROM ' + $class
            if ($ns) { $path = $ns -replace '/', '\' }
            elseif ($filter) { $wql += ' WHERE ' + $filter }
            # ConstrainedLanguage refuses the options (Windows allows the
            # searcher itself): then no bound but the sections' own.
            $o = $null
            try {
                $o = New-Object System.Management.EnumerationOptions
                $o.Timeout = New-Object System.TimeSpan 0, 0, $t
                $o.ReturnImmediately = $true
                $o.Rewindable = $false
            } catch { $o = $null }
            if ($o) { $w = New-Object System.Management.ManagementObjectSearcher $path, $wql, $o }
            else { $w = New-Object System.Management.ManagementObjectSearcher $path, $wql }
            # (Enumerated by the shell: the mode refuses GetEnumerator.)
            $r = @($w.Get())
        }
        return $r
    } catch {
        # Ordinary failures (no such class, access denied, time-out) come as
        # CimException. Anything else means CIM itself is broken: WMI's own
        # route from here on.
        if ($script:cim) {
            $x = $_.Exception
            while ($x -and $x.pstypenames[0] -cnotmatch '\.CimException$') { $x = $x.InnerException }
            if (-not $x) {
                $script:cim = $false
                return @(Q $class $ns $filter)
            }
        }
        $script:qerr = $true
        return @()
    }
}

# A Storage or Defender command (Windows 8 and later, so the shell has
# jobs), started as a job by $start so that a provider that never answers
# costs one bound. Its results; nothing when it failed, had no answer in
# time or comes after the deadline. A command that also writes errors (one
# pool drive's provider error) keeps the objects it returned.
function Job($start) {
    if ((Left) -le 0) { return @() }
    try {
        $j = & $start
        if (-not (Wait-Job -Job $j -Timeout (Bound))) { return @() }
        $r = @(Receive-Job -Job $j -ErrorAction SilentlyContinue)
        Remove-Job -Job $j -Force
        return $r
    } catch {
        return @()
    }
}

# CIM gives dates as date-times; WMI as texts such as
# 20240131000000.000000+060 (offset from UTC in minutes). Local time or null.
function ToDate($v) {
    if ($null -eq $v) { return $null }
    if ($v -is [datetime]) { return $v }
    $s = "$v"
    if ($s -notmatch '^(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})\.?\d*([+-]\d+)?$') { return $null }
    try {
        $d = [datetime]::ParseExact($matches[1] + $matches[2] + $matches[3] + $matches[4] + $matches[5] + $matches[6],
            'yyyyMMddHHmmss', [System.Globalization.CultureInfo]::InvariantCulture)
        $off = 0
        if ($matches[7]) { $off = [int]$matches[7] }
        $d = $d.AddMinutes(-$off)
        return [datetime]::SpecifyKind($d, [System.DateTimeKind]::Utc).ToLocalTime()
    } catch {
        return $null
    }
}

# DeviceID inside a reference: WMI gives an object path text, CIM an object.
# Key names are case-blind (Wine writes DeviceId).
function RefId($r) {
    if ($null -eq $r) { return '' }
    if ($r -is [string]) {
        if ($r -cmatch '[Dd][Ee][Vv][Ii][Cc][Ee][Ii][Dd]="([^"]+)"') { return $matches[1] }
        return ''
    }
    return "$($r.DeviceID)"
}
