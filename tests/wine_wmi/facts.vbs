' The independent source of the harness's checks: the same prefix asked
' through Wine's own scripting WMI (wbemdisp under cscript), not through
' PowerShell or System.Management. One line per value:
'   class <TAB> instance number <TAB> property <TAB> value
' a list value joined with "," and a null value left out; a class that
' cannot be asked gives one line "class <TAB> - <TAB> error <TAB> number".
' Registry values come as class "registry", instance "-".
Option Explicit

Dim classes
classes = Array( _
    Array("root\cimv2", "Win32_ComputerSystem", "Manufacturer,Model,SystemFamily,PCSystemType,TotalPhysicalMemory"), _
    Array("root\cimv2", "Win32_ComputerSystemProduct", "UUID"), _
    Array("root\cimv2", "Win32_OperatingSystem", "Caption,Version,BuildNumber,OSArchitecture,LastBootUpTime"), _
    Array("root\cimv2", "Win32_Processor", "Name,NumberOfCores,NumberOfLogicalProcessors,MaxClockSpeed,LoadPercentage"), _
    Array("root\cimv2", "Win32_PhysicalMemory", "Capacity,ConfiguredClockSpeed,Speed,SMBIOSMemoryType,Manufacturer,FormFactor"), _
    Array("root\cimv2", "Win32_PhysicalMemoryArray", "MemoryDevices"), _
    Array("root\cimv2", "Win32_VideoController", "Name,AdapterRAM,DriverVersion"), _
    Array("root\cimv2", "Win32_DiskDrive", "Index,Model,InterfaceType,Size,Status"), _
    Array("root\cimv2", "Win32_LogicalDisk", "DeviceID,DriveType,Size,FreeSpace"), _
    Array("root\cimv2", "Win32_LogicalDiskToPartition", "Antecedent,Dependent"), _
    Array("root\cimv2", "Win32_QuickFixEngineering", "HotFixID,InstalledOn"), _
    Array("root\cimv2", "Win32_BIOS", "ReleaseDate"), _
    Array("root\cimv2", "Win32_Battery", "EstimatedChargeRemaining"), _
    Array("root\cimv2", "Win32_StartupCommand", "Caption"), _
    Array("root\wmi", "MSAcpi_ThermalZoneTemperature", "CurrentTemperature"), _
    Array("root\SecurityCenter2", "AntiVirusProduct", "productState"), _
    Array("root\cimv2\Security\MicrosoftTpm", "Win32_Tpm", "SpecVersion"))

Dim entry
For Each entry In classes
    Describe entry(0), entry(1), Split(entry(2), ",")
Next

Dim shell
Set shell = CreateObject("WScript.Shell")
RegistryValue shell, "MachineGuid", "HKLM\SOFTWARE\Microsoft\Cryptography\MachineGuid"

Sub Describe(namespace, className, properties)
    Dim services, items, item, index, name, value
    On Error Resume Next
    Set services = GetObject("winmgmts:\\.\" & namespace)
    Set items = services.ExecQuery("SELECT * FROM " & className)
    index = 0
    For Each item In items
        For Each name In properties
            value = item.Properties_(name).Value
            If Err.Number = 0 Then
                If IsArray(value) Then value = Join(value, ",")
                If Not IsNull(value) Then Emit className, index, name, value
            End If
            Err.Clear
        Next
        index = index + 1
    Next
    If Err.Number <> 0 Then Emit className, "-", "error", Hex(Err.Number)
    Err.Clear
End Sub

Sub RegistryValue(shell, name, path)
    Dim value
    On Error Resume Next
    value = shell.RegRead(path)
    If Err.Number = 0 Then Emit "registry", "-", name, value
    Err.Clear
End Sub

Sub Emit(className, index, name, value)
    WScript.Echo className & vbTab & index & vbTab & name & vbTab & value
End Sub
