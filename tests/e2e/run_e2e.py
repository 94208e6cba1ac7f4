#!/usr/bin/env python3
"""Runs the built velmora-check on one case file and compares what it did.

A case file (cases/*.json) gives the command line, standard input, the scan
record to write, and the exact standard output, standard error and exit
status expected, plus the payload the results link must carry.

    run_e2e.py --program PATH --host HOST CASE.json [CASE.json ...]

With --launcher "COMMAND ARGS" the program is started through that command
(such as Wine for the Windows build): the launcher decides the name the
program sees as its own, given by --program-name, and --crlf expects every
line the program writes to end with a carriage return and line feed, as
Windows' text mode writes them. Cases that cannot run that way say why in
"not_with_launcher".

Case keys:
  about     why the case exists
  not_with_launcher  why the case cannot run through a launcher (it opens
            a browser, runs the collector, or names the program itself)
  argv0     the program name to start it under (default "velmora-check")
  env       variables set over the fixed environment (such as another TZ)
  args      arguments; "{record}" is the written record's path and
            "{missing}" a path in the same folder that does not exist
  stdin     text on standard input, which then reaches its end
  record    the scan record as a JSON value, written compactly in key order
  record_text   the record as text, written as UTF-8
  record_bytes  the record as text whose characters U+0000..U+00FF are bytes
  record_nested {"head", "open", "close", "depth", "tail"}: head, open
            repeated depth times, close repeated depth times, tail
  record_sparse {"head", "size"}: head, then zero bytes up to size bytes
            in all, written as a sparse file (a hole takes no disk space)
  stdout, stderr  lists of lines, each ended by a line feed (an empty list is
            no output). A line "{banner}" stands for the opening lines, and
            "{prompt}" for the consent prompt, which has no line end of its
            own. "{usage}" stands for the usage listing. In any line, {code}
            is the check code as shown, {link} the results link, {record} and
            {missing} the paths above.
  status    the exit status
  payload   the payload the link must carry, decoded. "c" is "{code}" and "t"
            is "{time}"; numbers compare as written, so 8 and 8.0 differ.
            Every payload must also meet docs/payload.schema.json.

In records and payloads a string "{year+N}" stands for the current year
plus N, as a number.
"""

import argparse
import datetime
import difflib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import payload_schema  # noqa: E402
import velmora_link  # noqa: E402

BANNER = [
    "=" * 62,
    "  Velmora - one-time computer check",
    "=" * 62,
    "",
    "  This app will read your computer's HARDWARE and HEALTH info:",
    "  model, Windows version, processor, memory, graphics card,",
    "  drives (type, free space, internal or external), battery",
    "  (laptops), security settings, and a few quick health and",
    "  speed tests (a 5-second drive test with a temporary file that",
    "  is deleted right away).",
    "",
    "  It will NOT read your files, photos, passwords, browsing",
    "  or user name, and never sends a serial number. It installs",
    "  nothing, runs once, and closes. Nothing is uploaded by this",
    "  app: your results open in your web browser on the Velmora",
    "  page, with a scrambled computer ID (one-way, can't be",
    "  turned back) so the site knows it's the same computer.",
    "",
    "  Your check code: {code}  (the website shows the same code)",
    "",
]
PROMPT = "  Allow this one-time check? Press Enter or type Y for yes, N for no: "
USAGE = [
    "Usage of {argv0}:",
    "  -from-json string",
    "    \ttesting: build the link from a saved scan JSON file instead of scanning",
    "  -no-browser",
    "    \ttesting: print the link instead of opening the browser",
    "  -yes",
    "    \ttesting: skip the Allow prompt",
]

