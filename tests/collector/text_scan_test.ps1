# The embedded script as security software reads it: Windows logs every
# script block the shell runs, and scanners match that text against word
# lists and public detection rules. Where a rule flags an ordinary form and
# a plain one does the same, the script takes the plain one; what is still
# found is declared here, each with why it stays.
param([Parameter(Mandatory = $true)][string]$Tool)

. (Join-Path $PSScriptRoot 'harness.ps1')

$text = Get-CollectorScript $Tool

# PowerShell's own list: a script block whose text holds one of its words
# is logged as a warning. The list is the shell's (this test's pwsh), asked
# through its private checker, which gives the first word it finds.
$checker = [scriptblock].GetNestedType('SuspiciousContentChecker', [System.Reflection.BindingFlags]::NonPublic)
if ($null -eq $checker) { throw "this pwsh has no ScriptBlock+SuspiciousContentChecker" }
$match = $checker.GetMethod('Match', [System.Reflection.BindingFlags]'Static, Public, NonPublic')
if ($null -eq $match) { throw "this pwsh's SuspiciousContentChecker has no Match" }

# Every word of the list in $Text: the first found is taken out (a space in
# its place, so that no new word forms) and the text asked again.
function Get-SuspiciousWords([string]$Text) {
    $found = @()
    while ($true) {
        $word = $match.Invoke($null, @(, $Text))
        if (-not $word) { return $found }
        $found += $word
        $Text = [regex]::Replace($Text, [regex]::Escape($word), ' ', 'IgnoreCase, CultureInvariant')
        if ($found.Count -gt 50) { throw "the checker keeps finding '$word'" }
    }
}

$declared = [ordered]@{
    Cryptography = "the path of Windows' MachineGuid, HKLM:\SOFTWARE\Microsoft\Cryptography, the hardware identifier's fallback"
    Properties = "a hot fix's raw InstalledOn, read from CimInstanceProperties or Properties (the shell's own reading of it is month-first)"
}

Test-Case 'PowerShell''s suspicious-content list finds only the declared words in the embedded text' {
    $found = @(Get-SuspiciousWords $text | Sort-Object)
    Write-Host "        found: $($found -join ', ')"
    Assert-Equal (@($declared.Keys | Sort-Object) -join ', ') ($found -join ', ') 'words found'
}

Test-Case 'the checker is asked for real: a word it lists, planted in the script, is found too' {
    $found = @(Get-SuspiciousWords ($text + "`n`$null = 'Add-Type'`n") | Sort-Object)
    Assert-True ($found -contains 'Add-Type') "words found with Add-Type planted: $($found -join ', ')"
}

# Public rules on logged script block text (SigmaHQ,
# rules/windows/powershell/powershell_script/), each as the words whose
# presence, ignoring case, makes it fire: All must all be there, and one of
# Any if given.
$rules = @(
    @{ Name = 'Suspicious IO.FileStream'; All = @('New-Object', 'IO.FileStream', '\\.\'); Any = @() }
    @{ Name = 'Suspicious PowerShell WindowStyle Option'; All = @('powershell', 'WindowStyle', 'Hidden'); Any = @() }
    @{ Name = 'Powershell Execute Batch Script'; All = @('Start-Process'); Any = @('.bat', '.cmd') }
)
function Test-Rule($Rule, [string]$Text) {
    foreach ($w in $Rule.All) { if ($Text.IndexOf($w, [System.StringComparison]::OrdinalIgnoreCase) -lt 0) { return $false } }
    if ($Rule.Any.Count -eq 0) { return $true }
    return @($Rule.Any | Where-Object { $Text.IndexOf($_, [System.StringComparison]::OrdinalIgnoreCase) -ge 0 }).Count -gt 0
}

Test-Case 'no public script block rule fires on the embedded text' {
    $fired = @($rules | Where-Object { Test-Rule $_ $text } | ForEach-Object { $_.Name })
    Assert-Equal '' ($fired -join ', ') 'rules that fire'
}

# Each rule fires on the forms the script left: the searcher's scope with
# \\.\, powercfg.exe in a hidden window, the report's root by its name.
$old = @(
    @{ Rule = 'Suspicious IO.FileStream'; From = 'ManagementObjectSearcher $path,'; To = 'ManagementObjectSearcher (''\\.\'' + $path),' }
    @{ Rule = 'Suspicious PowerShell WindowStyle Option'; From = '-NoNewWindow'; To = '-WindowStyle Hidden' }
    @{ Rule = 'Powershell Execute Batch Script'; From = '$root = $x.DocumentElement'; To = '$root = $x.BatteryReport' }
)
Test-Case 'each rule fires on the form it is for, planted back in the script' {
    foreach ($o in $old) {
        Assert-True $text.Contains($o.From) "the script holds no '$($o.From)' to change"
        $rule = @($rules | Where-Object { $_.Name -eq $o.Rule })[0]
        Assert-True (Test-Rule $rule $text.Replace($o.From, $o.To)) "$($o.Rule) does not fire on '$($o.To)'"
    }
}

Test-Case 'no text run as code: no Invoke-Expression or iex, and the job gets a script block' {
    $tokens = $null; $errors = $null
    $ast = [System.Management.Automation.Language.Parser]::ParseInput($text, [ref]$tokens, [ref]$errors)
    $iex = @($ast.FindAll({ param($n) $n -is [System.Management.Automation.Language.CommandAst] -and $n.GetCommandName() -match '^(Invoke-Expression|iex)$' }, $true))
    Assert-Equal 0 $iex.Count 'Invoke-Expression calls'
    $jobs = @($ast.FindAll({ param($n) $n -is [System.Management.Automation.Language.CommandAst] -and $n.GetCommandName() -eq 'Start-Job' }, $true))
    Assert-Equal 1 $jobs.Count 'Start-Job calls'
    Assert-True ($jobs[0].Extent.Text -cmatch '-ScriptBlock \$vlWork -ArgumentList ') "the job is given: $($jobs[0].Extent.Text)"
    Assert-True ($jobs[0].Extent.Text -notmatch '-InitializationScript') 'the job has an initialization script'
}

Complete-Tests
