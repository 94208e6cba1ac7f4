# The processes the collector script starts, held to the launch forms that
# security software reads as an attack (tests/support/flagged_launch_forms.tsv):
# the stand-ins log every Start-Process and Start-Job the script asks for,
# with its program, arguments and switches (for a job, the command line of
# the shell Windows PowerShell starts for it), and no start on any mocked
# machine, in FullLanguage or ConstrainedLanguage mode, may match a row.
param([Parameter(Mandatory = $true)][string]$Tool)

. (Join-Path $PSScriptRoot 'harness.ps1')

$text = Get-CollectorScript $Tool

# reason TAB regular expression, matched ignoring letter case (and the
# culture's casing: a Turkish I is no i).
$forms = foreach ($line in [System.IO.File]::ReadAllLines((Join-Path $PSScriptRoot '../support/flagged_launch_forms.tsv'))) {
    if ($line -match '^\s*(#|$)') { continue }
    $reason, $pattern = $line.Split("`t")
    [pscustomobject]@{ Reason = $reason; Regex = [regex]::new($pattern, 'IgnoreCase, CultureInvariant') }
}
if (@($forms).Count -eq 0) { throw 'no launch forms read' }

# Each logged start that matches a row, with the row's reason.
function Get-FlaggedStarts($Run) {
    foreach ($start in $Run.Launches) {
        foreach ($form in $forms) { if ($form.Regex.IsMatch($start)) { [pscustomobject]@{ Start = $start; Reason = $form.Reason } } }
    }
}

function Get-StartKinds($Run) { return @($Run.Launches | ForEach-Object { $_.Split(':')[0] }) -join ', ' }

# Each machine on each route, with the starts it asks for: powercfg.exe
# where a battery lacks its capacities, a job for the sections where no
# runspace can be made (refused in a session switched by hand).
$win11 = Read-Fixture 'win11_laptop'
$runs = @(
    @{ Name = 'Windows 11 laptop'; Fixture = $win11; Starts = 'Start-Process' }
    @{ Name = 'Windows 11 laptop, constrained'; Fixture = $win11; Constrained = $true; Starts = 'Start-Job, Start-Process' }
    @{ Name = 'Windows 11 laptop, constrained, the sections in a job'; Fixture = (Merge-Fixture $win11 @{ PolicyJobs = $true }); Constrained = $true
        Starts = 'Start-Job, Start-Process' }
    @{ Name = 'Windows 11 laptop, constrained, a job that fails'; Fixture = (Merge-Fixture $win11 @{ PolicyJobs = 'fails' }); Constrained = $true
        Starts = 'Start-Job, Start-Process' }
    @{ Name = 'Windows 11 laptop, powercfg.exe never ends'; Fixture = (Merge-Fixture $win11 @{ Hung = @('powercfg.exe') }); Starts = 'Start-Process' }
    @{ Name = 'Windows 7 desktop'; Fixture = (Read-Fixture 'win7_desktop'); Starts = '' }
    @{ Name = 'Windows 7 desktop, constrained'; Fixture = (Read-Fixture 'win7_desktop'); Constrained = $true; Starts = 'Start-Job' }
    @{ Name = 'every source failing'; Fixture = (Read-Fixture 'all_fail'); Starts = '' }
    @{ Name = 'every source failing, constrained'; Fixture = (Read-Fixture 'all_fail'); Constrained = $true; Starts = 'Start-Job' }
)
foreach ($case in $runs) {
    $run = Invoke-Collector $text $case.Fixture -Constrained:([bool]$case['Constrained'])
    Test-Case "$($case.Name): the starts asked for match no flagged launch form" {
        Assert-Equal $case.Starts (Get-StartKinds $run) "starts ($($run.Launches -join ' | '))"
        $flagged = @(Get-FlaggedStarts $run)
        if ($flagged.Count -gt 0) { throw "flagged starts:`n" + (($flagged | ForEach-Object { "$($_.Start)`n    $($_.Reason)" }) -join "`n") }
    }
}

