# Resolves every .NET type, member and overload (by argument count) that a
# PowerShell text uses against Microsoft's reference assemblies, read as
# metadata only (MetadataLoadContext): .NET 3.5 (CLR 2, what PowerShell 2.0
# runs on), .NET 4.0, and PowerShell's own types against the PowerShell 5.1
# reference (PowerShellStandard.Library). Dot-sourced by reference_test.ps1.
#
#   $surfaces = New-ReferenceSurfaces $PackageFolder $PackageList
#   $uses = Get-ReferenceUses $ScriptText $surfaces
#
# Each use names the line, the text, what was asked (type, constructor,
# static or instance member with its argument count), where it was found
# (Clr2, Clr4: true or false) and whether a guard covers it (a version
# check, or a fallback to another overload). A use fails when it is missing
# on CLR 2 and unguarded, or missing everywhere.
using namespace System.Management.Automation.Language

# The package list of the tests' NuGet restore (packages.csproj) holds each
# version once; the folders are the restore's layout.
function Get-ReferenceFolders([string]$Packages, [string]$PackageList) {
    $versions = @{}
    foreach ($item in ([xml][System.IO.File]::ReadAllText($PackageList)).SelectNodes('//PackageDownload')) {
        $versions[$item.Include] = $item.Version.Trim('[', ']')
    }
    function Folder([string]$Id, [string]$Inside) {
        if (-not $versions.ContainsKey($Id)) { throw "$PackageList names no $Id" }
        $path = Join-Path $Packages "$($Id.ToLowerInvariant())/$($versions[$Id])/$Inside"
        if (-not (Test-Path $path)) { throw "$path is missing: restore $PackageList (see tests/collector/CMakeLists.txt)" }
        return $path
    }
    return @{
        Loader = Folder 'System.Reflection.MetadataLoadContext' 'lib/net8.0/System.Reflection.MetadataLoadContext.dll'
        Clr2 = Folder 'Microsoft.NETFramework.ReferenceAssemblies.net35' 'build/.NETFramework/v3.5'
        Clr4 = Folder 'Microsoft.NETFramework.ReferenceAssemblies.net40' 'build/.NETFramework/v4.0'
        PowerShell = Folder 'PowerShellStandard.Library' 'lib/net452/System.Management.Automation.dll'
    }
}

function New-MetadataContext([string[]]$Files) {
    $resolver = New-Object System.Reflection.PathAssemblyResolver (, $Files)
    $context = New-Object System.Reflection.MetadataLoadContext ($resolver, 'mscorlib')
    $assemblies = foreach ($file in $Files) { try { $context.LoadFromAssemblyPath($file) } catch { } }
    return @{ Context = $context; Assemblies = @($assemblies); Types = @{}; Index = $null }
}

function New-ReferenceSurfaces([string]$Packages, [string]$PackageList) {
    $folders = Get-ReferenceFolders $Packages $PackageList
    Add-Type -Path $folders.Loader
    $dlls = { param($dir) [string[]]@(Get-ChildItem $dir -Filter *.dll | ForEach-Object { $_.FullName }) }
    $clr4 = & $dlls $folders.Clr4
    return @{
        Clr2 = New-MetadataContext (& $dlls $folders.Clr2)
        Clr4 = New-MetadataContext $clr4
        PowerShell = New-MetadataContext ($clr4 + $folders.PowerShell)
        Accelerators = [psobject].Assembly.GetType('System.Management.Automation.TypeAccelerators')::Get
    }
}

# PowerShell's own types are looked up in its reference, the rest in .NET's.
function Test-PowerShellType([string]$Name) { return $Name -match '^System\.Management\.Automation(\.|$)' }

# A type by its full name, case-blind as PowerShell's names are; the
# metadata reader matches exactly, so the blind match uses an index.
function Find-Type($Surface, [string]$Name) {
    $key = $Name.ToLowerInvariant()
    if (-not $Surface.Types.ContainsKey($key)) {
        $found = $null
        foreach ($a in $Surface.Assemblies) {
            $found = $a.GetType($Name, $false)
            if ($null -ne $found) { break }
        }
        if ($null -eq $found) {
            if ($null -eq $Surface.Index) {
                $Surface.Index = New-Object 'System.Collections.Generic.Dictionary[string,object]' ([StringComparer]::OrdinalIgnoreCase)
                foreach ($a in $Surface.Assemblies) {
                    try { foreach ($t in $a.GetExportedTypes()) { $Surface.Index[$t.FullName] = $t } } catch { }
                }
            }
            $indexed = $null
            if ($Surface.Index.TryGetValue($Name, [ref]$indexed)) { $found = $indexed }
        }
        $Surface.Types[$key] = $found
    }
    return $Surface.Types[$key]
}

