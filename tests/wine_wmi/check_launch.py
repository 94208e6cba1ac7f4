#!/usr/bin/env python3
"""Checks how a shell in the Wine prefix was started, from its own report.

    check_launch.py --route NAME --report FILE --arguments FILE [--program PATH] [--mode MODE]

FILE holds one JSON line per start: shell_probe.ps1's (the shell's own view:
commandLine, runtimeCommandLine, stdinRedirected, env, mode) or log_shell.c's
(the prefix's powershell.exe, as the shipped exe starts it: commandLine,
stdinType, env). The start must be one, made as the launcher makes it: the
script on standard input (a pipe), "-Command -" on the command line, the
launcher's arguments exactly (ARGUMENTS, one a line), PATH as the command
line's first word when given, none of the launch forms that security
software reads as an attack (tests/support/flagged_launch_forms.tsv), and no
script in the environment. --mode: the language mode the shell must report.
Prints one line per check; exit status 1 when any fails.
"""

import argparse
import json
import os
import re
import sys

from checks import Checks

FORMS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "flagged_launch_forms.tsv")

# Where the script travelled before it went to standard input.
SCRIPT_VARIABLE = "VL_SCAN_SCRIPT"

STDIN_WORDS = re.compile(r"(^|\s)-Command\s+-(\s|$)", re.IGNORECASE)


def flagged_forms(path=FORMS):
    """[(reason, compiled pattern)] from the table: reason TAB regex."""
    forms = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            reason, pattern = line.split("\t", 1)
            forms.append((reason, re.compile(pattern, re.IGNORECASE)))
    return forms


def split_command_line(line):
    """The words of a command line as Windows programs split it
    (tests/support/windows_split.h states the rules): the program ends at
    the first blank, or runs between quotes without escapes; then 2n
    backslashes before a quote give n and the quote toggles quoting ("" in
    quotes gives one quote), 2n+1 give n and a quote."""
    i, n = 0, len(line)
    if line.startswith('"'):
        end = line.find('"', 1)
        end = n if end < 0 else end
        words, i = [line[1:end]], end + 1
    else:
        while i < n and line[i] not in " \t":
            i += 1
        words = [line[:i]]
    while True:
        while i < n and line[i] in " \t":
            i += 1
        if i == n:
            return words
        word, quoted = [], False
        while i < n and (quoted or line[i] not in " \t"):
            slashes = 0
            while i < n and line[i] == "\\":
                slashes, i = slashes + 1, i + 1
            if i < n and line[i] == '"':
                word.append("\\" * (slashes // 2))
                if slashes % 2:
                    word.append('"')
                elif quoted and line[i + 1:i + 2] == '"':
                    word.append('"')
                    i += 1
                else:
                    quoted = not quoted
                i += 1
            else:
                word.append("\\" * slashes)
                if i < n and (quoted or line[i] not in " \t"):
                    word.append(line[i])
                    i += 1
        words.append("".join(word))


def read_reports(path):
    """The report's starts (None when a line is no JSON object), and its text."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except FileNotFoundError:
        return [], ""
    try:
        reports = [json.loads(line) for line in text.splitlines() if line.strip()]
    except ValueError:
        return None, text
    return (reports if all(isinstance(r, dict) for r in reports) else None), text


def check_start(c, route, report, arguments, program, mode, forms):
    lines = {key: report.get(key) for key in ("commandLine", "runtimeCommandLine") if key in report}
    line = report.get("commandLine")
    c.check(f"{route}: the shell reports its command line", isinstance(line, str) and line != "",
            f"commandLine {json.dumps(line)}")
    for key, text in lines.items():
        text = text if isinstance(text, str) else ""
        c.check(f"{route}: {key} holds -Command -", bool(STDIN_WORDS.search(text)), json.dumps(text))
        matched = [reason for reason, pattern in forms if pattern.search(text)]
        c.check(f"{route}: {key} has none of the flagged launch forms", not matched,
                f"{'; '.join(matched)} in {json.dumps(text)}")
    words = split_command_line(line) if isinstance(line, str) else []
    c.equal(f"{route}: the shell got the launcher's arguments exactly", arguments, words[1:])
    if program is not None:
        c.check(f"{route}: the command line's first word is {program}",
                bool(words) and words[0].lower() == program.lower(), f"{json.dumps(words[:1])}")

    if "stdinType" in report:
        c.check(f"{route}: the shell's standard input is a pipe", report["stdinType"] == "pipe",
                f"stdinType {json.dumps(report['stdinType'])}")
    else:
        c.check(f"{route}: the shell's standard input is redirected", report.get("stdinRedirected") is True,
                f"stdinRedirected {json.dumps(report.get('stdinRedirected'))}")
    env = report.get("env")
    names = env if isinstance(env, list) else []
    script = [name for name in names if isinstance(name, str) and name.upper() == SCRIPT_VARIABLE]
    c.check(f"{route}: the shell's environment is listed, without {SCRIPT_VARIABLE}", bool(names) and not script,
            f"{script[0]} is there" if script else f"env {json.dumps(env)}")
    if mode is not None:
        c.equal(f"{route}: the shell runs in {mode} mode", mode, report.get("mode"))


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--route", required=True)
    ap.add_argument("--report", required=True)
    ap.add_argument("--arguments", required=True, help="the launcher's shell arguments, one a line")
    ap.add_argument("--program", help="the command line's first word (compared without regard to case)")
    ap.add_argument("--mode", help="the language mode the shell must report")
    args = ap.parse_args(argv)

    with open(args.arguments, encoding="utf-8") as f:
        arguments = f.read().splitlines()
    c = Checks()
    reports, text = read_reports(args.report)
    count = f"{len(reports)} starts" if reports is not None else f"lines that are no JSON objects: {text[:200]!r}"
    if c.check(f"{args.route}: the shell reported one start", reports is not None and len(reports) == 1, count):
        check_start(c, args.route, reports[0], arguments, args.program, args.mode, flagged_forms())
    return c.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
