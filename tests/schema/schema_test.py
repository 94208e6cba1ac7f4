#!/usr/bin/env python3
"""The payload schema is exact: a payload as the program writes it meets it,
and each single change that the program could never write makes it fail.
The link decoder finds, decodes and checks links."""

import base64
import contextlib
import copy
import io
import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import payload_schema  # noqa: E402
import velmora_link  # noqa: E402

# A full payload as the program writes it (tests/e2e/cases/laptop_usb_stick).
FULL = json.loads("""{
 "v":1,"c":"004217","t":"2024-03-05T14:07:09Z",
 "sys":{"mfr":"LENOVO","model":"20XW0026GE","fam":"ThinkPad X1 Carbon Gen 9","type":"laptop"},
 "os":{"name":"Microsoft Windows 11 Pro","ver":"10.0.22631","build":"22631.4602","disp":"23H2","arch":"64-bit"},
 "cpu":{"name":"11th Gen Intel Core i7-1165G7 @ 2.80GHz","cores":4,"threads":8,"mhz":2803},
 "ram":{"gb":15.7,"slots":2,"sticks":[{"gb":8,"mhz":4267,"type":"LPDDR4X","mfr":"Samsung"},{"gb":0}]},
 "gpu":[{"name":"Intel Iris Xe Graphics","vram":1}],
 "disks":[{"model":"SAMSUNG MZVLB512HBJQ-000L7","kind":"SSD","bus":"NVMe","gb":477,"health":"Healthy"},
          {"kind":"Unknown","gb":0}],
 "vols":[{"l":"C:","gb":475.7,"free":201.3,"sys":true,"kind":"SSD","bus":"NVMe","loc":"int","d":1},
         {"l":"F:","gb":0,"free":0,"bus":"USB","loc":"ext"}],
 "bat":{"design":57000,"full":49810,"cycles":312},
 "sb":true,"tpm":"2.0","up":26.5,
 "m":{"cpuLoad":8,"ramUsed":48,"startup":9,"diskW":812,"diskR":1651,"tempC":15,"updDays":6,"biosYear":2025,
      "fastBoot":true,"avCount":0,"avOn":1,"defOn":true,"defSigDays":0,"oneDrive":false},
 "cid":"8d8954c07d955508a1f3dc628113d55c"}""")

# The smallest payload: what a record of just null gives.
EMPTY = json.loads("""{"v":1,"c":"000000","t":"2024-03-05T14:07:09Z","sys":{"type":"unknown"},
 "os":{},"cpu":{},"ram":{"gb":0},"gpu":null,"disks":null,"vols":null}""")


def changed(base, path, value, delete=False):
    p = copy.deepcopy(base)
    node = p
    for key in path[:-1]:
        node = node[key]
    if delete:
        del node[path[-1]]
    else:
        node[path[-1]] = value
    return p


class Accepted(unittest.TestCase):
    def test_payloads_as_written(self):
        cases = {
            "full": FULL,
            "empty": EMPTY,
            "negative sizes and -0": changed(changed(FULL, ["ram", "gb"], -0.0), ["vols", 0, "free"], -3.5),
            "huge drive": changed(FULL, ["disks", 0, "gb"], 1e300),
            "text at its byte limit": changed(FULL, ["sys", "model"], "x" * 60),
            "cut character at the limit": changed(FULL, ["sys", "model"], "x" * 59 + "\ufffd"),
            "three stray bytes": changed(FULL, ["os", "disp"], "1234567" + "\ufffd" * 3),
            "build with the largest revision": changed(FULL, ["os", "build"], "1234567890.2147483647"),
            "biosYear a year after the local year": changed(FULL, ["m", "biosYear"], 2026),
            "two processors at their bound each": changed(changed(changed(
                FULL, ["cpu", "n"], 2), ["cpu", "cores"], 1024), ["cpu", "threads"], 2048),
            "only fastBoot false": changed(FULL, ["m"], {"fastBoot": False}),
            "bat empty object": changed(FULL, ["bat"], {}),
            "sb false, up 0": changed(changed(FULL, ["sb"], False), ["up"], 0),
            "other drive letter": changed(FULL, ["vols", 1, "l"], "~:"),
        }
        for name, payload in cases.items():
            with self.subTest(name):
                self.assertEqual(payload_schema.problems(payload), [])