# Accelerators of Windows PowerShell 2.0 to 5.1 that PowerShell 7 dropped.
$script:VLWindowsAccelerators = @{
    wmi = 'System.Management.ManagementObject'; wmiclass = 'System.Management.ManagementClass'
    wmisearcher = 'System.Management.ManagementObjectSearcher'
    adsi = 'System.DirectoryServices.DirectoryEntry'; adsisearcher = 'System.DirectoryServices.DirectorySearcher'
}

# A type name as PowerShell resolves it: an accelerator, the name, or the
# name under System; generic names take their arity. $null when unknown.
function Resolve-TypeName($Surfaces, $TypeName) {
    if ($TypeName -is [ArrayTypeName]) { $TypeName = $TypeName.ElementType }
    if ($TypeName -is [GenericTypeName]) { return Resolve-TypeName $Surfaces ("$($TypeName.TypeName.FullName)``$($TypeName.GenericArguments.Count)") }
    $name = if ($TypeName -is [string]) { $TypeName } else { $TypeName.FullName }
    $accelerator = $Surfaces.Accelerators[$name]
    if ($script:VLWindowsAccelerators.ContainsKey($name)) { return $script:VLWindowsAccelerators[$name] }
    if ($null -ne $accelerator -and -not $accelerator.IsGenericType) { return $accelerator.FullName }
    foreach ($candidate in @($name, "System.$name")) {
        $surface = if (Test-PowerShellType $candidate) { $Surfaces.PowerShell } else { $Surfaces.Clr4 }
        $type = Find-Type $surface $candidate
        if ($null -ne $type) { return $type.FullName }
    }
    return $name
}

# The members of a type by name, its base types' and interfaces' too.
function Get-Members($Type, [string]$Name, [bool]$Static) {
    $flags = [System.Reflection.BindingFlags]'Public, FlattenHierarchy, IgnoreCase'
    $flags = $flags -bor $(if ($Static) { [System.Reflection.BindingFlags]::Static } else { [System.Reflection.BindingFlags]::Instance })
    $types = @($Type)
    if (-not $Static -and $Type.IsInterface) { $types += @($Type.GetInterfaces()) + @(Find-Type $script:VLObjectSurface 'System.Object') }
    foreach ($t in $types) { if ($null -ne $t) { $t.GetMember($Name, $flags) } }
}

function Test-Arguments($Method, [int]$Count) {
    $parameters = @($Method.GetParameters())
    if ($parameters.Count -eq $Count) { return $true }
    if ($parameters.Count -eq 0) { return $false }
    $last = $parameters[$parameters.Count - 1]
    $isParams = @($last.CustomAttributes | Where-Object { $_.AttributeType.FullName -eq 'System.ParamArrayAttribute' }).Count -gt 0
    return $isParams -and $Count -ge $parameters.Count - 1
}

# Where one use is found: the member itself on a surface, or $null. For a
# receiver of unknown type, any of the candidate types will do.
function Find-Use($Surface, $Use, [string[]]$Candidates) {
    $script:VLObjectSurface = $Surface
    $typeNames = if ($null -ne $Use.Type) { @($Use.Type) } else { $Candidates }
    foreach ($typeName in $typeNames) {
        $type = Find-Type $Surface $typeName
        if ($null -eq $type) { continue }
        switch ($Use.Kind) {
            'type' { return $type }
            'constructor' {
                if ($type.IsValueType -and $Use.Arguments -eq 0) { return $type }
                foreach ($c in $type.GetConstructors()) { if (Test-Arguments $c $Use.Arguments) { return $c } }
            }
            'method' {
                foreach ($m in (Get-Members $type $Use.Name $Use.Static)) {
                    if ($m.MemberType -eq 'Method' -and (Test-Arguments $m $Use.Arguments)) { return $m }
                }
            }
            default {
                foreach ($m in (Get-Members $type $Use.Name $Use.Static)) {
                    if ($m.MemberType -eq 'Field' -and ($Use.Kind -eq 'read' -or -not ($m.IsInitOnly -or $m.IsLiteral))) { return $m }
                    if ($m.MemberType -eq 'Property' -and ($Use.Kind -eq 'read' -or $m.CanWrite)) { return $m }
                }
            }
        }
    }
    return $null
}

