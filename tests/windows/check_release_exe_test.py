#!/usr/bin/env python3
"""The release checks refuse each way the program's file can go wrong.

ManifestCheck needs the manifest's source only. FileChecks changes copies
of the built program named by VELMORA_PROGRAM, whose version is
VELMORA_VERSION:

    check_release_exe_test.py ManifestCheck
    VELMORA_PROGRAM=EXE VELMORA_VERSION=X.Y.Z check_release_exe_test.py FileChecks
"""

import os
import sys
import unittest

import pefile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_release_exe import (RT_MANIFEST, RT_VERSION, check_header,  # noqa: E402
                               check_manifest, check_manifest_text, check_version)

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                       "../../scan/main/app_windows.manifest"), "rb") as file:
    SHIPPED = file.read()

WINDOWS_10_ENTRY = b'<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'


class ManifestCheck(unittest.TestCase):
    def test_the_shipped_manifest_passes(self):
        self.assertEqual(check_manifest_text(SHIPPED), [])

    def test_faults_are_found(self):
        cases = [
            ("elevation", b'level="asInvoker"', b'level="requireAdministrator"',
             "requestedExecutionLevel"),
            ("ui access", b'uiAccess="false"', b'uiAccess="true"', "requestedExecutionLevel"),
            ("no ui access attribute", b' uiAccess="false"', b"", "requestedExecutionLevel"),
            ("no execution level", b'<requestedExecutionLevel level="asInvoker" uiAccess="false"/>',
             b"", "0 requestedExecutionLevel"),
            ("a system left out", WINDOWS_10_ENTRY, b"", "Windows 10 and 11"),
            ("an element Windows 7 does not know", WINDOWS_10_ENTRY,
             WINDOWS_10_ENTRY + b'<maxversiontested Id="10.0.19041.0"/>', "unknown to Windows 7"),
            ("not XML", b"</assembly>", b"", "not XML"),
            ("another root", b'manifestVersion="1.0"', b'manifestVersion="2.0"', "root"),
        ]
        for name, old, new, fault in cases:
            with self.subTest(name):
                self.assertIn(old, SHIPPED)
                faults = check_manifest_text(SHIPPED.replace(old, new))
                self.assertTrue(any(fault in f for f in faults), faults)



def data_directory(image, name):
    return image.OPTIONAL_HEADER.DATA_DIRECTORY[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_" + name]]


def resource_type(image, kind):
    return next(e for e in image.DIRECTORY_ENTRY_RESOURCE.entries if e.id == kind)


def set_version_text(image, name, value):
    """Writes `value` over the start of the version text `name`."""
    for info in image.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            info.StringTable[0].entries[name.encode()] = value.encode()


class FileChecks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.environ["VELMORA_PROGRAM"], "rb") as file:
            cls.shipped = file.read()
        cls.version = os.environ["VELMORA_VERSION"]

    def faults(self, change=None):
        """The faults of every check on the program changed by `change`."""
        data = self.shipped
        if change:
            image = pefile.PE(data=data)
            change(image)
            data = bytes(image.write())
        image = pefile.PE(data=data)
        return (check_header(image, data, []) + check_manifest(image) +
                check_version(image, self.version))

    def test_the_shipped_program_passes(self):
        self.assertEqual(self.faults(), [])

    def test_faults_are_found(self):
        def setter(part, field, value):
            return lambda image: setattr(part(image), field, value)

        optional = lambda image: image.OPTIONAL_HEADER  # noqa: E731
        file_header = lambda image: image.FILE_HEADER  # noqa: E731
        fixed = lambda image: image.VS_FIXEDFILEINFO[0]  # noqa: E731
        cases = [
            ("window program", setter(optional, "Subsystem", 2), "subsystem 2"),
            ("made for Vista", setter(optional, "MinorOperatingSystemVersion", 0),
             "OS version 6.0"),
            ("subsystem of Windows 8", setter(optional, "MinorSubsystemVersion", 2),
             "subsystem version 6.2"),
            ("no address randomisation",
             lambda image: setattr(image.OPTIONAL_HEADER, "DllCharacteristics",
                                   image.OPTIONAL_HEADER.DllCharacteristics & ~0x40),
             "DYNAMIC_BASE is not set"),
            ("no data execution prevention",
             lambda image: setattr(image.OPTIONAL_HEADER, "DllCharacteristics",
                                   image.OPTIONAL_HEADER.DllCharacteristics & ~0x100),
             "NX_COMPAT is not set"),
            ("relocations stripped",
             lambda image: setattr(image.FILE_HEADER, "Characteristics",
                                   image.FILE_HEADER.Characteristics | 1),
             "relocations are stripped"),
            ("no relocation directory",
             lambda image: setattr(data_directory(image, "BASERELOC"), "Size", 0),
             "no base relocation directory"),
            ("link time stamp", setter(file_header, "TimeDateStamp", 7), "link time stamp 7"),
            ("time stamp deep in the resources",
             lambda image: setattr(resource_type(image, RT_VERSION).directory.entries[0]
                                   .directory.struct, "TimeDateStamp", 9),
             "resource directory time stamp 9"),
            ("debug directory",
             lambda image: setattr(data_directory(image, "DEBUG"), "Size", 28),
             "a debug directory"),
            ("no manifest",
             lambda image: setattr(resource_type(image, RT_MANIFEST).struct, "Name", 99),
             "no manifest resource"),
            ("no version resource",
             lambda image: setattr(resource_type(image, RT_VERSION).struct, "Name", 99),
             "no version resource"),
            ("version resource of another name",
             lambda image: setattr(resource_type(image, RT_VERSION).directory.entries[0]
                                   .struct, "Name", 2),
             "version resources named [2], not just 1"),
            ("file version", setter(fixed, "FileVersionLS", 0x00630000), "file version"),
            ("product version", setter(fixed, "ProductVersionMS", 0x00630000),
             "product version"),
            ("fixed part unreadable", setter(fixed, "Signature", 0), "unreadable"),
            ("version text", lambda image: set_version_text(image, "FileVersion", "9"),
             "FileVersion text '9"),
            ("empty text", lambda image: set_version_text(image, "CompanyName", "\0"),
             "no CompanyName text"),
            ("another file name",
             lambda image: set_version_text(image, "OriginalFilename", "x"),
             "OriginalFilename 'xelmora-check.exe'"),
        ]
        for name, change, fault in cases:
            with self.subTest(name):
                faults = self.faults(change)
                self.assertTrue(any(fault in f for f in faults), faults)

    def test_build_folder_in_the_bytes(self):
        # The version resource holds this name in UTF-16.
        self.assertEqual(check_header(pefile.PE(data=self.shipped), self.shipped,
                                      ["velmora-check.exe"]),
                         ["the build folder velmora-check.exe is in the file"])


if __name__ == "__main__":
    unittest.main()