class Refused(unittest.TestCase):
    CASES = {
        # members the program never writes
        "extra top-level member": (["extra"], 1),
        "extra member in sys": (["sys", "serial"], "x"),
        "extra member in a volume": (["vols", 0, "letter"], "C:"),
        "extra member in m": (["m", "cpuTemp"], 50),
        "extra member in a stick": (["ram", "sticks", 0, "ff"], 0),
        # texts over their byte limits
        "model of 61 bytes": (["sys", "model"], "x" * 61),
        "ver of 21 bytes in 7 characters": (["os", "ver"], "\u20ac" * 7),
        "tpm of 9 bytes": (["tpm"], "123456789"),
        "disk bus of 13 bytes": (["disks", 0, "bus"], "x" * 13),
        "build of 22 bytes": (["os", "build"], "12345678901.2147483647"),
        # numbers out of range
        "cpuLoad 101": (["m", "cpuLoad"], 101),
        "ramUsed 0": (["m", "ramUsed"], 0),
        "tempC 14": (["m", "tempC"], 14),
        "biosYear 1994": (["m", "biosYear"], 1994),
        "biosYear three years on": (["m", "biosYear"], 2027),
        "mhz 10001": (["cpu", "mhz"], 10001),
        "cores 0 is never written": (["cpu", "cores"], 0),
        "one processor has no n": (["cpu", "n"], 1),
        "513 cores from one processor": (["cpu", "cores"], 513),
        "1025 threads from one processor": (["cpu", "threads"], 1025),
        "slots 65": (["ram", "slots"], 65),
        "cycles 100001": (["bat", "cycles"], 100001),
        "volume on drive 9": (["vols", 0, "d"], 9),
        "uptime below 0": (["up"], -0.1),
        "fractional whole number": (["m", "startup"], 9.5),
        "fractional disk size": (["disks", 0, "gb"], 476.9),
        "vram 0 is never written": (["gpu", 0, "vram"], 0),
        # values and types
        "version 2": (["v"], 2),
        "code of five digits": (["c"], "04217"),
        "time with an offset": (["t"], "2024-03-05T16:07:09+02:00"),
        "type outside its set": (["sys", "type"], "tablet"),
        "drive kind in lower case": (["disks", 0, "kind"], "ssd"),
        "loc outside its set": (["vols", 0, "loc"], "cloud"),
        "sys false is never written": (["vols", 0, "sys"], False),
        "letter without colon": (["vols", 0, "l"], "C"),
        "sb as text": (["sb"], "true"),
        "cid in upper case": (["cid"], "8D8954C07D955508A1F3DC628113D55C"),
        "empty text is never written": (["sys", "mfr"], ""),
        "empty list written as []": (["gpu"], []),
        "five graphics adapters": (["gpu"], [{"name": "G"}] * 5),
        "m empty": (["m"], {}),
    }

    def test_each_change_fails(self):
        for name, (path, value) in self.CASES.items():
            with self.subTest(name):
                self.assertNotEqual(payload_schema.problems(changed(FULL, path, value)), [],
                                    "the schema accepted it")

    def test_missing_required_members_fail(self):
        for path in (["v"], ["c"], ["t"], ["sys"], ["gpu"], ["vols"], ["sys", "type"],
                     ["ram", "gb"], ["disks", 0, "kind"], ["vols", 0, "free"], ["gpu", 0, "name"]):
            with self.subTest("/".join(map(str, path))):
                self.assertNotEqual(payload_schema.problems(changed(FULL, path, None, delete=True)), [])


class OwnKeywords(unittest.TestCase):
    """maxBytes, maxYearAfterCheck and maxEach hold for every member that
    carries one, not only for those that carry one today."""

    @staticmethod
    def validator_with(pointer, keyword, value):
        schema = payload_schema.load_schema()
        node = schema
        for key in pointer:
            node = node[key]
        node[keyword] = value
        return payload_schema.make_validator(schema)

    def test_a_keyword_added_to_another_member_is_checked(self):
        updDays = ["properties", "m", "properties", "updDays"]
        gpu_name = ["properties", "gpu", "oneOf", 1, "items", "properties", "name"]
        cores = ["properties", "cpu", "properties", "cores"]
        cases = {
            # FULL's check is in 2024
            "a year two after the check": (updDays, "maxYearAfterCheck", 2, ["m", "updDays"], 2026, None),
            "a year three after the check": (updDays, "maxYearAfterCheck", 2, ["m", "updDays"], 2027,
                                             "m/updDays: 2027 is more than 2 years after the check (2024)"),
            "a text within a lowered byte limit": (["properties", "sys", "properties", "fam"], "maxBytes", 24,
                                                   ["sys", "fam"], "ThinkPad X1 Carbon Gen 9", None),
            "a text over a lowered byte limit": (["properties", "sys", "properties", "fam"], "maxBytes", 23,
                                                 ["sys", "fam"], "ThinkPad X1 Carbon Gen 9",
                                                 "sys/fam: 'ThinkPad X1 Carbon Gen 9' is longer than 23 bytes"),
            "a list entry's text, through its branch": (gpu_name, "maxBytes", 5, ["gpu", 0, "name"], "Iris X",
                                                        "gpu/0/name: 'Iris X' is longer than 5 bytes"),
            "a sum over one entry": (cores, "maxEach", 3, ["cpu", "cores"], 4,
                                     "cpu/cores: 4 is more than 3 for each of 1 entry"),
        }
        for name, (pointer, keyword, value, path, written, refusal) in cases.items():
            with self.subTest(name):
                found = payload_schema.problems(changed(FULL, path, written),
                                                self.validator_with(pointer, keyword, value))
                self.assertEqual(found, [refusal] if refusal else [])

    def test_a_sum_over_more_entries_than_n_says_is_refused(self):
        two = changed(FULL, ["cpu", "n"], 2)
        self.assertEqual(payload_schema.problems(changed(two, ["cpu", "cores"], 1025)),
                         ["cpu/cores: 1025 is more than 512 for each of 2 entries"])

    def test_a_keyword_where_the_walk_does_not_go_is_refused(self):
        for pointer in (["$defs", "text"], ["properties", "cpu", "not"]):
            with self.subTest("/".join(pointer)):
                schema = payload_schema.load_schema()
                node = schema
                for key in pointer[:-1]:
                    node = node.setdefault(key, {})
                node[pointer[-1]] = {"maxBytes": 3}
                with self.assertRaisesRegex(ValueError, re.escape("/".join(pointer) + " maxBytes")):
                    payload_schema.make_validator(schema)


