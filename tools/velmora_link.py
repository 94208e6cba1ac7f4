"""Results links of velmora-check: finding them in text, decoding the
payload they carry, and the command that shows it (tools/decode-link.py)."""

import base64
import json
import re
import sys

import payload_schema

# A whole link as the program prints it, its data running to the next blank.
LINK = re.compile(r"https://([^/\s]*)/#scan=(\S*)")
# The data after "#scan=" in any text, with the characters of padded and
# standard Base64 taken in too, so that they are refused with a reason.
LINK_DATA = re.compile(r"#scan=([A-Za-z0-9_=+/-]*)")
BASE64URL = re.compile(r"[A-Za-z0-9_-]*")

USAGE = """Shows what a velmora-check results link holds.

    decode-link.py LINK     the link (or just its part after "#scan=")
    decode-link.py -        read it from standard input; the first link in the
                            text counts, so a program's output can be piped in

Prints the payload as indented JSON, then whether it meets
docs/payload.schema.json and, if not, why. Exit status: 0 when it meets the
schema, 1 when it does not, 2 when the link cannot be decoded."""


class LinkError(ValueError):
    """Why a link's data does not decode, as one line."""


def find_links(text):
    """Every link in the text as (host, data), in order."""
    return LINK.findall(text)


def link_data(text):
    """The data of the first link in the text; a text without "#scan=" is
    taken as the data itself."""
    found = LINK_DATA.search(text)
    return found.group(1) if found else text.strip()


def decode(data):
    """The payload's JSON text that the link data carries; raises LinkError.

    Only the form the program writes is accepted: Base64url without padding,
    in its one canonical spelling (no stray bits in the last character)."""
    if not BASE64URL.fullmatch(data):
        raise LinkError("the link data is not Base64url without padding "
                        "(only A-Z a-z 0-9 - _ may follow #scan=)")
    if len(data) % 4 == 1:
        raise LinkError("the link data is cut short (its length cannot be Base64)")
    raw = base64.urlsafe_b64decode(data + "=" * (-len(data) % 4))
    if base64.urlsafe_b64encode(raw).decode("ascii").rstrip("=") != data:
        raise LinkError("the link data is not in its one canonical Base64url form "
                        "(its last character carries stray bits)")
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError as e:
        raise LinkError(f"the payload is not UTF-8: {e}") from None


def main(argv, stdin=None):
    """The command: argv without the program's name; returns the exit status."""
    if len(argv) != 1 or argv[0] in ("-h", "--help"):
        print(USAGE, file=sys.stderr)
        return 2
    text = (stdin or sys.stdin).read() if argv[0] == "-" else argv[0]
    try:
        payload = json.loads(decode(link_data(text)))
    except ValueError as e:  # LinkError and json.JSONDecodeError alike
        print(f"cannot decode the link: {e}", file=sys.stderr)
        return 2
    print(json.dumps(payload, indent=2, ensure_ascii=False))
    if not isinstance(payload, dict):
        print("does not meet the schema: the payload is not a JSON object")
        return 1
    found = payload_schema.problems(payload)
    if found:
        print("does not meet the schema:")
        for p in found:
            print(f"  {p}")
        return 1
    print("meets the schema (docs/payload.schema.json)")
    return 0
