#!/usr/bin/env python3
"""Checks payloads against docs/payload.schema.json.

    payload_schema.py FILE...   each FILE holds one payload, or one per line
                                when its name ends in .jsonl

Prints each payload that does not meet the schema with its problems and
exits with status 1 when there was one. Beyond the JSON Schema keywords it
checks the schema's own keywords: "maxBytes" (UTF-8 bytes of a text, each
U+FFFD counted as one byte, since a character cut at the limit arrives as
one U+FFFD per byte) and "maxYearAfterCheck" (a year at most that many years
after the year of "t"). "maxEach" (the bound of each processor's share of a
sum) is an annotation that no payload can be checked against.
"""

import json
import os
import sys

import jsonschema

SCHEMA_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs",
                           "payload.schema.json")


def text_bytes(text):
    return len(text.replace("\ufffd", "x").encode("utf-8", errors="surrogatepass"))


def _max_bytes(validator, limit, instance, schema):
    if validator.is_type(instance, "string") and text_bytes(instance) > limit:
        yield jsonschema.ValidationError(f"{instance!r} is longer than {limit} bytes")


def _max_year_after_check(validator, years, instance, schema):
    # The year of "t" is not known here; problems() checks it. The keyword
    # is accepted so that the validator does not treat it as unknown.
    return iter(())


def load_schema():
    with open(SCHEMA_PATH, encoding="utf-8") as f:
        return json.load(f)


def make_validator(schema=None):
    schema = schema if schema is not None else load_schema()
    base = jsonschema.Draft202012Validator
    base.check_schema(schema)
    cls = jsonschema.validators.extend(base, {"maxBytes": _max_bytes,
                                              "maxYearAfterCheck": _max_year_after_check})
    return cls(schema, format_checker=base.FORMAT_CHECKER)


_VALIDATOR = None


def problems(payload, validator=None):
    """The reasons the payload does not meet the schema; empty when it does."""
    global _VALIDATOR
    if validator is None:
        if _VALIDATOR is None:
            _VALIDATOR = make_validator()
        validator = _VALIDATOR
    found = []
    for e in sorted(validator.iter_errors(payload), key=lambda e: list(e.absolute_path)):
        where = "/".join(str(p) for p in e.absolute_path) or "(top)"
        found.append(f"{where}: {e.message}")
    if not found and isinstance(payload.get("m"), dict) and "biosYear" in payload["m"]:
        limit = (validator.schema["properties"]["m"]["properties"]["biosYear"]
                 ["maxYearAfterCheck"])
        year = int(payload["t"][:4])
        if payload["m"]["biosYear"] > year + limit:
            found.append(f"m/biosYear: {payload['m']['biosYear']} is more than "
                         f"{limit} years after the check ({year})")
    return found


def _payloads(path):
    with open(path, encoding="utf-8") as f:
        if path.endswith(".jsonl"):
            for n, line in enumerate(f, 1):
                if line.strip():
                    yield f"{path}:{n}", line
        else:
            yield path, f.read()


def main(argv):
    if not argv or argv[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 2
    bad = total = 0
    for path in argv:
        for where, text in _payloads(path):
            total += 1
            try:
                found = problems(json.loads(text))
            except json.JSONDecodeError as e:
                found = [f"not JSON: {e}"]
            if found:
                bad += 1
                print(f"{where}: does not meet the schema")
                for p in found:
                    print(f"  {p}")
    print(f"{total - bad} of {total} payloads meet the schema")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
