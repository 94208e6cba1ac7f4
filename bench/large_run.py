#!/usr/bin/env python3
"""Whole from-json runs of the built program on large records.

For records with a processor list of 250 000, 500 000 and 1 000 000 entries it
prints the input size, the best wall time of a few runs, the throughput and
the peak resident memory as a multiple of the input size.

    python3 bench/large_run.py build/velmora-check
"""
import os
import subprocess
import sys
import tempfile
import time

ENTRY = ('{"name":"Intel(R) Xeon(R) CPU E5-2690 v4 @ 2.60GHz",'
         '"cores":14,"threads":28,"mhz":2600}')


def write_record(path: str, entries: int) -> None:
    # Written in pieces: the child's peak memory counts from its fork of this
    # process, so nothing large may live here.
    with open(path, "w", encoding="ascii") as f:
        f.write('{"ram":{"gb":16},"cpu":[' + ENTRY)
        chunk = ("," + ENTRY) * 10_000
        for _ in range((entries - 1) // 10_000):
            f.write(chunk)
        f.write(("," + ENTRY) * ((entries - 1) % 10_000))
        f.write("]}")


def main() -> None:
    program = sys.argv[1] if len(sys.argv) > 1 else "build/velmora-check"
    print(f"{'entries':>9} {'MB':>7} {'best s':>7} {'MB/s':>7} {'peak RSS / input':>17}")
    with tempfile.TemporaryDirectory() as tmp:
        for entries in (250_000, 500_000, 1_000_000):
            path = os.path.join(tmp, "scan.json")
            write_record(path, entries)
            size = os.path.getsize(path)
            best, peak = None, 0
            for _ in range(3):
                start = time.perf_counter()
                proc = subprocess.Popen(
                    [program, "-yes", "-no-browser", "-from-json", path],
                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                out = proc.stdout.read()
                proc.stderr.read()
                _, status, usage = os.wait4(proc.pid, 0)
                elapsed = time.perf_counter() - start
                if status != 0 or b"#scan=" not in out:
                    sys.exit(f"run failed with status {status}")
                best = elapsed if best is None else min(best, elapsed)
                peak = max(peak, usage.ru_maxrss * 1024)
            mb = size / 1e6
            print(f"{entries:>9} {mb:>7.1f} {best:>7.3f} {mb / best:>7.0f} {peak / size:>17.2f}")


if __name__ == "__main__":
    main()
