#!/usr/bin/env python3
"""Checks one collector record from the Wine prefix against independent facts.

    check_record.py --route NAME --run OUT --facts FACTS.tsv --limit SECONDS [--constrained]

OUT is run_collector.sh's output stem (OUT.json, OUT.status, OUT.seconds,
OUT.record_seconds), FACTS.tsv what facts.vbs printed in the same prefix. The record is read
strictly (one line, strict JSON, the 13 keys), then each fact Wine's WMI or
this machine gives is compared with the record, never with a value typed in
here. Fields Wine cannot provide are listed in EXPECTED_ABSENT with their
reason; one of them filled fails too, so that it gets noticed and moved to
the checked fields; what no check compares is in NOT_COMPARED, with its
reason. --constrained: the shell ran in ConstrainedLanguage
mode, so the members of CONSTRAINED_ABSENT must be absent too. Prints one
line per check; exit status 1 when any fails.
"""

import argparse
import datetime
import json
import os
import re
import sys

from checks import CONSTRAINED_ABSENT, MISSING, Checks, gb

KEYS = {"sys", "os", "cpu", "ram", "gpu", "disks", "vols", "bat", "sb", "tpm", "up", "m", "hw"}

# What Wine leaves empty, with the reason. A path "a.b" names a member,
# "a[].b" that member in every entry of the list a; MISSING stands for a
# member that must not be there at all.
EXPECTED_ABSENT = [
    ("sys.family", "", "Wine's Win32_ComputerSystem has no SystemFamily"),
    ("sys.pcType", 0, "Wine's Win32_ComputerSystem has no PCSystemType"),
    ("os.disp", "", "Wine's CurrentVersion key has no DisplayVersion"),
    ("os.ubr", 0, "Wine's CurrentVersion key has no UBR"),
    ("ram.slots", 0, "Wine lists no Win32_PhysicalMemoryArray"),
    ("ram.sticks[].type", None, "Wine's Win32_PhysicalMemory has no SMBIOSMemoryType"),
    ("ram.sticks[].mfr", "", "Wine's Win32_PhysicalMemory has no Manufacturer"),
    ("disks[].media", "", "no Storage commands (Get-PhysicalDisk) in PowerShell 7 under Wine: "
                          "drives come from Win32_DiskDrive, which has no media type"),
    ("disks[].health", "", "Wine's Win32_DiskDrive has no Status"),
    ("bat", None, "Wine lists no Win32_Battery"),
    ("sb", None, "Wine's registry has no SecureBoot\\State key"),
    ("tpm", "none", "Wine has no TPM namespace and lists no TPM device"),
    ("m.cpuLoad", MISSING, "Wine's Win32_Processor has no LoadPercentage"),
    ("m.tempC", MISSING, "Wine lists no MSAcpi_ThermalZoneTemperature"),
    ("m.fastBoot", MISSING, "Wine's registry has no HiberbootEnabled value"),
    ("m.avCount", MISSING, "Wine has no root/SecurityCenter2 namespace"),
    ("m.avOn", MISSING, "Wine has no root/SecurityCenter2 namespace"),
    ("m.defOn", MISSING, "no Get-MpComputerStatus (Defender commands) in PowerShell 7 under Wine"),
    ("m.defSigDays", MISSING, "no Get-MpComputerStatus (Defender commands) in PowerShell 7 under Wine"),
]

# What the record holds that no check here compares, with the reason. The
# checkers' test changes every member the collector writes (its fixture
# records) and wants a check to fail, unless the member is listed here.
NOT_COMPARED = [
    ("sys.chassis", "facts.vbs does not ask Win32_SystemEnclosure"),
    ("gpu[].vram", "the collector reads it from the display-class registry, which facts.vbs does not read"),
    ("gpu[].drv", "the program does not read it; no payload member carries it"),
    ("vols[].sys", "facts.vbs does not tell which letter holds Windows"),
]


def read_facts(path):
    """{class: [{property: text} per instance]}, registry values as class
    "registry" with one instance; a class that could not be asked has none."""
    instances = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.rstrip("\r\n").split("\t", 3)
            if len(parts) != 4:
                continue
            cls, index, prop, value = parts
            if prop == "error":
                continue
            rows = instances.setdefault(cls, [])
            position = 0 if index == "-" else int(index)
            while len(rows) <= position:
                rows.append({})
            rows[position][prop] = value
    return instances