# A fixed environment: UTC for the time, C messages for the file errors.
# Sanitizer settings pass through, for runs of an instrumented build.
ENVIRONMENT = {"TZ": "UTC", "LC_ALL": "C", "PATH": "/usr/bin:/bin"}
ENVIRONMENT.update({k: v for k, v in os.environ.items()
                    if k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")})
RUN_LIMIT_SECONDS = 60  # far beyond any case; only a hang gets near it
# Variables a launcher reads (the Wine runner's choices), passed through.
LAUNCHER_PREFIX = "VELMORA_"

CODE_LINE = re.compile(r"^  Your check code: (\d{3}) (\d{3})  \(the website", re.M)
TIME = re.compile(r"^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$")
YEAR = re.compile(r"^\{year\+(\d+)\}$")


class Failure(Exception):
    pass


class Num(str):
    """A JSON number kept as the exact text it was written with."""


def load_exact(text, what):
    """Parses JSON keeping member order, duplicate keys and number texts."""

    def reject(name):
        raise Failure(f"{what}: {name} is not JSON")

    try:
        return json.loads(text, object_pairs_hook=lambda pairs: ("object", pairs),
                          parse_int=Num, parse_float=Num, parse_constant=reject)
    except json.JSONDecodeError as e:
        raise Failure(f"{what} is not JSON: {e}") from None


def substitute_years(value, year):
    """Replaces "{year+N}" strings in a parsed value by numbers."""
    if isinstance(value, tuple):
        return ("object", [(k, substitute_years(v, year)) for k, v in value[1]])
    if isinstance(value, list):
        return [substitute_years(v, year) for v in value]
    if isinstance(value, str) and not isinstance(value, Num):
        m = YEAR.match(value)
        if m:
            return Num(str(year + int(m.group(1))))
    return value


def dump_exact(value):
    """The compact JSON text of a value parsed by load_exact."""
    if isinstance(value, tuple):
        return "{" + ",".join(json.dumps(k, ensure_ascii=False) + ":" + dump_exact(v)
                              for k, v in value[1]) + "}"
    if isinstance(value, list):
        return "[" + ",".join(dump_exact(v) for v in value) + "]"
    if isinstance(value, Num):
        return str(value)
    return json.dumps(value, ensure_ascii=False)


def same(expected, actual):
    """Equal in kind, order, keys, number texts and string contents."""
    if isinstance(expected, tuple) or isinstance(actual, tuple):
        if not (isinstance(expected, tuple) and isinstance(actual, tuple)):
            return False
        e, a = expected[1], actual[1]
        return len(e) == len(a) and all(
            ek == ak and same(ev, av) for (ek, ev), (ak, av) in zip(e, a))
    if isinstance(expected, list) or isinstance(actual, list):
        return (isinstance(expected, list) and isinstance(actual, list)
                and len(expected) == len(actual)
                and all(same(e, a) for e, a in zip(expected, actual)))
    return type(expected) is type(actual) and expected == actual


def record_bytes(case, year):
    if "record" in case:
        return dump_exact(substitute_years(case["record"], year)).encode("utf-8")
    if "record_text" in case:
        return case["record_text"].encode("utf-8")
    if "record_bytes" in case:
        return case["record_bytes"].encode("latin-1")
    if "record_nested" in case:
        n = case["record_nested"]
        depth = int(n["depth"])
        return (n["head"] + n["open"] * depth + n["close"] * depth + n["tail"]).encode("utf-8")
    return None


def expand(lines, fields):
    text = []
    for line in lines:
        if line == "{banner}":
            text.extend(l + "\n" for l in BANNER)
        elif line == "{prompt}":
            text.append(PROMPT)
        elif line == "{usage}":
            text.extend(l + "\n" for l in USAGE)
        else:
            text.append(line + "\n")
    out = "".join(text)
    for name, value in fields.items():
        out = out.replace("{" + name + "}", value)
    return out


def diff(what, expected, actual):
    lines = difflib.unified_diff(
        [repr(l) for l in expected.splitlines(keepends=True)],
        [repr(l) for l in actual.splitlines(keepends=True)],
        f"expected {what}", f"actual {what}", lineterm="")
    return f"{what} differs:\n" + "\n".join(lines)


def decode_link(host, link_host, data):
    if link_host != host:
        raise Failure(f"link host is {link_host!r}, not {host!r}")
    try:
        return velmora_link.decode(data)
    except velmora_link.LinkError as e:
        raise Failure(f"{e}: {data!r}") from None


def check_payload(case, text, code, started, ended, year):
    # Compact, with the characters that must travel escaped never raw.
    for ch in "<>&\u2028\u2029":
        if ch in text:
            raise Failure(f"payload holds a raw {ch!r}: {text}")
    actual = load_exact(text, "payload")
    if re.search(r"\s", re.sub(r'"(?:[^"\\]|\\.)*"', '""', text)):
        raise Failure(f"payload is not compact JSON: {text}")
    if not isinstance(actual, tuple):
        raise Failure(f"payload is not an object: {text}")
    members = dict(actual[1])
    if members.get("c") != code:
        raise Failure(f'payload "c" is {members.get("c")!r}, the banner showed {code!r}')
    stamp = members.get("t")
    if not isinstance(stamp, str) or isinstance(stamp, Num) or not TIME.match(stamp):
        raise Failure(f'payload "t" is not a UTC time to the second: {stamp!r}')
    when = datetime.datetime.strptime(stamp, "%Y-%m-%dT%H:%M:%SZ").replace(
        tzinfo=datetime.timezone.utc).timestamp()
    if not int(started) <= when <= ended:
        raise Failure(f'payload "t" {stamp} is outside the run ({started:.0f}..{ended:.0f})')

    found = payload_schema.problems(json.loads(text))
    if found:
        raise Failure("payload does not meet the schema:\n  " + "\n  ".join(found))

    expected = substitute_years(case["payload"], year)
    placed = ("object", [(k, code if v == "{code}" else stamp if v == "{time}" else v)
                         for k, v in expected[1]])
    if not same(placed, actual):
        raise Failure("payload differs:\n  expected " + dump_exact(placed) +
                      "\n  actual   " + text)


def load_case(path):
    """A case file, its record and payload with their number texts and key
    order kept."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    case = json.loads(text)
    exact = dict(load_exact(text, path)[1])
    for key in ("record", "payload"):
        if key in exact:
            case[key] = exact[key]
    return case


def run_case(path, program, host, launcher=None):
    case = load_case(path)
    if launcher and "not_with_launcher" in case:
        raise Failure("the case cannot run through a launcher: " + case["not_with_launcher"])
    argv0 = case.get("argv0", "velmora-check")
    if launcher:
        argv0 = launcher.program_name
    with tempfile.TemporaryDirectory(prefix="velmora-e2e-") as folder:
        fields = {
            "record": os.path.join(folder, "scan.json"),
            "missing": os.path.join(folder, "no-such-scan.json"),
            "argv0": argv0,
        }
        started = time.time()
        year = time.gmtime(started).tm_year  # one year for the record and the payload
        data = record_bytes(case, year)
        if data is not None:
            with open(fields["record"], "wb") as f:
                f.write(data)
        if "record_sparse" in case:
            with open(fields["record"], "wb") as f:
                f.write(case["record_sparse"]["head"].encode("utf-8"))
                f.truncate(int(case["record_sparse"]["size"]))
        args = [expand_arg(a, fields) for a in case.get("args", [])]
        command = [argv0] + args
        environment = {**ENVIRONMENT, **case.get("env", {})}
        limit = RUN_LIMIT_SECONDS
        if launcher:
            command = launcher.command + [program] + args
            program = None
            environment.update({k: v for k, v in os.environ.items()
                                if k.startswith(LAUNCHER_PREFIX)})
            limit = launcher.time_limit
        try:
            done = subprocess.run(command, executable=program, cwd=folder,
                                  input=case.get("stdin", "").encode("utf-8"),
                                  capture_output=True, env=environment, timeout=limit)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end within {limit} s") from None
        ended = time.time()

    stdout = done.stdout.decode("utf-8", errors="backslashreplace")
    stderr = done.stderr.decode("utf-8", errors="backslashreplace")
    problems = []

    code_match = CODE_LINE.search(stdout)
    if code_match:
        fields["code"] = code_match.group(1) + " " + code_match.group(2)
    links = velmora_link.find_links(stdout)
    if len(links) > 1:
        problems.append(f"more than one link in the output: {links}")
    if links:
        fields["link"] = f"https://{links[0][0]}/#scan={links[0][1]}"
    if "payload" in case:
        if not links or not code_match:
            problems.append("no link, or no check code, to compare the payload with")
        else:
            try:
                text = decode_link(host, *links[0])
                check_payload(case, text, code_match.group(1) + code_match.group(2),
                              started, ended, year)
            except Failure as e:
                problems.append(str(e))
    elif links:
        problems.append("the output holds a link but the case gives no payload")

    expected_out = expand(case["stdout"], fields)
    expected_err = expand(case["stderr"], fields)
    if launcher and launcher.crlf:
        expected_out = expected_out.replace("\n", "\r\n")
        expected_err = expected_err.replace("\n", "\r\n")
    if stdout != expected_out:
        problems.append(diff("stdout", expected_out, stdout))
    if stderr != expected_err:
        problems.append(diff("stderr", expected_err, stderr))
    if done.returncode != case["status"]:
        problems.append(f"exit status {done.returncode}, expected {case['status']}")
    if problems:
        raise Failure("\n".join(problems))


def expand_arg(arg, fields):
    for name in ("record", "missing"):
        arg = arg.replace("{" + name + "}", fields[name])
    return arg


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the built velmora-check")
    parser.add_argument("--host", required=True, help="the results host it was built with")
    parser.add_argument("--launcher", help="command that starts the program, as one string")
    parser.add_argument("--program-name", help="the name the program sees as its own when "
                        "started by the launcher (default: its path)")
    parser.add_argument("--crlf", action="store_true",
                        help="lines written by the program end with CR LF")
    parser.add_argument("--time-limit", type=float, default=RUN_LIMIT_SECONDS,
                        help="seconds a run through the launcher may take")
    parser.add_argument("cases", nargs="+")
    options = parser.parse_args()
    launcher = None
    if options.launcher:
        launcher = argparse.Namespace(
            command=shlex.split(options.launcher), crlf=options.crlf,
            program_name=options.program_name or os.path.abspath(options.program),
            time_limit=options.time_limit)
    elif options.crlf or options.program_name:
        parser.error("--crlf and --program-name need --launcher")
    failed = 0
    for path in options.cases:
        name = os.path.splitext(os.path.basename(path))[0]
        try:
            run_case(path, os.path.abspath(options.program), options.host, launcher)
            print(f"ok   {name}")
        except Failure as e:
            failed += 1
            print(f"FAIL {name}\n{e}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
