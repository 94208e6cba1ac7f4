#!/usr/bin/env python3
"""The Wine WMI harness's checkers, without Wine: a record that matches its
facts passes, and each fault the harness exists to catch fails the check
that names it."""

import base64
import contextlib
import copy
import datetime
import io
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_launch  # noqa: E402
import check_record  # noqa: E402
import compare_payload  # noqa: E402



def facts_text(boot, threads, memory):
    rows = [
        ("Win32_ComputerSystem", 0, "Manufacturer", "The Wine Project"),
        ("Win32_ComputerSystem", 0, "Model", "Wine"),
        ("Win32_ComputerSystem", 0, "TotalPhysicalMemory", str(memory)),
        ("Win32_ComputerSystemProduct", 0, "UUID", "3D1219C7-C4C5-404A-AA1F-6D2A48ADFDA4"),
        ("Win32_OperatingSystem", 0, "Caption", "Microsoft Windows 10 Pro"),
        ("Win32_OperatingSystem", 0, "Version", "10.0.18362"),
        ("Win32_OperatingSystem", 0, "BuildNumber", "18362"),
        ("Win32_OperatingSystem", 0, "OSArchitecture", "64-bit"),
        ("Win32_OperatingSystem", 0, "LastBootUpTime", boot.strftime("%Y%m%d%H%M%S") + ".000000+000"),
        ("Win32_Processor", 0, "Name", "Some Processor "),
        ("Win32_Processor", 0, "NumberOfCores", str(threads)),
        ("Win32_Processor", 0, "NumberOfLogicalProcessors", str(threads)),
        ("Win32_Processor", 0, "MaxClockSpeed", "2096"),
        ("Win32_PhysicalMemory", 0, "Capacity", str(memory)),
        ("Win32_PhysicalMemory", 0, "ConfiguredClockSpeed", "1600"),
        ("Win32_PhysicalMemory", 0, "FormFactor", "8"),
        ("Win32_VideoController", 0, "Name", "VideoController1"),
        ("Win32_VideoController", 0, "AdapterRAM", "536870912"),
        ("Win32_DiskDrive", 0, "Index", "0"),
        ("Win32_DiskDrive", 0, "Model", "Wine Disk Drive"),
        ("Win32_DiskDrive", 0, "InterfaceType", "IDE"),
        ("Win32_DiskDrive", 0, "Size", "82252800000"),
        ("Win32_LogicalDisk", 0, "DeviceID", "C:"),
        ("Win32_LogicalDisk", 0, "DriveType", "3"),
        ("Win32_LogicalDisk", 0, "Size", "82252800000"),
        ("Win32_LogicalDisk", 0, "FreeSpace", "80499576832"),
        ("Win32_LogicalDiskToPartition", 0, "Antecedent",
         '\\\\VM\\ROOT\\CIMV2:Win32_DiskPartition.DeviceId="Disk #0, Partition #0"'),
        ("Win32_LogicalDiskToPartition", 0, "Dependent", '\\\\VM\\ROOT\\CIMV2:Win32_LogicalDisk.DeviceId="C:"'),
        ("Win32_QuickFixEngineering", 0, "HotFixID", "KB1234567"),
        ("Win32_QuickFixEngineering", 0, "InstalledOn", "22/2/2022"),
        ("Win32_BIOS", 0, "ReleaseDate", "20120608000000.000000+000"),
        ("AntiVirusProduct", "-", "error", "80004005"),
        ("registry", "-", "MachineGuid", "b51f069d-3533-431d-84ad-489164b48953"),
    ]
    return "".join("\t".join(str(x) for x in row) + "\n" for row in rows)


