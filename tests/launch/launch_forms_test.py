#!/usr/bin/env python3
"""Every process start the program makes holds none of the forms that
security software reads as an attack, and the page for the people who allow
software lists exactly those starts.

    launch_forms_test.py LAUNCH_LINES_TOOL FORMS_TABLE PAGE

LAUNCH_LINES_TOOL prints "what<TAB>command line" for each start, built by the
program's own functions; FORMS_TABLE is tests/support/flagged_launch_forms.tsv
(reason, tab, regular expression); PAGE is the page in docs/.
"""
import re
import subprocess
import sys

failures = 0


def check(what, ok, detail=""):
    global failures
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures += 1
        if detail:
            print("        " + detail)


def read_forms(path):
    forms = []
    with open(path, encoding="ascii") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            why, pattern = line.rstrip("\n").split("\t")
            forms.append((why, re.compile(pattern, re.IGNORECASE)))
    return forms


def flagged(forms, text):
    return [why for why, pattern in forms if pattern.search(text)]


def main():
    tool, table, page = sys.argv[1:4]
    forms = read_forms(table)

    # The table catches what the public reports show flagged, and passes
    # plain forms of the same tools.
    caught = [
        "powershell.exe -NoProfile -NonInteractive -ExecutionPolicy Bypass -EncodedCommand SQBuAHYA",
        "powershell -enc SQBuAHYA", "powershell -ec SQBuAHYA", "powershell -e SQBuAHYA",
        "powershell /EncodedCommand SQBuAHYA", "powershell -ep bypass -File x.ps1",
        "powershell -ExecutionPolicy Unrestricted -File x.ps1", "powershell -exec remotesigned",
        "powershell -w hidden -Command x", "powershell -WindowStyle Hidden -Command x",
        "powershell -win hid -c x", "powershell -c \"iex $env:SCRIPT\"",
        "powershell -Command Invoke-Expression x", "powershell -c \"Write-Output $env:X\"",
        "powershell -c [Convert]::FromBase64String('eA==')",
        "C:\\Windows\\Sysnative\\WindowsPowerShell\\v1.0\\powershell.exe -Command -",
    ]
    for line in caught:
        check(f"the table flags: {line}", bool(flagged(forms, line)))
    plain = [
        "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe -NoProfile -NonInteractive -Command -",
        "powercfg.exe /batteryreport /xml /output C:\\Temp\\vl-bat-0.xml",
        "C:\\Windows\\System32\\reg.exe query HKCR\\https\\shell\\open\\command /ve",
        "C:\\Windows\\System32\\rundll32.exe url.dll,FileProtocolHandler https://x.example/#scan=eyJ2IjoxfQ",
        "\"C:\\Program Files\\Mozilla Firefox\\firefox.exe\" -osint -url https://x.example/#scan=e-x_y",
    ]
    for line in plain:
        check(f"the table passes: {line}", not flagged(forms, line), "; ".join(flagged(forms, line)))

    out = subprocess.run([tool], check=True, capture_output=True, text=True).stdout
    starts = [line.split("\t", 1) for line in out.splitlines()]
    check("the program's starts are listed", len(starts) >= 6, out)
    for what, command in starts:
        hits = flagged(forms, command)
        check(f"{what}: no flagged form in {command[:90]}", not hits, "; ".join(hits))

    with open(page, encoding="utf-8") as f:
        text = f.read()
    listed = set(re.findall(r"^    (\S.*)$", text, re.MULTILINE))
    for what, command in starts:
        shown = re.sub(r"#scan=A*eyJ2IjoxfQA*", "#scan=<payload>", command)
        check(f"the page lists the {what}: {shown[:80]}", shown in listed,
              f"{page} has no indented line '{shown}'")
    for line in sorted(listed):
        if "<payload>" in line or line.startswith(("C:\\", '"C:\\')):
            hits = flagged(forms, line)
            check(f"the page's own line holds no flagged form: {line[:70]}", not hits, "; ".join(hits))

    print(f"{failures} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
