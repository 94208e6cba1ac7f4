# Velmora hardware check: collector.
#
# What this script promises:
#  1. It reads hardware and health information only.
#  2. It never reads the user's files, user names or the computer's name. It
#     never reports a serial number, and no section asks for a serial-number
#     property.
#  3. The computer's hardware identifier is the SMBIOS UUID, or Windows'
#     MachineGuid as a fallback. It goes to the Velmora program only, which
#     turns it into a one-way code before anything leaves this computer, so
#     that the results site can recognise the same computer again.
#  4. It runs on Windows PowerShell 2.0 (Windows 7) up to 5.1 (Windows 10/11).
#  5. Whatever this Windows version does not offer is left out of the record;
#     the results site shows such items as "not checked".
#
# Output: one line of JSON on standard output and nothing else. Every value
# that is not wanted is discarded ($null = ..., [void]), the script never calls
# exit, and errors stay silent. Only PowerShell 2.0 syntax is used; newer
# commands are called only after a check with Has. Standard error gets one
# progress line per section; every wait has a time bound (see Left), and the
# sections run beside the thread that prints the record (see $vlWork).

$ErrorActionPreference = 'SilentlyContinue'
$ProgressPreference = 'SilentlyContinue'
try { [Console]::OutputEncoding = [System.Text.Encoding]::UTF8 } catch { }

# Time bounds, in seconds. The program waits 240 s for the record. No query,
# command or program waits longer than vlLimit, none starts after vlBudget,
# and the record is printed with what was read at the latest vlWait after
# the sections began, even if a call never returns. (Only the collector's
# tests set them beforehand, to try small bounds.)
if (-not $script:vlBudget) { $script:vlBudget = 150 }
if (-not $script:vlLimit) { $script:vlLimit = 20 }
if (-not $script:vlWait) { $script:vlWait = $script:vlBudget + 5 }

# JSON text, pure ASCII: everything outside 32..126 as a \u escape.
function JStr($s) {
    $t = ''
    if ($null -ne $s) { $t = "$s" }
    $w = New-Object System.Text.StringBuilder
    [void]$w.Append('"')
    foreach ($ch in $t.ToCharArray()) {
        $c = [int]$ch
        if ($c -eq 34) { [void]$w.Append('\"') }
        elseif ($c -eq 92) { [void]$w.Append('\\') }
        elseif ($c -lt 32 -or $c -gt 126) { [void]$w.Append('\u' + $c.ToString('x4')) }
        else { [void]$w.Append($ch) }
    }
    [void]$w.Append('"')
    return $w.ToString()
}

# JSON value. Texts before enumerables and dictionaries before other
# enumerables: texts and dictionaries are enumerable too.
function J($v) {
    if ($null -eq $v) { return 'null' }
    if ($v -is [bool]) { if ($v) { return 'true' } else { return 'false' } }
    if ($v -is [string] -or $v -is [char]) { return JStr $v }
    if ($v -is [System.Collections.IDictionary]) {
        $parts = @()
        foreach ($de in $v.GetEnumerator()) { $parts += (JStr "$($de.Key)") + ':' + (J $de.Value) }
        return '{' + ($parts -join ',') + '}'
    }
    if ($v -is [System.Collections.IEnumerable]) {
        $parts = @()
        foreach ($e in $v) { $parts += (J $e) }
        return '[' + ($parts -join ',') + ']'
    }
    if ($v -is [double] -or $v -is [single]) {
        $d = [double]$v
        if ([double]::IsNaN($d) -or [double]::IsInfinity($d)) { return 'null' }
        return $d.ToString('R', [System.Globalization.CultureInfo]::InvariantCulture)
    }
    if ($v -is [System.ValueType] -and $v.GetType().Name -cmatch '^(U?Int(16|32|64)|Byte|SByte|Decimal)$') {
        return [string]::Format([System.Globalization.CultureInfo]::InvariantCulture, '{0}', $v)
    }
    return JStr "$v"
}

