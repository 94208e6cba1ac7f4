# Static checks of the collector script with PowerShell's own parser: it
# must run unchanged on Windows PowerShell 2.0 to 5.1, which no machine here
# has, so constructs of later versions, unguarded newer commands and results
# that PowerShell 2.0 would not count or index are caught in the text. The
# .NET types and members it uses are asked of Microsoft's reference
# assemblies by reference_test.ps1.
using namespace System.Management.Automation.Language

# Written: the build's collector/scan_script.ps1; the rest: the script's
# parts in the order the build joins them.
param(
    [Parameter(Mandatory = $true)][string]$Tool,
    [Parameter(Mandatory = $true)][string]$Written,
    [Parameter(Mandatory = $true, ValueFromRemainingArguments = $true)][string[]]$Parts
)

. (Join-Path $PSScriptRoot 'harness.ps1')


$text = Get-CollectorScript $Tool
$tokens = $null
$parseErrors = $null
$ast = [Parser]::ParseInput($text, [ref]$tokens, [ref]$parseErrors)

# The script's own statements: the top level, or the block the text is
# wrapped in ("& { ... }") so that the shell reads it as one input.
$scriptStatements = @($ast.EndBlock.Statements)
if ($scriptStatements.Count -eq 1 -and $scriptStatements[0] -is [PipelineAst] -and $scriptStatements[0].PipelineElements.Count -eq 1 -and
        $scriptStatements[0].PipelineElements[0] -is [CommandAst] -and "$($scriptStatements[0].PipelineElements[0].InvocationOperator)" -eq 'Ampersand' -and
        $scriptStatements[0].PipelineElements[0].CommandElements[0] -is [ScriptBlockExpressionAst]) {
    $scriptStatements = @($scriptStatements[0].PipelineElements[0].CommandElements[0].ScriptBlock.EndBlock.Statements)
}

function Find-Ast([scriptblock]$Predicate) { return @($ast.FindAll($Predicate, $true)) }
function Where-Line($node) { return "line $($node.Extent.StartLineNumber): $($node.Extent.Text.Split("`n")[0].Trim())" }
function Assert-None([string]$What, $Found) {
    $found = @($Found | Where-Object { $null -ne $_ })
    if ($found.Count -gt 0) { throw "${What}:`n" + (($found | ForEach-Object { Where-Line $_ }) -join "`n") }
}

# The ancestors of a node up to the script, nearest first.
function Get-Ancestors($node) {
    $list = New-Object System.Collections.Generic.List[object]
    for ($p = $node.Parent; $null -ne $p; $p = $p.Parent) { $list.Add($p) }
    return $list
}

$source = -join @($Parts | ForEach-Object { [System.IO.File]::ReadAllText($_) })

Test-Case 'the build writes the embedded text, byte for byte, to collector/scan_script.ps1' {
    $file = [System.IO.File]::ReadAllBytes($Written)
    $embedded = [System.Text.Encoding]::ASCII.GetBytes($text)
    Assert-Equal $embedded.Length $file.Length 'length in bytes'
    for ($i = 0; $i -lt $file.Length; $i++) { if ($file[$i] -ne $embedded[$i]) { throw "first difference at byte $i" } }
}

# The program carries the joined parts without their comments and
# indentation, as one statement "& { ... }" and an empty line (the shell
# reading standard input runs it whole); the opening comment block, the
# script's promises, stays whole before it.
Test-Case 'the embedded text is the joined parts with the same tokens, less comments, blank lines and indentation, inside & { }' {
    function Get-Tokens([string]$Text) {
        $t = $null; $e = $null
        [void][Parser]::ParseInput($Text, [ref]$t, [ref]$e)
        $kept = New-Object System.Collections.Generic.List[string]
        foreach ($token in $t) {
            if ($token.Kind -eq 'Comment') { continue }
            if ($token.Kind -eq 'NewLine' -and ($kept.Count -eq 0 -or $kept[$kept.Count - 1] -eq 'NewLine')) { continue }
            $kept.Add($(if ($token.Kind -eq 'NewLine') { 'NewLine' } else { "$($token.Kind) $($token.Text)" }))
        }
        return $kept
    }
    $header = [regex]::Match($source, '^(#[^\n]*\n)+').Value
    Assert-True ($header.Length -gt 0 -and $text.StartsWith($header)) 'the embedded text begins with the whole opening comment block'
    $rest = $text.Substring($header.Length)
    Assert-True ($rest.StartsWith("& {`n") -and $rest.EndsWith("`n}`n`n")) 'after the opening comments: "& {", the body, "}" and an empty line'
    $want = Get-Tokens $source
    $got = Get-Tokens $rest.Substring(4, $rest.Length - 7)
    for ($i = 0; $i -lt [math]::Min($want.Count, $got.Count); $i++) {
        if ($want[$i] -cne $got[$i]) { throw "token $i differs: source '$($want[$i])', embedded '$($got[$i])'" }
    }
    Assert-Equal $want.Count $got.Count 'tokens'
    $lines = $rest.Split("`n")
    Assert-Equal '' (@($lines | Where-Object { $_ -match '^\s*#' }) -join ' | ') 'comment lines after the opening block'
    Assert-Equal '' (@($lines | Where-Object { $_ -match '^\s' }) -join ' | ') 'lines with leading white space'
    Assert-Equal 2 @($lines | Where-Object { $_ -eq '' }).Count 'empty lines (only the one after "}" and the end after the last line break)'
}

