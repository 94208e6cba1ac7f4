# Battery capacities, Secure Boot, the TPM and the uptime.

# ---- Battery ----
# The whole number in child element $name of a report element; it throws
# when the element is missing or its text is not a number.
function XNum($node, $name) {
    $v = $node.$name
    if ($null -eq $v) { throw 'no element' }
    if ($v -isnot [string]) { $v = $v.InnerText }
    return [int64]$v
}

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
        # powercfg.exe's own messages go to a second file beside it, never
        # to standard output; both are deleted on every path.
        $rep = $null
        $said = $null
        $made = $false
        try {
            $id = [guid]::NewGuid().ToString('N')
            $rep = Join-Path $env:TEMP ('vl-bat-' + $id + '.xml')
            $said = Join-Path $env:TEMP ('vl-bat-' + $id + '.txt')
            $exe = @(Get-Command powercfg.exe -CommandType Application)
            if ($exe.Count -gt 0 -and (Left) -gt 0) {
                # Waited for at most one bound, then ended. It shares this
                # shell's console: no window of its own. (Cmdlets:
                # ConstrainedLanguage refuses the Process type's methods.
                # Reading Handle keeps the exit status.)
                $pc = Start-Process -FilePath $exe[0].Definition -ArgumentList ('/batteryreport /xml /output "' + $rep + '"') -NoNewWindow -RedirectStandardOutput $said -PassThru
                $null = $pc.Handle
                Wait-Process -InputObject $pc -Timeout (Bound) -ErrorAction SilentlyContinue
                # A report counts only from a run that ended by itself with status 0.
                if ($pc.HasExited) { $made = ($pc.ExitCode -eq 0) }
                else {
                    Stop-Process -InputObject $pc -Force -ErrorAction SilentlyContinue
                    Wait-Process -InputObject $pc -Timeout 2 -ErrorAction SilentlyContinue
                }
            }
            if ($made -and (Test-Path -LiteralPath $rep)) {
                $x = [xml]((Get-Content -LiteralPath $rep) -join "`n")
                # The first Battery in a Batteries under the root
                # BatteryReport, each element matched by its local name
                # ignoring case, as the shell's XML properties match.
                $root = $x.DocumentElement
                $b1 = $null
                if (Same $root.LocalName 'BatteryReport') {
                    foreach ($list in @($root.ChildNodes)) {
                        if (-not (Same $list.LocalName 'Batteries')) { continue }
                        foreach ($node in @($list.ChildNodes)) {
                            if ($null -eq $b1 -and (Same $node.LocalName 'Battery')) { $b1 = $node }
                        }
                    }
                }
                if ($null -ne $b1) {
                    # One value at a time: an unreadable one keeps those before it.
                    $dc = XNum $b1 'DesignCapacity'
                    if ($dc -gt 0) { $batOut.design = Int $dc }
                    $fc = XNum $b1 'FullChargeCapacity'
                    if ($fc -gt 0) { $batOut.full = Int $fc }
                    $cc = XNum $b1 'CycleCount'
                    if ($cc -gt 0 -and $batOut.cycles -eq 0) { $batOut.cycles = Int $cc }
                }
            }
        } catch { }
        foreach ($f in @($rep, $said)) {
            if ($f) { Remove-Item -LiteralPath $f -Force -ErrorAction SilentlyContinue }
        }
    }
}
Put 'bat' $batOut

# ---- Secure Boot and TPM: left null where Windows does not tell ----
[void](Step 'security')
$sb = $null
$sbv = (Get-ItemProperty -LiteralPath 'HKLM:\SYSTEM\CurrentControlSet\Control\SecureBoot\State' -Name UEFISecureBootEnabled).UEFISecureBootEnabled
if ($null -ne $sbv) { $sb = ((Int $sbv) -eq 1) }
Put 'sb' $sb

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
Put 'tpm' $tpm

# ---- Uptime: hours since Windows last started (Fast Startup keeps it running) ----
$up = $null
$boot = ToDate $os.LastBootUpTime
if ($boot -is [datetime]) { $up = R1 (((Get-Date) - $boot).TotalHours) }
Put 'up' $up
