#!/usr/bin/env python3
"""Compares the payload of the shipped exe's run in the Wine prefix with the
one the native program builds from a direct collector run there.

    compare_payload.py --exe-output FILE --native-output FILE [--constrained]

Each output holds a results link. Members that change between two runs by
their nature are compared by presence and range only: the check code and the
time (drawn and read anew by each run), the uptime (read at another moment),
and the health measurements (load, memory use, drive speed, free space).
Everything else must be equal. --constrained: both runs' shells ran in
ConstrainedLanguage mode, so the members of CONSTRAINED_ABSENT must be
absent from both. Prints one line per check; exit status 1
when any fails.
"""

import argparse
import datetime
import json
import os
import re
import sys

from checks import CONSTRAINED_ABSENT, MISSING, Checks

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import payload_schema  # noqa: E402
import velmora_link  # noqa: E402


def payload(output_file):
    """The payload of the first results link in a program's output and what
    keeps it from meeting the published schema; None and the reason when
    there is no link that decodes."""
    with open(output_file, encoding="utf-8", errors="replace") as f:
        links = velmora_link.find_links(f.read())
    if not links:
        return None, "no results link in the output"
    try:
        decoded = json.loads(velmora_link.decode(links[0][1]))
    except ValueError as e:
        return None, f"the link does not decode: {e}"
    if not isinstance(decoded, dict):
        return None, "the payload is not a JSON object"
    return decoded, payload_schema.problems(decoded)


def whole(value, low, high):
    return isinstance(value, int) and not isinstance(value, bool) and low <= value <= high


def near(a, b, distance):
    return all(isinstance(x, (int, float)) and not isinstance(x, bool) for x in (a, b)) and abs(a - b) <= distance


def rfc3339_today(text):
    try:
        moment = datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
    except (TypeError, ValueError):
        return False
    return abs((datetime.datetime.now(datetime.timezone.utc) - moment).total_seconds()) < 3600


# Member path -> how the two runs' values must relate.
BY_NATURE = {
    "c": lambda a, b: all(isinstance(x, str) and re.fullmatch(r"\d{6}", x) for x in (a, b)),
    "t": lambda a, b: rfc3339_today(a) and rfc3339_today(b),
    "up": lambda a, b: near(a, b, 0.2),
    "m.cpuLoad": lambda a, b: whole(a, 0, 100) and whole(b, 0, 100),
    "m.ramUsed": lambda a, b: whole(a, 0, 100) and whole(b, 0, 100),
    "m.diskW": lambda a, b: whole(a, 1, 100000) and whole(b, 1, 100000),
    "m.diskR": lambda a, b: whole(a, 1, 100000) and whole(b, 1, 100000),
    "vols[].free": lambda a, b: near(a, b, 5),
}


def split(value, path=""):
    """The payload as {path: value}, lists of objects entered as "name[]"
    (entries compared in order), the members compared by nature left as
    they are."""
    if isinstance(value, dict) and path not in BY_NATURE:
        out = {}
        for key, member in value.items():
            out.update(split(member, f"{path}.{key}" if path else key))
        return out
    if isinstance(value, list) and value and all(isinstance(e, dict) for e in value):
        out = {f"{path}[]#": len(value)}
        for index, entry in enumerate(value):
            for key, member in split(entry, f"{path}[]").items():
                out[f"{key}#{index}"] = member
        return out
    return {path: value}


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe-output", required=True)
    ap.add_argument("--native-output", required=True)
    ap.add_argument("--constrained", action="store_true", help="both shells ran in ConstrainedLanguage mode")
    args = ap.parse_args(argv)

    c = Checks()
    exe, exe_problems = payload(args.exe_output)
    native, native_problems = payload(args.native_output)
    if not c.check("exe: its output holds a results link", exe is not None, exe_problems) or \
            not c.check("native: its output holds a results link", native is not None, native_problems):
        return c.finish()
    c.check("exe: the payload meets the published schema", not exe_problems, "; ".join(exe_problems))

    exe_members, native_members = split(exe), split(native)

    def shown(value):
        return "(absent)" if value is MISSING else json.dumps(value)

    differing = []
    paths = set(exe_members) | set(native_members)
    for path in sorted(paths | (set(CONSTRAINED_ABSENT) if args.constrained else set())):
        a, b = exe_members.get(path, MISSING), native_members.get(path, MISSING)
        nature = BY_NATURE.get(path.split("#")[0])
        if args.constrained and path in CONSTRAINED_ABSENT:
            c.check(f"exe = native: {path} absent from both ({CONSTRAINED_ABSENT[path]})",
                    a is MISSING and b is MISSING, f"exe {shown(a)}, native {shown(b)}")
        elif nature is not None:
            c.check(f"exe = native: {path} (by presence and range)",
                    a is not MISSING and b is not MISSING and nature(a, b),
                    f"exe {shown(a)}, native {shown(b)}")
        elif shown(a) != shown(b):
            differing.append(f"{path}: exe {shown(a)}, native {shown(b)}")
    c.check(f"exe = native: the other {len(paths) - len(differing)} members",
            not differing, "; ".join(differing))
    return c.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
