# Stand-ins for the Windows commands the collector script uses, defined as
# functions (a function wins over a command of the same name). The script
# loads them into the runspace where its sections run, from the test-only
# preset $vlTest (Setup: this text; StandIns: the same, for a job's
# runspace; Fixture; Log: a synchronized table the test reads afterwards).
# They answer from the fixture in $VLFixture and log what they were asked in
# $VLLog:
#   Calls     one line per query or command call
#   Sleeps    the milliseconds of each Start-Sleep (nothing really waits)
#   Powercfg  "file|arguments" of each powercfg.exe run
#   Launches  each process start the script asked for, as "cmdlet: program
#             arguments -Switch value ...": for Start-Process what it was
#             given; for Start-Job the command line of the shell Windows
#             PowerShell starts for a job
#   Streams   the arguments of each drive-test file stream, joined by |
#   Clock     seconds on the stand-in clock: nothing really waits, but
#             sleeps and sources that do not answer move it on; Get-Date
#             reads it (the run's start plus Clock)
#   Starts    "seconds|what" for each query, command and program started
#   Unbounded each wait without a time bound (a source that never answers
#             would then hang the script)
#   Kills     the programs ended by the script
#   Poisoned  the threads that saw a broken CIM layer fail
#   Culture   the culture the sections run under
#   Release   an event that the test sets to let Blocked sources return
#
# Fixture settings (see Complete-Fixture in harness.ps1):
#   Cim             $true: Get-CimInstance exists; $false: only Get-WmiObject
#   Classes         "Class" or "namespace:Class" -> instances; @{ Seq = @(...) }
#                   gives one element per call (the last repeats), "fail" fails
#   FailingClasses  keys whose query fails (as access denied would)
#   Registry        "HKLM:\path" -> @{ value name -> value }
#   Commands        command name -> what it returns (Storage, Defender)
#   FailingCommands commands that exist but throw
#   Processes       names of running processes
#   BatteryReport   text powercfg.exe writes as its report, or $null for none
#   PowercfgFails   powercfg.exe exits with status 1 after writing its report
#   Hung            sources that never answer: "Class" or "namespace:Class",
#                   a command name, 'powercfg.exe', or '*' for every one
#   Blocked         sources, named as for Hung, whose call truly never
#                   returns, whatever its bound, until the test sets Release
#   CimBroken       CIM's native client (mi.dll) is missing from System32,
#                   and Get-CimInstance fails as a CIM layer that cannot
#                   start does (a type that cannot initialise); as under
#                   Wine, the thread that saw it fail then never returns
#                   from its next query
#   Delay           seconds every other source takes to answer (0: at once)
#   PartialCommands Storage or Defender commands that return their objects
#                   and also write an error (one pool drive's provider error)
#   PolicyJobs      (with Constrained) Start-Job works, as where a system
#                   policy sets the mode: its job runs in a runspace of its
#                   own, with these stand-ins loaded trusted again, in
#                   ConstrainedLanguage mode; 'fails': the job fails at once;
#                   without it Start-Job refuses, as in a session switched
#                   to the mode by hand
#   Constrained     the script runs in ConstrainedLanguage mode, these
#                   stand-ins trusted, as Windows' own commands are: they
#                   refuse what the mode refuses (New-Object of the types a
#                   ConstrainedLanguage runspace refuses, a registry key's
#                   methods)
#   Drive           drive test: 'real', 'off' (the file cannot be created),
#                   'no-flush' (a stream without Flush(bool), as under .NET 2.0)
#                   or 'read-fails' (the read-back cannot be opened)

if ($vlTest) {
    $global:VLFixture = $vlTest.Fixture
    $global:VLLog = $vlTest.Log
} else {
    $global:VLLog = [hashtable]::Synchronized(@{})
}
# (A job's runspace loads these stand-ins again: it keeps the log.)
foreach ($name in 'Calls', 'Sleeps', 'Powercfg', 'Launches', 'Streams', 'Starts', 'Unbounded', 'Kills', 'Poisoned') {
    if (-not $VLLog.ContainsKey($name)) { $VLLog[$name] = New-Object System.Collections.ArrayList }
    Set-Variable -Name "VL$name" -Value $VLLog[$name] -Scope Global
}
if (-not $VLLog.ContainsKey('Clock')) {
    $VLLog.Clock = 0.0
    $VLLog.Base = Microsoft.PowerShell.Utility\Get-Date
}
$VLLog.Culture = [cultureinfo]::CurrentCulture.Name
if (-not $VLLog.Release) { $VLLog.Release = [System.Threading.ManualResetEvent]::new($false) }
$global:VLSeq = @{}

