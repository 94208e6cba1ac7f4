# Graphics: the display class key has 64-bit memory sizes; AdapterRAM of
# Win32_VideoController stops at 4 GB and is only the fallback.
[void](Step 'graphics')
$gpus = @()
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
            # Little-endian bytes summed (ConstrainedLanguage has no BitConverter).
            if ($ms -is [byte[]] -and $ms.Length -ge 4) { $bytes = [uint64]($ms[0] + 256 * $ms[1] + 65536 * $ms[2] + 16777216 * $ms[3]) }
            elseif ($ms -is [int]) {
                # A DWORD is unsigned; the shell gives it signed, so 2 GiB arrives negative.
                if ($ms -lt 0) { $ms += 4294967296 }
                $bytes = [uint64]$ms
            }
            elseif ($ms) { $bytes = [uint64]$ms }
        }
    } catch { $bytes = $null }
    $gpus += @{ name = $name; vram = GB $bytes; drv = "$($gp.DriverVersion)" }
}
$vc = @(Q 'Win32_VideoController')
$active = @()
foreach ($v in $vc) { if ($null -ne $v) { $active += Trim $v.Name } }
if ($gpus.Count -gt 0 -and $active.Count -gt 0) {
    # Drop adapters that Windows no longer lists (old drivers stay in the registry).
    $keep = @()
    foreach ($g in $gpus) {
        foreach ($a in $active) { if (Same $a $g.name) { $keep += $g; break } }
    }
    $gpus = $keep
}
# No registry adapter, or none under a name Windows lists (Wine names them
# apart): Windows' own list.
if ($gpus.Count -eq 0) {
    foreach ($v in $vc) {
        if ($null -eq $v) { continue }
        $gpus += @{ name = Trim $v.Name; vram = GB $v.AdapterRAM; drv = "$($v.DriverVersion)" }
    }
}
Put 'gpu' $gpus
