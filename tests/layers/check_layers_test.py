#!/usr/bin/env python3
"""The layer check finds every include that its table forbids, and refuses
a table it cannot read."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import check_layers  # noqa: E402

TABLE = """# scan/

| Folder | Holds | May use |
|---|---|---|
| `low` | the ground | nothing |
| `mid` | a floor | `low` |
| `top` | the roof | `mid`, `low` |
"""


def check(files, readme=TABLE):
    """The problems found in a scan/ folder holding README.md and files."""
    with tempfile.TemporaryDirectory() as repo:
        files = dict(files, **{"README.md": readme})
        for path, text in files.items():
            full = os.path.join(repo, "scan", path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as file:
                file.write(text)
        return check_layers.problems(repo)


class Includes(unittest.TestCase):
    def test_each_rule(self):
        cases = [
            ("down and within a folder", {
                "top/a.cpp": '#include "scan/top/a.h"\n#include "scan/mid/b.h"\n#include <string>\n',
                "mid/deep/c.h": '#include "scan/low/d.h"\n',
                "low/d_windows.cpp": '#include <windows.h>\n#include "scan/low/e_windows.h"\n',
                "top/res_windows.rc": '#include "scan/top/version_windows.h"\n',
                "low/script.ps1": '#include "scan/top/a.h"\n',
            }, []),
            ("up, and past a folder not listed", {
                "low/d.cpp": 'int x;\n #  include "scan/mid/b.h"\n',
                "mid/b.h": '#include "scan/top/a.h"\n',
            }, ['scan/low/d.cpp:2: #  include "scan/mid/b.h": low may not use mid',
                'scan/mid/b.h:1: #include "scan/top/a.h": mid may not use top']),
            ("a folder the table does not name", {
                "side/f.cpp": '#include "scan/low/d.h"\n',
            }, ["scan/side/f.cpp: folder side is not in scan/README.md"]),
            ("Windows headers outside _windows files", {
                "low/d.cpp": '#include <windows.h>\n',
                "low/e_other.cpp": '#include "scan/low/e_windows.h"\n',
                "low/version_windows.h.in": "#include <windows.h>\n",
            }, ["scan/low/d.cpp:1: #include <windows.h>: only a _windows file may include it",
                'scan/low/e_other.cpp:1: #include "scan/low/e_windows.h": '
                "only a _windows file may include it"]),
        ]
        for name, files, want in cases:
            with self.subTest(name):
                self.assertEqual(check(files), want)

    def test_unreadable_tables_are_refused(self):
        cases = [
            ("no table", "# scan/\n\nNo table here.\n", "no table"),
            ("a use that is no row", TABLE.replace("`mid`, `low`", "`mid`, `attic`"),
             "top may use attic"),
            ("a row without a folder", TABLE + "| low | x | nothing |\n", "names no folder"),
        ]
        for name, readme, want in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(ValueError, want):
                    check({}, readme)


if __name__ == "__main__":
    unittest.main()