# (Interpolation writes the seconds in the invariant culture.)
function VLStart([string]$What) { [void]$VLStarts.Add("$($VLLog.Clock)|$What") }

function VLHung([string]$Key) {
    $hung = @($VLFixture.Hung)
    return ($hung -contains '*') -or ($hung -contains $Key)
}

# A call that never returns until the test lets it (and then fails).
function VLBlock([string]$Key) {
    [void]$VLCalls.Add("blocked $Key")
    [void]$VLLog.Release.WaitOne()
}

# Whether source $Key answers within $Timeout seconds (0 or less: no bound,
# which is logged): the clock moves on by the time it takes, or by the
# bound when it takes longer. A source that never answers, waited for
# without a bound, costs an hour.
function VLTake([string]$Key, [double]$Timeout) {
    if (@($VLFixture.Blocked) -contains $Key) {
        VLBlock $Key
        return $false
    }
    $delay = 0.0
    if (VLHung $Key) { $delay = [double]::PositiveInfinity }
    elseif ($VLFixture.Delay) { $delay = [double]$VLFixture.Delay }
    if ($Timeout -le 0 -or $Timeout -gt 86400) {
        [void]$VLUnbounded.Add($Key)
        $VLLog.Clock += [math]::Min($delay, 3600)
        return -not [double]::IsInfinity($delay)
    }
    if ($delay -le $Timeout) {
        $VLLog.Clock += $delay
        return $true
    }
    $VLLog.Clock += $Timeout
    return $false
}

function VLThread { return [System.Threading.Thread]::CurrentThread.ManagedThreadId }

# What ConstrainedLanguage answers to a method call on a type it does not
# count as core.
function VLRefuseMethod { throw 'Cannot invoke method. Method invocation is supported only on core types in this language mode.' }

