#!/usr/bin/env python3
"""Checks that camel_model.py --check catches the slips a transcription of the server records can make.

Each case copies schema/zorv to a temporary folder, changes one thing and expects the check to fail
with a message naming the problem. Standard library only; run by CTest.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from camel_model_check_test import drop_field, edit, run_check  # noqa: E402


def set_opts(key, opts):
    def fn(r):
        for f in r["fields"]:
            if f[0] == key:
                f[2:] = [opts]
    return fn


CASES = [
    ("a tree-node key left out", "records", "PartialConnectionModel", drop_field("customPort"), "JSON keys"),
    ("a permission flag left out", "records", "PartialConnectionPermissions", drop_field("canMove"), "JSON keys"),
    ("an enumeration without its default", "records", "PartialConnectionModel", set_opts("displayMode", {}),
     "needs its default member"),
    ("a constructor value without a reader default", "records", "ZorvPamCheckout",
     set_opts("id", {"optional": True, "ctor": "x"}), "needs a reader default"),
    ("a state record's key out of place", "records", "ConnectionStateInformationDetail",
     lambda r: r["fields"].append(r["fields"].pop(0)), "last key"),
]


def main():
    source = sys.argv[1]
    failures = []
    ok = run_check(source)
    if ok.returncode != 0:
        failures.append("the schema itself fails: " + ok.stderr)
    for title, kind, name, fn, expected in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            schema = os.path.join(tmp, "zorv")
            shutil.copytree(source, schema)
            edit(schema, kind, name, fn)
            res = run_check(schema)
            if res.returncode == 0 or expected not in res.stderr:
                failures.append(f"{title}: not caught (exit {res.returncode}, {res.stderr.strip()!r})")
    if failures:
        print("\n".join(failures), file=sys.stderr)
        sys.exit(1)
    print(f"{len(CASES)} slips caught")


if __name__ == "__main__":
    main()