Test-Case 'every part plain ASCII with line feeds' {
    foreach ($part in $Parts) {
        $bytes = [System.IO.File]::ReadAllBytes($part)
        $bad = @(for ($i = 0; $i -lt $bytes.Length; $i++) { if (($bytes[$i] -lt 32 -and $bytes[$i] -ne 10) -or $bytes[$i] -gt 126) { $i } })
        if ($bad.Count -gt 0) { throw "${part}: bytes other than printable ASCII and line feed at offsets $($bad[0..([math]::Min(4, $bad.Count - 1))] -join ', ')" }
    }
    Write-Host "        the script has $($text.Length) characters"
}

Test-Case 'parses without errors' {
    if ($parseErrors.Count -gt 0) { throw (($parseErrors | ForEach-Object { "line $($_.Extent.StartLineNumber): $($_.Message)" }) -join "`n") }
}

Test-Case 'no syntax newer than PowerShell 2.0' {
    $newTypes = 'ordered', 'pscustomobject', 'System.Management.Automation.PSCustomObject'
    Assert-None 'class or enum definitions' (Find-Ast { param($n) $n -is [TypeDefinitionAst] })
    Assert-None 'using statements or $using:' (Find-Ast { param($n) $n -is [UsingStatementAst] -or $n -is [UsingExpressionAst] })
    Assert-None 'ternary operators' (Find-Ast { param($n) $n -is [TernaryExpressionAst] })
    Assert-None 'pipeline chains (&&, ||)' (Find-Ast { param($n) $n -is [PipelineChainAst] })
    Assert-None '-in, -notin, -shl, -shr or ??' (Find-Ast { param($n) $n -is [BinaryExpressionAst] -and "$($n.Operator)" -match '^([IC]?In|[IC]?NotIn|Shl|Shr|QuestionQuestion)$' })
    Assert-None '??=' (Find-Ast { param($n) $n -is [AssignmentStatementAst] -and "$($n.Operator)" -eq 'QuestionQuestionEquals' })
    Assert-None '?. or ?[' (Find-Ast { param($n) ($n -is [MemberExpressionAst] -or $n -is [IndexExpressionAst]) -and $n.NullConditional })
    Assert-None '::new(' (Find-Ast { param($n) $n -is [InvokeMemberExpressionAst] -and $n.Static -and "$($n.Member)" -eq 'new' })
    Assert-None '.ForEach( or .Where(' (Find-Ast { param($n) $n -is [InvokeMemberExpressionAst] -and -not $n.Static -and "$($n.Member)" -match '^(ForEach|Where)$' })
    Assert-None '[ordered] or [pscustomobject]' (Find-Ast { param($n) ($n -is [TypeExpressionAst] -or $n -is [TypeConstraintAst]) -and $newTypes -contains $n.TypeName.FullName })
    Assert-None '$PSItem' (Find-Ast { param($n) $n -is [VariableExpressionAst] -and $n.VariablePath.UserPath -eq 'PSItem' })
    Assert-None 'Where-Object or ForEach-Object without a script block (simplified syntax)' (Find-Ast { param($n)
            $n -is [CommandAst] -and $n.GetCommandName() -match '^(Where-Object|where|\?|ForEach-Object|foreach|%)$' -and
            -not ($n.CommandElements | Select-Object -Skip 1 | Where-Object { $_ -is [ScriptBlockExpressionAst] }) })
}

