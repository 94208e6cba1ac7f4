# ---- Drives and volumes ----
# Volumes are reported by drive letter only: no volume names or folders.
[void](Step 'drives')
$disks = @()
if (Has 'Get-PhysicalDisk') {
    foreach ($d in @(Job { Get-PhysicalDisk -AsJob })) {
        if ($null -eq $d) { continue }
        $disks += @{
            model = Trim $d.FriendlyName; media = "$($d.MediaType)"; bus = "$($d.BusType)"
            gb = GB $d.Size; health = "$($d.HealthStatus)"; num = "$($d.DeviceId)"
        }
    }
}
$dd = @(Q 'Win32_DiskDrive')
if ($disks.Count -eq 0) {
    foreach ($d in $dd) {
        if ($null -eq $d) { continue }
        $disks += @{
            model = Trim $d.Model; media = ''; bus = "$($d.InterfaceType)"
            gb = GB $d.Size; health = "$($d.Status)"; num = "$($d.Index)"
        }
    }
}
Put 'disks' $disks

# Letter to disk number, and disk number to bus. $partOk tells the program
# that a map was built, so a letter missing from it belongs to no drive.
$sysDrive = "$env:SystemDrive"
$partOk = $false
# Letters upper-cased without the culture (a table's own case-blindness
# follows it).
$letterDisk = @{}
$diskBus = @{}
if ((Has 'Get-Partition') -and (Has 'Get-Disk')) {
    $parts = @(Job { Get-Partition -AsJob } | Where-Object { $_.DriveLetter })
    if ($parts.Count -gt 0) {
        $partOk = $true
        foreach ($p in $parts) { $letterDisk["$($p.DriveLetter):".ToUpperInvariant()] = "$($p.DiskNumber)" }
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

$vols = @()
foreach ($v in @(Q 'Win32_LogicalDisk')) {
    if ($null -eq $v) { continue }
    $dt = Int $v.DriveType
    if ($dt -ne 2 -and $dt -ne 3 -and $dt -ne 4) { continue }
    $l = "$($v.DeviceID)"
    $e = @{ l = $l; gb = GB $v.Size; free = GB $v.FreeSpace; sys = (Same $l $sysDrive); dt = $dt; pok = $partOk }
    if ($letterDisk.ContainsKey($l.ToUpperInvariant())) {
        $e.dn = $letterDisk[$l.ToUpperInvariant()]
        $e.dbus = $diskBus[$e.dn]
    }
    $vols += $e
}
Put 'vols' $vols
