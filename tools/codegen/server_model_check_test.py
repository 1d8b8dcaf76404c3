#!/usr/bin/env python3
"""Checks that camel_model.py --check catches the slips a transcription of the server records can make.

Each case copies schema/zorv to a temporary folder, changes one thing and expects the check to fail
with a message naming the problem. Standard library only; run by CTest.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from camel_model_check_test import drop_field, run_cases  # noqa: E402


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
    ("a stored-node default apart from the tree node's", "records", "PartialConnectionModelCollection",
     set_opts("displayMode", {"default": "Default"}), "differ from PartialConnectionModel"),
    ("a stored-node key the tree node lacks", "records", "PartialConnectionModelCollection",
     lambda r: r["fields"].insert(3, ["connexion", "text"]), "not there: connexion"),
    ("a state record's key out of place", "records", "ConnectionStateInformationDetail",
     lambda r: r["fields"].append(r["fields"].pop(0)), "last key"),
]


def main():
    run_cases(sys.argv[1], "zorv", CASES)


if __name__ == "__main__":
    main()