def good_record(threads, memory):
    gib = round(memory / 2**30, 1)
    days = (datetime.date.today() - datetime.date(2022, 2, 22)).days
    return {
        "sys": {"mfr": "The Wine Project", "model": "Wine", "family": "", "pcType": 0, "chassis": [2]},
        "os": {"name": "Microsoft Windows 10 Pro", "ver": "10.0.18362", "build": "18362", "disp": "", "ubr": 0,
               "arch": "64-bit"},
        "cpu": [{"name": "Some Processor", "cores": threads, "threads": threads, "mhz": 2096}],
        "ram": {"gb": gib, "slots": 0, "sticks": [{"gb": gib, "mhz": 1600, "type": None, "mfr": "", "ff": 8}]},
        "gpu": [{"name": "VideoController1", "vram": 0.5, "drv": ""}],
        "disks": [{"model": "Wine Disk Drive", "media": "", "bus": "IDE", "gb": 76.6, "health": "", "num": "0"}],
        "vols": [{"l": "C:", "gb": 76.6, "free": 75, "sys": True, "dt": 3, "pok": True, "dn": "0", "dbus": "IDE"}],
        "bat": None, "sb": None, "tpm": "none", "up": 2.0,
        "m": {"ramUsed": 7, "startup": 0, "diskW": 129, "diskR": 2289, "updDays": days, "biosYear": 2012,
              "oneDrive": False},
        "hw": {"u": "3D1219C7-C4C5-404A-AA1F-6D2A48ADFDA4", "g": "b51f069d-3533-431d-84ad-489164b48953"},
    }

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "collector", "fixtures")


def member_paths(value, prefix=""):
    """The paths ("a.b", "a[].b") of the members that hold no block, in
    every entry of a list of blocks."""
    if isinstance(value, dict):
        for key, sub in value.items():
            yield from member_paths(sub, f"{prefix}.{key}" if prefix else key)
    elif isinstance(value, list) and any(isinstance(e, dict) for e in value):
        for entry in value:
            for key, sub in (entry.items() if isinstance(entry, dict) else ()):
                yield from member_paths(sub, f"{prefix}[].{key}")
    else:
        yield prefix


def with_member_changed(record, path):
    """The record with the member at path (in a list, in its first entry)
    set to what no fact gives, made with its blocks where it is missing."""
    changed = copy.deepcopy(record)
    node = changed
    segments = path.split("[].")
    for i, segment in enumerate(segments):
        keys = segment.split(".")
        for key in keys[:-1]:
            if not isinstance(node.get(key), dict):
                node[key] = {}
            node = node[key]
        last = keys[-1]
        if i < len(segments) - 1:
            if not (isinstance(node.get(last), list) and node[last] and isinstance(node[last][0], dict)):
                node[last] = [{}]
            node = node[last][0]
            continue
        value = node.get(last, check_record.MISSING)
        if isinstance(value, bool):
            node[last] = not value
        elif isinstance(value, (int, float)):
            node[last] = -abs(value) * 1000 - 7
        elif isinstance(value, str):
            node[last] = value + "~"
        elif isinstance(value, list):
            node[last] = [-7]
        else:  # null or missing
            node[last] = "~"
    return changed


