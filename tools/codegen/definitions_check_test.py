#!/usr/bin/env python3
"""Each slip in the sensitive-path data must fail the generator's check.

  definitions_check_test.py SCHEMA_DIR CONNECTION_DIR
"""

import copy
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
COUNTRIES = [""]  # the text of countries.tsv the next check writes


def run_check(data, connection, dropdowns):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "safe_paths.json"), "w", encoding="utf-8") as f:
            json.dump(data, f)
        with open(os.path.join(d, "dropdowns.json"), "w", encoding="utf-8") as f:
            json.dump(dropdowns, f)
        with open(os.path.join(d, "countries.tsv"), "w", encoding="utf-8") as f:
            f.write(COUNTRIES[0])
        r = subprocess.run([sys.executable, os.path.join(HERE, "definitions.py"), "--check", "--schema", d,
                            "--out", d, "--connection", connection], capture_output=True, text=True)
        return r.returncode, r.stderr


def main():
    schema, connection = sys.argv[1], sys.argv[2]
    with open(os.path.join(schema, "safe_paths.json"), encoding="utf-8") as f:
        base = json.load(f)
    with open(os.path.join(schema, "dropdowns.json"), encoding="utf-8") as f:
        lists = json.load(f)
    with open(os.path.join(schema, "countries.tsv"), encoding="utf-8") as f:
        countries = f.read()
    COUNTRIES[0] = countries
    rc, err = run_check(base, connection, lists)
    if rc != 0:
        print("the committed data fails:", err)
        return 1

    def group(d, table, name):
        return next(g for g in d[table] if g["group"] == name)

    slips = {}
    d = copy.deepcopy(base)
    group(d, "password", "Web")["paths"].append("SafePassword")
    group(d, "password", "Web")["count"] += 1
    d["expect"]["password"] += 1
    d["expect"]["map"] += 1
    slips["duplicate path"] = d
    d = copy.deepcopy(base)
    group(d, "password", "Web")["count"] += 1
    slips["group count"] = d
    d = copy.deepcopy(base)
    d["expect"]["sensitive"] -= 1
    slips["table count"] = d
    d = copy.deepcopy(base)
    group(d, "password", "Web")["paths"][0] = "SafePasword"
    slips["unknown member"] = d
    d = copy.deepcopy(base)
    group(d, "sensitive", "Aws")["paths"][0] = "SafeQuickConnectPrivateKeyData[*]"
    slips["wildcard on no list"] = d
    d = copy.deepcopy(base)
    d["notInModel"]["paths"].append("$.Web.SafePassword")
    slips["modelled path listed as outside the model"] = d
    d = copy.deepcopy(base)
    d["specialCases"].append(["DataEntry.Nothing", "DataEntry.Other"])
    slips["special case outside the table"] = d
    failed = [name for name, data in slips.items() if run_check(data, connection, lists)[0] == 0]

    def first_list(d, op):
        return next(x for x in d["lists"] if x["op"] == op)

    list_slips = {}
    d = copy.deepcopy(lists)
    first_list(d, "getOTPHashAlgorithmDropdown")["rows"][0][1] = "MD5"
    list_slips["unknown enumeration member"] = d
    d = copy.deepcopy(lists)
    first_list(d, "getOTPHashAlgorithmDropdown")["rows"].append(["again", "SHA1"])
    list_slips["a value twice"] = d
    d = copy.deepcopy(lists)
    first_list(d, "getOTPHashAlgorithmDropdown")["enum"] = "NoSuchEnum"
    list_slips["unknown enumeration"] = d
    d = copy.deepcopy(lists)
    d["lists"].append(copy.deepcopy(d["lists"][0]))
    list_slips["a list twice"] = d
    failed += [name for name, data in list_slips.items() if run_check(base, connection, data)[0] == 0]
    lines = countries.splitlines()
    country_slips = {
        "a row missing": "\n".join(l for l in lines if not l.startswith("ZW")),
        "rest out of order": "\n".join(lines[:7] + [lines[8], lines[7]] + lines[9:]),
        "a code twice": countries.replace("ZW\tZimbabwe", "ZM\tZimbabwe"),
        "a name with a comma": countries.replace("Korea Republic Of", "Korea, Republic Of"),
    }
    for name, text in country_slips.items():
        COUNTRIES[0] = text
        if run_check(base, connection, lists)[0] == 0:
            failed.append(name)
    COUNTRIES[0] = countries
    if failed:
        print("not caught:", failed)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
