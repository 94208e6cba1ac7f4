# The collector script's .NET uses against Microsoft's reference assemblies:
# every type, constructor, static and instance member and overload (by
# argument count) must exist on CLR 2 (.NET 3.5, what PowerShell 2.0 runs
# on), or sit behind a version check or a fallback to the CLR 2 overload;
# PowerShell's own types must exist in the PowerShell 5.1 reference. The
# compatibility test's hand-written lists say what we know; this asks the
# assemblies themselves.
param(
    [Parameter(Mandatory = $true)][string]$Tool,
    [Parameter(Mandatory = $true)][string]$Packages,
    [Parameter(Mandatory = $true)][string]$PackageList
)

. (Join-Path $PSScriptRoot 'harness.ps1')
. (Join-Path $PSScriptRoot 'reference_check.ps1')

$surfaces = New-ReferenceSurfaces $Packages $PackageList

function Get-Problems([string]$Text) { return @(Get-ReferenceProblems (Get-ReferenceUses $Text $surfaces)) }

Test-Case 'the collector script uses only what CLR 2 has, or guards the rest' {
    $uses = @(Get-ReferenceUses (Get-CollectorScript $Tool) $surfaces)
    $unresolved = @($uses | Where-Object { -not $_.Clr4 -and $null -eq $_.Type })
    $guarded = @($uses | Where-Object { -not $_.Clr2 -and $_.Guarded })
    Write-Host "        $($uses.Count) uses resolved, $($guarded.Count) guarded, $($unresolved.Count) methods on values PowerShell adapts (WMI, XML, COM)"
    foreach ($u in $guarded) { Write-Host "        guarded: $(Format-ReferenceUse $u)" }
    $problems = @(Get-ReferenceProblems $uses)
    if ($problems.Count -gt 0) { throw "uses missing on CLR 2 or in the references:`n" + (($problems | ForEach-Object { Format-ReferenceUse $_ }) -join "`n") }
    # The checker saw the script's .NET surface, not an empty one.
    foreach ($kind in 'type', 'constructor', 'method', 'read') {
        Assert-True (@($uses | Where-Object { $_.Kind -eq $kind -and $_.Clr2 }).Count -gt 0) "some $kind use resolved on CLR 2"
    }
}

# Planted .NET 4.0-only uses, each alone in a small text: every one must
# fail, naming what is missing.
$planted = @(
    @('an overload by argument count: FileStream.Flush(bool)', '$fs = New-Object System.IO.FileStream -ArgumentList $p, ([System.IO.FileMode]::Create); $fs.Flush($true)', 'System.IO.FileStream.Flush with 1'),
    @('a static method: String.IsNullOrWhiteSpace', 'if ([string]::IsNullOrWhiteSpace($s)) { 1 }', 'System.String::IsNullOrWhiteSpace with 1'),
    @('a static property: Environment.Is64BitOperatingSystem', '$is64 = [Environment]::Is64BitOperatingSystem', 'System.Environment::Is64BitOperatingSystem'),
    @('an instance method: StringBuilder.Clear', '$b = New-Object System.Text.StringBuilder; [void]$b.Clear()', 'System.Text.StringBuilder.Clear with 0'),
    @('a type: System.Tuple', '$t = [System.Tuple]::Create(1, 2)', 'the type System.Tuple'),
    @('a 4.0-only call in a chain: Stopwatch.Elapsed then TimeSpan.ToString(format, provider)', '[System.Diagnostics.Stopwatch]::StartNew().Elapsed.ToString(''c'', $null)', 'System.TimeSpan.ToString with 2')
)
foreach ($case in $planted) {
    Test-Case "fails on a planted 4.0-only use: $($case[0])" {
        $problems = @(Get-Problems $case[1])
        $lines = @($problems | ForEach-Object { Format-ReferenceUse $_ })
        Assert-True ($problems.Count -gt 0) 'a problem found'
        Assert-Equal '' (@($lines | Where-Object { -not $_.Contains('only in .NET 4.0') }) -join ' | ') 'problems other than 4.0-only uses'
        Assert-True (@($lines | Where-Object { $_.Contains("-- $($case[2])") }).Count -eq 1) "a problem names $($case[2]): $($lines -join ' | ')"
    }.GetNewClosure()
}

