#!/usr/bin/env python3
"""The manifest check refuses each way a manifest can go wrong."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_release_exe import check_manifest_text  # noqa: E402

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


if __name__ == "__main__":
    unittest.main()
