<#
note
#>
$a = 1
