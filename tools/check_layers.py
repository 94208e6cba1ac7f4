#!/usr/bin/env python3
"""Checks the includes under scan/ against the folder table of scan/README.md.

    check_layers.py [REPO]      REPO defaults to this script's repository

A folder of scan/ may include from itself and from the folders its row
lists under "May use"; only files whose name ends in _windows may include
<windows.h> or a _windows header. Prints each include that breaks a rule,
with its file and line, and exits with status 1 when there was one.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".cpp", ".rc", ".in")


def allowed_uses(readme_text):
    """Maps each folder of the table to the set of folders it may use."""
    uses = {}
    columns = None
    for line in readme_text.splitlines():
        if not line.startswith("|"):
            columns = None
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        lowered = [cell.lower() for cell in cells]
        if "folder" in lowered and "may use" in lowered:
            columns = (lowered.index("folder"), lowered.index("may use"))
            continue
        if columns is None or set(line) <= set("|-: "):
            continue
        folder = re.fullmatch(r"`([^`]+)`", cells[columns[0]])
        if folder is None:
            raise ValueError("a row of the folder table names no folder: " + line)
        uses[folder.group(1)] = set(re.findall(r"`([^`]+)`", cells[columns[1]]))
    if not uses:
        raise ValueError("no table with the columns Folder and May use")
    for folder, used in uses.items():
        unknown = used - uses.keys()
        if unknown:
            raise ValueError(f"{folder} may use {', '.join(sorted(unknown))}, "
                             "which the table does not list")
    return uses


def is_windows_only(name):
    return name.split(".", 1)[0].endswith("_windows")


def problems(repo):
    """One line of text for each include under scan/ that breaks a rule."""
    scan = os.path.join(repo, "scan")
    with open(os.path.join(scan, "README.md"), encoding="utf-8") as file:
        uses = allowed_uses(file.read())
    found = []
    for folder_path, _, names in sorted(os.walk(scan)):
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder_path, name)
            shown = os.path.relpath(path, repo)
            folder = os.path.relpath(path, scan).split(os.sep)[0]
            if folder not in uses:
                found.append(f"{shown}: folder {folder} is not in scan/README.md")
                continue
            with open(path, encoding="utf-8") as file:
                lines = file.read().splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if match is None:
                    continue
                bracket, target = match.groups()
                where = f"{shown}:{number}: {line.strip()}"
                windows = (target == "windows.h" if bracket == "<"
                           else is_windows_only(os.path.basename(target)))
                if windows and not is_windows_only(name):
                    found.append(f"{where}: only a _windows file may include it")
                parts = target.split("/")
                if bracket != '"' or parts[0] != "scan" or len(parts) < 3:
                    continue
                used = parts[1]
                if used != folder and used not in uses[folder]:
                    found.append(f"{where}: {folder} may not use {used}")
    return found


def main():
    repo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..")
    try:
        found = problems(repo)
    except (OSError, ValueError) as error:
        print(f"check_layers: {error}", file=sys.stderr)
        return 1
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
