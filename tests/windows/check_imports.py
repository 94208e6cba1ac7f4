#!/usr/bin/env python3
"""Fails when a program imports a DLL or function that a list does not allow.

    check_imports.py PROGRAM ALLOWED

ALLOWED holds "dll function" lines (DLL names in any case, # comments), each
one checked to exist on Windows 7, and "!dll function reason" lines for
functions that must never be imported (an export forwarded to a DLL that
Windows looks for in the program's folder first). API sets (api-ms-win-*,
ext-ms-win-*) never pass. Both the import and the delay-load import tables
count. Exit status 1 with the faults listed, 2 when PROGRAM cannot be read.
"""

import re
import sys

import pefile

API_SET = re.compile(r"^(api|ext)-ms-")


def read_list(path):
    """(allowed, denied): allowed a set of "dll!function", denied a dict of
    "dll!function" to the reason it must never be imported."""
    allowed, denied = set(), {}
    with open(path, encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            line = line.split("#", 1)[0].strip()
            words = line.lstrip("!").split(None, 2)
            if line.startswith("!") and len(words) == 3:
                denied[f"{words[0].lower()}!{words[1]}"] = words[2]
            elif line and not line.startswith("!") and len(words) == 2:
                allowed.add(f"{words[0].lower()}!{words[1]}")
            elif line:
                raise ValueError(f"{path}:{number}: neither \"dll function\" "
                                 "nor \"!dll function reason\"")
    return allowed, denied


def imports_of(image):
    """(dlls, imports): the DLL names in lower case and every import as
    "dll!function", or "dll!#ordinalN" for one imported by number."""
    dlls, imports = [], []
    for table in ("DIRECTORY_ENTRY_IMPORT", "DIRECTORY_ENTRY_DELAY_IMPORT"):
        for entry in getattr(image, table, []):
            dll = entry.dll.decode("latin-1").lower()
            dlls.append(dll)
            for symbol in entry.imports:
                name = (symbol.name.decode("latin-1") if symbol.name
                        else f"#ordinal{symbol.ordinal}")
                imports.append(f"{dll}!{name}")
    return list(dict.fromkeys(dlls)), list(dict.fromkeys(imports))


def faults_of(dlls, imports, allowed, denied):
    faults = [f"{dll} (an API set)" for dll in dlls if API_SET.match(dll)]
    for name in imports:
        if name in denied:
            faults.append(f"{name} ({denied[name]})")
        elif name not in allowed:
            faults.append(name)
    return faults


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    program, allowed_path = argv[1], argv[2]
    try:
        image = pefile.PE(program, fast_load=True)
        image.parse_data_directories(directories=[
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"],
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT"]])
    except (OSError, pefile.PEFormatError) as error:
        print(f"{program}: not a readable PE file: {error}", file=sys.stderr)
        return 2
    dlls, imports = imports_of(image)
    if not imports:
        print(f"{program}: no imports found", file=sys.stderr)
        return 1
    try:
        allowed, denied = read_list(allowed_path)
    except (OSError, ValueError) as error:
        print(error, file=sys.stderr)
        return 2
    print(f"{program}: {len(imports)} functions from {' '.join(dlls)}")
    faults = faults_of(dlls, imports, allowed, denied)
    if faults:
        print("imports not known to exist on Windows 7:\n  " + "\n  ".join(faults) +
              f"\n(check each against Windows 7 and add it to {allowed_path})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
