# The collector text as the shell's console reader takes it from standard
# input (powershell.exe -Command -): it reads line by line, runs a line that
# is a whole statement at once, and after a line that leaves a statement
# open gathers lines until an empty (or blank) one, then runs what it
# gathered; still open, it goes on gathering without the empty line. At the
# end of the input whatever is still gathered is dropped, never run.
# Read-Console below plays those rules with PowerShell's own parser, and the
# embedded text must come out as one statement, run whole. The same rules
# are checked against a real `pwsh -Command -` on small texts, so that the
# model cannot drift from the shell.
#   pwsh -File console_reader_test.ps1 EMBEDDED_TEXT PWSH
param([string]$TextFile, [string]$Pwsh)
$ErrorActionPreference = 'Stop'
$script:failed = 0
function Check([string]$what, [bool]$ok, [string]$detail = '') {
    if ($ok) { Write-Output "ok    $what" }
    else {
        $script:failed++
        Write-Output "FAIL  $what"
        if ($detail) { Write-Output "        $detail" }
    }
}

function Test-Incomplete([string]$text) {
    $tokens = $null
    $errors = $null
    [void][System.Management.Automation.Language.Parser]::ParseInput($text, [ref]$tokens, [ref]$errors)
    return [bool](@($errors | Where-Object { $_.IncompleteInput }).Count)
}

# The pieces the reader runs, in order, and what it dropped at the end.
function Read-Console([string]$text) {
    $lines = $text -split "`n"
    if ($text.EndsWith("`n")) { $lines = $lines[0..($lines.Count - 2)] }
    $runs = @()
    $block = $null
    foreach ($line in $lines) {
        $blank = $line.Trim().Length -eq 0
        if ($null -ne $block) {
            if (-not $blank) { $block += "`n" + $line; continue }
            if (-not (Test-Incomplete $block)) { $runs += , $block; $block = $null }
            continue
        }
        if ($blank) { continue }
        if (Test-Incomplete $line) { $block = $line } else { $runs += , $line }
    }
    return @{ Runs = $runs; Dropped = $block }
}

function Test-CommentOnly([string]$text) {
    $tokens = $null
    $errors = $null
    [void][System.Management.Automation.Language.Parser]::ParseInput($text, [ref]$tokens, [ref]$errors)
    return -not @($tokens | Where-Object { $_.Kind -notin 'Comment', 'NewLine', 'EndOfInput' }).Count
}

# What is wrong with a text as the shell's input, one line each; none for a
# text the reader runs as one statement after its opening comments.
function Get-LayoutFaults([string]$text) {
    $faults = @()
    if ($text -cmatch "[^\n -~]") { $faults += 'a character other than printable ASCII and line feeds' }
    $read = Read-Console $text
    if ($null -ne $read.Dropped) { $faults += 'an open statement at the end of the input is never run' }
    $code = @($read.Runs | Where-Object { -not (Test-CommentOnly $_) })
    if ($code.Count -ne 1) { $faults += "the reader runs the code in $($code.Count) pieces" }
    foreach ($piece in $code) {
        $tokens = $null
        $errors = $null
        $ast = [System.Management.Automation.Language.Parser]::ParseInput($piece, [ref]$tokens, [ref]$errors)
        if ($errors) { $faults += "a piece does not parse: $($errors[0].Message)" }
        if (@($ast.EndBlock.Statements).Count -ne 1) { $faults += 'a piece holds more than one statement' }
        foreach ($t in $tokens) {
            if ($t -is [System.Management.Automation.Language.StringToken] -and $t.Text.Contains("`n")) {
                $faults += "a string spans lines (line $($t.Extent.StartLineNumber)): the reader drops its empty lines"
            }
        }
    }
    return $faults
}

$embedded = [System.IO.File]::ReadAllText($TextFile)
$faults = @(Get-LayoutFaults $embedded)
Check 'the embedded text is one statement the console reader runs whole' ($faults.Count -eq 0) ($faults -join '; ')
$read = Read-Console $embedded
Check 'that statement is everything after the opening comments' ($read.Runs[-1] -ceq $embedded.Substring($embedded.IndexOf("`n& {`n") + 1).TrimEnd("`n"))

# Texts the reader would split, drop or misread; each must be refused.
$faulty = @(
    @{ Name = 'no empty line after the statement'; Text = "& {`n'a'`n}`n"; Fault = 'never run' },
    @{ Name = 'no & { } around the code'; Text = "`$a = 1`nif (`$a) {`n'a'`n}`n`n"; Fault = 'pieces' },
    @{ Name = 'if and else parted by an empty line'; Text = "if (`$false) {`n'a'`n}`n`nelse {`n'b'`n}`n`n"; Fault = 'pieces' },
    @{ Name = 'a string over two lines'; Text = "& {`n`$a = 'one`ntwo'`n}`n`n"; Fault = 'string spans' },
    @{ Name = 'a tab'; Text = "& {`n`$a =`t1`n}`n`n"; Fault = 'printable ASCII' },
    @{ Name = 'a letter outside ASCII'; Text = "& {`n`$a = 'caf$([char]0xe9)'`n}`n`n"; Fault = 'printable ASCII' }
)
foreach ($f in $faulty) {
    $got = @(Get-LayoutFaults $f.Text) -join '; '
    Check "refused: $($f.Name)" ($got -like "*$($f.Fault)*") "faults found: '$got'"
}

# The model against the shell itself: what a real `pwsh -Command -` prints
# for a text is what the pieces the model runs print. (TERM=dumb: on Linux
# the shell otherwise marks each line it reads with terminal codes.)
function Invoke-Shell([string]$text) {
    $psi = New-Object System.Diagnostics.ProcessStartInfo $Pwsh
    foreach ($a in '-NoProfile', '-NonInteractive', '-Command', '-') { $psi.ArgumentList.Add($a) }
    $psi.UseShellExecute = $false
    $psi.RedirectStandardInput = $true
    $psi.RedirectStandardOutput = $true
    $psi.RedirectStandardError = $true
    $psi.Environment['TERM'] = 'dumb'
    $p = [System.Diagnostics.Process]::Start($psi)
    $errRead = $p.StandardError.ReadToEndAsync()
    $p.StandardInput.Write($text)
    $p.StandardInput.Close()
    $out = $p.StandardOutput.ReadToEnd()
    $p.WaitForExit()
    [void]$errRead.Result
    return $out.Replace("`r", '')
}
$probes = @(
    "& {`n'one'`n'two'`n}`n`n",
    "& {`n'one'`n}`n",
    "'first'`nif (`$true) {`n'inside'`n}`n'never'`n",
    "& {`n'one'`n`n'two'`n}`n`n",
    "# a comment`n'alone'`n& {`n'block'`n}`n`n"
)
foreach ($text in $probes) {
    $read = Read-Console $text
    $expected = ''
    foreach ($piece in $read.Runs) { $expected += (& ([scriptblock]::Create($piece)) | Out-String) }
    $printed = Invoke-Shell $text
    $shown = $text.Replace("`n", '\n')
    Check "the shell runs what the model runs: $shown" ($printed -ceq $expected) "shell printed '$($printed.Replace("`n", '\n'))', model '$($expected.Replace("`n", '\n'))'"
}

if ($script:failed) {
    Write-Output "$script:failed check(s) failed"
    exit 1
}