Test-Case 'no command or parameter newer than PowerShell 2.0' {
    $newCommands = 'ConvertTo-Json', 'ConvertFrom-Json', 'Invoke-RestMethod', 'Invoke-WebRequest', 'Get-CimClass', 'New-CimSession',
        'Get-FileHash', 'Get-ComputerInfo', 'Get-Volume', 'New-TemporaryFile', 'Get-TimeZone', 'Get-Tpm', 'Confirm-SecureBootUEFI',
        'Start-ThreadJob', 'Get-HotFix'
    Assert-None 'commands that PowerShell 2.0 lacks' (Find-Ast { param($n) $n -is [CommandAst] -and $newCommands -contains $n.GetCommandName() })
    $newParameters = '^(Raw|NoNewline|AsHashtable|Depth|File|Directory|AdditionalChildPath|IncludeUserName|Top|AllStats|InformationAction|InformationVariable|infa|iv)$'
    Assert-None 'parameters that PowerShell 2.0 lacks (Get-Content -Raw and the like)' (Find-Ast { param($n) $n -is [CommandParameterAst] -and $n.ParameterName -match $newParameters })
    # Time bounds that PowerShell 2.0 lacks, used only where the command exists.
    Assert-None '-OperationTimeoutSec on another command than Get-CimInstance (Get-WmiObject has none in 2.0)' (Find-Ast { param($n)
            $n -is [CommandParameterAst] -and $n.ParameterName -match '^(OperationTimeoutSec|TimeoutSec)$' -and $n.Parent.GetCommandName() -ne 'Get-CimInstance' })
    $jobCommands = 'Get-PhysicalDisk', 'Get-Partition', 'Get-Disk', 'Get-MpComputerStatus'
    Assert-None '-AsJob outside a Job { } block of a Storage or Defender command' (Find-Ast { param($n)
            if ($n -isnot [CommandParameterAst] -or $n.ParameterName -ne 'AsJob') { return $false }
            $block = @(Get-Ancestors $n | Where-Object { $_ -is [ScriptBlockExpressionAst] } | Select-Object -First 1)
            $inJob = $block.Count -gt 0 -and $block[0].Parent -is [CommandAst] -and $block[0].Parent.GetCommandName() -eq 'Job'
            return -not ($inJob -and $jobCommands -contains $n.Parent.GetCommandName()) })
    Assert-None '-ErrorAction Ignore' (Find-Ast { param($n)
            if ($n -isnot [CommandParameterAst] -or $n.ParameterName -notmatch '^(ErrorAction|ea|WarningAction|wa)$') { return $false }
            $arg = $n.Argument
            if ($null -eq $arg) {
                $elements = @($n.Parent.CommandElements)
                $at = [array]::IndexOf($elements, $n)
                if ($at + 1 -lt $elements.Count) { $arg = $elements[$at + 1] }
            }
            return $arg -is [StringConstantExpressionAst] -and $arg.Value -eq 'Ignore' })
}

# Under some cultures (Turkish: i upper-cases to a dotted capital) the
# shell's case-blind operators and ToUpper give other answers; PowerShell 2.0
# to 5.1 follow the culture in more places than PowerShell 7 does, so the
# tests' runs under tr-TR cannot show them all.
Test-Case 'letters, device ids and names are compared without the culture' {
    Assert-None '-like, -notlike, -contains, -notcontains (case-blind by the culture)' (Find-Ast { param($n)
            $n -is [BinaryExpressionAst] -and "$($n.Operator)" -match '^I?(Like|NotLike|Contains|NotContains)$' })
    Assert-None 'ToUpper(), ToLower() (by the culture; ToUpperInvariant is meant)' (Find-Ast { param($n)
            $n -is [InvokeMemberExpressionAst] -and "$($n.Member)" -match '^To(Upper|Lower)$' })
    Assert-None 'case-blind -match, -notmatch, -replace or -split on a pattern with letters (use -cmatch and the like)' (Find-Ast { param($n)
            $n -is [BinaryExpressionAst] -and "$($n.Operator)" -match '^I?(Match|NotMatch|Replace|Split)$' -and
            $n.Right -is [StringConstantExpressionAst] -and ($n.Right.Value -replace '\\.', '') -match '[A-Za-z]' })
}

