# Velmora hardware check: collector.
#
# What this script promises:
#  1. It reads hardware and health information only.
#  2. It never reads the user's files, user names or the computer's name. It
#     never reports a serial number, and no section asks for a serial-number
#     property.
#  3. The computer's hardware identifier is the SMBIOS UUID, or Windows'
#     MachineGuid as a fallback. It goes to the Velmora program only, which
#     turns it into a one-way code before anything leaves this computer, so
#     that the results site can recognise the same computer again.
#  4. It runs on Windows PowerShell 2.0 (Windows 7) up to 5.1 (Windows 10/11).
#  5. Whatever this Windows version does not offer is left out of the record;
#     the results site shows such items as "not checked".
#
# Output: one line of JSON on standard output and nothing else. Every value
# that is not wanted is discarded ($null = ..., [void]), the script never calls
# exit, and errors stay silent. Only PowerShell 2.0 syntax is used; newer
# commands are called only after a check with Has; ConstrainedLanguage mode
# is served too. Standard error gets one progress line per section; every
# wait has a time bound (see Left), and the sections run beside the thread
# that prints the record (see $vlWork).

$ErrorActionPreference = 'SilentlyContinue'
$ProgressPreference = 'SilentlyContinue'
try { [Console]::OutputEncoding = [System.Text.Encoding]::UTF8 } catch { }

# Time bounds, in seconds. The program waits 240 s for the record. No query,
# command or program waits longer than vlLimit, none starts after vlBudget,
# and the record is printed with what was read at the latest vlWait after
# the sections began, even if a call never returns. (Only the collector's
# tests set them beforehand, to try small bounds.)
if (-not $script:vlBudget) { $script:vlBudget = 150 }
if (-not $script:vlLimit) { $script:vlLimit = 20 }
if (-not $script:vlWait) { $script:vlWait = $script:vlBudget + 5 }