class RecordChecks(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.threads = check_record.machine_processors()
        self.memory = int(check_record.machine_memory_gb() * 2**30)
        boot = datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(hours=2)
        self.facts = os.path.join(self.folder.name, "facts.tsv")
        with open(self.facts, "w") as f:
            f.write(facts_text(boot, self.threads, self.memory))

    def tearDown(self):
        self.folder.cleanup()

    def run_checks(self, output, status="0", seconds="10.0", limit=150, extra=()):
        run = os.path.join(self.folder.name, "run")
        with open(run + ".json", "w", newline="") as f:
            f.write(output)
        with open(run + ".record_seconds", "w") as f:
            f.write(seconds + "\n")
        with open(run + ".status", "w") as f:
            f.write(status + "\n")
        with open(run + ".seconds", "w") as f:
            f.write(seconds + "\n")
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            code = check_record.main(["--route", "r", "--run", run, "--facts", self.facts, "--limit", str(limit),
                                      *extra])
        return code, [line for line in printed.getvalue().splitlines() if line.startswith("FAIL")]

    def test_a_record_that_matches_its_facts_passes(self):
        record = json.dumps(good_record(self.threads, self.memory)) + "\r\n"
        for status in ("0", "grace"):  # the launcher ends a shell that hangs after its record
            with self.subTest(status):
                self.assertEqual(self.run_checks(record, status=status), (0, []))

    def test_each_fault_fails_the_check_that_names_it(self):
        cases = [
            ("graphics emptied", lambda r: r.update(gpu=[]), "graphics list not empty"),
            ("letter not linked", lambda r: (r["vols"][0].update(pok=False), r["vols"][0].pop("dn")),
             "volume C: linked to its drive"),
            ("wrong drive number", lambda r: r["vols"][0].update(dn="1"), "volume C: linked to its drive"),
            ("update age missing", lambda r: r["m"].pop("updDays"), "m.updDays"),
            ("update age a month off", lambda r: r["m"].update(updDays=r["m"]["updDays"] - 30), "m.updDays"),
            ("processor count", lambda r: r["cpu"][0].update(threads=self.threads + 1),
             "processors as Win32_Processor"),
            ("memory", lambda r: r["ram"].update(gb=1.0), "ram.gb from TotalPhysicalMemory"),
            ("uptime", lambda r: r.update(up=9.0), "up as the hours"),
            ("firmware year", lambda r: r["m"].update(biosYear=2013), "m.biosYear"),
            ("a volume left out", lambda r: r.update(vols=[]), "volumes: the local letters"),
            ("load now measured", lambda r: r["m"].update(cpuLoad=5), "m.cpuLoad stays absent"),
            ("a TPM now found", lambda r: r.update(tpm="2.0"), "tpm stays \"none\""),
            ("Secure Boot now read", lambda r: r.update(sb=False), "sb stays null"),
            ("a drive's health now read", lambda r: r["disks"][0].update(health="OK"), "disks[].health stays \"\""),
            ("a record key missing", lambda r: r.pop("hw"), "exactly the 13 keys"),
        ]
        for name, change, check in cases:
            with self.subTest(name):
                record = good_record(self.threads, self.memory)
                change(record)
                code, failed = self.run_checks(json.dumps(record) + "\n")
                self.assertEqual(code, 1)
                self.assertTrue(any(check in line for line in failed), f"{check!r} not among {failed}")

    def test_every_member_the_collector_writes_is_compared_or_listed(self):
        good = good_record(self.threads, self.memory)
        paths = set(member_paths(good))
        for name in os.listdir(FIXTURES):
            if name.endswith(".json") and not name.endswith(".payload.json"):
                with open(os.path.join(FIXTURES, name)) as f:
                    paths |= set(member_paths(json.load(f)))
        not_compared = {path for path, _ in check_record.NOT_COMPARED}
        for path in sorted(paths | not_compared):
            with self.subTest(path):
                code, failed = self.run_checks(json.dumps(with_member_changed(good, path)) + "\n")
                if path in not_compared:
                    self.assertEqual(code, 0, f"{path} is in NOT_COMPARED, yet a check fails: {failed}")
                else:
                    self.assertEqual(code, 1, f"{path}: no check compares it with Wine's facts; check it "
                                              "(facts.vbs, check_record.py), or list it in EXPECTED_ABSENT "
                                              "or NOT_COMPARED with the reason")

    def test_a_hotfix_date_the_facts_cannot_pin_down_fails_rather_than_drops_the_check(self):
        with open(self.facts) as f:
            text = f.read()
        with open(self.facts, "w") as f:
            f.write(text.replace("22/2/2022", "5/1/2024"))
        code, failed = self.run_checks(json.dumps(good_record(self.threads, self.memory)) + "\n")
        self.assertEqual(code, 1)
        self.assertTrue(any("hot-fix dates read as dates" in line for line in failed), failed)

    def test_the_output_must_be_one_line_of_strict_json(self):
        record = json.dumps(good_record(self.threads, self.memory))
        cases = [
            ("two lines", "warning\n" + record + "\n", "exactly one line"),
            ("no line end", record, "exactly one line"),
            ("NaN", record.replace('"up": 2.0', '"up": NaN') + "\n", "strict JSON"),
            ("duplicate key", record.replace('{"sys"', '{"up": 1, "sys"') + "\n", "strict JSON"),
            ("not ASCII", record.replace("Wine Disk", "W\u00efne Disk") + "\n", "ASCII"),
            ("nothing", "", "strict JSON"),
        ]
        for name, output, check in cases:
            with self.subTest(name):
                code, failed = self.run_checks(output)
                self.assertEqual(code, 1)
                self.assertTrue(any(check in line for line in failed), f"{check!r} not among {failed}")

    def test_a_shell_killed_or_late_fails(self):
        record = json.dumps(good_record(self.threads, self.memory)) + "\n"
        for name, status, seconds, check in [("killed at the limit", "124", "240.0", "status 0"),
                                             ("ended by an error", "1", "20.0", "status 0"),
                                             ("too late", "0", "200.0", "a whole record line within")]:
            with self.subTest(name):
                code, failed = self.run_checks(record, status=status, seconds=seconds)
                self.assertEqual(code, 1)
                self.assertTrue(any(check in line for line in failed), f"{check!r} not among {failed}")


    def test_a_constrained_record_lacks_the_drive_test_and_nothing_else(self):
        def without_drive_test(r):
            r["m"].pop("diskW")
            r["m"].pop("diskR")
        cases = [
            ("constrained, no drive test", without_drive_test, ["--constrained"], None),
            ("constrained, a drive figure", lambda r: r["m"].pop("diskR"), ["--constrained"], "m.diskW stays absent"),
            ("constrained, another figure lost too", lambda r: (without_drive_test(r), r["m"].pop("ramUsed")),
             ["--constrained"], "m.ramUsed measured"),
            ("full language, no drive test", without_drive_test, [], "m.diskW measured"),
        ]
        for name, change, extra, check in cases:
            with self.subTest(name):
                record = good_record(self.threads, self.memory)
                change(record)
                code, failed = self.run_checks(json.dumps(record) + "\n", extra=extra)
                if check is None:
                    self.assertEqual((code, failed), (0, []))
                else:
                    self.assertEqual(code, 1)
                    self.assertTrue(any(check in line for line in failed), f"{check!r} not among {failed}")


class HotfixDates(unittest.TestCase):
    def test_day_or_month_first_where_only_one_is_a_date(self):
        cases = [("22/2/2022", datetime.date(2022, 2, 22)), ("2/22/2022", datetime.date(2022, 2, 22)),
                 ("1/1/2024", datetime.date(2024, 1, 1)), ("5/1/2024", None), ("2022-02-22", None), ("", None)]
        for text, date in cases:
            with self.subTest(text):
                self.assertEqual(check_record.hotfix_date(text), date)


class PayloadComparison(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
        self.payload = {"v": 1, "c": "175707", "t": now, "sys": {"mfr": "The Wine Project", "type": "unknown"},
                        "vols": [{"l": "C:", "gb": 76.6, "free": 72.4, "sys": True}], "up": 0.5,
                        "m": {"ramUsed": 3, "diskW": 362, "diskR": 5884, "biosYear": 2012}, "cid": "f4508ccf"}

    def tearDown(self):
        self.folder.cleanup()

    def compare(self, exe, native, extra=()):
        files = []
        for name, payload in (("exe", exe), ("native", native)):
            path = os.path.join(self.folder.name, name)
            encoded = base64.urlsafe_b64encode(json.dumps(payload).encode()).decode().rstrip("=")
            with open(path, "w") as f:
                f.write("  banner\n\nhttps://results.example/#scan=" + encoded + "\n")
            files.append(path)
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            compare_payload.main(["--exe-output", files[0], "--native-output", files[1], *extra])
        # The fixture is no full payload: the schema line is not what these
        # cases are about.
        return [line for line in printed.getvalue().splitlines()
                if line.startswith("FAIL") and "schema" not in line]

    def test_runs_differing_only_by_nature_are_equal(self):
        native = copy.deepcopy(self.payload)
        native.update(c="000123", up=0.6)
        native["vols"][0]["free"] = 75.0
        native["m"].update(ramUsed=7, diskW=129, diskR=2289)
        self.assertEqual(self.compare(self.payload, native), [])

    def test_a_difference_that_no_run_explains_fails(self):
        cases = [
            ("another model", lambda p: p["sys"].update(mfr="Other"), "the other"),
            ("another computer ID", lambda p: p.update(cid="00000000"), "the other"),
            ("free space far off", lambda p: p["vols"][0].update(free=30.0), "vols[].free"),
            ("uptime far off", lambda p: p.update(up=5.0), "up (by presence and range)"),
            ("drive speed missing", lambda p: p["m"].pop("diskW"), "m.diskW"),
            ("check code not six digits", lambda p: p.update(c="12345"), "c (by presence and range)"),
        ]
        for name, change, check in cases:
            with self.subTest(name):
                native = copy.deepcopy(self.payload)
                change(native)
                failed = self.compare(self.payload, native)
                self.assertTrue(any(check in line for line in failed), f"{check!r} not among {failed}")

    def test_constrained_runs_both_lack_the_drive_test(self):
        def without_drive_test(p):
            p["m"].pop("diskW")
            p["m"].pop("diskR")
            return p
        locked = without_drive_test(copy.deepcopy(self.payload))
        self.assertEqual(self.compare(locked, copy.deepcopy(locked), ["--constrained"]), [])
        one_measured = copy.deepcopy(locked)
        one_measured["m"]["diskW"] = 129
        failed = self.compare(locked, one_measured, ["--constrained"])
        self.assertTrue(any("m.diskW absent from both" in line for line in failed), failed)


class LaunchChecks(unittest.TestCase):
    ARGUMENTS = ["-NoProfile", "-NonInteractive", "-Command", "-"]
    SHELL = "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"
    LINE = SHELL + " -NoProfile -NonInteractive -Command -"
    # How the launcher started the shell before: the script in the
    # environment, an encoded Invoke-Expression, the Sysnative alias.
    OLD_LINE = ("C:\\windows\\Sysnative\\WindowsPowerShell\\v1.0\\powershell.exe -NoProfile -NonInteractive "
                "-ExecutionPolicy Bypass -EncodedCommand "
                "SQBuAHYAbwBrAGUALQBFAHgAcAByAGUAcwBzAGkAbwBuACAAJABlAG4AdgA6AFYATABfAFMAQwBBAE4AXwBTAEMAUgBJAFAAVAA=")

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.arguments = os.path.join(self.folder.name, "arguments.txt")
        with open(self.arguments, "w") as f:
            f.write("".join(a + "\n" for a in self.ARGUMENTS))

    def tearDown(self):
        self.folder.cleanup()

    def probe_report(self):
        """As shell_probe.ps1 reports a shell started by feed_stdin.exe."""
        return {"mode": "FullLanguage", "commandLine": self.LINE,
                "runtimeCommandLine": self.LINE.replace("powershell.exe", "pwsh.dll"),
                "stdinRedirected": True, "env": ["PATH", "SystemRoot", "TEMP"]}

    def logged_report(self):
        """As log_shell.c notes the exe's start of the shell."""
        return {"commandLine": self.LINE, "stdinType": "pipe", "env": ["PATH", "SystemRoot", "=C:"]}

    def run_checks(self, text, extra=()):
        report = os.path.join(self.folder.name, "report.json")
        with open(report, "w") as f:
            f.write(text)
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            code = check_launch.main(["--route", "r", "--report", report, "--arguments", self.arguments,
                                      "--program", self.SHELL, *extra])
        return code, [line for line in printed.getvalue().splitlines() if line.startswith("FAIL")]

    def test_a_start_as_the_launcher_makes_it_passes(self):
        for name, report, extra in [("probed", self.probe_report(), ["--mode", "FullLanguage"]),
                                    ("probed, locked", dict(self.probe_report(), mode="ConstrainedLanguage"),
                                     ["--mode", "ConstrainedLanguage"]),
                                    ("noted by the prefix's powershell.exe", self.logged_report(), []),
                                    ("the first word in another case", dict(self.logged_report(),
                                     commandLine=self.LINE.replace("C:\\Windows", "C:\\windows")), [])]:
            with self.subTest(name):
                self.assertEqual(self.run_checks(json.dumps(report) + "\n", extra), (0, []))

    def test_each_fault_fails_the_check_that_names_it(self):
        command_text = self.SHELL + ' -NoProfile -NonInteractive -Command "Write-Output 1"'
        policy = self.SHELL + " -NoProfile -NonInteractive -ExecutionPolicy Bypass -Command -"
        cases = [
            ("the encoded command of before", "logged", {"commandLine": self.OLD_LINE},
             ["commandLine holds -Command -", "commandLine has none of the flagged",
              "the launcher's arguments exactly", "first word is"]),
            ("the encoded command, as the runtime rebuilds it", "probed", {"runtimeCommandLine": self.OLD_LINE},
             ["runtimeCommandLine holds -Command -", "runtimeCommandLine has none of the flagged"]),
            ("a policy override added", "logged", {"commandLine": policy},
             ["commandLine has none of the flagged", "the launcher's arguments exactly"]),
            ("the script as command text", "logged", {"commandLine": command_text},
             ["commandLine holds -Command -", "the launcher's arguments exactly"]),
            ("named through Sysnative", "logged",
             {"commandLine": self.LINE.replace("System32", "Sysnative")},
             ["commandLine has none of the flagged", "first word is"]),
            ("another shell", "logged", {"commandLine": self.LINE.replace("v1.0", "v2.0")}, ["first word is"]),
            ("the script seen in the environment", "logged", {"env": ["PATH", "VL_SCAN_SCRIPT"]},
             ["without VL_SCAN_SCRIPT"]),
            ("the script's variable in another case", "probed", {"env": ["Vl_Scan_Script"]},
             ["without VL_SCAN_SCRIPT"]),
            ("no environment listed", "probed", {"env": []}, ["without VL_SCAN_SCRIPT"]),
            ("standard input the null device", "logged", {"stdinType": "char"}, ["standard input is a pipe"]),
            ("standard input a file", "logged", {"stdinType": "disk"}, ["standard input is a pipe"]),
            ("standard input not redirected", "probed", {"stdinRedirected": False},
             ["standard input is redirected"]),
            ("no command line", "probed", {"commandLine": None},
             ["reports its command line", "the launcher's arguments exactly"]),
        ]
        for name, kind, change, checks in cases:
            with self.subTest(name):
                report = self.logged_report() if kind == "logged" else self.probe_report()
                report.update(change)
                code, failed = self.run_checks(json.dumps(report) + "\n")
                self.assertEqual(code, 1)
                for check in checks:
                    self.assertTrue(any(check in line for line in failed), f"{check!r} not among {failed}")

    def test_a_shell_in_the_wrong_language_mode_fails(self):
        code, failed = self.run_checks(json.dumps(self.probe_report()) + "\n", ["--mode", "ConstrainedLanguage"])
        self.assertEqual(code, 1)
        self.assertTrue(any("runs in ConstrainedLanguage mode" in line for line in failed), failed)

    def test_anything_but_one_start_fails(self):
        one = json.dumps(self.logged_report()) + "\n"
        for name, text in [("none", ""), ("two", one + one),
                           ("an error instead", "Cannot process the command because of a missing parameter.\n"),
                           ("a list", "[]\n")]:
            with self.subTest(name):
                code, failed = self.run_checks(text)
                self.assertEqual(code, 1)
                self.assertTrue(any("reported one start" in line for line in failed), failed)


class WindowsSplit(unittest.TestCase):
    def test_words_as_windows_programs_split_them(self):
        cases = [
            ("a.exe", ["a.exe"]),
            ('"C:\\Program Files\\a.exe" -x', ["C:\\Program Files\\a.exe", "-x"]),
            ("C:\\dir\\a.exe  -Command\t-", ["C:\\dir\\a.exe", "-Command", "-"]),
            ('a "two words" ""', ["a", "two words", ""]),
            ('a \\\\"quoted\\\\" \\\\\\"', ["a", "\\quoted\\", '\\"']),
            ('a "say ""hi"""', ["a", 'say "hi"']),
            ("a b\\c\\", ["a", "b\\c\\"]),
        ]
        for line, words in cases:
            with self.subTest(line):
                self.assertEqual(check_launch.split_command_line(line), words)


if __name__ == "__main__":
    unittest.main()
