# The collector script read by a real shell from its standard input, as the
# launcher starts it (pwsh -NoProfile -NonInteractive -Command -, the text
# written to the shell's standard input), with the stand-ins of mocks.ps1:
# its record must come out whole, alone and the same as the in-process
# run's, with exit status 0, in FullLanguage and ConstrainedLanguage mode.
# The launcher writes the script and nothing else; here a line or two
# before it hand the stand-ins over (the test-only preset vlTest), and for
# ConstrainedLanguage load them trusted and lock the session down, as
# Windows' application control would have it from the start. Then the
# sections in a real job, and the embedded text with its layout changed:
# what the shell makes of it.
param(
    [Parameter(Mandatory = $true)][string]$Tool,
    [Parameter(Mandatory = $true)][string]$Pwsh
)

. (Join-Path $PSScriptRoot 'harness.ps1')

$text = Get-CollectorScript $Tool
$stepMarkers = @(Get-CollectorSteps $Tool | ForEach-Object { "VL-STEP $_" }) -join ' | '
$fixtureName = 'win11_laptop'
$fixtureFile = Join-Path $PSScriptRoot "fixtures/$fixtureName.ps1"
$preset = Join-Path $PSScriptRoot 'launch/stdin_preset.ps1'
$mocks = Join-Path $PSScriptRoot 'mocks.ps1'

# Starts the shell as the launcher does, writes $InputText to its standard
# input and closes it; its exit status, standard output and error, and the
# files left in its TEMP folder. (TERM=dumb: on Linux the shell otherwise
# writes terminal codes around each line it reads.)
function Invoke-StdinShell([string]$InputText) {
    $temp = Join-Path $script:VLTempRoot ('vl-stdin-' + [guid]::NewGuid().ToString('N'))
    [void](New-Item -ItemType Directory -Path $temp)
    try {
        $run = Invoke-Process $Pwsh @('-NoProfile', '-NonInteractive', '-Command', '-') @{ TERM = 'dumb'; TEMP = $temp; SystemDrive = 'C:' } -InputText $InputText
        $run.Leftovers = @(Get-ChildItem -LiteralPath $temp -Force | ForEach-Object { $_.Name })
        return $run
    } finally {
        Remove-Item -LiteralPath $temp -Recurse -Force -ErrorAction SilentlyContinue
    }
}

# The lines before the script: the preset, and for ConstrainedLanguage the
# stand-ins loaded trusted, then the mode.
function Get-Prelude([bool]$Constrained) {
    if (-not $Constrained) { return "`$vlTest = & '$preset' '$fixtureFile'`n" }
    return "`$vlTest = & '$preset' '$fixtureFile' -Constrained`n. '$mocks'; `$ExecutionContext.SessionState.LanguageMode = 'ConstrainedLanguage'`n"
}

foreach ($mode in @(@{ Name = 'FullLanguage'; Constrained = $false }, @{ Name = 'ConstrainedLanguage'; Constrained = $true })) {
    $inProcess = Invoke-Collector $text (Read-Fixture $fixtureName) -Constrained:$mode.Constrained
    $shell = Invoke-StdinShell ((Get-Prelude $mode.Constrained) + $text)
    Write-Host "$($mode.Name): the shell ended with status $($shell.Status), $($shell.Out.Length) characters on standard output"
    Test-Case "$($mode.Name): the shell reading the script from standard input prints the in-process run's record, whole and alone, and ends with status 0" {
        Assert-WellFormedRun $inProcess
        if ($shell.Status -ne 0) { throw "exit status $($shell.Status); standard error:`n$($shell.Err)" }
        # One line and its line feed, nothing before or after. (Each
        # process orders a table's keys its own way: the same record is
        # the same keys and values, so the same length.)
        Assert-True ($shell.Out -cmatch '\A\{[^\r\n]*\}\n\z') "standard output is not one record line: '$($shell.Out)'"
        $record = $shell.Out.TrimEnd("`n")
        Assert-Equal $inProcess.Text.Length $record.Length 'length of the record'
        Assert-Json $inProcess.Record $record 'the record from standard input'
        Assert-Equal 0 $shell.Leftovers.Count "files left in TEMP: $($shell.Leftovers -join ', ')"
    }
    Test-Case "$($mode.Name): standard error holds what the in-process run wrote there: $(if ($mode.Constrained) { 'nothing (the mode refuses [Console])' } else { 'the progress lines' })" {
        $lines = @($shell.Err.Split("`n") | ForEach-Object { $_.TrimEnd("`r") } | Where-Object { $_ -ne '' })
        Assert-Equal ($inProcess.Markers -join ' | ') ($lines -join ' | ') 'standard error'
        if (-not $mode.Constrained) { Assert-Equal $stepMarkers ($lines -join ' | ') 'progress lines' }
    }
}

