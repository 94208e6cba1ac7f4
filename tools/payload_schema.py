#!/usr/bin/env python3
"""Checks payloads against docs/payload.schema.json.

    payload_schema.py FILE...   each FILE holds one payload, or one per line
                                when its name ends in .jsonl

Prints each payload that does not meet the schema with its problems and
exits with status 1 when there was one. Beyond the JSON Schema keywords it
checks the schema's own keywords wherever a member carries one, walking the
schema's "properties", "items" and branches (allOf; oneOf and anyOf by the
value's "type") beside the payload:
  "maxBytes"           UTF-8 bytes of a text, each U+FFFD counted as one
                       byte, since a character cut at the limit arrives as
                       one U+FFFD per byte;
  "maxYearAfterCheck"  a year at most that many years after the year of "t";
  "maxEach"            a sum over entries of at most that much each: at most
                       maxEach times the block's "n" (the number of entries,
                       written when more than one; 1 when absent).
An own keyword anywhere else in the schema (where the walk does not go) is
refused when the schema is loaded, so that none goes unchecked.
"""

import json
import os
import re
import sys

import jsonschema

SCHEMA_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs",
                           "payload.schema.json")

OWN_KEYWORDS = ("maxBytes", "maxYearAfterCheck", "maxEach")


def text_bytes(text):
    return len(text.replace("\ufffd", "x").encode("utf-8", errors="surrogatepass"))


def _is_whole(value):
    return isinstance(value, int) and not isinstance(value, bool)


def _own_keyword_problems(schema, instance, where, root, parent):
    """The own keywords of one schema node, held to the value it describes."""
    if "maxBytes" in schema and isinstance(instance, str):
        limit = schema["maxBytes"]
        if text_bytes(instance) > limit:
            yield f"{where}: {instance!r} is longer than {limit} bytes"
    if "maxYearAfterCheck" in schema and _is_whole(instance):
        m = re.match(r"^([0-9]{4})-", root.get("t", "") if isinstance(root.get("t"), str) else "")
        if m:  # a "t" of another form is refused by its pattern
            year, limit = int(m.group(1)), schema["maxYearAfterCheck"]
            if instance > year + limit:
                yield f"{where}: {instance} is more than {limit} years after the check ({year})"
    if "maxEach" in schema and _is_whole(instance):
        entries = parent.get("n", 1) if isinstance(parent, dict) else 1
        if _is_whole(entries) and instance > schema["maxEach"] * max(entries, 1):
            yield (f"{where}: {instance} is more than {schema['maxEach']} for each of "
                   f"{entries} entr{'y' if entries == 1 else 'ies'}")


_TYPES = {"null": type(None), "boolean": bool, "object": dict, "array": list, "string": str}


def _has_type(instance, name):
    if isinstance(name, list):
        return any(_has_type(instance, n) for n in name)
    if name == "integer":
        return _is_whole(instance)
    if name == "number":
        return isinstance(instance, (int, float)) and not isinstance(instance, bool)
    return isinstance(instance, _TYPES.get(name, ()))


def _branches(schema, instance):
    """The subschemas of allOf, and those of oneOf and anyOf whose "type"
    the value has (a list is "null" or an array)."""
    yield from schema.get("allOf", [])
    for sub in schema.get("oneOf", []) + schema.get("anyOf", []):
        if "type" not in sub or _has_type(instance, sub["type"]):
            yield sub


def _walk(schema, instance, path, root, parent=None):
    where = "/".join(str(p) for p in path) or "(top)"
    yield from _own_keyword_problems(schema, instance, where, root, parent)
    for sub in _branches(schema, instance):
        yield from _walk(sub, instance, path, root, parent)
    if isinstance(instance, dict):
        for key, sub in schema.get("properties", {}).items():
            if key in instance:
                yield from _walk(sub, instance[key], path + [key], root, instance)
    if isinstance(instance, list) and isinstance(schema.get("items"), dict):
        for i, entry in enumerate(instance):
            yield from _walk(schema["items"], entry, path + [i], root, instance)


def _places(node, path, walked):
    """The places of the own keywords: every one (walked False) or those the
    walk reaches (walked True)."""
    found = []
    if isinstance(node, dict):
        found += [(tuple(path), k) for k in OWN_KEYWORDS if k in node]
        for key, sub in node.items():
            if walked and key == "properties" and isinstance(sub, dict):
                for name, member in sub.items():
                    found += _places(member, path + ["properties", name], walked)
            elif walked and key == "items":
                found += _places(sub, path + ["items"], walked)
            elif walked and key in ("allOf", "oneOf", "anyOf"):
                for i, branch in enumerate(sub):
                    found += _places(branch, path + [key, i], walked)
            elif not walked:
                found += _places(sub, path + [key], walked)
    elif isinstance(node, list) and not walked:
        for i, sub in enumerate(node):
            found += _places(sub, path + [i], walked)
    return found


def check_own_keywords_reachable(schema):
    unreached = sorted(set(_places(schema, [], False)) - set(_places(schema, [], True)))
    if unreached:
        raise ValueError("own keywords where the checker does not look: " +
                         ", ".join("/".join(map(str, p)) + " " + k for p, k in unreached))


def load_schema():
    with open(SCHEMA_PATH, encoding="utf-8") as f:
        return json.load(f)


def make_validator(schema=None):
    schema = schema if schema is not None else load_schema()
    base = jsonschema.Draft202012Validator
    base.check_schema(schema)
    check_own_keywords_reachable(schema)
    return base(schema, format_checker=base.FORMAT_CHECKER)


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
    if isinstance(payload, dict):
        found += _walk(validator.schema, payload, [], payload)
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
