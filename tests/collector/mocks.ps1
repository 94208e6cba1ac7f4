# Stand-ins for the Windows commands the collector script uses, defined as
# functions (a function wins over a command of the same name). They answer
# from the fixture in $VLFixture and log what they were asked:
#   $VLCalls     one line per query or command call
#   $VLSleeps    the milliseconds of each Start-Sleep (nothing really waits)
#   $VLPowercfg  the argument list of each powercfg.exe run
#   $VLStreams   the arguments of each drive-test file stream, joined by |
#
# Fixture settings (see Complete-Fixture in harness.ps1):
#   Cim             $true: Get-CimInstance exists; $false: only Get-WmiObject
#   Classes         "Class" or "namespace:Class" -> instances; @{ Seq = @(...) }
#                   gives one element per call (the last repeats), "fail" fails
#   FailingClasses  keys whose query fails (as access denied would)
#   Registry        "HKLM:\path" -> @{ value name -> value }
#   Commands        command name -> what it returns (Storage, Defender, Get-HotFix)
#   FailingCommands commands that exist but throw
#   Processes       names of running processes
#   BatteryReport   text powercfg.exe writes as its report, or $null for none
#   PowercfgFails   powercfg.exe throws after writing its report
#   Drive           drive test: 'real', 'off' (the file cannot be created),
#                   'no-flush' (a stream without Flush(bool), as under .NET 2.0)
#                   or 'read-fails' (the read-back cannot be opened)

$global:VLCulture = [cultureinfo]::CurrentCulture.Name
$global:VLCalls = New-Object System.Collections.ArrayList
$global:VLSleeps = New-Object System.Collections.ArrayList
$global:VLPowercfg = New-Object System.Collections.ArrayList
$global:VLStreams = New-Object System.Collections.ArrayList
$global:VLSeq = @{}

# @{ Ok; Items } for one WMI query.
function VLQuery([string]$Kind, [string]$Class, [string]$Namespace, [string]$Filter) {
    [void]$VLCalls.Add("$Kind $Class ns=$Namespace filter=$Filter")
    $key = $Class
    if ($Namespace) { $key = "${Namespace}:$Class" }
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

if ($VLFixture.Cim) {
    function Get-CimInstance {
        [CmdletBinding()]
        param([string]$ClassName, [string]$Namespace, [string]$Filter)
        $r = VLQuery 'cim' $ClassName $Namespace $Filter
        if (-not $r.Ok) { Write-Error "Invalid class $ClassName"; return }
        foreach ($i in $r.Items) { $i }
    }
} else {
    function Get-WmiObject {
        [CmdletBinding()]
        param([string]$Class, [string]$Namespace, [string]$Filter)
        $r = VLQuery 'wmi' $Class $Namespace $Filter
        if (-not $r.Ok) { Write-Error "Invalid class $Class"; return }
        foreach ($i in $r.Items) { $i }
    }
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

# A registry key as Get-Item gives it: GetValueNames and GetValue return the
# values unchanged (a byte array stays one byte array).
function Get-Item {
    [CmdletBinding()]
    param([Parameter(Position = 0)][string]$Path, [string]$LiteralPath)
    $p = VLRegPath ($LiteralPath + $Path)
    [void]$VLCalls.Add("Get-Item $p")
    if (-not (VLKeyExists $p)) { Write-Error "Cannot find path '$p' because it does not exist."; return }
    $key = [pscustomobject]@{ PSPath = VLProviderPath $p; VLValues = (VLValues $p) }
    Add-Member -InputObject $key -MemberType ScriptMethod -Name GetValueNames -Value { , [string[]]@($this.VLValues.Keys) }
    Add-Member -InputObject $key -MemberType ScriptMethod -Name GetValue -Value { param($n) , $this.VLValues[$n] }
    $key
}

# ---- Commands ----

function VLCommand([string]$Name) {
    [void]$VLCalls.Add("cmd $Name")
    if ($VLFixture.FailingCommands -contains $Name) { throw "$Name failed" }
    foreach ($i in @($VLFixture.Commands[$Name])) { if ($null -ne $i) { $i } }
}

foreach ($cmdName in @(@($VLFixture.Commands.Keys) + @($VLFixture.FailingCommands) | Where-Object { $_ -ne 'Get-Process' } | Sort-Object -Unique)) {
    $null = New-Item -Path "function:global:$cmdName" -Force -Value {
        [CmdletBinding()]
        param()
        VLCommand $MyInvocation.MyCommand.Name
    }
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
}

# The battery report: writes the fixture's report text to the path after
# "/output" and prints a line, as powercfg.exe does.
function powercfg.exe {
    [void]$VLPowercfg.Add(@($args))
    $at = [array]::IndexOf([object[]]$args, '/output')
    if ($null -ne $VLFixture.BatteryReport -and $at -ge 0) {
        [System.IO.File]::WriteAllText($args[$at + 1], $VLFixture.BatteryReport)
    }
    if ($VLFixture.PowercfgFails) { throw 'powercfg.exe failed' }
    'Battery life report saved to file path.'
}

# The drive test's file stream, by the fixture's Drive setting. Every other
# object is made by the real New-Object.
if ($VLFixture.Drive -ne 'real') {
    function New-Object {
        param([Parameter(Position = 0)][string]$TypeName, [Parameter(Position = 1)][object[]]$ArgumentList)
        if ($TypeName -ne 'System.IO.FileStream') {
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
                Add-Member -InputObject $fs -MemberType ScriptMethod -Name Flush -Value { throw 'Cannot find an overload for "Flush" and the argument count: "1".' } -Force
            }
        }
        return $fs
    }
}