def strict_json(text):
    def no_duplicates(pairs):
        keys = [k for k, _ in pairs]
        if len(keys) != len(set(keys)):
            raise ValueError(f"duplicate keys {sorted(k for k in keys if keys.count(k) > 1)}")
        return dict(pairs)

    def no_constants(name):
        raise ValueError(f"{name} is not JSON")

    return json.loads(text, object_pairs_hook=no_duplicates, parse_constant=no_constants)


def member(record, path):
    """The values a path names: one for "a.b", one per entry for "a[].b"."""
    head, _, rest = path.partition("[].")
    value = record
    for key in head.split("."):
        value = value.get(key, MISSING) if isinstance(value, dict) else MISSING
    if not rest:
        return [value]
    return [member(entry, rest)[0] for entry in value] if isinstance(value, list) else [MISSING]


def wmi_date(text):
    """A WMI date text (yyyymmddHHMMSS.ffffff+UUU) as an aware date-time."""
    m = re.match(r"^(\d{14})\.?\d*([+-]\d+)?$", text or "")
    if not m:
        return None
    offset = datetime.timedelta(minutes=int(m.group(2) or 0))
    naive = datetime.datetime.strptime(m.group(1), "%Y%m%d%H%M%S")
    return naive.replace(tzinfo=datetime.timezone(offset))


def hotfix_date(text):
    """The date of an InstalledOn text: day or month first, whichever is a
    date (None when both are and differ: then the facts cannot tell)."""
    m = re.match(r"^(\d{1,2})/(\d{1,2})/(\d{4})$", text or "")
    if not m:
        return None
    a, b, year = (int(x) for x in m.groups())
    readings = set()
    for month, day in ((a, b), (b, a)):
        try:
            readings.add(datetime.date(year, month, day))
        except ValueError:
            pass
    return readings.pop() if len(readings) == 1 else None


def machine_processors():
    with open("/proc/cpuinfo", encoding="utf-8") as f:
        return sum(1 for line in f if re.match(r"^processor\s*:", line))


def machine_memory_gb():
    with open("/proc/meminfo", encoding="utf-8") as f:
        for line in f:
            if line.startswith("MemTotal:"):
                return int(line.split()[1]) * 1024 / 2**30
    return None


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_shape(c, route, run, limit):
    status = read(run + ".status").decode().strip()
    seconds = float(read(run + ".seconds"))
    try:
        record_seconds = float(read(run + ".record_seconds"))
    except FileNotFoundError:
        record_seconds = None
    # As the launcher takes it: a shell that goes on running after its whole
    # record line is ended after a grace and the record used.
    c.check(f"{route}: the shell ended with status 0, or went on after its whole record",
            status == "0" or status == "grace",
            f"status {status} after {seconds:.0f} s" + (" (killed at the limit)" if status == "124" else ""))
    if status == "grace":
        print(f"note  {route}: the shell went on running after its record and was ended after the grace")
    c.check(f"{route}: a whole record line within {limit:.0f} s",
            record_seconds is not None and record_seconds <= limit,
            "none" if record_seconds is None else f"after {record_seconds:.1f} s")
    raw = read(run + ".json")
    c.check(f"{route}: the record is ASCII", all(b < 128 for b in raw), "non-ASCII bytes")
    text = raw.decode("ascii", errors="replace")
    body = text[:-2] if text.endswith("\r\n") else text[:-1] if text.endswith("\n") else text
    one_line = bool(body) and "\n" not in body and "\r" not in body and text != body
    c.check(f"{route}: the output is exactly one line", one_line, f"{text[:200]!r}")
    try:
        record = strict_json(body)
    except ValueError as e:
        c.check(f"{route}: the record is strict JSON", False, str(e))
        return None, seconds
    c.check(f"{route}: the record is strict JSON", True)
    is_object = isinstance(record, dict)
    c.check(f"{route}: the record has exactly the 13 keys", is_object and set(record) == KEYS,
            f"keys {sorted(record) if is_object else type(record).__name__}")
    return (record if is_object else None), seconds


