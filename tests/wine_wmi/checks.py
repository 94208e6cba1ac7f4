"""Check lines for the harness's checkers: one line per check, "ok" or "FAIL",
and the exit status of the whole."""

import json

# A member that is not there at all, as distinct from null.
MISSING = object()

# What a shell in ConstrainedLanguage mode leaves out, in the record and in
# the payload alike: the drive test writes through a .NET file stream, which
# that mode refuses to make.
CONSTRAINED_ABSENT = {
    "m.diskW": "ConstrainedLanguage refuses New-Object System.IO.FileStream: no drive test",
    "m.diskR": "ConstrainedLanguage refuses New-Object System.IO.FileStream: no drive test",
}


def gb(value):
    """Bytes as the collector writes gigabytes: 2^30, one decimal, halves to
    even; 0 and nothing give None."""
    try:
        number = int(value)
    except (TypeError, ValueError):
        return None
    return round(number / 2**30, 1) if number else None


class Checks:
    def __init__(self):
        self.failed = 0

    def check(self, name, ok, detail=""):
        print(f"{'ok  ' if ok else 'FAIL'}  {name}" + ("" if ok or not detail else f": {detail}"))
        if not ok:
            self.failed += 1
        return ok

    def equal(self, name, want, got):
        # Through JSON: 1, 1.0 and true differ, as they do in the record.
        same = json.dumps(want, sort_keys=True) == json.dumps(got, sort_keys=True)
        return self.check(name, same, f"expected {json.dumps(want)}, got {json.dumps(got)}")

    def finish(self):
        return 1 if self.failed else 0
