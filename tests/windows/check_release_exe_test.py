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
from check_release_exe import (DLL_CHARACTERISTICS, IMAGE_FILE_RELOCS_STRIPPED,  # noqa: E402
                               RT_MANIFEST, RT_VERSION, check_header, check_manifest,
                               check_manifest_text, check_version)

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                       "../../scan/app/app_windows.manifest"), "rb") as file:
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


# Parts of a parsed program that the cases below change.
def optional_header(image):
    return image.OPTIONAL_HEADER


def file_header(image):
    return image.FILE_HEADER


def fixed_version(image):
    return image.VS_FIXEDFILEINFO[0]


def data_directory(name):
    return lambda image: image.OPTIONAL_HEADER.DATA_DIRECTORY[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_" + name]]


def resource_type(kind):
    return lambda image: next(e for e in image.DIRECTORY_ENTRY_RESOURCE.entries
                              if e.id == kind).struct


def first_version_name(image):
    return next(e for e in image.DIRECTORY_ENTRY_RESOURCE.entries
                if e.id == RT_VERSION).directory.entries[0]


def change(part, field, value):
    """A change that sets `field` of the part to value(its old value)."""
    def apply(image):
        where = part(image)
        setattr(where, field, value(getattr(where, field)))
    return apply


def version_text(name, start):
    """A change that writes `start` over the start of the version text `name`."""
    def apply(image):
        for info in image.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                info.StringTable[0].entries[name.encode()] = start.encode()
    return apply


class FileChecks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.environ["VELMORA_PROGRAM"], "rb") as file:
            cls.shipped = file.read()
        cls.version = os.environ["VELMORA_VERSION"]

    def faults(self, changed=None):
        """The faults of every check on the program changed by `changed`."""
        data = self.shipped
        if changed:
            image = pefile.PE(data=data)
            changed(image)
            data = bytes(image.write())
        image = pefile.PE(data=data)
        return (check_header(image, data, []) + check_manifest(image) +
                check_version(image, self.version))

    def test_the_shipped_program_passes(self):
        self.assertEqual(self.faults(), [])

    def test_faults_are_found(self):
        def to(value):
            return lambda _: value

        cases = [
            ("window program", change(optional_header, "Subsystem", to(2)), "subsystem 2"),
            ("made for Vista", change(optional_header, "MinorOperatingSystemVersion", to(0)),
             "OS version 6.0"),
            ("subsystem of Windows 8", change(optional_header, "MinorSubsystemVersion", to(2)),
             "subsystem version 6.2"),
            ("no address randomisation",
             change(optional_header, "DllCharacteristics",
                    lambda old: old & ~DLL_CHARACTERISTICS["DYNAMIC_BASE"]),
             "DYNAMIC_BASE is not set"),
            ("no data execution prevention",
             change(optional_header, "DllCharacteristics",
                    lambda old: old & ~DLL_CHARACTERISTICS["NX_COMPAT"]),
             "NX_COMPAT is not set"),
            ("relocations stripped",
             change(file_header, "Characteristics", lambda old: old | IMAGE_FILE_RELOCS_STRIPPED),
             "relocations are stripped"),
            ("no relocation directory", change(data_directory("BASERELOC"), "Size", to(0)),
             "no base relocation directory"),
            ("link time stamp", change(file_header, "TimeDateStamp", to(7)), "link time stamp 7"),
            ("time stamp deep in the resources",
             change(lambda image: first_version_name(image).directory.struct, "TimeDateStamp",
                    to(9)),
             "resource directory time stamp 9"),
            ("debug directory", change(data_directory("DEBUG"), "Size", to(28)),
             "a debug directory"),
            ("no manifest", change(resource_type(RT_MANIFEST), "Name", to(99)),
             "no manifest resource"),
            ("no version resource", change(resource_type(RT_VERSION), "Name", to(99)),
             "no version resource"),
            ("version resource of another name",
             change(lambda image: first_version_name(image).struct, "Name", to(2)),
             "version resources named [2], not just 1"),
            ("file version", change(fixed_version, "FileVersionLS", to(0x00630000)),
             "file version"),
            ("product version", change(fixed_version, "ProductVersionMS", to(0x00630000)),
             "product version"),
            ("fixed part unreadable", change(fixed_version, "Signature", to(0)), "unreadable"),
            ("version text", version_text("FileVersion", "9"), "FileVersion text '9"),
            ("empty text", version_text("CompanyName", "\0"), "no CompanyName text"),
            ("another file name", version_text("OriginalFilename", "x"),
             "OriginalFilename 'xelmora-check.exe'"),
        ]
        for name, changed, fault in cases:
            with self.subTest(name):
                faults = self.faults(changed)
                self.assertTrue(any(fault in f for f in faults), faults)

    def test_build_folder_in_the_bytes(self):
        # The version resource holds this name in UTF-16.
        self.assertEqual(check_header(pefile.PE(data=self.shipped), self.shipped,
                                      ["velmora-check.exe"]),
                         ["the build folder velmora-check.exe is in the file"])


if __name__ == "__main__":
    unittest.main()