# The sections, run in a runspace of their own up to the closing brace
# below. Each finished value goes whole into the shared table $vl, which the
# printing thread reads.
$vlWork = {
$ErrorActionPreference = 'SilentlyContinue'
$ProgressPreference = 'SilentlyContinue'
# Only the collector's tests set $vlTest: their stand-ins for Windows.
if ($vlTest) { . ([scriptblock]::Create($vlTest.Setup)) }
$script:vlWatch = New-Object System.Diagnostics.Stopwatch
$script:vlWatch.Start()
$m = @{}

# Bytes to GB (2^30), one decimal; 0 and missing sizes give null.
function GB($b) {
    if (-not $b) { return $null }
    try { return [math]::Round(([double]$b) / 1073741824, 1) } catch { return $null }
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
    return $script:vlBudget - $script:vlWatch.Elapsed.TotalSeconds
}

# How long one query, command or program may take: the limit, or the time
# left if that is shorter, but at least 1 s.
function Bound {
    $t = [math]::Ceiling((Left))
    if ($t -gt $script:vlLimit) { $t = $script:vlLimit }
    if ($t -lt 1) { $t = 1 }
    return [int]$t
}

# The start of a section: a line "VL-STEP name" on standard error, where the
# program reads its progress (standard output carries only the record).
# False once the deadline has passed: the section is then left out. The
# health figures measured so far are published here.
function Step($name) {
    $vl.m = $m.Clone()
    try { [Console]::Error.WriteLine('VL-STEP ' + $name) } catch { }
    return ((Left) -gt 0)
}

$script:cim = Has 'Get-CimInstance'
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
            # for each instance.
            $path = 'root\cimv2'
            $wql = 'SELECT * FROM ' + $class
            if ($ns) { $path = $ns -replace '/', '\' }
            elseif ($filter) { $wql += ' WHERE ' + $filter }
            $o = New-Object System.Management.EnumerationOptions
            $o.Timeout = New-Object System.TimeSpan 0, 0, $t
            $o.ReturnImmediately = $true
            $o.Rewindable = $false
            $w = New-Object System.Management.ManagementObjectSearcher ('\\.\' + $path), $wql, $o
            $r = New-Object System.Collections.ArrayList
            $e = $w.Get().GetEnumerator()
            while ($e.MoveNext()) { [void]$r.Add($e.Current) }
        }
        return $r
    } catch {
        # Ordinary failures (no such class, access denied, time-out) come as
        # CimException. Anything else means CIM itself is broken (under Wine
        # every later call would block): WMI's own route from here on.
        if ($script:cim) {
            $x = $_.Exception
            while ($x -and $x.GetType().Name -cne 'CimException') { $x = $x.InnerException }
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
# time or comes after the deadline.
function Job($start) {
    if ((Left) -le 0) { return @() }
    try {
        $j = & $start
        if (-not (Wait-Job -Job $j -Timeout (Bound))) { return @() }
        $r = @(Receive-Job -Job $j -ErrorAction Stop)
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

# ---- Basic reads, shared by the sections below; system, Windows,
# processors and memory, each published once its reads are done ----
[void](Step 'system')
$cs = @(Q 'Win32_ComputerSystem')[0]
$enc = @(Q 'Win32_SystemEnclosure')[0]
$chassis = New-Object System.Collections.ArrayList
foreach ($c in @($enc.ChassisTypes)) {
    if ($null -ne $c) { [void]$chassis.Add((Int $c)) }
}
$sysOut = @{
    mfr = Trim $cs.Manufacturer; model = Trim $cs.Model; family = Trim $cs.SystemFamily
    pcType = Int $cs.PCSystemType; chassis = $chassis
}
$vl.sys = $sysOut

$os = @(Q 'Win32_OperatingSystem')[0]
$cv = $null
$cv = Get-ItemProperty -LiteralPath 'HKLM:\SOFTWARE\Microsoft\Windows NT\CurrentVersion'
$osOut = @{
    name = Trim $os.Caption; ver = "$($os.Version)"; build = "$($os.BuildNumber)"
    disp = "$($cv.DisplayVersion)"; ubr = Int $cv.UBR; arch = "$($os.OSArchitecture)"
}
$vl.os = $osOut

$cpu = @(Q 'Win32_Processor')
$cpuOut = New-Object System.Collections.ArrayList
foreach ($p in $cpu) {
    if ($null -eq $p) { continue }
    [void]$cpuOut.Add(@{
        name = Trim $p.Name; cores = Int $p.NumberOfCores
        threads = Int $p.NumberOfLogicalProcessors; mhz = Int $p.MaxClockSpeed
    })
}
# Windows 7 without a late update reports no thread count.
if ($cpuOut.Count -eq 1 -and $cpuOut[0].threads -eq 0) {
    try { $cpuOut[0].threads = Int ([Environment]::ProcessorCount) } catch { }
}
$vl.cpu = $cpuOut

$mem = @(Q 'Win32_PhysicalMemory')
$arr = @(Q 'Win32_PhysicalMemoryArray')
$typeMap = @{ 20 = 'DDR'; 21 = 'DDR2'; 24 = 'DDR3'; 26 = 'DDR4'; 34 = 'DDR5'; 35 = 'LPDDR5' }
$sticks = New-Object System.Collections.ArrayList
foreach ($s in $mem) {
    if ($null -eq $s) { continue }
    $mhz = Int $s.ConfiguredClockSpeed
    if ($mhz -eq 0) { $mhz = Int $s.Speed }
    [void]$sticks.Add(@{
        gb = GB $s.Capacity; mhz = $mhz; type = $typeMap[(Int $s.SMBIOSMemoryType)]
        mfr = Trim $s.Manufacturer; ff = Int $s.FormFactor
    })
}
$slots = 0
if ($arr.Count -gt 0) {
    $ms = $arr | Measure-Object -Property MemoryDevices -Sum
    $slots = Int $ms.Sum
}
$ramOut = @{ gb = GB $cs.TotalPhysicalMemory; sticks = $sticks; slots = $slots }
$vl.ram = $ramOut
$bat = @(Q 'Win32_Battery')

# Hardware identifiers: for the program's one-way computer ID only.
$hw = @{ u = ''; g = '' }
try {
    $prod = @(Q 'Win32_ComputerSystemProduct')
    if ($prod.Count -gt 0) { $hw.u = Trim $prod[0].UUID }
} catch { }
try {
    $mg = Get-ItemProperty -LiteralPath 'HKLM:\SOFTWARE\Microsoft\Cryptography' -Name MachineGuid -ErrorAction Stop
    $hw.g = Trim $mg.MachineGuid
} catch { }
$vl.hw = $hw

# Graphics: the display class key has 64-bit memory sizes; AdapterRAM of
# Win32_VideoController stops at 4 GB and is only the fallback.
[void](Step 'graphics')
$gpus = New-Object System.Collections.ArrayList
$classKey = 'HKLM:\SYSTEM\CurrentControlSet\Control\Class\{4d36e968-e325-11ce-bfc1-08002be10318}'
foreach ($k in @(Get-ChildItem -LiteralPath $classKey)) {
    if ($null -eq $k -or "$($k.PSChildName)" -notmatch '^\d{4}$') { continue }
    $gp = $null
    $gp = Get-ItemProperty -LiteralPath $k.PSPath
    $name = Trim $gp.DriverDesc
    if (-not $name) { continue }
    $bytes = $null
    try {
        $qw = $gp.'HardwareInformation.qwMemorySize'
        if ($qw) { $bytes = [uint64]$qw }
        else {
            $ms = $gp.'HardwareInformation.MemorySize'
            if ($ms -is [byte[]] -and $ms.Length -ge 4) { $bytes = [uint64][BitConverter]::ToUInt32($ms, 0) }
            elseif ($ms -is [int]) {
                # A DWORD is unsigned; the shell gives it signed, so 2 GiB arrives negative.
                $bytes = [uint64][BitConverter]::ToUInt32([BitConverter]::GetBytes($ms), 0)
            }
            elseif ($ms) { $bytes = [uint64]$ms }
        }
    } catch { $bytes = $null }
    [void]$gpus.Add(@{ name = $name; vram = GB $bytes; drv = "$($gp.DriverVersion)" })
}
$vc = @(Q 'Win32_VideoController')
$active = @()
foreach ($v in $vc) { if ($null -ne $v) { $active += Trim $v.Name } }
if ($gpus.Count -gt 0 -and $active.Count -gt 0) {
    # Drop adapters that Windows no longer lists (old drivers stay in the registry).
    $keep = New-Object System.Collections.ArrayList
    foreach ($g in $gpus) {
        foreach ($a in $active) { if (Same $a $g.name) { [void]$keep.Add($g); break } }
    }
    $gpus = $keep
}
# No registry adapter, or none under a name Windows lists (Wine names them
# apart): Windows' own list.
if ($gpus.Count -eq 0) {
    foreach ($v in $vc) {
        if ($null -eq $v) { continue }
        [void]$gpus.Add(@{ name = Trim $v.Name; vram = GB $v.AdapterRAM; drv = "$($v.DriverVersion)" })
    }
}
$vl.gpu = $gpus

# ---- Drives and volumes ----
# Volumes are reported by drive letter only: no volume names or folders.
[void](Step 'drives')
$disks = New-Object System.Collections.ArrayList
if (Has 'Get-PhysicalDisk') {
    foreach ($d in @(Job { Get-PhysicalDisk -AsJob })) {
        if ($null -eq $d) { continue }
        [void]$disks.Add(@{
            model = Trim $d.FriendlyName; media = "$($d.MediaType)"; bus = "$($d.BusType)"
            gb = GB $d.Size; health = "$($d.HealthStatus)"; num = "$($d.DeviceId)"
        })
    }
}
$dd = @(Q 'Win32_DiskDrive')
if ($disks.Count -eq 0) {
    foreach ($d in $dd) {
        if ($null -eq $d) { continue }
        [void]$disks.Add(@{
            model = Trim $d.Model; media = ''; bus = "$($d.InterfaceType)"
            gb = GB $d.Size; health = "$($d.Status)"; num = "$($d.Index)"
        })
    }
}
$vl.disks = $disks

# Letter to disk number, and disk number to bus. $partOk tells the program
# that a map was built, so a letter missing from it belongs to no drive.
$sysDrive = "$env:SystemDrive"
$partOk = $false
$letterDisk = New-Object System.Collections.Hashtable ([StringComparer]::OrdinalIgnoreCase)
$diskBus = @{}
if ((Has 'Get-Partition') -and (Has 'Get-Disk')) {
    $parts = @(Job { Get-Partition -AsJob } | Where-Object { $_.DriveLetter })
    if ($parts.Count -gt 0) {
        $partOk = $true
        foreach ($p in $parts) { $letterDisk["$($p.DriveLetter):"] = "$($p.DiskNumber)" }
        foreach ($k in @(Job { Get-Disk -AsJob })) {
            if ($null -ne $k) { $diskBus["$($k.Number)"] = "$($k.BusType)" }
        }
    }
}
if (-not $partOk) {
    $ifaceByIndex = @{}
    foreach ($d in $dd) { if ($null -ne $d) { $ifaceByIndex["$($d.Index)"] = "$($d.InterfaceType)" } }
    foreach ($lk in @(Q 'Win32_LogicalDiskToPartition')) {
        if ($null -eq $lk) { continue }
        $partId = RefId $lk.Antecedent
        $letterId = RefId $lk.Dependent
        if ($partId -cnotmatch 'Disk #(\d+)') { continue }
        $num = $matches[1]
        if ($letterId -cmatch '^[A-Za-z]:$') {
            $letterDisk[$letterId.ToUpperInvariant()] = $num
            $diskBus[$num] = $ifaceByIndex[$num]
        }
    }
    if ($letterDisk.Count -gt 0) { $partOk = $true }
}

$vols = New-Object System.Collections.ArrayList
foreach ($v in @(Q 'Win32_LogicalDisk')) {
    if ($null -eq $v) { continue }
    $dt = Int $v.DriveType
    if ($dt -ne 2 -and $dt -ne 3 -and $dt -ne 4) { continue }
    $l = "$($v.DeviceID)"
    $e = @{ l = $l; gb = GB $v.Size; free = GB $v.FreeSpace; sys = (Same $l $sysDrive); dt = $dt; pok = $partOk }
    if ($letterDisk.ContainsKey($l)) {
        $e.dn = $letterDisk[$l]
        $e.dbus = $diskBus[$e.dn]
    }
    [void]$vols.Add($e)
}
$vl.vols = $vols

# ---- Battery ----
[void](Step 'battery')
$batOut = $null
if ($bat.Count -gt 0) {
    $bs = @(Q 'BatteryStaticData' 'root/wmi')[0]
    $bf = @(Q 'BatteryFullChargedCapacity' 'root/wmi')[0]
    $bc = @(Q 'BatteryCycleCount' 'root/wmi')[0]
    $batOut = @{
        design = Int $bs.DesignedCapacity; full = Int $bf.FullChargedCapacity
        cycles = Int $bc.CycleCount; charge = Int $bat[0].EstimatedChargeRemaining
    }
    if ($batOut.design -eq 0 -or $batOut.full -eq 0) {
        # Windows 8 and later: the battery report has the capacities.
        $rep = $null
        $made = $false
        try {
            $rep = Join-Path $env:TEMP ('vl-bat-' + [guid]::NewGuid().ToString('N') + '.xml')
            $exe = @(Get-Command powercfg.exe -CommandType Application)
            if ($exe.Count -gt 0 -and (Left) -gt 0) {
                # Waited for at most one bound, then ended; its messages stay
                # off standard output.
                $pc = New-Object System.Diagnostics.Process
                $pc.StartInfo.FileName = $exe[0].Definition
                $pc.StartInfo.Arguments = '/batteryreport /xml /output "' + $rep + '"'
                $pc.StartInfo.UseShellExecute = $false
                $pc.StartInfo.CreateNoWindow = $true
                $pc.StartInfo.RedirectStandardOutput = $true
                $pc.StartInfo.RedirectStandardError = $true
                [void]$pc.Start()
                # A report counts only from a run that ended by itself with status 0.
                if ($pc.WaitForExit(1000 * (Bound))) { $made = ($pc.ExitCode -eq 0) }
                else {
                    try { $pc.Kill() } catch { }
                    [void]$pc.WaitForExit(2000)
                }
            }
            if ($made -and (Test-Path -LiteralPath $rep)) {
                $x = New-Object System.Xml.XmlDocument
                $x.LoadXml([System.IO.File]::ReadAllText($rep))
                $b1 = $x.SelectSingleNode("/*[local-name()='BatteryReport']/*[local-name()='Batteries']/*[local-name()='Battery']")
                if ($null -ne $b1) {
                    # One value at a time: an unreadable one keeps those before it.
                    $dc = [int64]$b1.SelectSingleNode("*[local-name()='DesignCapacity']").InnerText
                    if ($dc -gt 0) { $batOut.design = Int $dc }
                    $fc = [int64]$b1.SelectSingleNode("*[local-name()='FullChargeCapacity']").InnerText
                    if ($fc -gt 0) { $batOut.full = Int $fc }
                    $cc = [int64]$b1.SelectSingleNode("*[local-name()='CycleCount']").InnerText
                    if ($cc -gt 0 -and $batOut.cycles -eq 0) { $batOut.cycles = Int $cc }
                }
            }
        } catch { }
        if ($rep) { Remove-Item -LiteralPath $rep -Force -ErrorAction SilentlyContinue }
    }
}
$vl.bat = $batOut

# ---- Secure Boot and TPM: left null where Windows does not tell ----
[void](Step 'security')
$sb = $null
$sbv = (Get-ItemProperty -LiteralPath 'HKLM:\SYSTEM\CurrentControlSet\Control\SecureBoot\State' -Name UEFISecureBootEnabled).UEFISecureBootEnabled
if ($null -ne $sbv) { $sb = ((Int $sbv) -eq 1) }
$vl.sb = $sb

# Win32_Tpm needs administrator rights; the device list does not.
$tpm = $null
$t = @(Q 'Win32_Tpm' 'root/cimv2/Security/MicrosoftTpm')[0]
if ($null -ne $t) { $tpm = ("$($t.SpecVersion)".Split(','))[0].Trim() }
if (-not $tpm) {
    $tpm = $null
    $pnp = @(Q 'Win32_PnPEntity' $null "Name LIKE 'Trusted Platform Module%' OR DeviceID LIKE 'ACPI\\MSFT0101%'")
    if ($pnp.Count -gt 0) {
        if ("$($pnp[0].Name)" -match '(\d+\.\d+)') { $tpm = $matches[1] }
        elseif ("$($pnp[0].DeviceID)".StartsWith('ACPI\MSFT0101', [System.StringComparison]::OrdinalIgnoreCase)) { $tpm = '2.0' }
        else { $tpm = 'yes' }
    } elseif (-not $script:qerr) {
        $tpm = 'none'
    }
}
$vl.tpm = $tpm

# ---- Uptime: hours since Windows last started (Fast Startup keeps it running) ----
$up = $null
$boot = ToDate $os.LastBootUpTime
if ($boot -is [datetime]) { $up = [math]::Round(((Get-Date) - $boot).TotalHours, 1) }
$vl.up = $up

# ---- Health measurements ----
# Numbers and yes/no values only: no names of programs, files or users.
# A figure that cannot be measured is left out of $m.

if (Step 'load') {
    try {
        $loads = @()
        for ($i = 0; $i -lt 3; $i++) {
            $avg = (@(Q 'Win32_Processor') | Where-Object { $null -ne $_.LoadPercentage } | Measure-Object -Property LoadPercentage -Average).Average
            if ($null -ne $avg) { $loads += [double]$avg }
            if ($i -lt 2 -and (Left) -gt 0) { Start-Sleep -Milliseconds 900 }
        }
        if ($loads.Count -gt 0) {
            $sum = 0.0
            foreach ($x in $loads) { $sum += $x }
            $m.cpuLoad = Int ([math]::Round($sum / $loads.Count))
        }
    } catch { }
}

if (Step 'memory') {
    try {
        $os2 = @(Q 'Win32_OperatingSystem')[0]
        $tot = [double]$os2.TotalVisibleMemorySize
        if ($tot -gt 0) { $m.ramUsed = Int ([math]::Round((1 - [double]$os2.FreePhysicalMemory / $tot) * 100)) }
    } catch { }
}

# Start-up programs: a count, minus the entries switched off in Task Manager.
if (Step 'startup') {
    try {
        $st = @(Q 'Win32_StartupCommand').Count
        $off = 0
        $approved = 'Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\'
        foreach ($rk in @(('HKCU:\' + $approved + 'Run'), ('HKLM:\' + $approved + 'Run'), ('HKLM:\' + $approved + 'Run32'),
                ('HKCU:\' + $approved + 'StartupFolder'), ('HKLM:\' + $approved + 'StartupFolder'))) {
            $key = $null
            $key = Get-Item -LiteralPath $rk -ErrorAction SilentlyContinue
            if ($null -eq $key) { continue }
            foreach ($vn in @($key.GetValueNames())) {
                if ($null -eq $vn) { continue }
                $val = $key.GetValue($vn)
                if ($val -is [byte[]] -and $val.Length -gt 0 -and ($val[0] -band 1)) { $off++ }
            }
        }
        $m.startup = Int ([math]::Max(0, $st - $off))
    } catch { }
}

# Drive speed: at most 256 MiB and about 5 s of writing, then reading back.
# The test takes about 10 s: it starts only with 15 s left.
if ((Step 'disk-speed') -and (Left) -ge 15) {
    $spd = $null
    try {
        $spd = Join-Path $env:TEMP ('vl-speed-' + [guid]::NewGuid().ToString('N') + '.tmp')
        $blk = New-Object byte[] 1048576
        (New-Object System.Random).NextBytes($blk)
        $written = $false
        $fs = $null
        try {
            $fs = New-Object System.IO.FileStream -ArgumentList $spd, ([System.IO.FileMode]::CreateNew),
                ([System.IO.FileAccess]::Write), ([System.IO.FileShare]::None), 4096, ([System.IO.FileOptions]::WriteThrough)
            $sw = [System.Diagnostics.Stopwatch]::StartNew()
            $n = 0
            while ($n -lt 256 -and $sw.Elapsed.TotalSeconds -lt 5) {
                $fs.Write($blk, 0, $blk.Length)
                $n++
            }
            # Not in .NET 2.0: PowerShell 2.0 ends the test here.
            $fs.Flush($true)
            $fs.Close()
            $fs = $null
            $sw.Stop()
            $sec = $sw.Elapsed.TotalSeconds
            if ($n -ge 8 -and $sec -gt 0) { $m.diskW = Int ([math]::Round($n / $sec)) }
            $written = $true
        } catch {
            if ($null -ne $fs) { $fs.Close() }
        }
        if ($written) {
            $rs = $null
            try {
                # 0x20000000: no buffering, so the read comes from the drive.
                $rs = New-Object System.IO.FileStream -ArgumentList $spd, ([System.IO.FileMode]::Open),
                    ([System.IO.FileAccess]::Read), ([System.IO.FileShare]::None), 1, ([System.IO.FileOptions]0x20000000)
                $sw = [System.Diagnostics.Stopwatch]::StartNew()
                $r = 0
                while ($sw.Elapsed.TotalSeconds -lt 4) {
                    $got = $rs.Read($blk, 0, $blk.Length)
                    if ($got -le 0) { break }
                    $r += $got
                }
                $rs.Close()
                $rs = $null
                $sw.Stop()
                $sec = $sw.Elapsed.TotalSeconds
                if ($r -ge 8388608 -and $sec -gt 0) { $m.diskR = Int ([math]::Round(($r / 1048576) / $sec)) }
            } catch {
                if ($null -ne $rs) { $rs.Close() }
            }
        }
    } catch {
    } finally {
        if ($spd) { Remove-Item -LiteralPath $spd -Force -ErrorAction SilentlyContinue }
    }
}

# Temperature: tenths of a kelvin; 27.9 and 27.8 are common placeholders.
if (Step 'temperature') {
    try {
        $best = $null
        foreach ($z in @(Q 'MSAcpi_ThermalZoneTemperature' 'root/wmi')) {
            if ($null -eq $z) { continue }
            $tc = [math]::Round([double]$z.CurrentTemperature / 10 - 273.15, 1)
            if ($tc -gt 15 -and $tc -lt 110 -and $tc -ne 27.9 -and $tc -ne 27.8) {
                if ($null -eq $best -or $tc -gt $best) { $best = $tc }
            }
        }
        if ($null -ne $best) { $m.tempC = Int ([math]::Round($best)) }
    } catch { }
}

# The newest hot-fix date, or null. InstalledOn comes as a date-time, as a
# FILETIME in 16 hex digits (older systems), or as text in the machine's
# short date format: month-first (1/31/2024), day-first (31/01/2024,
# 31.01.2024) or year-first. All texts of one machine are read in one order:
# the one a field above 12 proves, else the culture's. Dates in the future
# are skipped.
function LastFix($list) {
    $dmy = [Globalization.CultureInfo]::CurrentCulture.DateTimeFormat.ShortDatePattern -cmatch '^[^M]*d'
    $seen = @{}
    foreach ($v in $list) {
        if ($v -isnot [datetime] -and "$v" -cmatch '^(\d\d?)\D+(\d\d?)\D+\d{4}') {
            if ([int]$matches[1] -gt 12) { $seen.d = 1 }
            if ([int]$matches[2] -gt 12) { $seen.m = 1 }
        }
    }
    if ($seen.Count -eq 1) { $dmy = [bool]$seen.d }
    $now = Get-Date
    $last = $null
    foreach ($v in $list) {
        $t = $null
        try {
            if ($v -is [datetime]) { $t = $v }
            elseif ("$v" -cmatch '^[0-9A-Fa-f]{16}$') { $t = [datetime]::FromFileTime([Convert]::ToInt64("$v", 16)) }
            elseif ("$v" -cmatch '^(\d{4})\D+(\d\d?)\D+(\d\d?)') { $t = New-Object DateTime $matches[1], $matches[2], $matches[3] }
            elseif ("$v" -cmatch '^(\d\d?)\D+(\d\d?)\D+(\d{4})') {
                if ($dmy) { $t = New-Object DateTime $matches[3], $matches[2], $matches[1] }
                else { $t = New-Object DateTime $matches[3], $matches[1], $matches[2] }
            }
        } catch { }
        if ($t -is [datetime] -and $t -le $now -and ($null -eq $last -or $t -gt $last)) { $last = $t }
    }
    return $last
}

# Days since the newest update: the class behind Get-HotFix, asked within
# a bound.
if (Step 'updates') {
    try {
        $fixes = @()
        foreach ($h in @(Q 'Win32_QuickFixEngineering')) { if ($null -ne $h -and $h.InstalledOn) { $fixes += $h.InstalledOn } }
        $last = LastFix $fixes
        if ($null -ne $last) { $m.updDays = Int ([math]::Floor(((Get-Date) - $last).TotalDays)) }
    } catch { }
}

# Firmware year: a hint of the computer's age.
if (Step 'firmware') {
    try {
        $bios = @(Q 'Win32_BIOS')[0]
        $bd = ToDate $bios.ReleaseDate
        if ($bd -is [datetime]) { $m.biosYear = Int $bd.Year }
    } catch { }
}

try {
    $hb = (Get-ItemProperty -LiteralPath 'HKLM:\SYSTEM\CurrentControlSet\Control\Session Manager\Power' -Name HiberbootEnabled -ErrorAction Stop).HiberbootEnabled
    if ($null -ne $hb) { $m.fastBoot = ((Int $hb) -eq 1) }
} catch { }

# Virus protection: counts and on/off only, no product names. Bits 12-15 of
# productState hold 1 when the product is on (no shift operator in 2.0).
if (Step 'protection') {
    try {
        $av = @(Q 'AntiVirusProduct' 'root/SecurityCenter2')
        if (-not $script:qerr) {
            $on = 0
            foreach ($a in $av) {
                if ($null -eq $a) { continue }
                if ((([math]::Floor([int64]$a.productState / 4096)) -band 0xF) -eq 1) { $on++ }
            }
            $m.avCount = $av.Count
            $m.avOn = $on
        }
    } catch { }

    if (Has 'Get-MpComputerStatus') {
        try {
            $mp = @(Job { Get-MpComputerStatus -AsJob })[0]
            if ($null -eq $mp) { throw 'no status' }
            $m.defOn = (($mp.AntivirusEnabled -eq $true) -and ($mp.RealTimeProtectionEnabled -eq $true))
            if ($null -ne $mp.AntivirusSignatureAge) {
                $age = [int]$mp.AntivirusSignatureAge
                if ($age -lt 5000) { $m.defSigDays = $age }
            }
        } catch { }
    }
}

try {
    $m.oneDrive = (@(Get-Process -Name OneDrive -ErrorAction SilentlyContinue).Count -gt 0)
} catch { }

$vl.m = $m
}

# ---- The record: one line ----
# $vl starts with what failed sources give. This thread waits for the
# sections until vlWait has passed and then prints what is there, so a call
# that never returns costs only its own values. A worker still running is
# left alone (stopping it would wait for the call); where a second runspace
# cannot be made, the sections run here.
$vl = [hashtable]::Synchronized(@{
    sys = @{ mfr = ''; model = ''; family = ''; pcType = 0; chassis = @() }
    os = @{ name = ''; ver = ''; build = ''; disp = ''; ubr = 0; arch = '' }
    cpu = @(); ram = @{ gb = $null; sticks = @(); slots = 0 }; gpu = @(); disks = @(); vols = @()
    bat = $null; sb = $null; tpm = $null; up = $null; m = @{}; hw = @{ u = ''; g = '' }
})
try {
    $rs = [runspacefactory]::CreateRunspace()
    $rs.Open()
    foreach ($n in @('vl', 'vlBudget', 'vlLimit', 'vlTest')) { $rs.SessionStateProxy.SetVariable($n, (Get-Variable $n -ValueOnly)) }
    $ps = [powershell]::Create()
    $ps.Runspace = $rs
    $vlAsync = $ps.AddScript("$vlWork").BeginInvoke()
} catch { . $vlWork }
if ($vlAsync) { [void]$vlAsync.AsyncWaitHandle.WaitOne(1000 * $script:vlWait, $false) }
$result = $vl.Clone()
Write-Output (J $result)