Test-Case 'the drive test without its fallback is refused: Flush($true) on the stream it made, in a try that only cleans up' {
    $text = @'
try {
    $fs = New-Object System.IO.FileStream -ArgumentList $spd, ([System.IO.FileMode]::CreateNew),
        ([System.IO.FileAccess]::Write), ([System.IO.FileShare]::None), 4096, ([System.IO.FileOptions]::WriteThrough)
    $fs.Write($blk, 0, $blk.Length)
    $fs.Flush($true)
    $fs.Close()
} catch { }
'@
    Assert-Equal 'line 5: $fs.Flush($true)' (@(Get-Problems $text) | ForEach-Object { "line $($_.Line): $($_.Text)" }) 'the one problem'
}

# What counts as a guard (a version check, or a fallback to the CLR 2
# overload), and what does not.
$guards = @(
    @($true, 'PowerShell 3 or later', 'if ($PSVersionTable.PSVersion.Major -ge 3) { $fs.Flush($true) }'),
    @($true, 'PowerShell later than 2', 'if ($PSVersionTable.PSVersion.Major -gt 2) { $fs.Flush($true) }'),
    @($true, 'CLR 4 from $PSVersionTable', 'if ($PSVersionTable.CLRVersion.Major -ge 4) { $fs.Flush($true) } else { $fs.Flush() }'),
    @($true, 'CLR 4 from [Environment]::Version', 'if ([Environment]::Version.Major -ge 4) { $fs.Flush($true) }'),
    @($true, 'a variable holding the check', '$clr4 = [System.Environment]::Version.Major -ge 4; if ($clr4) { $fs.Flush($true) }'),
    @($true, 'the check in an -and chain, nested', 'if ($fs -and ($PSVersionTable.PSVersion.Major -ge 3)) { if ($n) { $fs.Flush($true) } }'),
    @($false, 'PowerShell 2 or later', 'if ($PSVersionTable.PSVersion.Major -ge 2) { $fs.Flush($true) }'),
    @($false, 'the else branch of a check', 'if ($PSVersionTable.PSVersion.Major -ge 3) { $fs.Flush() } else { $fs.Flush($true) }'),
    @($false, 'the check in an -or chain', 'if ($n -or $PSVersionTable.PSVersion.Major -ge 3) { $fs.Flush($true) }'),
    @($false, 'a variable also set otherwise', '$clr4 = $PSVersionTable.CLRVersion.Major -ge 4; $clr4 = $true; if ($clr4) { $fs.Flush($true) }'),
    @($true, 'a fallback to the CLR 2 overload in the catch block', 'try { $fs.Flush($true) } catch { $fs.Flush() }'),
    @($true, 'a fallback among other statements', 'try { $n = 1; $fs.Flush($true) } catch { $n = 0; if ($fs) { $fs.Flush() } }'),
    @($false, 'a try block whose catch only cleans up', 'try { $fs.Flush($true) } catch { $fs.Close() }'),
    @($false, 'a fallback on another receiver', 'try { $fs.Flush($true) } catch { $gs.Flush() }'),
    @($false, 'a fallback with the same argument count', 'try { $fs.Flush($true) } catch { $fs.Flush($false) }'),
    @($false, 'a catch of one exception type only', 'try { $fs.Flush($true) } catch [System.IO.IOException] { $fs.Flush() }'),
    @($false, 'the fallback''s try around the catching statement, not the call', 'try { } catch { $fs.Flush() }; $fs.Flush($true)'),
    @($false, 'the check as a statement before the use', 'if ($PSVersionTable.PSVersion.Major -lt 3) { return }; $fs.Flush($true)')
)
foreach ($case in $guards) {
    Test-Case "a 4.0-only use $(if ($case[0]) { 'passes' } else { 'fails' }) behind $($case[1])" {
        $text = '$fs = New-Object System.IO.FileStream -ArgumentList $p, ([System.IO.FileMode]::Create); ' + $case[2]
        $refused = @(Get-Problems $text | Where-Object { $_.Text -eq '$fs.Flush($true)' }).Count
        Assert-Equal $(if ($case[0]) { 0 } else { 1 }) $refused 'Flush($true) refused'
    }.GetNewClosure()
}