# The type a found member gives, for the next member in a chain.
function Get-ResultType($Found) {
    if ($null -eq $Found) { return $null }
    $type = switch ($Found.MemberType) {
        'Method' { $Found.ReturnType } 'Property' { $Found.PropertyType } 'Field' { $Found.FieldType }
        'Constructor' { $Found.DeclaringType } default { $Found }
    }
    if ($type.IsArray) { return 'System.Array' }
    if ($type.IsGenericType) { return $type.GetGenericTypeDefinition().FullName }
    return $type.FullName
}

# PowerShell answers other members on these itself (keys, XML elements, WMI
# properties, intrinsic members), so reads of unknown names are no finding.
$script:VLAdapted = 'System.Object', 'System.Array', 'System.Collections.Hashtable', 'System.Collections.IDictionary',
    'System.Management.ManagementBaseObject', 'System.Management.ManagementObject', 'System.Management.Automation.PSObject',
    'System.Xml.XmlDocument', 'System.Xml.XmlNode', 'System.Xml.XmlElement'

# Whether PowerShell adapts a type through one it derives from (System.Object
# aside: every type does), so that a name .NET lacks may be its answer.
function Test-AdaptedType($Surfaces, [string]$Name) {
    $type = Find-Type $Surfaces.Clr4 $Name
    if ($null -eq $type) { return $false }
    foreach ($adapted in $script:VLAdapted) {
        $base = if ($adapted -ne 'System.Object') { Find-Type $Surfaces.Clr4 $adapted }
        if ($null -ne $base -and $base.IsAssignableFrom($type)) { return $true }
    }
    return $false
}

# Types PowerShell values often have, for members on a value of unknown type.
$script:VLCommonTypes = 'System.String', 'System.Object', 'System.Array', 'System.Collections.Hashtable', 'System.DateTime',
    'System.TimeSpan', 'System.Int32', 'System.Int64', 'System.Double', 'System.Boolean', 'System.Char',
    'System.Text.RegularExpressions.Match', 'System.Text.RegularExpressions.Group'

# A recognised version check: PowerShell 3 or later, or CLR 4 or later,
# compared with -ge or -gt against a constant; an -and chain holding one; or
# a variable assigned only such a check.
function Test-VersionCheck($Node, $Assignments) {
    if ($Node -is [PipelineAst] -and $Node.PipelineElements.Count -eq 1) { $Node = $Node.PipelineElements[0] }
    if ($Node -is [CommandExpressionAst]) { $Node = $Node.Expression }
    if ($Node -is [ParenExpressionAst]) { return Test-VersionCheck $Node.Pipeline $Assignments }
    if ($Node -is [VariableExpressionAst]) {
        $name = $Node.VariablePath.UserPath -replace '^script:', ''
        if (-not $Assignments.ContainsKey($name)) { return $false }
        foreach ($a in $Assignments[$name]) { if (-not (Test-VersionCheck $a.Right $Assignments)) { return $false } }
        return $true
    }
    if ($Node -isnot [BinaryExpressionAst]) { return $false }
    $op = "$($Node.Operator)"
    if ($op -match '^(I|C)?And$') { return (Test-VersionCheck $Node.Left $Assignments) -or (Test-VersionCheck $Node.Right $Assignments) }
    if ($op -notmatch '^(I|C)?(Ge|Gt)$' -or $Node.Right -isnot [ConstantExpressionAst]) { return $false }
    $least = [int]$Node.Right.Value + $(if ($op -match 'Gt$') { 1 } else { 0 })
    $left = $Node.Left.Extent.Text -replace '\s', ''
    if ($left -match '^\$PSVersionTable\.PSVersion\.Major$') { return $least -ge 3 }
    if ($left -match '^(\$PSVersionTable\.CLRVersion|\[(System\.)?Environment\]::Version)\.Major$') { return $least -ge 4 }
    return $false
}

