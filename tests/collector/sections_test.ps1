# The sections' edge cases, on variations of the machine where every source
# fails. Each scenario is one run of the whole script; the sections it
# touches are independent of each other, so one run serves several named
# checks.
param([Parameter(Mandatory = $true)][string]$Tool)

. (Join-Path $PSScriptRoot 'harness.ps1')

$text = Get-CollectorScript $Tool
$base = Read-Fixture 'all_fail'

function O([hashtable]$Properties) { return [pscustomobject]$Properties }

$classKey = 'HKLM:\SYSTEM\CurrentControlSet\Control\Class\{4d36e968-e325-11ce-bfc1-08002be10318}'
$approved = 'Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved'
$tpmClass = 'root/cimv2/Security/MicrosoftTpm:Win32_Tpm'
$secureBoot = 'HKLM:\SYSTEM\CurrentControlSet\Control\SecureBoot\State'
$power = 'HKLM:\SYSTEM\CurrentControlSet\Control\Session Manager\Power'
$off = [byte[]](3, 0, 0, 0, 0, 0, 0, 0)

function Battery([int]$Design, [int]$Full, [int]$Cycles) {
    return @{
        'Win32_Battery' = (O @{ EstimatedChargeRemaining = [uint16]55 })
        'root/wmi:BatteryStaticData' = (O @{ DesignedCapacity = [uint32]$Design })
        'root/wmi:BatteryFullChargedCapacity' = (O @{ FullChargedCapacity = [uint32]$Full })
        'root/wmi:BatteryCycleCount' = (O @{ CycleCount = [uint32]$Cycles })
    }
}

function Report([string]$Design, [string]$Full, [string]$Cycles) {
    return "<?xml version=`"1.0`"?><BatteryReport xmlns=`"http://schemas.microsoft.com/battery/2012`"><Batteries><Battery>" +
        "<DesignCapacity>$Design</DesignCapacity><FullChargeCapacity>$Full</FullChargeCapacity><CycleCount>$Cycles</CycleCount>" +
        "</Battery></Batteries></BatteryReport>"
}

function Join-Tables([hashtable[]]$Tables) {
    $all = @{}
    foreach ($t in $Tables) { foreach ($k in $t.Keys) { $all[$k] = $t[$k] } }
    return $all
}

