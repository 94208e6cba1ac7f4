# ---- The record: one line ----
# $vl starts with what failed sources give. This thread waits for the
# sections until vlWait has passed and then prints what is there, so a call
# that never returns costs only its own values. A worker still running is
# left alone (stopping it would wait for the call).
$vlPlain = @{
    sys = @{ mfr = ''; model = ''; family = ''; pcType = 0; chassis = @() }
    os = @{ name = ''; ver = ''; build = ''; disp = ''; ubr = 0; arch = '' }
    cpu = @(); ram = @{ gb = $null; sticks = @(); slots = 0 }; gpu = @(); disks = @(); vols = @()
    bat = $null; sb = $null; tpm = $null; up = $null; m = @{}; hw = @{ u = ''; g = '' }
}
$vlRaw = @{}
. $vlWork 'writer'
try {
    $vl = [hashtable]::Synchronized($vlPlain)
    $rs = [runspacefactory]::CreateRunspace()
    $rs.Open()
    foreach ($n in @('vl', 'vlBudget', 'vlLimit', 'vlTest')) { $rs.SessionStateProxy.SetVariable($n, (Get-Variable $n -ValueOnly)) }
    $ps = [powershell]::Create()
    $ps.Runspace = $rs
    $vlAsync = $ps.AddScript("$vlWork").BeginInvoke()
} catch {
    # ConstrainedLanguage refuses runspaces and the synchronized table's
    # methods. A job, where the policy allows one (it runs constrained too),
    # hands its values over as JSON texts; where none can start (a session
    # switched by hand), the sections run here, every call bounded.
    $vl = $vlPlain
    try {
        $vlJob = Start-Job -ErrorAction Stop -ScriptBlock $vlWork -ArgumentList 'job', $script:vlBudget, $script:vlLimit
    } catch { . $vlWork }
}
if ($vlAsync) { [void]$vlAsync.AsyncWaitHandle.WaitOne(1000 * $script:vlWait, $false) }
if ($vlJob) {
    [void](Wait-Job -Job $vlJob -Timeout $script:vlWait)
    foreach ($w in @(@($vlJob.ChildJobs)[0].Warning)) {
        if ("$($w.Message)" -cmatch '^VL-PUT (\w+) (.*)$') { $vlRaw[$matches[1]] = $matches[2] }
    }
    # A job that could not run at all: the sections here after all.
    if ($vlRaw.Count -eq 0 -and "$($vlJob.State)" -eq 'Failed') { . $vlWork }
}
$result = $vl.Clone()
Write-Output (J $result $vlRaw)