# A real job: with the runspace refused (as ConstrainedLanguage refuses it;
# here the one line that makes it throws), the script hands its sections
# to Start-Job as a script block. The job's own shell has no stand-ins, so
# its sources fail on this system, but its drive test measures; its
# progress lines stay in the job's shell, and its values come back as the
# job's warnings. (Inline, the sections would write progress lines here.)
$noRunspace = '$rs = [runspacefactory]::CreateRunspace()'
Test-Case 'a real job: the sections handed to Start-Job as a script block run in a shell of their own, and their values reach the record' {
    Assert-True $text.Contains($noRunspace) "the script holds no '$noRunspace' to change"
    $shell = Invoke-StdinShell $text.Replace($noRunspace, "throw 'no runspace'")
    if ($shell.Status -ne 0) { throw "exit status $($shell.Status); standard error:`n$($shell.Err)" }
    Assert-True ($shell.Out -cmatch '\A\{[^\r\n]*\}\n\z') "standard output is not one record line: '$($shell.Out)'"
    $record = ConvertFrom-JsonText $shell.Out
    Assert-True ($record.m.diskW -is [long] -and $record.m.diskW -gt 0) "diskW from the job: $(Format-Json $record.m)"
    Assert-Equal '' $shell.Err.Trim() 'standard error (progress lines would mean the sections ran inline)'
    Assert-Equal 0 $shell.Leftovers.Count "files left in TEMP: $($shell.Leftovers -join ', ')"
}

# The layout is what makes the shell run the script whole: "& {", the body,
# "}" and one empty line. An empty line inside the block is harmless (the
# shell goes on gathering while the statement is open, without the empty
# line); without the empty line at the end the gathered statement is
# dropped, never run; the body as it was embedded before, without the
# braces and the empty line, runs its first lines alone and gathers the
# rest, from the first line that leaves a statement open, to the end of
# the input, where it is dropped. Either way no record, and status 0.
$at = $text.IndexOf("`n& {`n") + 1
$header = $text.Substring(0, $at)
$inner = $text.Substring($at + 4, $text.Length - $at - 7)
$firstLine = $inner.IndexOf("`n") + 1
$layouts = @(
    @{ Name = 'an empty line inside the block'; Text = $header + "& {`n" + $inner.Substring(0, $firstLine) + "`n" + $inner.Substring($firstLine) + "}`n`n"; Record = $true }
    @{ Name = 'no empty line after the block'; Text = $text.Substring(0, $text.Length - 1); Record = $false }
    @{ Name = 'the body without & { } and the empty line'; Text = $header + $inner; Record = $false }
)
Test-Case 'the shell reads the embedded text by its layout: an empty line inside the block is harmless; without the empty line at the end, or as the bare body, no record, and status 0' {
    Assert-True ($text.EndsWith("`n}`n`n") -and $inner.Length -gt 0) 'the embedded text is not "& {", the body, "}" and an empty line'
    foreach ($layout in $layouts) {
        $shell = Invoke-StdinShell ((Get-Prelude $false) + $layout.Text)
        Assert-Equal 0 $shell.Status "exit status with $($layout.Name)"
        if ($layout.Record) { Assert-True ($shell.Out -cmatch '\A\{[^\r\n]*\}\n\z') "with $($layout.Name), standard output is not one record line: '$($shell.Out)'" }
        else { Assert-Equal '' $shell.Out "standard output with $($layout.Name)" }
    }
}

Complete-Tests
