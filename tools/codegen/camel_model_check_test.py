#!/usr/bin/env python3
"""Checks that camel_model.py --check catches the slips a transcription can make.

Each case copies schema/business to a temporary folder, changes one thing and expects the check
to fail with a message naming the problem. Standard library only; run by CTest.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "camel_model.py")


def run_check(schema):
    return subprocess.run([sys.executable, GENERATOR, "--check", "--schema", schema, "--out", schema + "_out"],
                          capture_output=True, text=True)


def edit(schema, kind, name, fn):
    path = os.path.join(schema, kind, name + ".json")
    with open(path, encoding="utf-8") as f:
        item = json.load(f)
    fn(item)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(item, f)


def drop_field(key):
    return lambda r: r["fields"].__delitem__([f[0] for f in r["fields"]].index(key))


def swap_first_two(r):
    r["fields"][0], r["fields"][1] = r["fields"][1], r["fields"][0]


CASES = [
    ("a key left out", "records", "Entry", drop_field("passwordKey"), "JSON keys"),
    ("keys out of order", "records", "Audit", swap_first_two, "first key"),
    ("last key changed", "records", "VaultPermission", lambda r: r["fields"][-1].__setitem__(0, "editSession"),
     "last key"),
    ("a key twice", "records", "Group", lambda r: r["fields"].append(["name", "text", {"member": "other"}]),
     "declared twice"),
    ("writer count", "records", "User", lambda r: r["fields"][1].append({"write": "never"}), "writer emits"),
    ("unknown nested record", "records", "Vault", lambda r: r["fields"][3].__setitem__(1, "rec NoSuchRecord"),
     "unknown record"),
    ("unknown type", "records", "Log", lambda r: r["fields"][0].__setitem__(1, "list number"), "unknown type"),
    ("enumeration member dropped", "enums", "MenuIndex", lambda e: e["members"].pop(), "members"),
]


def run_cases(source, folder, cases):
    """Copies the schema for each case, applies its slip and expects the check to name it."""
    failures = []
    ok = run_check(source)
    if ok.returncode != 0:
        failures.append("the schema itself fails: " + ok.stderr)
    for title, kind, name, fn, expected in cases:
        with tempfile.TemporaryDirectory() as tmp:
            schema = os.path.join(tmp, folder)
            shutil.copytree(source, schema)
            edit(schema, kind, name, fn)
            res = run_check(schema)
            if res.returncode == 0 or expected not in res.stderr:
                failures.append(f"{title}: not caught (exit {res.returncode}, {res.stderr.strip()!r})")
    if failures:
        print("\n".join(failures), file=sys.stderr)
        sys.exit(1)
    print(f"{len(cases)} slips caught")


def main():
    run_cases(sys.argv[1], "business", CASES)


if __name__ == "__main__":
    main()