Test-Case 'Storage and Defender commands only behind Has, Get-CimInstance only behind $script:cim' {
    $guarded = 'Get-PhysicalDisk', 'Get-Partition', 'Get-Disk', 'Get-MpComputerStatus', 'Get-StorageReliabilityCounter', 'Get-MpPreference'
    $unguarded = foreach ($cmd in (Find-Ast { param($n) $n -is [CommandAst] -and ($guarded + 'Get-CimInstance') -contains $n.GetCommandName() })) {
        $name = $cmd.GetCommandName()
        $ok = $false
        $child = $cmd
        foreach ($p in (Get-Ancestors $cmd)) {
            if ($p -is [IfStatementAst]) {
                foreach ($clause in $p.Clauses) {
                    if ($clause.Item2 -ne $child) { continue }
                    $cond = $clause.Item1
                    if ($name -eq 'Get-CimInstance') {
                        $ok = $ok -or @($cond.FindAll({ param($n) $n -is [VariableExpressionAst] -and $n.VariablePath.UserPath -eq 'script:cim' }, $true)).Count -gt 0
                    } else {
                        $ok = $ok -or @($cond.FindAll({ param($n) $n -is [CommandAst] -and $n.GetCommandName() -eq 'Has' -and
                                    @($n.CommandElements | Where-Object { $_ -is [StringConstantExpressionAst] -and $_.Value -eq $name }).Count -gt 0 }, $true)).Count -gt 0
                    }
                }
            }
            $child = $p
        }
        if (-not $ok) { $cmd }
    }
    Assert-None 'unguarded calls' $unguarded
    $cimSet = @(Find-Ast { param($n) $n -is [AssignmentStatementAst] -and "$($n.Left)" -eq '$script:cim' -and "$($n.Right)" -match "^Has\s+'Get-CimInstance'$" })
    Assert-Equal 1 $cimSet.Count 'assignments $script:cim = Has ''Get-CimInstance'''
}