# A fallback: the call sits in a try block whose catch-all calls the same
# method on the same receiver with another argument count. Where CLR 2 lacks
# the overload, PowerShell throws "cannot find an overload" and the catch
# makes the other call, itself a use that is checked.
function Test-Fallback($Call, $Try) {
    if ($Call -isnot [InvokeMemberExpressionAst]) { return $false }
    $count = if ($null -eq $Call.Arguments) { 0 } else { $Call.Arguments.Count }
    foreach ($catch in $Try.CatchClauses) {
        if (-not $catch.IsCatchAll) { continue }
        $other = $catch.Body.FindAll({ param($n)
                $n -is [InvokeMemberExpressionAst] -and "$($n.Member)" -eq "$($Call.Member)" -and
                $n.Expression.Extent.Text -eq $Call.Expression.Extent.Text -and
                $(if ($null -eq $n.Arguments) { 0 } else { $n.Arguments.Count }) -ne $count }, $true)
        if (@($other).Count -gt 0) { return $true }
    }
    return $false
}

# Whether a use is guarded: inside an if clause on a version check, or the
# first call of a fallback.
function Test-Guarded($Node, $Assignments) {
    for ($child = $Node; $null -ne $child.Parent; $child = $child.Parent) {
        $p = $child.Parent
        if ($p -is [TryStatementAst] -and $p.Body -eq $child -and (Test-Fallback $Node $p)) { return $true }
        if ($p -isnot [IfStatementAst]) { continue }
        foreach ($clause in $p.Clauses) {
            if ($clause.Item2 -eq $child -and (Test-VersionCheck $clause.Item1 $Assignments)) { return $true }
        }
    }
    return $false
}