$scenarios = @(
    @{
        Fixture = @{
            Classes = (Join-Tables @((Battery 0 0 300), @{
                $tpmClass = (O @{ SpecVersion = '1.2, 2, 3' })
                'Win32_PnPEntity' = (O @{ Name = 'Trusted Platform Module 2.0'; DeviceID = 'ACPI\MSFT0101\1' })
                'Win32_VideoController' = @((O @{ Name = 'ADAPTER A' }), (O @{ Name = 'adapter b' }), (O @{ Name = 'Adapter C' }))
                'Win32_Processor' = @(
                    (O @{ Name = 'Xeon'; NumberOfCores = [uint32]4; NumberOfLogicalProcessors = [uint32]0; MaxClockSpeed = [uint32]2400; LoadPercentage = [uint16]10 })
                    (O @{ Name = 'Xeon'; NumberOfCores = [uint32]4; NumberOfLogicalProcessors = [uint32]0; MaxClockSpeed = [uint32]2400; LoadPercentage = [uint16]31 }))
                'root/wmi:MSAcpi_ThermalZoneTemperature' = (O @{ CurrentTemperature = [uint32]3010 })
                'Win32_StartupCommand' = @(1..12 | ForEach-Object { O @{ Name = "entry $_" } })
                'root/SecurityCenter2:AntiVirusProduct' = @(0x61100, 0x60100, 0x41000, 0x1000, 0x2000, 0x397100 | ForEach-Object { O @{ productState = [uint32]$_ } })
            }))
            Registry = @{
                "$classKey\0000" = @{ DriverDesc = 'Adapter A'; 'HardwareInformation.MemorySize' = [int]536870912 }
                "$classKey\0001" = @{ DriverDesc = 'Adapter B' }
                "$classKey\0002" = @{ DriverDesc = 'Adapter C'; 'HardwareInformation.MemorySize' = [byte[]](1, 2) }
                $secureBoot = @{ UEFISecureBootEnabled = [int]0 }
                $power = @{ HiberbootEnabled = [int]0 }
                "HKCU:\$approved\Run" = @{ a = $off; b = [byte[]](2, 0) }
                "HKLM:\$approved\Run" = @{ c = $off }
                "HKLM:\$approved\Run32" = @{ d = [byte[]](1) }
                "HKCU:\$approved\StartupFolder" = @{ e = $off }
                "HKLM:\$approved\StartupFolder" = @{ f = [byte[]](0xff, 0xff) }
            }
            Commands = @{ 'Get-MpComputerStatus' = (O @{ AntivirusEnabled = $true; RealTimeProtectionEnabled = $false; AntivirusSignatureAge = [uint32]65535 }) }
            BatteryReport = (Report '52000' '41000' '120')
        }
        Checks = @(
            @{ Name = 'TPM: SpecVersion 1.2, 2, 3 gives 1.2, and the device list is not asked'; Expect = [ordered]@{ tpm = '"1.2"' }
                Also = { param($r) Assert-Equal 0 (@($r.Calls | Where-Object { $_ -like '* Win32_PnPEntity *' }).Count) 'device list queries' } }
            @{ Name = 'graphics: DWORD MemorySize 512 MiB gives 0.5, no size or a short byte array gives null, names matched ignoring case'
                Expect = [ordered]@{ gpu = '[{"name":"Adapter A","vram":0.5,"drv":""},{"name":"Adapter B","vram":null,"drv":""},{"name":"Adapter C","vram":null,"drv":""}]' } }
            @{ Name = 'processors: two that report 0 threads keep 0'; Expect = [ordered]@{ 'cpu.0.threads' = '0'; 'cpu.1.threads' = '0' } }
            @{ Name = 'processor load: averaged over all processors, 20.5 rounds to the even 20'; Expect = [ordered]@{ 'm.cpuLoad' = '20' } }
            @{ Name = 'Defender: real-time protection off gives false; signature age 65535 is left out'
                Expect = [ordered]@{ 'm.defOn' = 'false'; 'm.defSigDays' = $null } }
            @{ Name = 'Secure Boot 0 gives false'; Expect = [ordered]@{ sb = 'false' } }
            @{ Name = 'Fast Startup: HiberbootEnabled 0 gives false'; Expect = [ordered]@{ 'm.fastBoot' = 'false' } }
            @{ Name = 'temperature: a lone 27.9 placeholder (3010) is left out'; Expect = [ordered]@{ 'm.tempC' = $null } }
            @{ Name = 'start-up: 12 commands less one switched-off entry in each of the five keys give 7'; Expect = [ordered]@{ 'm.startup' = '7' } }
            @{ Name = 'virus protection: bits 12 to 15 of productState equal to 1 count as on'; Expect = [ordered]@{ 'm.avCount' = '6'; 'm.avOn' = '3' } }
            @{ Name = 'battery: the report replaces design and full; a non-zero WMI cycle count (300) is kept'
                Expect = [ordered]@{ bat = '{"design":52000,"full":41000,"cycles":300,"charge":55}' } }
        )
    }
    @{
        Fixture = @{
            Classes = (Join-Tables @((Battery 50000 0 300), @{
                'Win32_PnPEntity' = (O @{ Name = 'Trusted Platform Module 2.0'; DeviceID = 'ACPI\NTC0702\1' })
                'Win32_VideoController' = @()
                'Win32_PhysicalMemory' = @(20, 21, 24, 26, 34, 35, 0, 30 | ForEach-Object { O @{ Capacity = [uint64]8589934592; SMBIOSMemoryType = [uint32]$_ } })
                'Win32_OperatingSystem' = (O @{ TotalVisibleMemorySize = [uint64]0; FreePhysicalMemory = [uint64]0 })
                'root/wmi:MSAcpi_ThermalZoneTemperature' = @((O @{ CurrentTemperature = [uint32]2731 }), (O @{ CurrentTemperature = [uint32]3009 }))
                'Win32_DiskDrive' = (O @{ Model = 'WDC WD10EZEX'; InterfaceType = 'IDE'; Size = [uint64]1000204886016; Status = 'OK'; Index = [uint32]0 })
                'Win32_LogicalDisk' = (O @{ DeviceID = 'C:'; DriveType = [uint32]3; Size = [uint64]1073741824; FreeSpace = [uint64]536870912 })
            }))
            FailingClasses = @($tpmClass)
            Registry = @{
                "$classKey\0000" = @{ DriverDesc = 'Adapter A'; DriverVersion = '1.0'; 'HardwareInformation.qwMemorySize' = [int64]8589934592 }
                "$classKey\0001" = @{ DriverDesc = 'Adapter B'; 'HardwareInformation.qwMemorySize' = [int64]-1 }
            }
            Commands = @{
                'Get-MpComputerStatus' = (O @{ AntivirusEnabled = $true; RealTimeProtectionEnabled = $true; AntivirusSignatureAge = [uint32]3 })
                'Get-PhysicalDisk' = @()
                'Get-Partition' = (O @{ DiskNumber = [uint32]0; DriveLetter = [char]'C' })
                'Get-Disk' = (O @{ Number = [uint32]0; BusType = 'SATA' })
            }
            BatteryReport = (Report '0' '41000' 'n/a')
        }
        Checks = @(
            @{ Name = 'TPM: Win32_Tpm refused, device named Trusted Platform Module 2.0 gives 2.0'; Expect = [ordered]@{ tpm = '"2.0"' } }
            @{ Name = 'graphics: qwMemorySize 8 GiB gives 8, a negative one null; without WMI adapters every registry entry stays'
                Expect = [ordered]@{ gpu = '[{"name":"Adapter A","vram":8,"drv":"1.0"},{"name":"Adapter B","vram":null,"drv":""}]' } }
            @{ Name = 'memory: SMBIOS type codes by name, others null'
                Also = { param($r) Assert-Equal 'DDR DDR2 DDR3 DDR4 DDR5 LPDDR5 null null' (($r.Record.ram.sticks | ForEach-Object { if ($null -eq $_.type) { 'null' } else { $_.type } }) -join ' ') 'types' } }
            @{ Name = 'Defender: both on gives true; signature age 3 gives 3'; Expect = [ordered]@{ 'm.defOn' = 'true'; 'm.defSigDays' = '3' } }
            @{ Name = 'battery: report design 0 keeps the WMI design, report full replaces 0, an unreadable cycle count changes nothing'
                Expect = [ordered]@{ bat = '{"design":50000,"full":41000,"cycles":300,"charge":55}' } }
            @{ Name = 'memory use: a total of 0 leaves ramUsed out'; Expect = [ordered]@{ 'm.ramUsed' = $null } }
            @{ Name = 'temperature: 0 degrees (2731) and the 27.8 placeholder (3009) are dropped'; Expect = [ordered]@{ 'm.tempC' = $null } }
            @{ Name = 'drives: Get-PhysicalDisk giving nothing falls back to Win32_DiskDrive, letters still from the Storage path'
                Expect = [ordered]@{
                    disks = '[{"model":"WDC WD10EZEX","media":"","bus":"IDE","gb":931.5,"health":"OK","num":"0"}]'
                    vols = '[{"l":"C:","gb":1,"free":0.5,"sys":true,"dt":3,"pok":true,"dn":"0","dbus":"SATA"}]' } }
        )
    }
    @{
        Fixture = @{
            Classes = (Join-Tables @((Battery 0 41000 0), @{
                'Win32_PnPEntity' = (O @{ Name = 'Trusted Platform Module'; DeviceID = 'acpi\msft0101\2&daba3ff&0' })
                'Win32_VideoController' = (O @{ Name = 'New Adapter'; AdapterRAM = [uint32]1073741824 })
                'Win32_QuickFixEngineering' = (O @{ InstalledOn = (Get-Date).AddDays(2) })
                'Win32_DiskDrive' = (O @{ Model = 'Disk'; InterfaceType = 'SCSI'; Size = [uint64]0; Status = 'OK'; Index = [uint32]0 })
                'Win32_LogicalDiskToPartition' = @(
                    (O @{ Antecedent = (O @{ DeviceID = 'Disk #0, Partition #2' }); Dependent = (O @{ DeviceID = 'C:' }) })
                    (O @{ Antecedent = (O @{ DeviceID = 'Disk #2, Partition #1' }); Dependent = (O @{ DeviceID = 'e:' }) }))
                'Win32_LogicalDisk' = @(
                    (O @{ DeviceID = 'C:'; DriveType = [uint32]3 })
                    (O @{ DeviceID = 'E:'; DriveType = [uint32]2 }))
            }))
            Registry = @{ "$classKey\0000" = @{ DriverDesc = 'Old Adapter' } }
            Commands = @{
                'Get-Partition' = @((O @{ DiskNumber = [uint32]0; DriveLetter = [char]0 }), (O @{ DiskNumber = [uint32]0; DriveLetter = [char]0 }))
                'Get-Disk' = (O @{ Number = [uint32]0; BusType = 'NVMe' })
            }
            FailingCommands = @('Get-MpComputerStatus')
            BatteryReport = (Report '' '0' '0')
        }
        Checks = @(
            @{ Name = 'TPM: device id ACPI\MSFT0101 (any case) without a version in the name gives 2.0'; Expect = [ordered]@{ tpm = '"2.0"' } }
            @{ Name = 'graphics: no registry adapter under a name WMI lists, so Win32_VideoController instead'
                Expect = [ordered]@{ gpu = '[{"name":"New Adapter","vram":1,"drv":""}]' } }
            @{ Name = 'battery: an empty report DesignCapacity keeps the WMI design'; Expect = [ordered]@{ bat = '{"design":0,"full":41000,"cycles":0,"charge":55}' } }
            @{ Name = 'letters: no lettered partition, so the WMI links (CIM references) build the map, buses from Win32_DiskDrive'
                Expect = [ordered]@{ vols = '[{"l":"C:","gb":null,"free":null,"sys":true,"dt":3,"pok":true,"dn":"0","dbus":"SCSI"},{"l":"E:","gb":null,"free":null,"sys":false,"dt":2,"pok":true,"dn":"2","dbus":null}]' } }
            @{ Name = 'drives: a size of 0 is null'; Expect = [ordered]@{ 'disks.0.gb' = 'null' } }
            @{ Name = 'Defender: a failing Get-MpComputerStatus sets neither key'; Expect = [ordered]@{ 'm.defOn' = $null; 'm.defSigDays' = $null } }
            @{ Name = 'updates: a newest install date in the future leaves updDays out'; Expect = [ordered]@{ 'm.updDays' = $null } }
        )
    }
    @{
        Fixture = @{
            Classes = (Join-Tables @(@{
                'Win32_Battery' = (O @{ EstimatedChargeRemaining = [uint16]12 })
                'Win32_PnPEntity' = (O @{ Name = 'Trusted Platform Module'; DeviceID = 'ACPI\NTC0702\1' })
                'Win32_VideoController' = @((O @{ Name = 'Adapter X '; AdapterRAM = [uint32]4293918720; DriverVersion = '9.1' }), (O @{ Name = 'Adapter Y'; AdapterRAM = [uint32]0 }))
                'Win32_LogicalDisk' = (O @{ DeviceID = 'C:'; DriveType = [uint32]3; Size = [uint64]1073741824; FreeSpace = [uint64]0 })
                'Win32_OperatingSystem' = (O @{ LastBootUpTime = 'garbage' })
                'Win32_BIOS' = (O @{ ReleaseDate = '2023' })
                'Win32_StartupCommand' = @((O @{ Name = 'a' }), (O @{ Name = 'b' }))
            }))
            Registry = @{
                "$classKey\0000" = @{ DriverDesc = '' }
                "HKLM:\$approved\Run" = @{ a = $off; b = $off; c = $off; d = $off; e = $off }
            }
            FailingClasses = @('Win32_LogicalDiskToPartition')
        }
        Checks = @(
            @{ Name = 'TPM: a device matched by name alone, without a version, gives yes'; Expect = [ordered]@{ tpm = '"yes"' } }
            @{ Name = 'graphics: no named registry adapter, so Win32_VideoController with AdapterRAM (0 gives null)'
                Expect = [ordered]@{ gpu = '[{"name":"Adapter X","vram":4,"drv":"9.1"},{"name":"Adapter Y","vram":null,"drv":""}]' } }
            @{ Name = 'battery: WMI classes missing and no battery report leave 0 values'
                Expect = [ordered]@{ bat = '{"design":0,"full":0,"cycles":0,"charge":12}' }
                Also = { param($r) Assert-Equal 1 $r.Powercfg.Count 'powercfg.exe runs' } }
            @{ Name = 'letters: no map built gives pok false and neither dn nor dbus'
                Expect = [ordered]@{ vols = '[{"l":"C:","gb":1,"free":null,"sys":true,"dt":3,"pok":false}]' } }
            @{ Name = 'uptime: a boot time that does not parse gives null'; Expect = [ordered]@{ up = 'null' } }
            @{ Name = 'firmware year: a release date that does not parse is left out'; Expect = [ordered]@{ 'm.biosYear' = $null } }
            @{ Name = 'start-up: 2 commands less 5 switched-off entries give 0'; Expect = [ordered]@{ 'm.startup' = '0' } }
        )
    }
    @{
        # Graphics memory as the display class key stores it: a DWORD reaches
        # the shell as a signed number, so 2 GiB and more arrive negative.
        Fixture = @{
            Classes = @{ 'Win32_VideoController' = @() }
            Registry = @{
                "$classKey\0000" = @{ DriverDesc = 'DWORD 2 GiB'; 'HardwareInformation.MemorySize' = [int]-2147483648 }
                "$classKey\0001" = @{ DriverDesc = 'DWORD 3 GiB'; 'HardwareInformation.MemorySize' = [int]-1073741824 }
                "$classKey\0002" = @{ DriverDesc = 'DWORD 4 GiB - 1 MiB'; 'HardwareInformation.MemorySize' = [int]-1048576 }
                "$classKey\0003" = @{ DriverDesc = 'DWORD 1 GiB'; 'HardwareInformation.MemorySize' = [int]1073741824 }
                "$classKey\0004" = @{ DriverDesc = 'Bytes 2 GiB'; 'HardwareInformation.MemorySize' = [byte[]](0, 0, 0, 0x80) }
                "$classKey\0005" = @{ DriverDesc = 'Bytes 3 GiB'; 'HardwareInformation.MemorySize' = [byte[]](0, 0, 0, 0xc0, 0xff) }
                "$classKey\0006" = @{ DriverDesc = 'QWORD 12 GiB'; 'HardwareInformation.qwMemorySize' = [int64]12884901888; 'HardwareInformation.MemorySize' = [int]-1 }
                "$classKey\0007" = @{ DriverDesc = 'QWORD 2 GiB'; 'HardwareInformation.qwMemorySize' = [int64]2147483648 }
                "$classKey\0008" = @{ DriverDesc = 'DWORD 0'; 'HardwareInformation.MemorySize' = [int]0 }
            }
        }
        Checks = @(
            @{ Name = 'graphics: DWORD MemorySize of 2 GiB, 3 GiB and 4 GiB - 1 MiB read unsigned, beside the byte-array and QWORD forms'
                Also = { param($r)
                    $got = @($r.Record.gpu | ForEach-Object { '{0}={1}' -f $_.name, $(if ($null -eq $_.vram) { 'null' } else { $_.vram }) }) -join ', '
                    Assert-Equal ('DWORD 2 GiB=2, DWORD 3 GiB=3, DWORD 4 GiB - 1 MiB=4, DWORD 1 GiB=1, Bytes 2 GiB=2, Bytes 3 GiB=3, ' +
                        'QWORD 12 GiB=12, QWORD 2 GiB=2, DWORD 0=null') $got 'name=vram of each adapter' } }
        )
    }
    @{
        # Identifiers that differ only in letter case, in a run that may be
        # under a Turkish culture, where 'i' upper-cases to a dotted capital.
        Fixture = @{
            SystemDrive = 'i:'
            Classes = @{
                'Win32_PnPEntity' = (O @{ Name = 'Trusted Platform Module'; DeviceID = 'acpi\msft0101\4&1d3fa0c&0' })
                'Win32_VideoController' = @((O @{ Name = 'INTEL IRIS XE' }), (O @{ Name = 'Vid I' }))
                'Win32_DiskDrive' = (O @{ Model = 'Disk'; InterfaceType = 'IDE'; Size = [uint64]1073741824; Status = 'OK'; Index = [uint32]1 })
                'Win32_LogicalDiskToPartition' = @(
                    (O @{ Antecedent = (O @{ DeviceID = 'Disk #1, Partition #1' }); Dependent = (O @{ DeviceID = 'i:' }) }))
                'Win32_LogicalDisk' = @((O @{ DeviceID = 'I:'; DriveType = [uint32]3 }))
            }
            Registry = @{
                "$classKey\0000" = @{ DriverDesc = 'Intel Iris Xe' }
                "$classKey\0001" = @{ DriverDesc = 'vid i' }
                "$classKey\0002" = @{ DriverDesc = 'Vid Dotless' }
            }
        }
        Checks = @(
            @{ Name = 'letters: link to volume i: gives I: its drive; SystemDrive i: marks I: as the system volume'
                Expect = [ordered]@{ vols = '[{"l":"I:","gb":null,"free":null,"sys":true,"dt":3,"pok":true,"dn":"1","dbus":"IDE"}]' } }
            @{ Name = 'TPM: device id acpi\msft0101 in lower case gives 2.0'; Expect = [ordered]@{ tpm = '"2.0"' } }
            @{ Name = 'graphics: registry names with i matched to WMI names in capitals'
                Expect = [ordered]@{ gpu = '[{"name":"Intel Iris Xe","vram":null,"drv":""},{"name":"vid i","vram":null,"drv":""}]' } }
        )
    }
    @{
        # As Wine answers on the PowerShell 2.0 route: the display class key
        # and WMI name the adapter apart, object paths write DeviceId.
        Fixture = @{
            Cim = $false
            Classes = @{
                'Win32_VideoController' = (O @{ Name = 'VideoController1'; AdapterRAM = [uint32]1073741824; DriverVersion = '31.0' })
                'Win32_DiskDrive' = (O @{ Model = 'Wine Disk Drive'; InterfaceType = 'IDE'; Size = [uint64]1073741824; Status = 'OK'; Index = [uint32]0 })
                'Win32_LogicalDiskToPartition' = @(
                    (O @{ Antecedent = '\\WINE\root\cimv2:Win32_DiskPartition.DeviceId="Disk #0, Partition #0"'; Dependent = '\\WINE\root\cimv2:Win32_LogicalDisk.DeviceId="C:"' })
                    (O @{ Antecedent = '\\WINE\root\cimv2:Win32_DiskPartition.DEVICEID="Disk #1, Partition #0"'; Dependent = '\\WINE\root\cimv2:Win32_LogicalDisk.deviceid="d:"' }))
                'Win32_LogicalDisk' = @((O @{ DeviceID = 'C:'; DriveType = [uint32]3 }), (O @{ DeviceID = 'D:'; DriveType = [uint32]3 }))
            }
            Registry = @{ "$classKey\0000" = @{ DriverDesc = 'Wine Adapter'; 'HardwareInformation.qwMemorySize' = [int64]2147483648 } }
        }
        Checks = @(
            @{ Name = 'graphics: the one registry adapter is not under the name WMI lists, so Win32_VideoController instead'
                Expect = [ordered]@{ gpu = '[{"name":"VideoController1","vram":1,"drv":"31.0"}]' } }
            @{ Name = 'letters: object paths with DeviceId in any letter case link the letters to their drives'
                Expect = [ordered]@{ vols = '[{"l":"C:","gb":null,"free":null,"sys":true,"dt":3,"pok":true,"dn":"0","dbus":"IDE"},{"l":"D:","gb":null,"free":null,"sys":false,"dt":3,"pok":true,"dn":"1","dbus":null}]' } }
        )
    }
    @{
        # A Storage Spaces node: each Storage command, and Defender's, returns
        # its objects and also writes one error (a provider error for one
        # pool drive).
        Fixture = @{
            Classes = @{
                'Win32_DiskDrive' = (O @{ Model = 'Fallback'; InterfaceType = 'SCSI'; Size = [uint64]1073741824; Status = 'OK'; Index = [uint32]0 })
                'Win32_LogicalDisk' = (O @{ DeviceID = 'C:'; DriveType = [uint32]3; Size = [uint64]1073741824; FreeSpace = [uint64]536870912 })
            }
            Commands = @{
                'Get-PhysicalDisk' = @(
                    (O @{ FriendlyName = 'Pool A'; MediaType = 'HDD'; BusType = 'SAS'; Size = [uint64]4000787030016; HealthStatus = 'Healthy'; DeviceId = '0' })
                    (O @{ FriendlyName = 'Pool B'; MediaType = 'HDD'; BusType = 'SAS'; Size = [uint64]4000787030016; HealthStatus = 'Warning'; DeviceId = '1' }))
                'Get-Partition' = (O @{ DiskNumber = [uint32]1; DriveLetter = [char]'C' })
                'Get-Disk' = @((O @{ Number = [uint32]0; BusType = 'SAS' }), (O @{ Number = [uint32]1; BusType = 'SAS' }))
                'Get-MpComputerStatus' = (O @{ AntivirusEnabled = $true; RealTimeProtectionEnabled = $true; AntivirusSignatureAge = [uint32]2 })
            }
            PartialCommands = @('Get-PhysicalDisk', 'Get-Partition', 'Get-Disk', 'Get-MpComputerStatus')
        }
        Checks = @(
            @{ Name = 'drives: Storage commands that return their objects and write an error keep the objects'
                Expect = [ordered]@{
                    disks = '[{"model":"Pool A","media":"HDD","bus":"SAS","gb":3726,"health":"Healthy","num":"0"},{"model":"Pool B","media":"HDD","bus":"SAS","gb":3726,"health":"Warning","num":"1"}]'
                    vols = '[{"l":"C:","gb":1,"free":0.5,"sys":true,"dt":3,"pok":true,"dn":"1","dbus":"SAS"}]' } }
            @{ Name = 'Defender: a status returned beside an error is kept'; Expect = [ordered]@{ 'm.defOn' = 'true'; 'm.defSigDays' = '2' } }
        )
    }
    @{
        Fixture = @{
            Classes = (Join-Tables @((Battery 50000 0 7), @{ 'Win32_PnPEntity' = @() }))
            FailingClasses = @($tpmClass)
            BatteryReport = 'this is not XML <'
        }
        Checks = @(
            @{ Name = 'TPM: Win32_Tpm refused and a readable device list without a TPM gives none'; Expect = [ordered]@{ tpm = '"none"' } }
            @{ Name = 'battery: a report that is not XML leaves the WMI values, and is deleted'
                Expect = [ordered]@{ bat = '{"design":50000,"full":0,"cycles":7,"charge":55}' } }
        )
    }
    @{
        Fixture = @{
            Classes = (Join-Tables @((Battery 50000 48000 7), @{ $tpmClass = @() }))
            BatteryReport = (Report '1' '1' '1')
        }
        Checks = @(
            @{ Name = 'TPM: no Win32_Tpm instance and a failing device list gives null'; Expect = [ordered]@{ tpm = 'null' } }
            @{ Name = 'battery: design and full both known, so no battery report'
                Expect = [ordered]@{ bat = '{"design":50000,"full":48000,"cycles":7,"charge":55}' }
                Also = { param($r) Assert-Equal 0 $r.Powercfg.Count 'powercfg.exe runs' } }
        )
    }
    @{
        Fixture = @{
            Classes = (Join-Tables @((Battery 0 0 0), @{ $tpmClass = (O @{ SpecVersion = '' }); 'Win32_PnPEntity' = (O @{ Name = 'Trusted Platform Module 2.0' }) }))
            BatteryReport = (Report '52000' '41000' '120')
            PowercfgFails = $true
        }
        Checks = @(
            @{ Name = 'TPM: an empty SpecVersion falls through to the device list'; Expect = [ordered]@{ tpm = '"2.0"' } }
            @{ Name = 'battery: powercfg.exe failing after writing its report: values stay, the file is deleted'
                Expect = [ordered]@{ bat = '{"design":0,"full":0,"cycles":0,"charge":55}' } }
        )
    }
)

$total = 0.0
$n = 0
foreach ($s in $scenarios) {
    $n++
    $run = Invoke-Collector $text (Merge-Fixture $base $s.Fixture)
    $total += $run.Seconds
    Test-Case "scenario ${n}: one well-formed record, nothing else, no file left" { Assert-WellFormedRun $run }
    foreach ($c in $s.Checks) {
        Test-Case $c.Name {
            if ($null -eq $run.Record) { throw 'no record' }
            if ($c.Contains('Expect')) { Assert-RecordPaths $run.Record $c.Expect }
            if ($c.Contains('Also')) { & $c.Also $run }
        }
    }
    # Windows 8 and later (CIM) again in ConstrainedLanguage mode.
    if (-not $s.Fixture.Contains('Cim') -or $s.Fixture.Cim) {
        $constrained = Invoke-Collector $text (Merge-Fixture $base $s.Fixture) -Constrained
        $total += $constrained.Seconds
        Test-Case "scenario ${n}, constrained: the record of the FullLanguage run" { Assert-ConstrainedTwin $run $constrained }
    }
}
Write-Host ("{0} scenarios, most also constrained: {1:N2} s in the script under the mocks" -f $n, $total)

Complete-Tests