# What PowerShell 2.0 can count or index: an @() result, a .NET method's
# result (never unrolled), a hash table, $matches, or a variable that only
# ever holds one of these.
Test-Case 'every counted, indexed or looped-over result is an array PowerShell 2.0 can count' {
    $assignments = @{}
    foreach ($a in (Find-Ast { param($n) $n -is [AssignmentStatementAst] -and $n.Left -is [VariableExpressionAst] })) {
        $name = $a.Left.VariablePath.UserPath
        if (-not $assignments.ContainsKey($name)) { $assignments[$name] = New-Object System.Collections.Generic.List[object] }
        $assignments[$name].Add($a)
    }
    $safeVars = @{ matches = $true }
    $changed = $true
    while ($changed) {
        $changed = $false
        foreach ($name in $assignments.Keys) {
            if ($safeVars.ContainsKey($name)) { continue }
            $all = $true
            foreach ($a in $assignments[$name]) {
                $rhs = $a.Right
                if ("$($a.Operator)" -eq 'PlusEquals') { continue }
                if ($rhs -is [PipelineAst] -and $rhs.PipelineElements.Count -eq 1) { $rhs = $rhs.PipelineElements[0] }
                if ($rhs -is [CommandExpressionAst]) { $rhs = $rhs.Expression }
                $safe = $rhs -is [ArrayExpressionAst] -or $rhs -is [ArrayLiteralAst] -or $rhs -is [HashtableAst] -or
                    $rhs -is [InvokeMemberExpressionAst] -or
                    ($rhs -is [CommandAst] -and $rhs.GetCommandName() -eq 'New-Object') -or
                    ($rhs -is [VariableExpressionAst] -and $safeVars.ContainsKey($rhs.VariablePath.UserPath))
                if (-not $safe) { $all = $false; break }
            }
            if ($all) { $safeVars[$name] = $true; $changed = $true }
        }
    }
    function Test-Countable($target) {
        if ($target -is [ParenExpressionAst]) {
            $inner = $target.Pipeline
            if ($inner -is [PipelineAst] -and $inner.PipelineElements.Count -eq 1 -and $inner.PipelineElements[0] -is [CommandExpressionAst]) {
                return Test-Countable $inner.PipelineElements[0].Expression
            }
            return $false
        }
        if ($target -is [ArrayExpressionAst] -or $target -is [InvokeMemberExpressionAst] -or $target -is [HashtableAst]) { return $true }
        # The type names of any value: always a list.
        if ($target -is [MemberExpressionAst] -and "$($target.Member)" -eq 'pstypenames') { return $true }
        if ($target -is [VariableExpressionAst]) { return $safeVars.ContainsKey($target.VariablePath.UserPath) }
        return $false
    }
    # A variable tested to be a byte array, in the if statement that indexes it.
    function Test-ByteArray($node, $target) {
        if ($target -isnot [VariableExpressionAst]) { return $false }
        $test = '$' + $target.VariablePath.UserPath + ' -is [byte[]]'
        return @(Get-Ancestors $node | Where-Object { $_ -is [IfStatementAst] -and $_.Extent.Text.Contains($test) }).Count -gt 0
    }
    # A lookup by a name (a text key) counts nothing and is never unrolled.
    $bad = foreach ($n in (Find-Ast { param($n) ($n -is [IndexExpressionAst] -and $n.Index -isnot [StringConstantExpressionAst]) -or ($n -is [MemberExpressionAst] -and $n -isnot [InvokeMemberExpressionAst] -and "$($n.Member)" -eq 'Count') })) {
        $target = if ($n -is [IndexExpressionAst]) { $n.Target } else { $n.Expression }
        if (-not (Test-Countable $target) -and -not (Test-ByteArray $n $target)) { $n }
    }
    Assert-None 'counted or indexed without @() (PowerShell 2.0 gives a single object no Count and unrolls arrays)' $bad
    # PowerShell 2.0 runs a foreach body once for $null. A function's own
    # parameter is exempt: J tests its type first.
    $params = @(Find-Ast { param($n) $n -is [ParameterAst] } | ForEach-Object { $_.Name.VariablePath.UserPath })
    $loops = foreach ($n in (Find-Ast { param($n) $n -is [ForEachStatementAst] })) {
        $c = $n.Condition
        if ($c -is [PipelineAst] -and $c.PipelineElements.Count -eq 1 -and $c.PipelineElements[0] -is [CommandExpressionAst]) { $c = $c.PipelineElements[0].Expression }
        $isParam = $c -is [VariableExpressionAst] -and $params -contains $c.VariablePath.UserPath
        if (-not $isParam -and -not (Test-Countable $c)) { $n }
    }
    Assert-None 'foreach over a value that may be $null or a single object' $loops
    $bareQ = foreach ($q in (Find-Ast { param($n) $n -is [CommandAst] -and $n.GetCommandName() -eq 'Q' })) {
        $wrapped = $false
        foreach ($p in (Get-Ancestors $q)) {
            if ($p -is [ArrayExpressionAst]) { $wrapped = $true; break }
            if (($p -is [StatementBlockAst] -and $p.Parent -isnot [ArrayExpressionAst]) -or $p -is [NamedBlockAst]) { break }
        }
        if (-not $wrapped) { $q }
    }
    Assert-None 'Q results not wrapped in @()' $bareQ
    $enumerated = Find-Ast { param($n)
        $n -is [MemberExpressionAst] -and $n -isnot [InvokeMemberExpressionAst] -and "$($n.Member)" -notmatch '^(Count|Length)$' -and
        ($n.Expression -is [ArrayExpressionAst] -or ($n.Expression -is [VariableExpressionAst] -and $safeVars.ContainsKey($n.Expression.VariablePath.UserPath) -and
            @($assignments[$n.Expression.VariablePath.UserPath] | Where-Object { $_.Right.Extent.Text -match '^@\(' }).Count -gt 0)) }
    Assert-None 'properties read from a whole array (member enumeration needs PowerShell 3.0)' $enumerated
}

