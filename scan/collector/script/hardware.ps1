# ---- Basic reads, shared by the sections after this one; system, Windows,
# processors and memory, each published once its reads are done ----
[void](Step 'system')
$cs = @(Q 'Win32_ComputerSystem')[0]
$enc = @(Q 'Win32_SystemEnclosure')[0]
$chassis = @()
foreach ($c in @($enc.ChassisTypes)) {
    if ($null -ne $c) { $chassis += Int $c }
}
$sysOut = @{
    mfr = Trim $cs.Manufacturer; model = Trim $cs.Model; family = Trim $cs.SystemFamily
    pcType = Int $cs.PCSystemType; chassis = $chassis
}
Put 'sys' $sysOut

$os = @(Q 'Win32_OperatingSystem')[0]
$cv = $null
$cv = Get-ItemProperty -LiteralPath 'HKLM:\SOFTWARE\Microsoft\Windows NT\CurrentVersion'
$osOut = @{
    name = Trim $os.Caption; ver = "$($os.Version)"; build = "$($os.BuildNumber)"
    disp = "$($cv.DisplayVersion)"; ubr = Int $cv.UBR; arch = "$($os.OSArchitecture)"
}
Put 'os' $osOut

$cpu = @(Q 'Win32_Processor')
$cpuOut = @()
foreach ($p in $cpu) {
    if ($null -eq $p) { continue }
    $cpuOut += @{
        name = Trim $p.Name; cores = Int $p.NumberOfCores
        threads = Int $p.NumberOfLogicalProcessors; mhz = Int $p.MaxClockSpeed
    }
}
# Windows 7 without a late update reports no thread count.
if ($cpuOut.Count -eq 1 -and $cpuOut[0].threads -eq 0) {
    try { $cpuOut[0].threads = Int ([Environment]::ProcessorCount) } catch { }
}
Put 'cpu' $cpuOut

$mem = @(Q 'Win32_PhysicalMemory')
$arr = @(Q 'Win32_PhysicalMemoryArray')
$typeMap = @{ 20 = 'DDR'; 21 = 'DDR2'; 24 = 'DDR3'; 26 = 'DDR4'; 34 = 'DDR5'; 35 = 'LPDDR5' }
$sticks = @()
foreach ($s in $mem) {
    if ($null -eq $s) { continue }
    $mhz = Int $s.ConfiguredClockSpeed
    if ($mhz -eq 0) { $mhz = Int $s.Speed }
    $sticks += @{
        gb = GB $s.Capacity; mhz = $mhz; type = $typeMap[(Int $s.SMBIOSMemoryType)]
        mfr = Trim $s.Manufacturer; ff = Int $s.FormFactor
    }
}
$slots = 0
if ($arr.Count -gt 0) {
    $ms = $arr | Measure-Object -Property MemoryDevices -Sum
    $slots = Int $ms.Sum
}
$ramOut = @{ gb = GB $cs.TotalPhysicalMemory; sticks = $sticks; slots = $slots }
Put 'ram' $ramOut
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
Put 'hw' $hw
