#!/usr/bin/env python3
"""Shows what a velmora-check results link holds.

    decode-link.py LINK     the link (or just its part after "#scan=")
    decode-link.py -        read it from standard input; the first link in the
                            text counts, so a program's output can be piped in

Prints the payload as indented JSON, then whether it meets
docs/payload.schema.json and, if not, why. Exit status: 0 when it meets the
schema, 1 when it does not, 2 when the link cannot be decoded.
"""

import base64
import binascii
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import payload_schema  # noqa: E402

LINK = re.compile(r"#scan=([A-Za-z0-9_=+/-]*)")


def encoded_part(text):
    m = LINK.search(text)
    if m:
        return m.group(1)
    return text.strip()


def decode(encoded):
    """The payload's JSON text, or raises ValueError with the reason."""
    if not re.fullmatch(r"[A-Za-z0-9_-]*", encoded):
        raise ValueError("the link data is not Base64url without padding "
                         "(only A-Z a-z 0-9 - _ may follow #scan=)")
    if len(encoded) % 4 == 1:
        raise ValueError("the link data is cut short (its length cannot be Base64)")
    try:
        data = base64.urlsafe_b64decode(encoded + "=" * (-len(encoded) % 4))
    except binascii.Error as e:
        raise ValueError(f"the link data is not Base64url: {e}") from None
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise ValueError(f"the payload is not UTF-8: {e}") from None


def main(argv):
    if len(argv) != 1 or argv[0] in ("-h", "--help"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    text = sys.stdin.read() if argv[0] == "-" else argv[0]
    try:
        payload = json.loads(decode(encoded_part(text)))
    except ValueError as e:  # json.JSONDecodeError is a ValueError too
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


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
