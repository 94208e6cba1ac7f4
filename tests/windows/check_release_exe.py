#!/usr/bin/env python3
"""Checks of the shipped program's file, read without running it.

  check_release_exe.py header EXE [FOLDER...]   PE flags, no time stamp, no FOLDER in the bytes
  check_release_exe.py manifest EXE             the application manifest
  check_release_exe.py version EXE X.Y.Z        the version resource holds version X.Y.Z
  check_release_exe.py size EXE MAX_BYTES       the file is at most MAX_BYTES long

Prints what it checked; exits with status 1 and one line per fault."""

import sys
import xml.etree.ElementTree as ElementTree

import pefile

RT_MANIFEST = pefile.RESOURCE_TYPE["RT_MANIFEST"]
RT_VERSION = pefile.RESOURCE_TYPE["RT_VERSION"]
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1
VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD

IMAGE_FILE_RELOCS_STRIPPED = pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_RELOCS_STRIPPED"]
IMAGE_SUBSYSTEM_WINDOWS_CUI = pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"]
DLL_CHARACTERISTICS = {
    name: pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_" + name]
    for name in ("DYNAMIC_BASE", "NX_COMPAT", "TERMINAL_SERVER_AWARE")
}

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V2 = "urn:schemas-microsoft-com:asm.v2"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPAT_V1 = "urn:schemas-microsoft-com:compatibility.v1"
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
# Elements a Windows 7 loader knows in an application manifest; it refuses
# to start a program whose manifest it cannot read.
WINDOWS7_ELEMENTS = {
    (ASM_V1, "assembly"), (ASM_V1, "assemblyIdentity"), (ASM_V1, "description"),
    (ASM_V1, "dependency"), (ASM_V1, "dependentAssembly"),
    (ASM_V2, "trustInfo"), (ASM_V2, "security"), (ASM_V2, "requestedPrivileges"),
    (ASM_V2, "requestedExecutionLevel"),
    (ASM_V3, "trustInfo"), (ASM_V3, "security"), (ASM_V3, "requestedPrivileges"),
    (ASM_V3, "requestedExecutionLevel"),
    (COMPAT_V1, "compatibility"), (COMPAT_V1, "application"), (COMPAT_V1, "supportedOS"),
}
VERSION_STRINGS = ("CompanyName", "FileDescription", "FileVersion", "LegalCopyright",
                   "OriginalFilename", "ProductName", "ProductVersion")


def split_tag(tag):
    namespace, _, name = tag[1:].partition("}") if tag.startswith("{") else ("", "", tag)
    return namespace, name


