# End to end: the collector's record for a mocked machine, fed to the built
# program with -from-json, gives the expected payload; and the script runs
# in a real shell started the way the collector launcher starts it, with a
# real powercfg.exe stand-in that answers, and one that never does.
param(
    [Parameter(Mandatory = $true)][string]$Tool,
    [Parameter(Mandatory = $true)][string]$Program,
    [Parameter(Mandatory = $true)][string]$Pwsh
)

. (Join-Path $PSScriptRoot 'harness.ps1')

$text = Get-CollectorScript $Tool
$stepMarkers = @(Get-CollectorSteps $Tool | ForEach-Object { "VL-STEP $_" }) -join ' | '
$work = Join-Path ([System.IO.Path]::GetTempPath()) ('vl-e2e-' + [guid]::NewGuid().ToString('N'))
[void](New-Item -ItemType Directory -Path $work)

# The payload in the link that the program prints for a saved record.
function Get-Payload([string]$RecordText, [string]$Name) {
    $file = Join-Path $work "$Name.json"
    [System.IO.File]::WriteAllText($file, $RecordText)
    $run = Invoke-Process $Program @('-yes', '-no-browser', '-from-json', $file)
    if ($run.Status -ne 0) { throw "velmora-check ended with status $($run.Status):`n$($run.Out)" }
    $link = @($run.Out.Split("`n") | Where-Object { $_ -match '^https://' })
    if ($link.Count -ne 1) { throw "expected one link line, got:`n$($run.Out)" }
    $b64 = $link[0].Trim() -replace '^https://[^/]+/#scan=', ''
    Assert-True ($b64 -match '^[A-Za-z0-9_-]+$') "link fragment is not unpadded Base64url: $b64"
    $b64 = $b64.Replace('-', '+').Replace('_', '/')
    $b64 += '=' * ((4 - $b64.Length % 4) % 4)
    return ConvertFrom-JsonText ([System.Text.Encoding]::UTF8.GetString([Convert]::FromBase64String($b64)))
}

function Remove-Keys($Payload, [string[]]$Paths) {
    foreach ($path in $Paths) {
        $parts = $path.Split('.')
        $node = $Payload
        for ($i = 0; $i -lt $parts.Count - 1 -and $null -ne $node; $i++) { $node = $node[$parts[$i]] }
        if ($node -is [System.Collections.IDictionary]) { $node.Remove($parts[-1]) }
    }
    return $Payload
}

