# The test-only preset vlTest for a shell that reads the collector script
# from standard input (stdin_test.ps1): the fixture in FIXTURE_FILE,
# completed as the in-process runs complete it, and the stand-ins of
# mocks.ps1 for the sections' runspace; with -Constrained, none there (the
# caller loads them trusted itself, then locks the session down).
#   $vlTest = & stdin_preset.ps1 FIXTURE_FILE [-Constrained]
param([Parameter(Mandatory = $true)][string]$FixtureFile, [switch]$Constrained)
. (Join-Path $PSScriptRoot '../harness.ps1')
$fx = Complete-Fixture (& $FixtureFile)
if ($Constrained) { $fx.Constrained = $true }
return @{ Setup = $(if ($Constrained) { $null } else { $script:VLMocks }); StandIns = $script:VLMocks; Fixture = $fx
    Log = [hashtable]::Synchronized(@{ Release = [System.Threading.ManualResetEvent]::new($false) }) }