Test-Case 'the record is the only output: no exit, no host or stream writes, one final Write-Output' {
    Assert-None 'exit statements' (Find-Ast { param($n) $n -is [ExitStatementAst] })
    $writers = 'Write-Host', 'Write-Warning', 'Write-Verbose', 'Write-Debug', 'Write-Information', 'Write-Error', 'Out-Host', 'Out-Default',
        'Read-Host', 'Out-File', 'Set-Content', 'Add-Content', 'Out-String', 'echo', 'write', 'Write-Progress'
    # Put alone writes warnings: in a job, the values for the first thread.
    Assert-None 'other writers' (Find-Ast { param($n) $n -is [CommandAst] -and $writers -contains $n.GetCommandName() -and
            -not ($n.GetCommandName() -eq 'Write-Warning' -and @(Get-Ancestors $n | Where-Object { $_ -is [FunctionDefinitionAst] -and $_.Name -eq 'Put' }).Count -gt 0) })
    # The console itself: only its output encoding, and progress lines on
    # standard error from Step.
    Assert-None 'console use other than [Console]::OutputEncoding and [Console]::Error.WriteLine in Step' (Find-Ast { param($n)
            if (-not ($n -is [MemberExpressionAst] -and $n.Static -and $n.Expression -is [TypeExpressionAst] -and $n.Expression.TypeName.FullName -match '^(System\.)?Console$')) { return $false }
            if ("$($n.Member)" -eq 'OutputEncoding') { return $false }
            $inStep = @(Get-Ancestors $n | Where-Object { $_ -is [FunctionDefinitionAst] -and $_.Name -eq 'Step' }).Count -gt 0
            return -not ("$($n.Member)" -eq 'Error' -and $n.Parent -is [InvokeMemberExpressionAst] -and "$($n.Parent.Member)" -eq 'WriteLine' -and $inStep) })
    # Progress lines name their step literally (a unit test holds the names
    # to the program's list).
    Assert-None 'Step without a literal name of lower-case letters and hyphens' (Find-Ast { param($n)
            $n -is [CommandAst] -and $n.GetCommandName() -eq 'Step' -and -not ($n.CommandElements.Count -eq 2 -and
                $n.CommandElements[1] -is [StringConstantExpressionAst] -and $n.CommandElements[1].Value -cmatch '^[a-z][a-z-]*$') })
    $outputs = @(Find-Ast { param($n) $n -is [CommandAst] -and $n.GetCommandName() -eq 'Write-Output' })
    Assert-Equal 1 $outputs.Count 'Write-Output calls'
    $last = $scriptStatements[$scriptStatements.Count - 1]
    Assert-Equal 'Write-Output (J $result $vlRaw)' $last.Extent.Text 'last statement'
}

# The printing thread: preferences, the sections' code, the JSON writer
# taken from it, then the sections' start and the record. The sections'
# block: the JSON writer (which the printing thread and a job need), the
# end of the writer's part, its preferences, then GB and Has, $script:cim
# and Q, ToDate and RefId before the first query.
Test-Case 'the frame in its order: preferences, the sections with the JSON writer first, then GB, Has, $script:cim, Q, ToDate and RefId' {
    function IndexOf($Statements, [scriptblock]$Predicate) {
        for ($i = 0; $i -lt $Statements.Count; $i++) { if (& $Predicate $Statements[$i]) { return $i } }
        return -1
    }
    function Assert-Order($Statements, $Order) {
        for ($i = 0; $i -lt $Order.Count; $i++) {
            $at = IndexOf $Statements $Order[$i][1]
            Assert-True ($at -ge 0) "$($Order[$i][0]) not found"
            if ($i -gt 0) { Assert-True ($at -gt $previous) "$($Order[$i][0]) comes before $($Order[$i - 1][0])" }
            $previous = $at
        }
    }
    function IsFunction([string]$Name) { return { param($s) $s -is [FunctionDefinitionAst] -and $s.Name -eq $Name }.GetNewClosure() }
    function Is([string]$Text) { return { param($s) $s.Extent.Text -ceq $Text }.GetNewClosure() }
    $top = $scriptStatements
    Assert-Equal "`$ErrorActionPreference = 'SilentlyContinue'" $top[0].Extent.Text 'first statement'
    Assert-Equal "`$ProgressPreference = 'SilentlyContinue'" $top[1].Extent.Text 'second statement'
    Assert-True ($top[2].Extent.Text -match '^try \{ \[Console\]::OutputEncoding = \[System\.Text\.Encoding\]::UTF8 \} catch \{') 'third statement sets the UTF-8 output encoding in a try block'
    $isWork = { param($s) $s -is [AssignmentStatementAst] -and "$($s.Left)" -eq '$vlWork' }
    Assert-Order $top @(
        @('$vlWork = { the sections }', $isWork),
        @(". `$vlWork 'writer'", (Is ". `$vlWork 'writer'")),
        @('BeginInvoke of the sections', { param($s) $s.Extent.Text -match 'BeginInvoke\(\)' }),
        @('Write-Output', { param($s) $s.Extent.Text -like 'Write-Output *' }))
    Assert-Equal '' (@($top | Where-Object { $_ -is [FunctionDefinitionAst] } | ForEach-Object { $_.Name }) -join ', ') 'functions of the printing thread'
    $block = @($top | Where-Object { & $isWork $_ })[0].Right.Expression.ScriptBlock
    Assert-Equal 'param($vlRole, $vlJobBudget, $vlJobLimit)' "$($block.ParamBlock)" 'parameters of the sections'
    $work = $block.EndBlock.Statements
    Assert-Order $work @(
        @('JStr', (IsFunction 'JStr')),
        @('J', (IsFunction 'J')),
        @('the end of the writer''s part', (Is "if (`$vlRole -eq 'writer') { return }")),
        @('$ErrorActionPreference', (Is "`$ErrorActionPreference = 'SilentlyContinue'")),
        @('$ProgressPreference', (Is "`$ProgressPreference = 'SilentlyContinue'")),
        @('GB', (IsFunction 'GB')),
        @('Has', (IsFunction 'Has')),
        @('$script:cim', { param($s) $s.Extent.Text -like '$script:cim =*' }),
        @('$script:qerr', { param($s) $s.Extent.Text -like '$script:qerr =*' }),
        @('Q', (IsFunction 'Q')),
        @('ToDate', (IsFunction 'ToDate')),
        @('RefId', (IsFunction 'RefId')),
        @('the first query', { param($s) $s -isnot [FunctionDefinitionAst] -and @($s.FindAll({ param($n) $n -is [CommandAst] -and $n.GetCommandName() -eq 'Q' }, $true)).Count -gt 0 }))
    $beforeEnd = @($work[0..((IndexOf $work (Is "if (`$vlRole -eq 'writer') { return }")) - 1)] | Where-Object { $_ -isnot [FunctionDefinitionAst] })
    Assert-Equal '' (@($beforeEnd | ForEach-Object { $_.Extent.Text }) -join ' | ') 'statements of the writer''s part other than JStr and J'
}