Test-Case 'the starts as logged: powercfg.exe in the shell''s console, its output to a file; a job''s shell without an encoded command' {
    $run = Invoke-Collector $text (Merge-Fixture $win11 @{ PolicyJobs = $true }) -Constrained
    $temp = [regex]::Escape($run.Temp + [System.IO.Path]::DirectorySeparatorChar)
    Assert-True ($run.Launches[0] -ceq 'Start-Job: powershell.exe -Version 5.1 -s -NoLogo -NoProfile -ErrorAction Stop') "job start: $($run.Launches[0])"
    $powercfg = '^Start-Process: C:\\Windows\\system32\\powercfg\.exe /batteryreport /xml /output "' + $temp + 'vl-bat-([0-9a-f]{32})\.xml" ' +
        '-NoNewWindow -RedirectStandardOutput ' + $temp + 'vl-bat-\1\.txt -PassThru$'
    Assert-True ($run.Launches[1] -cmatch $powercfg) "powercfg.exe start: $($run.Launches[1])"
}

# The page for the people who allow software (docs/allowing.md) shows
# these starts as Windows sees them: the TEMP folder and the report's
# number in their place, the program's path in quotes, the switches the
# cmdlets take (not part of the child's command line) left off.
Test-Case 'the page for IT departments shows the script''s starts' {
    $page = [System.IO.File]::ReadAllText((Join-Path $PSScriptRoot '../../docs/allowing.md'))
    $run = Invoke-Collector $text (Merge-Fixture $win11 @{ PolicyJobs = $true }) -Constrained
    Assert-Equal 2 $run.Launches.Count 'starts logged'
    foreach ($start in $run.Launches) {
        Assert-True ($start -cmatch '^[A-Za-z-]+: (\S+) (.*?)( -(NoNewWindow|RedirectStandardOutput|PassThru|ErrorAction)\b.*)?$') "a start logged as '$start'"
        # A job's shell is started from the running shell's own folder.
        $program = $matches[1]
        if (-not $program.Contains('\')) { $program = 'C:\Windows\System32\WindowsPowerShell\v1.0\' + $program }
        $command = ('"' + $program + '" ' + $matches[2]).Replace($run.Temp + [System.IO.Path]::DirectorySeparatorChar, 'C:\Users\<user>\AppData\Local\Temp\')
        $command = $command -replace '[0-9a-f]{32}', '<32 hex digits>'
        Assert-True $page.Contains(" $command`n") "docs/allowing.md has no line '$command'"
    }
}

# The check itself refuses the forms it is for: the script with one start
# changed (the text must hold the form replaced), each naming its rows.
$planted = @(
    @{ Name = 'powercfg.exe in a hidden window'; From = '-NoNewWindow -RedirectStandardOutput'; To = '-WindowStyle Hidden -RedirectStandardOutput'
        Fixture = $win11; Rows = @('a hidden window') }
    @{ Name = 'powercfg.exe through cmd.exe with an encoded command'; From = "-FilePath `$exe[0].Definition -ArgumentList ("
        To = "-FilePath 'cmd.exe' -ArgumentList ('/c powershell -enc AAAA ' + "; Fixture = $win11; Rows = @('an encoded command') }
    @{ Name = 'a job with an initialization script'; From = 'Start-Job -ErrorAction Stop -ScriptBlock'
        To = 'Start-Job -ErrorAction Stop -InitializationScript { $vlInit = 1 } -ScriptBlock'; Fixture = (Merge-Fixture $win11 @{ PolicyJobs = $true })
        Constrained = $true; Rows = @('an encoded command', 'a job with an initialization script') }
)
foreach ($plant in $planted) {
    Test-Case "refused: $($plant.Name)" {
        Assert-True $text.Contains($plant.From) "the script holds no '$($plant.From)' to change"
        $run = Invoke-Collector $text.Replace($plant.From, $plant.To) $plant.Fixture -Constrained:([bool]$plant['Constrained'])
        $reasons = @(Get-FlaggedStarts $run | ForEach-Object { ($_.Reason -split ' \(')[0] } | Sort-Object -Unique)
        Assert-Equal (($plant.Rows | Sort-Object) -join ' | ') ($reasons -join ' | ') "rows matched by $($run.Launches -join ' | ')"
    }
}

Complete-Tests