$launchTemp = $null
try {
    $inProcess = Invoke-Collector $text (Read-Fixture 'win11_laptop')
    Test-Case 'mocked Windows 11 laptop: the program turns its record into the expected payload' {
        Assert-WellFormedRun $inProcess
        $payload = Remove-Keys (Get-Payload $inProcess.Text 'win11') @('c', 't')
        Assert-Json (Read-Expected 'win11_laptop.payload') $payload 'payload'
    }

    # The shell arguments exactly as the launcher passes them.
    $shellArgs = @(& $Tool shell-arguments)
    if ($LASTEXITCODE -ne 0) { throw "velmora_collector_text shell-arguments failed with status $LASTEXITCODE" }
    $launchTemp = Join-Path $script:VLTempRoot ('vl-e2e-temp-' + [guid]::NewGuid().ToString('N'))
    $bin = Join-Path $work 'bin'
    [void](New-Item -ItemType Directory -Path $launchTemp, $bin)
    $powercfgLog = Join-Path $work 'powercfg.log'
    $reportFile = Join-Path $work 'report.xml'
    [System.IO.File]::WriteAllText($reportFile, (Read-Fixture 'win11_laptop').BatteryReport)
    # A stand-in powercfg.exe on PATH: a real child process that writes the
    # report to the path after /output.
    $fake = Join-Path $bin 'powercfg.exe'
    [System.IO.File]::WriteAllText($fake, @"
#!/bin/sh
printf '%s\n' "`$*" >> '$powercfgLog'
while [ `$# -gt 0 ]; do
  if [ "`$1" = /output ]; then cp '$reportFile' "`$2"; fi
  shift
done
echo 'Battery life report saved.'
"@)
    & chmod +x $fake
    # (TERM=dumb: on Linux the shell otherwise writes terminal codes around
    # each line it reads from standard input.)
    $launchEnv = @{
        TERM = 'dumb'
        TEMP = $launchTemp
        SystemDrive = 'C:'
        PATH = "$bin$([System.IO.Path]::PathSeparator)$env:PATH"
        PSModulePath = (Join-Path $PSScriptRoot 'launch') + [System.IO.Path]::PathSeparator + $env:PSModulePath
        VL_TEST_FIXTURE = (Join-Path $PSScriptRoot 'fixtures/win11_laptop.ps1')
    }
    # The launcher writes the script, and only the script, to the shell's
    # standard input.
    $launch = Invoke-Process $Pwsh $shellArgs $launchEnv -InputText $text
    $launchOut = $launch.Out.Trim()
    Write-Host "launched shell: exit status $($launch.Status), $($launchOut.Length) characters of output"

    # A powercfg.exe that never ends (it becomes sleep, so that ending it
    # ends it all), in a shell whose script waits at most 2 s for a program.
    $hungBin = Join-Path $work 'hung-bin'
    $hungPid = Join-Path $work 'hung.pid'
    [void](New-Item -ItemType Directory -Path $hungBin)
    $hungFake = Join-Path $hungBin 'powercfg.exe'
    [System.IO.File]::WriteAllText($hungFake, "#!/bin/sh`necho `$`$ > '$hungPid'`nexec sleep 300`n")
    & chmod +x $hungFake
    $hungEnv = $launchEnv.Clone()
    $hungEnv.PATH = "$hungBin$([System.IO.Path]::PathSeparator)$env:PATH"
    # (The bound comes in a line of its own before the script.)
    $hungInput = "`$script:vlLimit = 2`n" + $text
    $hungWatch = [System.Diagnostics.Stopwatch]::StartNew()
    $hung = try { Invoke-Process $Pwsh $shellArgs $hungEnv -TimeoutSeconds 90 -InputText $hungInput } catch { @{ Status = -1; Out = ''; Err = "$_" } }
    $hungWatch.Stop()
    Write-Host ("launched shell with a powercfg.exe that never ends: exit status {0}, {1:N1} s" -f $hung.Status, $hungWatch.Elapsed.TotalSeconds)

    Test-Case 'launch form: the four arguments, the script read from standard input' {
        Assert-Equal '-NoProfile -NonInteractive -Command -' ($shellArgs -join ' ') 'shell arguments'
    }
    Test-Case 'launch form: the shell ends with status 0 and prints one record line only' {
        if ($launch.Status -ne 0) { throw "exit status $($launch.Status); standard error:`n$($launch.Err)" }
        Assert-True ($launchOut.StartsWith('{') -and $launchOut.EndsWith('}')) "output is not one record: $launchOut"
        Assert-True ($launchOut -notmatch "`n") 'output has more than one line'
    }
    Test-Case 'launch form: standard error holds the progress lines, one per section, and nothing else' {
        $lines = @($launch.Err.Split("`n") | ForEach-Object { $_.TrimEnd("`r") } | Where-Object { $_ -ne '' })
        Assert-Equal $stepMarkers ($lines -join ' | ') 'standard error'
    }
    Test-Case 'launch form: a powercfg.exe that never ends is ended after the bound, and the record is printed without its report' {
        if ($hung.Status -ne 0) { throw "exit status $($hung.Status); standard error:`n$($hung.Err)" }
        Assert-True (Test-Path -LiteralPath $hungPid) 'the stand-in powercfg.exe never ran'
        $child = (Get-Content -LiteralPath $hungPid).Trim()
        Assert-True (-not (Test-Path -LiteralPath "/proc/$child")) "powercfg.exe (process $child) is still running"
        $payload = Get-Payload $hung.Out.Trim() 'hung'
        Assert-Json '{"design":50000}' $payload.bat 'battery in the payload (WMI values only)'
        $left = @(Get-ChildItem -LiteralPath $launchTemp -Force | ForEach-Object { $_.Name })
        Assert-Equal 0 $left.Count "files left: $($left -join ', ')"
    }
    Test-Case 'launch form: battery report made by a real child process, and no file left in TEMP' {
        $ran = @()
        if (Test-Path -LiteralPath $powercfgLog) { $ran = @(Get-Content -LiteralPath $powercfgLog) }
        Assert-Equal 1 $ran.Count 'powercfg.exe runs'
        Assert-True ($ran[0] -match ('^/batteryreport /xml /output ' + [regex]::Escape($launchTemp) + '.vl-bat-[0-9a-f]{32}\.xml$')) "arguments: $($ran[0])"
        $left = @(Get-ChildItem -LiteralPath $launchTemp -Force | ForEach-Object { $_.Name })
        Assert-Equal 0 $left.Count "files left: $($left -join ', ')"
    }
    Test-Case 'launch form: the program turns the record into the expected payload' {
        # The registry and processes are real here (and empty on this
        # system), the drive test too, so its figures vary.
        $payload = Remove-Keys (Get-Payload $launchOut 'launch') @('c', 't', 'm.diskW', 'm.diskR')
        Assert-Json (Read-Expected 'win11_launch.payload') $payload 'payload'
    }
} finally {
    Remove-Item -LiteralPath $work -Recurse -Force -ErrorAction SilentlyContinue
    if ($launchTemp) { Remove-Item -LiteralPath $launchTemp -Recurse -Force -ErrorAction SilentlyContinue }
}

Complete-Tests