# Uses CLR 2 has: found on both, whatever form the text gives them.
Test-Case 'finds what CLR 2 and PowerShell have: overloads, chains, enums, constructors, accelerators, setters' {
    $text = @'
$x = [math]::Round(2.25, 1)
$fs = New-Object System.IO.FileStream -ArgumentList $p, ([System.IO.FileMode]::Open)
$fs.Flush()
$b = New-Object System.Text.StringBuilder
[void]$b.Append('a').Append([char]65)
$t = [System.IO.File]::ReadAllText($p)
[Console]::Error.WriteLine('x')
$s = [string]::Format([System.Globalization.CultureInfo]::InvariantCulture, '{0} {1} {2} {3}', 1, 2, 3, 4)
$d = New-Object DateTime 2024, 1, 31
$sw = [System.Diagnostics.Stopwatch]::StartNew(); $sec = $sw.Elapsed.TotalSeconds
$w = [wmisearcher]'SELECT * FROM Win32_BIOS'
$proc = New-Object System.Diagnostics.Process; $proc.StartInfo.FileName = 'x'
$rs = [runspacefactory]::CreateRunspace(); $ps = [powershell]::Create(); $ps.Runspace = $rs
$bytes = New-Object byte[] 16
$list = New-Object System.Collections.Generic.List[object]
'@
    $uses = @(Get-ReferenceUses $text $surfaces)
    Assert-Equal '' (@(Get-ReferenceProblems $uses | ForEach-Object { Format-ReferenceUse $_ }) -join ' | ') 'problems'
    $want = 'System.Math::Round with 2', 'System.IO.FileStream.Flush with 0', 'System.Text.StringBuilder.Append with 1',
        'System.IO.File::ReadAllText with 1', 'System.IO.TextWriter.WriteLine with 1', 'System.String::Format with 6',
        'System.DateTime constructed with 3', 'System.TimeSpan.TotalSeconds', 'System.Diagnostics.ProcessStartInfo.FileName set',
        'System.Management.Automation.Runspaces.RunspaceFactory::CreateRunspace with 0',
        'System.Management.Automation.PowerShell.Runspace set', 'the type System.Management.ManagementObjectSearcher',
        'the type System.Byte', 'System.Collections.Generic.List`1 constructed with 0'
    $lines = @($uses | ForEach-Object { Format-ReferenceUse $_ })
    foreach ($w in $want) {
        Assert-True (@($lines | Where-Object { $_.Contains("-- $w") -and $_.Contains('on CLR 2 and 4') }).Count -gt 0) "$w found on CLR 2 and 4"
    }
}

$absent = @(
    @('a method no reference has', '[System.IO.File]::NoSuchMethod($p)'),
    @('an overload with too many arguments', '$x = [math]::Round(1, 2, 3, 4)'),
    @('a constructor with too many arguments', '$b = New-Object System.Text.StringBuilder -ArgumentList 1, 2, 3, 4, 5'),
    @('a read-only property set', '$sw = New-Object System.Diagnostics.Stopwatch; $sw.Elapsed = 0'),
    @('a type no reference has', '$x = [System.NoSuchType]::Value'),
    @('a PowerShell member that 5.1 lacks', '$ps = [powershell]::Create(); $ps.NoSuchMember = 1')
)
foreach ($case in $absent) {
    Test-Case "fails on $($case[0])" {
        $problems = @(Get-Problems $case[1])
        Assert-Equal 1 $problems.Count "problems ($(@($problems | ForEach-Object { Format-ReferenceUse $_ }) -join ' | '))"
        Assert-True ((Format-ReferenceUse $problems[0]).Contains('in no reference')) 'named as in no reference'
    }.GetNewClosure()
}

# Values of unknown type: a method some type of the text has on CLR 2 is
# taken; one no candidate has is PowerShell's adaptation (WMI, XML, COM).
Test-Case 'methods on values of unknown type: found by name and count, or left to PowerShell''s adapters' {
    $uses = @(Get-ReferenceUses '$n = $v.Trim().Substring(1); $w.GetOwner(); $x.Name' $surfaces)
    Assert-Equal 0 @(Get-ReferenceProblems $uses).Count 'problems'
    Assert-Equal 'Trim:True Substring:True GetOwner:False' (@($uses | ForEach-Object { "$($_.Name):$($_.Clr2)" }) -join ' ') 'methods and where found'
    Assert-Equal 1 @(Get-Problems '$fs = New-Object System.IO.FileStream -ArgumentList $p, 3; $v = $fs; $w = $v; $w.Flush($true)').Count 'a 4.0-only method through two variables'
}

Complete-Tests