# Whether ConstrainedLanguage refuses New-Object for a type, as a
# ConstrainedLanguage runspace of this shell answers. System.Management's
# searcher and objects are allowed, as Windows counts them as core types
# (this shell has no System.Management); its other types are refused.
$global:VLRefused = @{}
function VLConstrainedRefuses([string]$TypeName) {
    if ($TypeName -like 'System.Management.*') { return $TypeName -notlike 'System.Management.Management*' }
    if (-not $VLRefused.ContainsKey($TypeName)) {
        $ps = [powershell]::Create()
        try {
            [void]$ps.AddScript('$ExecutionContext.SessionState.LanguageMode = "ConstrainedLanguage"
                try { $null = New-Object -TypeName $args[0]; "made" } catch { $_.FullyQualifiedErrorId }').AddArgument($TypeName)
            $VLRefused[$TypeName] = (@($ps.Invoke()) -join '') -like 'CannotCreateTypeConstrainedLanguage*'
        } finally { $ps.Dispose() }
    }
    return $VLRefused[$TypeName]
}

# The clock: the run's start plus the stand-in clock's seconds.
function Get-Date { $VLLog.Base.AddSeconds($VLLog.Clock) }

# @{ Ok; Items } for one WMI query that waits at most $Timeout seconds
# (0: no bound).
function VLQuery([string]$Kind, [string]$Class, [string]$Namespace, [string]$Filter, [double]$Timeout) {
    [void]$VLCalls.Add("$Kind $Class ns=$Namespace filter=$Filter")
    if ($VLPoisoned -contains (VLThread)) {
        VLBlock 'after the failed CIM call'
        return @{ Ok = $false }
    }
    $key = $Class
    if ($Namespace) { $key = "${Namespace}:$Class" }
    # A fixture written for CIM (namespaces with slashes) answers WMI's
    # searcher too, where the script switches routes.
    $slashed = $key.Replace('\', '/')
    if (-not $VLFixture.Classes.ContainsKey($key) -and $VLFixture.Classes.ContainsKey($slashed)) { $key = $slashed }
    VLStart $key
    if (-not (VLTake $key $Timeout)) { return @{ Ok = $false } }
    if ($VLFixture.FailingClasses -contains $key -or -not $VLFixture.Classes.ContainsKey($key)) { return @{ Ok = $false } }
    $v = $VLFixture.Classes[$key]
    if ($v -is [hashtable] -and $v.ContainsKey('Seq')) {
        $n = 0
        if ($VLSeq.ContainsKey($key)) { $n = $VLSeq[$key] }
        $VLSeq[$key] = $n + 1
        $seq = @($v.Seq)
        $v = $seq[[math]::Min($n, $seq.Count - 1)]
        if ($v -is [string] -and $v -eq 'fail') { return @{ Ok = $false } }
    }
    return @{ Ok = $true; Items = @($v | Where-Object { $null -ne $_ }) }
}

# The shell's own type data covers InstalledOn of Win32_QuickFixEngineering
# with a reading of the raw text that is month-first whatever the culture:
# so for the instances update_age_test.ps1 makes (VLWmiInstance, the raw
# values in CimInstanceProperties or Properties), as on Windows.
if ('VLWmiInstance' -as [type]) {
    Update-TypeData -TypeName VLWmiInstance -MemberType ScriptProperty -MemberName InstalledOn -Force -Value {
        $raw = $this.CimInstanceProperties
        if ($null -eq $raw) { $raw = $this.Properties }
        [datetime]::Parse($raw['InstalledOn'].Value, [System.Globalization.DateTimeFormatInfo]::new())
    }
}

# Refused queries fail as CIM reports them: with a CimException.
if ($VLFixture.Cim) {
    function Get-CimInstance {
        [CmdletBinding()]
        param([string]$ClassName, [string]$Namespace, [string]$Filter, [uint32]$OperationTimeoutSec)
        if ($VLFixture.CimBroken) {
            [void]$VLCalls.Add("cim $ClassName ns=$Namespace filter=$Filter")
            if ($VLPoisoned -contains (VLThread)) { VLBlock 'after the failed CIM call'; return }
            [void]$VLPoisoned.Add((VLThread))
            throw ([System.TypeInitializationException]::new('Microsoft.Management.Infrastructure.Native.ApplicationMethods',
                [System.DllNotFoundException]::new('Unable to load DLL ''mi.dll''')))
        }
        $r = VLQuery 'cim' $ClassName $Namespace $Filter $OperationTimeoutSec
        if (-not $r.Ok) { Write-Error -Exception ([Microsoft.Management.Infrastructure.CimException]::new("Invalid class $ClassName")); return }
        foreach ($i in $r.Items) { $i }
    }
}

# CIM's native client is in System32 unless the CIM layer is broken.
function Test-Path {
    [CmdletBinding()]
    param([Parameter(Position = 0)][string]$Path, [string]$LiteralPath, [string]$PathType)
    if (($LiteralPath + $Path) -like '*\mi.dll') { return -not $VLFixture.CimBroken }
    Microsoft.PowerShell.Management\Test-Path @PSBoundParameters
}

# The WMI searcher of PowerShell 2.0 (System.Management), made by New-Object
# below: "SELECT * FROM Class [WHERE filter]" in the scope of a namespace of
# this computer (a scope naming a computer finds no class here).
# Get() waits at most the options' Timeout and throws when the source fails
# (Windows: as the answer is enumerated, in the same statement). Its answer,
# a list, is enumerated by the shell; ConstrainedLanguage refuses the
# list's own methods, as it refuses those of System.Management's answer.
function VLSearcher($Scope, $Query, $Options) {
    $searcher = [pscustomobject]@{ Scope = "$Scope"; Query = "$Query"; Options = $Options }
    Add-Member -InputObject $searcher -MemberType ScriptMethod -Name Get -Value {
        if ($this.Query -notmatch '^SELECT \* FROM (\S+)(?: WHERE (.*))?$') { throw "bad query $($this.Query)" }
        $class = $matches[1]; $filter = $matches[2]
        $ns = $this.Scope
        if ($ns -eq 'root\cimv2') { $ns = '' }
        $timeout = 0
        if ($null -ne $this.Options -and $this.Options.Timeout -ne [TimeSpan]::MaxValue) { $timeout = $this.Options.Timeout.TotalSeconds }
        $r = VLQuery 'wmi' $class $ns $filter $timeout
        if (-not $r.Ok) { throw "Invalid class $class" }
        $rows = [System.Collections.ArrayList]::new()
        foreach ($i in $r.Items) { [void]$rows.Add($i) }
        , $rows
    }
    $searcher
}

# ---- Registry ----

function VLRegPath([string]$p) {
    $p = $p -replace '^Microsoft\.PowerShell\.Core\\Registry::', ''
    $p = $p -replace '^HKEY_LOCAL_MACHINE\\', 'HKLM:\' -replace '^HKEY_CURRENT_USER\\', 'HKCU:\'
    return $p.TrimEnd('\')
}

function VLProviderPath([string]$p) {
    return 'Microsoft.PowerShell.Core\Registry::' + ($p -replace '^HKLM:\\', 'HKEY_LOCAL_MACHINE\' -replace '^HKCU:\\', 'HKEY_CURRENT_USER\')
}

function VLSubkeys([string]$p) {
    $names = foreach ($k in $VLFixture.Registry.Keys) {
        if ($k.StartsWith("$p\", [System.StringComparison]::OrdinalIgnoreCase)) {
            $rest = $k.Substring($p.Length + 1)
            if ($rest -notmatch '\\') { $rest }
        }
    }
    return @($names | Sort-Object)
}

function VLKeyExists([string]$p) {
    return $VLFixture.Registry.ContainsKey($p) -or (VLSubkeys $p).Count -gt 0
}

function VLValues([string]$p) {
    if ($VLFixture.Registry.ContainsKey($p)) { return $VLFixture.Registry[$p] }
    return @{}
}

function Get-ItemProperty {
    [CmdletBinding()]
    param([Parameter(Position = 0)][string]$Path, [string]$LiteralPath, [Parameter(Position = 1)][string[]]$Name)
    $p = VLRegPath ($LiteralPath + $Path)
    [void]$VLCalls.Add("Get-ItemProperty $p name=$($Name -join ',')")
    if (-not (VLKeyExists $p)) { Write-Error "Cannot find path '$p' because it does not exist."; return }
    $values = VLValues $p
    $o = [ordered]@{}
    if ($Name) {
        foreach ($n in $Name) {
            if (-not $values.ContainsKey($n)) { Write-Error "Property $n does not exist at path $p."; return }
            $o[$n] = $values[$n]
        }
    } else {
        foreach ($n in $values.Keys) { $o[$n] = $values[$n] }
    }
    $o.PSPath = VLProviderPath $p
    $o.PSChildName = $p.Substring($p.LastIndexOf('\') + 1)
    [pscustomobject]$o
}

function Get-ChildItem {
    [CmdletBinding()]
    param([Parameter(Position = 0)][string]$Path, [string]$LiteralPath)
    $p = VLRegPath ($LiteralPath + $Path)
    [void]$VLCalls.Add("Get-ChildItem $p")
    if (-not (VLKeyExists $p)) { Write-Error "Cannot find path '$p' because it does not exist."; return }
    foreach ($n in (VLSubkeys $p)) {
        [pscustomobject]@{ PSChildName = $n; PSPath = VLProviderPath "$p\$n" }
    }
}

# A registry key as Get-Item gives it: Property holds the value names;
# GetValueNames and GetValue return the values unchanged (a byte array
# stays one byte array), but ConstrainedLanguage refuses them.
function Get-Item {
    [CmdletBinding()]
    param([Parameter(Position = 0)][string]$Path, [string]$LiteralPath)
    $p = VLRegPath ($LiteralPath + $Path)
    [void]$VLCalls.Add("Get-Item $p")
    if (-not (VLKeyExists $p)) { Write-Error "Cannot find path '$p' because it does not exist."; return }
    $values = VLValues $p
    $key = [pscustomobject]@{ PSPath = VLProviderPath $p; PSChildName = $p.Substring($p.LastIndexOf('\') + 1)
        Property = [string[]]@($values.Keys); VLValues = $values }
    Add-Member -InputObject $key -MemberType ScriptMethod -Name GetValueNames -Value {
        if ($VLFixture.Constrained) { VLRefuseMethod }
        , [string[]]@($this.VLValues.Keys) }
    Add-Member -InputObject $key -MemberType ScriptMethod -Name GetValue -Value { param($n)
        if ($VLFixture.Constrained) { VLRefuseMethod }
        , $this.VLValues[$n] }
    $key
}

# ---- Commands ----

function VLCommand([string]$Name) {
    [void]$VLCalls.Add("cmd $Name")
    if ($VLFixture.FailingCommands -contains $Name) { throw "$Name failed" }
    foreach ($i in @($VLFixture.Commands[$Name])) { if ($null -ne $i) { $i } }
}

# A Storage or Defender command. With -AsJob: a stand-in job that Wait-Job,
# Receive-Job and Remove-Job below understand (or, with RealJobs, a real
# thread job holding the answer); without: the answer, after an hour if the
# command never answers.
function VLCommandOrJob([string]$Name, [bool]$AsJob) {
    VLStart $Name
    if ($AsJob) {
        [void]$VLCalls.Add("cmd $Name")
        if ($VLFixture.RealJobs) {
            $items = @(VLCommand $Name)
            return Start-ThreadJob -ScriptBlock { param($i) $i } -ArgumentList (, $items)
        }
        return [pscustomobject]@{ VLJob = $Name }
    }
    if (-not (VLTake $Name 0)) { throw "$Name did not answer" }
    VLCommand $Name
}

foreach ($cmdName in @(@($VLFixture.Commands.Keys) + @($VLFixture.FailingCommands) + @($VLFixture.Hung) |
        Where-Object { $_ -match '^[A-Z][a-z]+-[A-Za-z]+$' -and $_ -ne 'Get-Process' } | Sort-Object -Unique)) {
    $null = New-Item -Path "function:global:$cmdName" -Force -Value {
        [CmdletBinding()]
        param([switch]$AsJob)
        VLCommandOrJob $MyInvocation.MyCommand.Name $AsJob
    }
}

# The switches a start was asked with, as "-Name value" ("-Name" for a
# switch that is on, "-Name { }" for a script block), after its program and
# arguments.
function VLLaunch([string]$Cmdlet, [string]$CommandLine, [System.Collections.IDictionary]$Bound, [string[]]$Skip) {
    $parts = @($CommandLine)
    foreach ($k in $Bound.Keys) {
        if ($Skip -contains $k) { continue }
        $v = $Bound[$k]
        if ($v -is [System.Management.Automation.SwitchParameter]) { if ($v) { $parts += "-$k" } }
        elseif ($v -is [scriptblock]) { $parts += "-$k { }" }
        else { $parts += "-$k $v" }
    }
    [void]$VLLaunches.Add("${Cmdlet}: " + ($parts -join ' '))
}

# Start-Job. Windows PowerShell runs a job in a shell process of its own,
# "powershell.exe -Version 5.1 -s -NoLogo -NoProfile" (the version is the
# running shell's), with an initialization script added as -EncodedCommand
# (the script block and its arguments go through the process's pipes):
# that command line is logged, then the switches. Where a system policy
# sets ConstrainedLanguage mode (PolicyJobs), the job runs constrained, in a
# runspace of its own (a process of its own on Windows: it shares nothing
# but its arguments and its streams); in a session switched to the mode by
# hand, no job can start.
function Start-Job {
    [CmdletBinding()]
    param([scriptblock]$ScriptBlock, [scriptblock]$InitializationScript, [object[]]$ArgumentList)
    $line = 'powershell.exe -Version 5.1 -s -NoLogo -NoProfile'
    if ($InitializationScript) { $line += ' -EncodedCommand ' + [Convert]::ToBase64String([System.Text.Encoding]::Unicode.GetBytes("$InitializationScript")) }
    VLLaunch 'Start-Job' $line $PSBoundParameters @('ScriptBlock', 'ArgumentList')
    if (-not $VLFixture.PolicyJobs) {
        throw 'Cannot start job. The language mode for this session is incompatible with the system-wide language mode.'
    }
    if ("$($VLFixture.PolicyJobs)" -eq 'fails') {
        # A job whose shell could not start: it fails at once, with nothing.
        [void]$VLCalls.Add('Start-Job (fails)')
        return [pscustomobject]@{ VLFailed = $true; State = 'Failed'; ChildJobs = @([pscustomobject]@{ Warning = @() }) }
    }
    [void]$VLCalls.Add('Start-Job')
    $rs = [runspacefactory]::CreateRunspace()
    $rs.Open()
    $rs.SessionStateProxy.SetVariable('vlTest', @{ Fixture = $VLFixture; Log = $VLLog })
    $ps = [powershell]::Create()
    $ps.Runspace = $rs
    [void]$ps.AddScript($vlTest.StandIns, $false).Invoke()
    $ps.Commands.Clear()
    $rs.SessionStateProxy.LanguageMode = 'ConstrainedLanguage'
    if ($InitializationScript) { [void]$ps.AddScript("$InitializationScript").Invoke(); $ps.Commands.Clear() }
    [void]$ps.AddScript("$ScriptBlock")
    foreach ($a in $ArgumentList) { [void]$ps.AddArgument($a) }
    $job = [pscustomobject]@{ VLSections = $ps; Async = $ps.BeginInvoke(); ChildJobs = @([pscustomobject]@{ Warning = $ps.Streams.Warning }) }
    Add-Member -InputObject $job -MemberType ScriptProperty -Name State -Value { if ($this.Async.IsCompleted) { 'Completed' } else { 'Running' } }
    $job
}

if (-not $VLFixture.RealJobs) {
    function Wait-Job {
        [CmdletBinding()]
        param($Job, [int]$Timeout = -1)
        if ($Job.VLFailed) { return $Job }
        if ($Job.VLSections) {
            if ($Job.Async.AsyncWaitHandle.WaitOne(1000 * $Timeout)) { $Job }
            return
        }
        if (VLTake $Job.VLJob $Timeout) { $Job }
    }

    function Receive-Job {
        [CmdletBinding()]
        param($Job)
        if ($VLFixture.FailingCommands -contains $Job.VLJob) { Write-Error "$($Job.VLJob) failed"; return }
        foreach ($i in @($VLFixture.Commands[$Job.VLJob])) { if ($null -ne $i) { $i } }
        if ($VLFixture.PartialCommands -contains $Job.VLJob) { Write-Error "$($Job.VLJob): the provider failed for one drive" }
    }

    function Remove-Job {
        [CmdletBinding()]
        param($Job, [switch]$Force)
        [void]$VLCalls.Add("remove job $($Job.VLJob)")
    }
}

# powercfg.exe as the script finds it on PATH.
function Get-Command {
    [CmdletBinding()]
    param([Parameter(Position = 0)][string]$Name, [string]$CommandType)
    if ($Name -eq 'powercfg.exe') {
        return [pscustomobject]@{ Name = 'powercfg.exe'; Definition = 'C:\Windows\system32\powercfg.exe'; Path = 'C:\Windows\system32\powercfg.exe' }
    }
    if ($CommandType) { return Microsoft.PowerShell.Core\Get-Command -Name $Name -CommandType $CommandType }
    Microsoft.PowerShell.Core\Get-Command -Name $Name
}

function Get-Process {
    [CmdletBinding()]
    param([Parameter(Position = 0)][string[]]$Name)
    [void]$VLCalls.Add("Get-Process $($Name -join ',')")
    if ($VLFixture.FailingCommands -contains 'Get-Process') { throw 'Get-Process failed' }
    foreach ($n in $Name) {
        if ($VLFixture.Processes -contains $n) { [pscustomobject]@{ ProcessName = $n; Id = 4242 } }
        else { Write-Error "Cannot find a process with the name `"$n`"." }
    }
}

function Start-Sleep {
    param([Parameter(Position = 0)][int]$Seconds, [int]$Milliseconds)
    [void]$VLSleeps.Add($Milliseconds + 1000 * $Seconds)
    $VLLog.Clock += $Milliseconds / 1000 + $Seconds
}

# powercfg.exe as Start-Process starts it: the fixture's report is written
# to the quoted path after /output, and powercfg.exe's message to the file
# its standard output goes to; Wait-Process takes the time the fixture
# gives it, up to its bound; Stop-Process ends it. Handle, HasExited and
# ExitCode are read as from a process object. A start that would open a
# window or write to this shell's standard output is refused.
function Start-Process {
    [CmdletBinding()]
    param([string]$FilePath, [string[]]$ArgumentList, [string]$WindowStyle, [switch]$PassThru, [switch]$NoNewWindow,
        [string]$RedirectStandardOutput, [string]$RedirectStandardError, [string]$RedirectStandardInput)
    $arguments = $ArgumentList -join ' '
    VLLaunch 'Start-Process' ("$FilePath $arguments".Trim()) $PSBoundParameters @('FilePath', 'ArgumentList')
    [void]$VLPowercfg.Add(('{0}|{1}' -f $FilePath, $arguments))
    VLStart 'powercfg.exe'
    # (Windows PowerShell refuses -NoNewWindow with -WindowStyle; without
    # -NoNewWindow the program gets a console window of its own.)
    if ($NoNewWindow -and $WindowStyle) { throw 'Parameters "-NoNewWindow" and "-WindowStyle" cannot be specified at the same time.' }
    if (-not $NoNewWindow) { throw 'powercfg.exe would open a window of its own' }
    if (-not $RedirectStandardOutput) { throw "powercfg.exe would write to this shell's standard output" }
    [System.IO.File]::WriteAllText($RedirectStandardOutput, "Battery life report saved to file path $arguments.`r`n")
    if ($arguments -match '/output "([^"]+)"' -and $null -ne $VLFixture.BatteryReport) {
        [System.IO.File]::WriteAllText($matches[1], $VLFixture.BatteryReport)
    }
    $code = $(if ($VLFixture.PowercfgFails) { 1 } else { 0 })
    if ($PassThru) { [pscustomobject]@{ Handle = [IntPtr]1; HasExited = $false; ExitCode = $null; VLCode = $code } }
}

function Wait-Process {
    [CmdletBinding()]
    param($InputObject, [int]$Timeout = -1)
    if ($InputObject.HasExited) { return }
    if ($Timeout -lt 0) { $Timeout = 0 }
    if (VLTake 'powercfg.exe' $Timeout) {
        $InputObject.HasExited = $true
        $InputObject.ExitCode = $InputObject.VLCode
    } else { Write-Error 'This command stopped operation because process "powercfg" is not finished in the given timeout.' }
}

function Stop-Process {
    [CmdletBinding()]
    param($InputObject, [switch]$Force)
    [void]$VLKills.Add('powercfg.exe')
    $InputObject.HasExited = $true
    $InputObject.ExitCode = -1
}

# Stand-ins for the objects that talk to Windows: the WMI searcher and, by
# the fixture's Drive setting, the drive test's file stream. Every other
# object is made by the real New-Object. In ConstrainedLanguage mode, a type
# the mode refuses is refused first.
function New-Object {
    param([Parameter(Position = 0)][string]$TypeName, [Parameter(Position = 1)][object[]]$ArgumentList)
    if ($VLFixture.Constrained -and (VLConstrainedRefuses $TypeName)) {
        throw 'Cannot create type. Only core types are supported in this language mode.'
    }
    # Copies made here: ConstrainedLanguage marks the values it assigns (a
    # shared one such as $false for the whole process, later runs too), and
    # the real New-Object takes no marked value from a trusted caller.
    $TypeName = [string]::new($TypeName.ToCharArray())
    if ($null -ne $ArgumentList) { $ArgumentList = @(foreach ($a in $ArgumentList) { $a }) }
    switch ($TypeName) {
        'System.Management.EnumerationOptions' {
            return [pscustomobject]@{ Timeout = [TimeSpan]::MaxValue; ReturnImmediately = $true; Rewindable = $true }
        }
        'System.Management.ManagementObjectSearcher' { return VLSearcher $ArgumentList[0] $ArgumentList[1] $ArgumentList[2] }
    }
    if ($TypeName -ne 'System.IO.FileStream' -or $VLFixture.Drive -eq 'real') {
        if ($null -eq $ArgumentList) { return Microsoft.PowerShell.Utility\New-Object -TypeName $TypeName }
        return Microsoft.PowerShell.Utility\New-Object -TypeName $TypeName -ArgumentList $ArgumentList
    }
    $mode = "$($ArgumentList[1])"
    [void]$VLStreams.Add(@($ArgumentList | ForEach-Object { "$_" }) -join '|')
    if ($VLFixture.Drive -eq 'off') { throw "Access to the path '$($ArgumentList[0])' is denied." }
    if ($VLFixture.Drive -eq 'read-fails' -and $mode -eq 'Open') { throw 'The parameter is incorrect.' }
    $fs = Microsoft.PowerShell.Utility\New-Object -TypeName System.IO.FileStream -ArgumentList $ArgumentList
    if ($mode -eq 'CreateNew') {
        # Nothing is written, so the test stays quick; the file exists.
        Add-Member -InputObject $fs -MemberType ScriptMethod -Name Write -Value { } -Force
        if ($VLFixture.Drive -eq 'no-flush') {
            # Flush() alone, as .NET 2.0 has it.
            Add-Member -InputObject $fs -MemberType ScriptMethod -Name Flush -Value {
                if ($args.Count -gt 0) { throw 'Cannot find an overload for "Flush" and the argument count: "1".' }
                $this.psbase.Flush()
            } -Force
        }
    }
    return $fs
}
