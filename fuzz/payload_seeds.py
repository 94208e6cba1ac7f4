#!/usr/bin/env python3
"""Writes the payload target's seeds, made from their sources at build time.

    payload_seeds.py OUTDIR

Each raw record the tests hold becomes one seed in OUTDIR, named after its
source: the end-to-end cases' records as the end-to-end runner writes them
(this year's figures for "{year+N}"; the records built in bulk, nested a
million deep or sparse beyond 2 GiB, are left out), the collector's fixture
records (not their payloads) and the sample. So a seed is never a stale copy.
"""

import glob
import os
import sys
import time

REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
import run_e2e  # noqa: E402

BULK = ("record_nested", "record_sparse")


def seeds(year):
    """(name, bytes) of every seed."""
    for path in sorted(glob.glob(os.path.join(REPO, "tests", "e2e", "cases", "*.json"))):
        case = run_e2e.load_case(path)
        if any(key in case for key in BULK):
            continue
        data = run_e2e.record_bytes(case, year)
        if data is not None:
            yield "e2e_" + os.path.basename(path), data
    for path in sorted(glob.glob(os.path.join(REPO, "tests", "collector", "fixtures", "*.json"))):
        if not path.endswith(".payload.json"):
            with open(path, "rb") as f:
                yield "fixtures_" + os.path.basename(path), f.read()
    with open(os.path.join(REPO, "samples", "scan.json"), "rb") as f:
        yield "samples_scan.json", f.read()


def main(argv):
    if len(argv) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = argv[0]
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        os.remove(os.path.join(out, old))
    for name, data in seeds(time.gmtime().tm_year):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