Test-Case 'privacy: hardware classes only, no serial, user, computer, label or product property, no other environment variable' {
    $allowed = 'Win32_ComputerSystem', 'Win32_SystemEnclosure', 'Win32_OperatingSystem', 'Win32_Processor', 'Win32_PhysicalMemory',
        'Win32_PhysicalMemoryArray', 'Win32_Battery', 'Win32_ComputerSystemProduct', 'Win32_VideoController', 'Win32_DiskDrive',
        'Win32_LogicalDiskToPartition', 'Win32_LogicalDisk', 'BatteryStaticData', 'BatteryFullChargedCapacity', 'BatteryCycleCount',
        'Win32_Tpm', 'Win32_PnPEntity', 'Win32_StartupCommand', 'MSAcpi_ThermalZoneTemperature', 'Win32_BIOS', 'AntiVirusProduct',
        'Win32_QuickFixEngineering'
    # Q itself may ask again for the class it was given (on another route).
    Assert-None 'queries of other classes' (Find-Ast { param($n)
            $n -is [CommandAst] -and $n.GetCommandName() -eq 'Q' -and -not ($n.CommandElements[1] -is [StringConstantExpressionAst] -and $allowed -contains $n.CommandElements[1].Value) -and
            -not ("$($n.CommandElements[1])" -eq '$class' -and @(Get-Ancestors $n | Where-Object { $_ -is [FunctionDefinitionAst] -and $_.Name -eq 'Q' }).Count -gt 0) })
    $forbidden = '(?i)serial|^(IdentifyingNumber|UserName|User|CSName|DNSHostName|Domain|VolumeName|FileSystemLabel|Label|displayName|RegisteredOwner|RegisteredUser|ProductId|ProviderName|Command|Path|ProcessName|MainWindowTitle|ComputerName)$'
    Assert-None 'forbidden properties read' (Find-Ast { param($n) $n -is [MemberExpressionAst] -and $n.Member -is [StringConstantExpressionAst] -and $n.Member.Value -match $forbidden })
    Assert-None 'text naming a serial number' (Find-Ast { param($n) $n -is [StringConstantExpressionAst] -and $n.Value -match '(?i)serial' })
    Assert-None 'environment variables other than SystemDrive and TEMP' (Find-Ast { param($n)
            $n -is [VariableExpressionAst] -and $n.VariablePath.DriveName -eq 'env' -and @('SystemDrive', 'TEMP') -notcontains $n.VariablePath.UserPath.Substring(4) })
}

Complete-Tests