function Get-ReferenceUses([string]$Text, $Surfaces) {
    $tokens = $null; $errors = $null
    $ast = [Parser]::ParseInput($Text, [ref]$tokens, [ref]$errors)
    if ($errors.Count -gt 0) { throw "the text does not parse: line $($errors[0].Extent.StartLineNumber): $($errors[0].Message)" }

    $assignments = @{}
    foreach ($a in $ast.FindAll({ param($n) $n -is [AssignmentStatementAst] -and $n.Left -is [VariableExpressionAst] -and "$($n.Operator)" -eq 'Equals' }, $true)) {
        $name = $a.Left.VariablePath.UserPath -replace '^script:', ''
        if (-not $assignments.ContainsKey($name)) { $assignments[$name] = New-Object System.Collections.Generic.List[object] }
        $assignments[$name].Add($a)
    }
    # Loop variables, parameters and variables set otherwise (+=, [ref]) hold
    # what the text does not show.
    $untyped = @{}
    foreach ($n in $ast.FindAll({ param($n) $n -is [ForEachStatementAst] -or $n -is [ParameterAst] -or
                ($n -is [AssignmentStatementAst] -and "$($n.Operator)" -ne 'Equals') }, $true)) {
        $v = if ($n -is [ForEachStatementAst]) { $n.Variable } elseif ($n -is [ParameterAst]) { $n.Name } else { $n.Left }
        if ($v -is [VariableExpressionAst]) { $untyped[$v.VariablePath.UserPath -replace '^script:', ''] = $true }
    }
    $uses = New-Object System.Collections.Generic.List[object]
    $typeOf = @{}
    $visiting = @{}

    function New-Use($Node, [string]$Kind, $Type, [string]$Name, [int]$Arguments, [bool]$Static) {
        $use = [pscustomobject]@{
            Line = $Node.Extent.StartLineNumber; Text = $Node.Extent.Text.Split("`n")[0].Trim()
            Kind = $Kind; Type = $Type; Name = $Name; Arguments = $Arguments; Static = $Static
            Clr2 = $false; Clr4 = $false; Guarded = (Test-Guarded $Node $assignments); Found = $null
        }
        $powerShell = $null -ne $Type -and (Test-PowerShellType $Type)
        $four = if ($powerShell) { $Surfaces.PowerShell } else { $Surfaces.Clr4 }
        $use.Found = Find-Use $four $use $script:VLCandidates
        $use.Clr4 = $null -ne $use.Found
        # PowerShell's reference is one surface: what it has, CLR 2 has.
        $use.Clr2 = if ($powerShell) { $use.Clr4 } else { $null -ne (Find-Use $Surfaces.Clr2 $use $script:VLCandidates) }
        $uses.Add($use)
        return $use
    }

    function Get-ArgumentCount($Node) {
        if ($null -eq $Node) { return 0 }
        if ($Node -is [ParenExpressionAst] -and $Node.Pipeline.PipelineElements.Count -eq 1 -and $Node.Pipeline.PipelineElements[0] -is [CommandExpressionAst]) {
            return Get-ArgumentCount $Node.Pipeline.PipelineElements[0].Expression
        }
        if ($Node -is [ArrayLiteralAst]) { return $Node.Elements.Count }
        return 1
    }

    # New-Object TYPE [ARGUMENTS]: positional, or -TypeName and -ArgumentList.
    function Get-NewObject($Command) {
        $elements = @($Command.CommandElements | Select-Object -Skip 1)
        $named = @{}; $positional = @()
        for ($i = 0; $i -lt $elements.Count; $i++) {
            $e = $elements[$i]
            if ($e -is [CommandParameterAst]) {
                $value = $e.Argument
                if ($null -eq $value -and $i + 1 -lt $elements.Count -and $elements[$i + 1] -isnot [CommandParameterAst]) { $value = $elements[++$i] }
                $named[$e.ParameterName.ToLowerInvariant()] = $value
            } else { $positional += $e }
        }
        if ($named.ContainsKey('comobject')) { return $null }
        $typeArg = if ($named.ContainsKey('typename')) { $named['typename'] } elseif ($positional.Count -gt 0) { $positional[0] } else { $null }
        if ($typeArg -isnot [StringConstantExpressionAst]) { return $null }
        $argumentList = if ($named.ContainsKey('argumentlist')) { $named['argumentlist'] } elseif ($positional.Count -gt 1) { $positional[1] } else { $null }
        $name = $typeArg.Value
        $array = $name.EndsWith('[]')
        $name = $name -replace '\[\]$', ''
        # A generic name, List[object]: its arity from the top-level commas.
        if ($name -match '^([^\[]+)\[(.+)\]$') {
            $depth = 0; $arity = 1
            foreach ($ch in $Matches[2].ToCharArray()) {
                if ($ch -eq '[') { $depth++ } elseif ($ch -eq ']') { $depth-- } elseif ($ch -eq ',' -and $depth -eq 0) { $arity++ }
            }
            $name = "$($Matches[1])``$arity"
        }
        return @{ Type = (Resolve-TypeName $Surfaces $name); Arguments = (Get-ArgumentCount $argumentList); Array = $array }
    }

    # The .NET type of an expression when the text shows it, else $null.
    function Get-ExpressionType($Node) {
        if ($null -eq $Node) { return $null }
        if ($typeOf.ContainsKey($Node)) { return $typeOf[$Node] }
        $type = $null
        if ($Node -is [PipelineAst] -and $Node.PipelineElements.Count -eq 1) { $type = Get-ExpressionType $Node.PipelineElements[0] }
        elseif ($Node -is [CommandExpressionAst]) { $type = Get-ExpressionType $Node.Expression }
        elseif ($Node -is [ParenExpressionAst]) { $type = Get-ExpressionType $Node.Pipeline }
        elseif ($Node -is [StringConstantExpressionAst] -or $Node -is [ExpandableStringExpressionAst]) { $type = 'System.String' }
        elseif ($Node -is [ArrayExpressionAst] -or $Node -is [ArrayLiteralAst]) { $type = 'System.Array' }
        elseif ($Node -is [HashtableAst]) { $type = 'System.Collections.Hashtable' }
        elseif ($Node -is [ConvertExpressionAst]) { $type = Resolve-TypeName $Surfaces $Node.Type.TypeName }
        elseif ($Node -is [CommandAst] -and $Node.GetCommandName() -eq 'New-Object') {
            $new = Get-NewObject $Node
            if ($null -ne $new) { $type = if ($new.Array) { 'System.Array' } else { $new.Type } }
        }
        elseif ($Node -is [MemberExpressionAst]) {
            $use = Get-MemberUse $Node
            if ($null -ne $use) { $type = Get-ResultType $use.Found }
        }
        elseif ($Node -is [VariableExpressionAst]) {
            $name = $Node.VariablePath.UserPath -replace '^script:', ''
            if (-not $visiting.ContainsKey($name) -and -not $untyped.ContainsKey($name) -and $assignments.ContainsKey($name)) {
                $visiting[$name] = $true
                $types = @($assignments[$name] | ForEach-Object { Get-ExpressionType $_.Right } | Select-Object -Unique)
                $visiting.Remove($name)
                if ($types.Count -eq 1) { $type = $types[0] }
            }
        }
        $typeOf[$Node] = $type
        return $type
    }

    $memberUse = @{}
    function Get-MemberUse($Node) {
        if ($memberUse.ContainsKey($Node)) { return $memberUse[$Node] }
        $memberUse[$Node] = $null
        $use = $null
        if ($Node.Member -is [StringConstantExpressionAst]) {
            $name = $Node.Member.Value
            $receiver = if ($Node.Static -and $Node.Expression -is [TypeExpressionAst]) { Resolve-TypeName $Surfaces $Node.Expression.TypeName }
                        elseif ($Node.Static) { $null } else { Get-ExpressionType $Node.Expression }
            $isSet = $Node.Parent -is [AssignmentStatementAst] -and $Node.Parent.Left -eq $Node
            if ($Node -is [InvokeMemberExpressionAst]) {
                if ($Node.Static -and $null -eq $receiver) { }
                else { $count = if ($null -eq $Node.Arguments) { 0 } else { $Node.Arguments.Count }
                    $use = New-Use $Node 'method' $receiver $name $count $Node.Static }
            } elseif ($null -ne $receiver -and ($Node.Static -or $script:VLAdapted -notcontains $receiver)) {
                $use = New-Use $Node $(if ($isSet) { 'set' } else { 'read' }) $receiver $name 0 $Node.Static
                if ($null -eq $use.Found -and -not $Node.Static -and (Test-AdaptedType $Surfaces $receiver)) {
                    [void]$uses.Remove($use); $use = $null
                }
            }
        }
        $memberUse[$Node] = $use
        return $use
    }

    # Every type the text names, for members on values of unknown type.
    $typeNodes = @($ast.FindAll({ param($n) $n -is [TypeExpressionAst] -or $n -is [TypeConstraintAst] }, $true))
    $newObjects = @($ast.FindAll({ param($n) $n -is [CommandAst] -and $n.GetCommandName() -eq 'New-Object' }, $true))
    $named = @($typeNodes | ForEach-Object { Resolve-TypeName $Surfaces $_.TypeName }) +
        @($newObjects | ForEach-Object { $x = Get-NewObject $_; if ($null -ne $x) { $x.Type } })
    $script:VLCandidates = [string[]]@(@($named) + $script:VLCommonTypes | Where-Object { $_ } | Select-Object -Unique)

    foreach ($n in $typeNodes) { [void](New-Use $n 'type' (Resolve-TypeName $Surfaces $n.TypeName) '' 0 $true) }
    foreach ($n in $newObjects) {
        $new = Get-NewObject $n
        if ($null -eq $new) { continue }
        if ($new.Array) { [void](New-Use $n 'type' $new.Type '' 0 $true) }
        else { [void](New-Use $n 'constructor' $new.Type '' $new.Arguments $true) }
    }
    foreach ($n in $ast.FindAll({ param($n) $n -is [MemberExpressionAst] }, $true)) { [void](Get-MemberUse $n) }
    return $uses
}