def directory_size(image, name):
    return image.OPTIONAL_HEADER.DATA_DIRECTORY[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_" + name]].Size


def resource_types(image):
    root = getattr(image, "DIRECTORY_ENTRY_RESOURCE", None)
    return root.entries if root else []


def resource_stamps(image):
    """The time stamps of every directory in the resource tree."""
    root = getattr(image, "DIRECTORY_ENTRY_RESOURCE", None)
    stamps = []

    def walk(directory):
        stamps.append(directory.struct.TimeDateStamp)
        for entry in directory.entries:
            if hasattr(entry, "directory"):
                walk(entry.directory)

    if root:
        walk(root)
    return stamps


def resource(image, kind, name):
    """The bytes of resource (kind, name), both numbers, in its first
    language, or None."""
    for type_entry in resource_types(image):
        if type_entry.id != kind:
            continue
        for name_entry in type_entry.directory.entries:
            if name_entry.id == name:
                leaf = name_entry.directory.entries[0].data.struct
                return image.get_data(leaf.OffsetToData, leaf.Size)
    return None


def check_header(image, data, folders):
    faults = []
    header = image.OPTIONAL_HEADER
    if header.Subsystem != IMAGE_SUBSYSTEM_WINDOWS_CUI:
        faults.append("subsystem %d, not the console (3)" % header.Subsystem)
    for what, major, minor in (
            ("subsystem version", header.MajorSubsystemVersion, header.MinorSubsystemVersion),
            ("OS version", header.MajorOperatingSystemVersion,
             header.MinorOperatingSystemVersion)):
        if (major, minor) != (6, 1):
            faults.append("%s %d.%d, not 6.1 (Windows 7)" % (what, major, minor))
    for name, bit in DLL_CHARACTERISTICS.items():
        if not header.DllCharacteristics & bit:
            faults.append("%s is not set" % name)
    if image.FILE_HEADER.Characteristics & IMAGE_FILE_RELOCS_STRIPPED:
        faults.append("the relocations are stripped")
    if not directory_size(image, "BASERELOC"):
        faults.append("no base relocation directory")
    if image.FILE_HEADER.TimeDateStamp:
        faults.append("link time stamp %d" % image.FILE_HEADER.TimeDateStamp)
    stamps = [s for s in resource_stamps(image) if s]
    if stamps:
        faults.append("resource directory time stamp %d" % stamps[0])
    if directory_size(image, "DEBUG"):
        faults.append("a debug directory (it carries time stamps and paths)")
    for folder in folders:
        for form in (folder.encode(), folder.encode("utf-16-le")):
            if form in data:
                faults.append("the build folder %s is in the file" % folder)
                break
    return faults


def check_manifest(image):
    text = resource(image, RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID)
    if text is None:
        return ["no manifest resource (type 24, name 1)"]
    return check_manifest_text(text)


def check_manifest_text(text):
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        return ["the manifest is not XML: %s" % error]
    faults = []
    if root.tag != "{%s}assembly" % ASM_V1 or root.get("manifestVersion") != "1.0":
        faults.append("the root is not an asm.v1 assembly of manifestVersion 1.0")
    for element in root.iter():
        if split_tag(element.tag) not in WINDOWS7_ELEMENTS:
            faults.append("element %s is unknown to Windows 7" % element.tag)
    levels = [e for e in root.iter() if split_tag(e.tag)[1] == "requestedExecutionLevel"]
    if len(levels) != 1:
        faults.append("%d requestedExecutionLevel elements, not 1" % len(levels))
    for level in levels:
        if level.get("level") != "asInvoker" or level.get("uiAccess") != "false":
            faults.append("requestedExecutionLevel is %s, not asInvoker without uiAccess"
                          % dict(level.attrib))
    supported = {e.get("Id", "").lower() for e in root.iter("{%s}supportedOS" % COMPAT_V1)}
    for guid, name in SUPPORTED_OS.items():
        if guid not in supported:
            faults.append("no supportedOS entry for %s" % name)
    return faults


def read_version_info(image):
    """(fixed, strings) of the version resource: fixed the four 32-bit words of
    the file and product versions, strings the values of its first string
    table. Raises ValueError when the resource is not a readable one."""
    fixed = getattr(image, "VS_FIXEDFILEINFO", None)
    if not fixed or fixed[0].Signature != VS_FIXEDFILEINFO_SIGNATURE:
        raise ValueError("no VS_FIXEDFILEINFO with its signature")
    fixed = fixed[0]
    strings = {}
    for info in getattr(image, "FileInfo", [[]])[0]:
        if info.Key == b"StringFileInfo" and info.StringTable:
            strings = {k.decode("utf-8"): v.decode("utf-8")
                       for k, v in info.StringTable[0].entries.items()}
            break
    return (fixed.FileVersionMS, fixed.FileVersionLS, fixed.ProductVersionMS,
            fixed.ProductVersionLS), strings


def check_version(image, version):
    # The file's reader decodes the first version resource only: it must be
    # the one Windows shows, named 1.
    names = [e.id for t in resource_types(image) if t.id == RT_VERSION
             for e in t.directory.entries]
    if not names:
        return ["no version resource"]
    if names != [1]:
        return ["version resources named %s, not just 1" % names]
    try:
        fixed, strings = read_version_info(image)
    except (ValueError, AttributeError) as error:  # UnicodeDecodeError is a ValueError
        return ["the version resource is unreadable: %s" % error]
    parts = [int(p) for p in version.split(".")] + [0, 0, 0]
    words = ((parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3])
    faults = []
    if fixed[0:2] != words:
        faults.append("file version %d.%d.%d.%d, not %s" % (
            fixed[0] >> 16, fixed[0] & 0xFFFF, fixed[1] >> 16, fixed[1] & 0xFFFF, version))
    if fixed[2:4] != words:
        faults.append("product version %d.%d.%d.%d, not %s" % (
            fixed[2] >> 16, fixed[2] & 0xFFFF, fixed[3] >> 16, fixed[3] & 0xFFFF, version))
    for name in VERSION_STRINGS:
        if not strings.get(name):
            faults.append("no %s text" % name)
    for name in ("FileVersion", "ProductVersion"):
        if name in strings and strings[name] != version:
            faults.append("%s text %r, not %r" % (name, strings[name], version))
    if strings.get("OriginalFilename", "velmora-check.exe") != "velmora-check.exe":
        faults.append("OriginalFilename %r" % strings["OriginalFilename"])
    return faults


def main(argv):
    if len(argv) < 3 or argv[1] not in ("header", "manifest", "version", "size"):
        print(__doc__, file=sys.stderr)
        return 2
    check, path, rest = argv[1], argv[2], argv[3:]
    with open(path, "rb") as file:
        data = file.read()
    if check == "size":
        limit = int(rest[0])
        faults = [] if len(data) <= limit else ["%d bytes, over the limit of %d" % (len(data), limit)]
        print("%s: %d bytes (%d KiB), limit %d" % (path, len(data), (len(data) + 1023) // 1024, limit))
    else:
        try:
            image = pefile.PE(data=data)
            if check == "header":
                faults = check_header(image, data, rest)
            elif check == "manifest":
                faults = check_manifest(image)
            else:
                faults = check_version(image, rest[0])
        except (pefile.PEFormatError, AttributeError, IndexError) as error:
            faults = ["not a readable PE file: %s" % error]
    for fault in faults:
        print("%s: %s" % (path, fault), file=sys.stderr)
    if not faults:
        print("%s: %s ok" % (path, check))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