def check_facts(c, route, record, facts, started, constrained):
    def one(cls):
        rows = facts.get(cls, [])
        return rows[0] if rows else {}

    def ints(value):
        return int(value) if value not in (None, "") else None

    cs, osx, vc = one("Win32_ComputerSystem"), one("Win32_OperatingSystem"), facts.get("Win32_VideoController", [])
    c.equal(f"{route}: sys.mfr, sys.model from Win32_ComputerSystem",
            [cs.get("Manufacturer", "").strip(), cs.get("Model", "").strip()],
            [record["sys"].get("mfr"), record["sys"].get("model")])
    c.equal(f"{route}: os name, version, build, architecture from Win32_OperatingSystem",
            [osx.get("Caption", "").strip(), osx.get("Version"), osx.get("BuildNumber"), osx.get("OSArchitecture")],
            [record["os"].get(k) for k in ("name", "ver", "build", "arch")])

    cpus = [{"name": p.get("Name", "").strip(), "cores": ints(p.get("NumberOfCores")),
             "threads": ints(p.get("NumberOfLogicalProcessors")), "mhz": ints(p.get("MaxClockSpeed"))}
            for p in facts.get("Win32_Processor", [])]
    c.equal(f"{route}: processors as Win32_Processor lists them", cpus, record["cpu"])
    threads = sum(p.get("threads", 0) for p in record["cpu"] if isinstance(p, dict))
    c.equal(f"{route}: logical processors as this machine counts them (/proc/cpuinfo)",
            machine_processors(), threads)

    c.equal(f"{route}: ram.gb from TotalPhysicalMemory", gb(cs.get("TotalPhysicalMemory")), record["ram"].get("gb"))
    host = machine_memory_gb()
    c.check(f"{route}: ram.gb as this machine's memory (/proc/meminfo)",
            isinstance(record["ram"].get("gb"), (int, float)) and abs(record["ram"]["gb"] - host) <= 0.11,
            f"{record['ram'].get('gb')} GB, MemTotal {host:.2f} GB")
    sticks = [{"gb": gb(s.get("Capacity")),
               "mhz": ints(s.get("ConfiguredClockSpeed")) or ints(s.get("Speed")) or 0,
               "ff": ints(s.get("FormFactor")) or 0}
              for s in facts.get("Win32_PhysicalMemory", [])]
    c.equal(f"{route}: memory modules from Win32_PhysicalMemory", sticks,
            [{k: s.get(k) for k in ("gb", "mhz", "ff")} for s in record["ram"].get("sticks", [])])

    names = sorted(v.get("Name", "").strip() for v in vc)
    gpus = record["gpu"] if isinstance(record["gpu"], list) else []
    c.check(f"{route}: graphics list not empty when Wine lists an adapter", not vc or len(gpus) > 0,
            f"gpu {json.dumps(record['gpu'])}, Win32_VideoController {names}")
    c.equal(f"{route}: graphics adapters named as Win32_VideoController names them", names,
            sorted(g.get("name") for g in gpus if isinstance(g, dict)))

    disks = [{"num": d.get("Index"), "model": d.get("Model", "").strip(), "bus": d.get("InterfaceType", ""),
              "gb": gb(d.get("Size"))} for d in facts.get("Win32_DiskDrive", [])]
    c.equal(f"{route}: drives from Win32_DiskDrive", disks,
            [{k: d.get(k) for k in ("num", "model", "bus", "gb")} for d in record["disks"]])

    logical = [v for v in facts.get("Win32_LogicalDisk", []) if v.get("DriveType") in ("2", "3", "4")]
    vols = {v.get("l"): v for v in record["vols"] if isinstance(v, dict)}
    c.equal(f"{route}: volumes: the local letters of Win32_LogicalDisk",
            sorted(v.get("DeviceID") for v in logical), sorted(vols))
    for v in logical:
        got = vols.get(v.get("DeviceID"), {})
        free = got.get("free")
        c.check(f"{route}: volume {v.get('DeviceID')}: size, type, free space",
                got.get("gb") == gb(v.get("Size")) and got.get("dt") == ints(v.get("DriveType"))
                and isinstance(free, (int, float)) and abs(free - gb(v.get("FreeSpace"))) <= 5,
                f"record {json.dumps(got)}, Win32_LogicalDisk {json.dumps(v)}")

    bus_of = {d.get("Index"): d.get("InterfaceType") for d in facts.get("Win32_DiskDrive", [])}
    for link in facts.get("Win32_LogicalDiskToPartition", []):
        # Property names in an object path are case-blind (Wine writes DeviceId).
        disk = re.search(r'(?i)DeviceID="Disk #(\d+)', link.get("Antecedent", ""))
        letter = re.search(r'(?i)DeviceID="([A-Z]:)"', link.get("Dependent", ""))
        if not disk or not letter or letter.group(1) not in vols:
            continue
        got = vols[letter.group(1)]
        want = {"pok": True, "dn": disk.group(1), "dbus": bus_of.get(disk.group(1))}
        c.equal(f"{route}: volume {letter.group(1)} linked to its drive (pok, dn, dbus)", want,
                {k: got.get(k, "(absent)") for k in want})

    boot = wmi_date(osx.get("LastBootUpTime"))
    up = record["up"]
    if boot is not None:
        hours = (started - boot).total_seconds() / 3600
        c.check(f"{route}: up as the hours since LastBootUpTime", isinstance(up, (int, float))
                and abs(up - hours) <= 0.1, f"up {up}, {hours:.2f} h since {boot.isoformat()}")

    c.equal(f"{route}: hw.u from Win32_ComputerSystemProduct, hw.g from MachineGuid",
            [one("Win32_ComputerSystemProduct").get("UUID", "").strip(), one("registry").get("MachineGuid", "")],
            [record["hw"].get("u"), record["hw"].get("g")])

    m = record["m"]
    release = wmi_date(one("Win32_BIOS").get("ReleaseDate"))
    if release is not None:
        c.equal(f"{route}: m.biosYear from Win32_BIOS", release.astimezone().year, m.get("biosYear", "(absent)"))

    texts = [h["InstalledOn"] for h in facts.get("Win32_QuickFixEngineering", []) if h.get("InstalledOn")]
    unread = [t for t in texts if hotfix_date(t) is None]
    if unread:
        c.check(f"{route}: the facts' hot-fix dates read as dates", False,
                f"{unread} is no date or could be two; teach hotfix_date this form")
    installed = [hotfix_date(t) for t in texts if t not in unread]
    installed = [d for d in installed if d <= started.astimezone().date()]
    if installed:
        # Whole days since the newest one's local midnight; the run may
        # straddle a midnight.
        newest = max(installed)
        days = {(started.astimezone().date() - newest).days,
                (datetime.datetime.now().astimezone().date() - newest).days}
        c.check(f"{route}: m.updDays as the days since the newest hot fix ({newest})",
                m.get("updDays") in days, f"updDays {m.get('updDays', '(absent)')}, expected one of {sorted(days)}")

    ranges = [("ramUsed", 0, 100), ("diskW", 1, 100000), ("diskR", 1, 100000)]
    for key, low, high in ranges:
        if constrained and f"m.{key}" in CONSTRAINED_ABSENT:
            continue
        value = m.get(key)
        c.check(f"{route}: m.{key} measured, within {low}..{high}",
                isinstance(value, int) and not isinstance(value, bool) and low <= value <= high,
                f"m.{key} {value if key in m else '(absent)'}")
    c.equal(f"{route}: m.startup as Win32_StartupCommand counts them",
            len(facts.get("Win32_StartupCommand", [])), m.get("startup"))
    c.equal(f"{route}: m.oneDrive false (no OneDrive process in the prefix)", False, m.get("oneDrive"))


