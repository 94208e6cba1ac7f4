# What a shell says of its own start, for the harness's launch checks
# (check_launch.py): one JSON line. commandLine is the one Windows keeps for
# the process (Win32_Process, which Wine answers for the asking process
# itself), runtimeCommandLine the one .NET rebuilds from its arguments.
# Laid out as the embedded script is: one statement for the console host,
# which runs its standard input line by line.
& {
$self = ([wmisearcher]"SELECT CommandLine FROM Win32_Process WHERE ProcessId = $PID").Get() | Select-Object -First 1
@{
    mode = "$($ExecutionContext.SessionState.LanguageMode)"
    commandLine = $self.CommandLine
    runtimeCommandLine = [Environment]::CommandLine
    stdinRedirected = [Console]::IsInputRedirected
    env = @(Get-ChildItem Env: | ForEach-Object { $_.Name })
} | ConvertTo-Json -Compress
}

