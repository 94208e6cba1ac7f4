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
            $m.cpuLoad = Int ($sum / $loads.Count)
        }
    } catch { }
}

if (Step 'memory') {
    try {
        $os2 = @(Q 'Win32_OperatingSystem')[0]
        $tot = [double]$os2.TotalVisibleMemorySize
        if ($tot -gt 0) { $m.ramUsed = Int ((1 - [double]$os2.FreePhysicalMemory / $tot) * 100) }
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
            # The value names as the provider lists them (Property), the values
            # through Get-ItemProperty: ConstrainedLanguage refuses the key's
            # methods.
            $key = $null
            $key = Get-Item -LiteralPath $rk -ErrorAction SilentlyContinue
            if ($null -eq $key) { continue }
            $vals = Get-ItemProperty -LiteralPath $rk -ErrorAction SilentlyContinue
            foreach ($vn in @($key.Property)) {
                if ($null -eq $vn) { continue }
                $val = $vals.$vn
                if ($val -is [byte[]] -and $val.Length -gt 0 -and ($val[0] -band 1)) { $off++ }
            }
        }
        $cnt = $st - $off
        if ($cnt -lt 0) { $cnt = 0 }
        $m.startup = Int $cnt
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
            # Flush(bool) is not in .NET 2.0 (PowerShell 2.0): there Flush(),
            # as the file is written through to the drive already.
            try { $fs.Flush($true) } catch { $fs.Flush() }
            $fs.Close()
            $fs = $null
            $sw.Stop()
            $sec = $sw.Elapsed.TotalSeconds
            if ($n -ge 8 -and $sec -gt 0) { $m.diskW = Int ($n / $sec) }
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
                if ($r -ge 8388608 -and $sec -gt 0) { $m.diskR = Int (($r / 1048576) / $sec) }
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
            $tc = R1 ([double]$z.CurrentTemperature / 10 - 273.15)
            if ($tc -gt 15 -and $tc -lt 110 -and $tc -ne 27.9 -and $tc -ne 27.8) {
                if ($null -eq $best -or $tc -gt $best) { $best = $tc }
            }
        }
        if ($null -ne $best) { $m.tempC = Int $best }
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
            elseif ("$v" -cmatch '^[0-9A-Fa-f]{16}$') { $t = [datetime]::FromFileTime([int64]('0x' + $v)) }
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

# InstalledOn as WMI gives it. The shell's own type data covers it with a
# reading of the text that is month-first whatever the machine's format
# (nothing, or a wrong date, on a day-first machine), so the raw value where
# the object has one: CIM keeps it in CimInstanceProperties,
# System.Management in Properties.
function FixDate($h) {
    $b = $h.psbase
    foreach ($raw in @($b.CimInstanceProperties, $b.Properties)) {
        if ($null -ne $raw) { return $raw.Item('InstalledOn').Value }
    }
    return $h.InstalledOn
}

# Days since the newest update: the class behind Get-HotFix, asked within
# a bound.
if (Step 'updates') {
    try {
        $fixes = @()
        foreach ($h in @(Q 'Win32_QuickFixEngineering')) {
            if ($null -eq $h) { continue }
            $v = FixDate $h
            if ($v) { $fixes += $v }
        }
        $last = LastFix $fixes
        if ($null -ne $last) { $m.updDays = Int (((Get-Date) - $last).Days) }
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
                $state = [int64]$a.productState
                if (((($state - $state % 4096) / 4096) -band 0xF) -eq 1) { $on++ }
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

Put 'm' $m
