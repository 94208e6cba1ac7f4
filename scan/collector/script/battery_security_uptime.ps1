# Battery capacities, Secure Boot, the TPM and the uptime.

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