def link_of(payload):
    text = json.dumps(payload, separators=(",", ":")).encode("utf-8")
    return ("https://results.velmora.example/#scan=" +
            base64.urlsafe_b64encode(text).decode().rstrip("="))


class DecodeLink(unittest.TestCase):
    def run_tool(self, *args, stdin=""):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            status = velmora_link.main(list(args), stdin=io.StringIO(stdin))
        return status, out.getvalue(), err.getvalue()

    def test_link_that_meets_the_schema(self):
        status, out, _ = self.run_tool(link_of(FULL))
        self.assertEqual(status, 0)
        self.assertIn('  "cid": "8d8954c07d955508a1f3dc628113d55c"', out)
        self.assertTrue(out.endswith("meets the schema (docs/payload.schema.json)\n"))

    def test_link_from_standard_input_among_other_text(self):
        status, out, _ = self.run_tool("-", stdin="  Checking...\n\n" + link_of(EMPTY) + "\n")
        self.assertEqual(status, 0)
        self.assertIn('"type": "unknown"', out)

    def test_link_that_does_not_meet_it(self):
        status, out, _ = self.run_tool(link_of(changed(FULL, ["m", "cpuLoad"], 101)))
        self.assertEqual(status, 1)
        self.assertIn("does not meet the schema:\n  m/cpuLoad: 101 is greater than the maximum of 100", out)

    def test_link_that_does_not_decode(self):
        cases = {
            "standard Base64 character": ("https://h/#scan=eyJ2Ijox+", "only A-Z a-z 0-9 - _"),
            "length of no Base64": ("https://h/#scan=eyJ2I", "cut short"),
            "padding": (link_of(FULL)[:-3] + "==", "only A-Z a-z 0-9 - _"),
            # {"v":1} is eyJ2IjoxfQ; R leaves stray bits that a lax decoder drops
            "stray bits in the last character": ("https://h/#scan=eyJ2IjoxfR", "canonical"),
            "not UTF-8": ("https://h/#scan=_w", "not UTF-8"),
            "not JSON": ("https://h/#scan=e30s", "cannot decode the link: "),
        }
        for name, (bad, reason) in cases.items():
            with self.subTest(name):
                status, out, err = self.run_tool(bad)
                self.assertEqual(status, 2)
                self.assertEqual(out, "")
                self.assertTrue(err.startswith("cannot decode the link: "), err)
                self.assertIn(reason, err)

    def test_usage(self):
        for args in ((), ("-h",), ("a", "b")):
            with self.subTest(args):
                status, out, err = self.run_tool(*args)
                self.assertEqual(status, 2)
                self.assertIn("decode-link.py -        read it from standard input", err)


class FindLinks(unittest.TestCase):
    def test_links_in_a_transcript(self):
        text = ("  Your results:\nhttps://results.velmora.example/#scan=eyJ2IjoxfQ\n"
                "again https://other.example/#scan=e30 end\n")
        self.assertEqual(velmora_link.find_links(text),
                         [("results.velmora.example", "eyJ2IjoxfQ"), ("other.example", "e30")])
        self.assertEqual(velmora_link.find_links("no link here"), [])

    def test_link_data(self):
        cases = {
            "whole link": ("https://h/#scan=eyJ2IjoxfQ", "eyJ2IjoxfQ"),
            "quoted link among text": ("see 'https://h/#scan=e30' now", "e30"),
            "first of two": ("#scan=e30 #scan=eyJ2IjoxfQ", "e30"),
            "data alone": ("  eyJ2IjoxfQ\n", "eyJ2IjoxfQ"),
            "padding kept, to be refused": ("#scan=e30=", "e30="),
        }
        for name, (text, data) in cases.items():
            with self.subTest(name):
                self.assertEqual(velmora_link.link_data(text), data)


if __name__ == "__main__":
    unittest.main()
