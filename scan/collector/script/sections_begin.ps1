# The sections, up to the closing brace in sections_end.ps1: one script
# block, which the printing thread (record.ps1) runs in a runspace of its
# own (as its text), hands to a job as it is ('job': the bounds come as
# arguments, since a job shares no variables), or dot-sources. Each
# finished value goes whole into the shared table $vl, which the printing
# thread reads, or, in a job, to its warning stream (Put). The JSON writer
# comes first, as a job needs it too: the printing thread takes it by
# dot-sourcing the block with 'writer', which stops right after it.
$vlWork = {
param($vlRole, $vlJobBudget, $vlJobLimit)

# JSON text, pure ASCII: everything outside 32..126 as a \u escape. Plain
# text joined (no StringBuilder, which ConstrainedLanguage refuses).
function JStr($s) {
    $t = ''
    if ($null -ne $s) { $t = "$s" }
    $w = '"'
    foreach ($ch in $t.ToCharArray()) {
        $c = [int]$ch
        if ($c -eq 34) { $w += '\"' }
        elseif ($c -eq 92) { $w += '\\' }
        elseif ($c -lt 32 -or $c -gt 126) { $w += '\u' + $c.ToString('x4') }
        else { $w += $ch }
    }
    return $w + '"'
}

# JSON value. Texts before enumerables and dictionaries before other
# enumerables: texts and dictionaries are enumerable too. $raw, for a
# dictionary only, holds entries already written as JSON (a job's values).
function J($v, $raw) {
    if ($null -eq $v) { return 'null' }
    if ($v -is [bool]) { if ($v) { return 'true' } else { return 'false' } }
    if ($v -is [string] -or $v -is [char]) { return JStr $v }
    if ($v -is [System.Collections.IDictionary]) {
        $parts = @()
        foreach ($de in $v.GetEnumerator()) {
            $x = $null
            if ($raw) { $x = $raw.Item("$($de.Key)") }
            if ($null -eq $x) { $x = J $de.Value }
            $parts += (JStr "$($de.Key)") + ':' + $x
        }
        return '{' + ($parts -join ',') + '}'
    }
    if ($v -is [System.Collections.IEnumerable]) {
        $parts = @()
        foreach ($e in $v) { $parts += (J $e) }
        return '[' + ($parts -join ',') + ']'
    }
    if ($v -is [double] -or $v -is [single]) {
        $d = [double]$v
        if ([double]::IsNaN($d) -or [double]::IsInfinity($d)) { return 'null' }
        return $d.ToString('R', [System.Globalization.CultureInfo]::InvariantCulture)
    }
    # (pstypenames: ConstrainedLanguage refuses GetType() on most types.)
    if ($v -is [System.ValueType] -and $v.pstypenames[0] -cmatch '^System\.(U?Int(16|32|64)|Byte|SByte|Decimal)$') {
        return [string]::Format([System.Globalization.CultureInfo]::InvariantCulture, '{0}', $v)
    }
    return JStr "$v"
}

if ($vlRole -eq 'writer') { return }
$vlInJob = $vlRole -eq 'job'
if ($vlInJob) {
    $script:vlBudget = $vlJobBudget
    $script:vlLimit = $vlJobLimit
}
