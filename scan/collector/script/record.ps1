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
