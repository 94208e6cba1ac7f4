# collector script (placeholder)
Write-Output "{}"
