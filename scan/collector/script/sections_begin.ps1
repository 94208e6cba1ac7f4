# The sections, run in a runspace of their own up to the closing brace in
# sections_end.ps1. Each finished value goes whole into the shared table
# $vl, which the printing thread reads (record.ps1).
$vlWork = {
