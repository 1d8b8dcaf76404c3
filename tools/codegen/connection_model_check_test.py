#!/usr/bin/env python3
"""Checks that connection_model.py --check catches the slips a transcription can make.

Each case copies schema/connection to a temporary folder, changes one thing and expects the
check to fail with a message naming the problem. Standard library only; run by CTest.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "connection_model.py")


def run_check(schema):
    return subprocess.run([sys.executable, GENERATOR, "--check", "--schema", schema, "--out", schema + "_out"],
                          capture_output=True, text=True)


def edit_record(schema, name, fn):
    path = os.path.join(schema, "records", name + ".json")
    with open(path, encoding="utf-8") as f:
        r = json.load(f)
    fn(r)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(r, f)


def edit_enums(schema, group, fn):
    path = os.path.join(schema, "enums", f"enums_{group}.json")
    with open(path, encoding="utf-8") as f:
        lst = json.load(f)
    fn({e["enum"]: e for e in lst})
    with open(path, "w", encoding="utf-8") as f:
        json.dump(lst, f)


def drop_row(r):
    del r["fields"][3]


def swap_rows(r):
    r["fields"][1], r["fields"][2] = r["fields"][2], r["fields"][1]


def duplicate_row(r):
    r["fields"].append(r["fields"][0])
    r["expect"]["keys"] += 1
    r["expect"]["last"] = r["fields"][-1][0]


def unknown_enum(r):
    r["fields"][0][1] = "enum NoSuchEnumeration"


def lower_key(r):
    r["fields"][0][0] = "codeSize"


CASES = [
    ("a dropped row", lambda s: edit_record(s, "AwsConnection", drop_row), "own keys, expected"),
    ("rows out of order", lambda s: edit_record(s, "AwsConnection", swap_rows), "alphabetical"),
    ("a key twice", lambda s: edit_record(s, "ConnectionOTP", duplicate_row), "duplicate keys"),
    ("an unknown enumeration", lambda s: edit_record(s, "ConnectionOTP", unknown_enum), "unknown enumeration"),
    ("a code list of an unknown enumeration",
     lambda s: edit_record(s, "PamCheckInActionInfo", lambda r: r["fields"][0].__setitem__(1, "list enum NoSuchEnumeration")),
     "unknown enumeration"),
    ("a code list without its enumeration",
     lambda s: edit_record(s, "PamCheckInActionInfo", lambda r: r["fields"][0].__setitem__(1, "list enum")),
     "unknown type"),
    ("a key not starting with a capital", lambda s: edit_record(s, "ConnectionOTP", lower_key), "capital"),
    ("a redeclared key missing from the base",
     lambda s: edit_record(s, "CitrixConnection", lambda r: r["fields"][0].append({"redeclares": True})),
     "has no such key"),
    ("a written key count off", lambda s: edit_record(s, "Connection", lambda r: r["expect"].update(jsonKeys=534)),
     "writes 535 keys"),
    ("rows out of order inside a key group",
     lambda s: edit_record(s, "CredentialsConnection", swap_rows), "group General is not in case-insensitive"),
    ("a key group size off",
     lambda s: edit_record(s, "DataEntryConnection", lambda r: r["groups"][0].__setitem__(1, 2)), "groups hold"),
    ("a type miscounted",
     lambda s: edit_record(s, "CredentialsConnection", lambda r: r["fields"][0].__setitem__(1, "bool")),
     "fields of type text, expected 404"),
    ("a key group without its list",
     lambda s: edit_record(s, "DataEntryConnection", lambda r: r.pop("groups")), "needs a \"groups\" list"),
    ("a variant's own IsEmpty not marked as declared again",
     lambda s: edit_record(s, "TerminalConnectionMac", lambda r: r["fields"][-1].pop()), "mark it redeclares"),
    ("IsEmpty not last", lambda s: edit_record(s, "TerminalConnection", lambda r: r["fields"].reverse()),
     "alphabetical with IsEmpty last"),
    ("a terminal type miscounted",
     lambda s: edit_record(s, "TerminalConnection", lambda r: r["fields"][1].__setitem__(1, "bool")),
     "fields of type text, expected 108"),
    ("a subclass without keys of its own counted off",
     lambda s: edit_record(s, "VPNConnectionMac", lambda r: r["expect"].update(jsonKeys=178)), "writes 179 keys"),
    ("a search naming a key the record lacks",
     lambda s: edit_record(s, "WebConnection", lambda r: r["search"].append("Url")), "search names unknown key Url"),
    ("a flag in a search list",
     lambda s: edit_record(s, "WebConnection", lambda r: r["search"].append("AutoSubmit")), "not a text-like"),
    ("a record named but not defined",
     lambda s: os.remove(os.path.join(s, "records", "PasswordListItem.json")), "unknown record PasswordListItem"),
    ("a view leaving out an inherited text",
     lambda s: edit_record(s, "MRUConnection", lambda r: r["resolve"]["exclude"].append("Name")),
     "leaves out Name, which is no key of its own"),
    ("a view leaving out a key that is no text",
     lambda s: edit_record(s, "ContactLinkItem", lambda r: r["resolve"]["exclude"].append("UnknownProperties")),
     "leaves out UnknownProperties, which is no text"),
    ("a view's text count off",
     lambda s: edit_record(s, "CmdConnection", lambda r: r["resolve"].update(texts=26)),
     "its view carries 27 texts, resolve states 26"),
    ("a view's left-out key dropped",
     lambda s: edit_record(s, "PamCustomProperty", lambda r: r["resolve"]["exclude"].clear()),
     "its view carries 2 texts, resolve states 1"),
    ("a view carrying a record that states no view",
     lambda s: edit_record(s, "ParameterData", lambda r: r.pop("resolve")),
     "CustomParameters: its view carries ExtraParametersData, but ParameterData states no view"),
    ("the whole connection's view left unstated while a jump command carries one",
     lambda s: edit_record(s, "Connection", lambda r: r.pop("resolve")),
     "JumpCommand: its view carries ParentConnection, but Connection states no view"),
    ("a missing enumeration member",
     lambda s: edit_enums(s, "a_c", lambda e: e["ColorMode"]["members"].pop()), "members, expected"),
    ("own codes on an indexed enumeration",
     lambda s: edit_enums(s, "a_c", lambda e: e["ColorMode"].update(codes=[["Custom", 0], ["Inherited", 5]])),
     "codes of its own"),
]


def main():
    schema_src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "schema", "connection")
    ok = run_check(schema_src)
    failures = 0
    if ok.returncode != 0:
        print("the committed schema fails its own check:\n" + ok.stderr)
        failures += 1
    for title, mutate, expected in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            schema = os.path.join(tmp, "connection")
            shutil.copytree(schema_src, schema)
            mutate(schema)
            res = run_check(schema)
            if res.returncode == 0 or expected not in res.stderr:
                print(f"FAIL {title}: rc={res.returncode}, wanted '{expected}' in:\n{res.stderr}")
                failures += 1
    print(f"{len(CASES) + 1 - failures} passed, {failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