# A use as one line: what it asks and where it was found.
function Format-ReferenceUse($Use) {
    $what = switch ($Use.Kind) {
        'type' { "the type $($Use.Type)" }
        'constructor' { "$($Use.Type) constructed with $($Use.Arguments) argument(s)" }
        'method' { "$(if ($Use.Type) { $Use.Type } else { '(a value)' })$(if ($Use.Static) { '::' } else { '.' })$($Use.Name) with $($Use.Arguments) argument(s)" }
        'set' { "$($Use.Type).$($Use.Name) set" }
        default { "$($Use.Type)$(if ($Use.Static) { '::' } else { '.' })$($Use.Name)" }
    }
    $where = if ($Use.Clr2) { 'on CLR 2 and 4' } elseif ($Use.Clr4) { 'only in .NET 4.0, missing on CLR 2 (.NET 3.5)' } else { 'in no reference' }
    return "line $($Use.Line): $($Use.Text) -- $what, $where$(if ($Use.Guarded) { ', guarded' })"
}

# The uses that fail: missing on CLR 2 without a version check, or missing
# everywhere. A method on a value of unknown type that no candidate type
# has is an adapted member (WMI, XML, COM) and no finding.
function Get-ReferenceProblems($Uses) {
    # A missing type is one problem, not one more for each of its members.
    $missingTypes = @($Uses | Where-Object { $_.Kind -eq 'type' -and -not $_.Clr2 } | ForEach-Object { $_.Type })
    foreach ($u in $Uses) {
        if ($u.Clr2 -or ($u.Kind -ne 'type' -and $missingTypes -contains $u.Type)) { continue }
        if ($u.Clr4) { if (-not $u.Guarded) { $u } }
        elseif ($null -ne $u.Type) { $u }
    }
}