def empty(value, absent):
    if absent is MISSING:
        return value is MISSING
    return type(value) is type(absent) and value == absent


def check_absent(c, route, record, constrained):
    absent_here = EXPECTED_ABSENT + [(path, MISSING, reason) for path, reason in CONSTRAINED_ABSENT.items() if constrained]
    for path, absent, reason in absent_here:
        values = member(record, path)
        other = [v for v in values if not empty(v, absent)]
        shown = "absent" if absent is MISSING else json.dumps(absent)
        c.check(f"{route}: {path} stays {shown} ({reason})", not other,
                f"now {other}; if Wine gives it now, move it to the checked fields")


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--route", required=True)
    ap.add_argument("--run", required=True)
    ap.add_argument("--facts", required=True)
    ap.add_argument("--limit", type=float, required=True,
                    help="seconds within which a complete record must be printed")
    ap.add_argument("--constrained", action="store_true", help="the shell ran in ConstrainedLanguage mode")
    args = ap.parse_args(argv)

    c = Checks()
    facts = read_facts(args.facts)
    record, seconds = check_shape(c, args.route, args.run, args.limit)
    if record is not None and set(record) == KEYS:
        # When the record was written: near enough to when uptime was read.
        started = datetime.datetime.fromtimestamp(os.path.getmtime(args.run + ".json"), datetime.timezone.utc)
        try:
            check_facts(c, args.route, record, facts, started, args.constrained)
        except (AttributeError, TypeError, KeyError) as e:
            c.check(f"{args.route}: the record's members have the shapes the program reads", False, repr(e))
        check_absent(c, args.route, record, args.constrained)
    print(f"{args.route}: collector wall time {seconds:.1f} s")
    return c.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
