#!/usr/bin/env python3
"""Expands schema/definitions/safe_paths.json into the sensitive-path tables of `Definitions`.

The data file lists the protected JSON paths of the connection model by group (first member);
groups that copy another group ("copyOf", "then") are expanded here. The build fails when a count,
the order, a duplicate or a path does not hold: every path must name members that the
connection-model schema (schema/connection) declares, and a "[*]" segment must name a list.
Records that the connection schema does not hold yet are not followed.

  definitions.py --schema DIR --out DIR [--connection DIR] [--list-outputs | --check]
"""

import argparse
import glob
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from codegen_common import fail, write_if_changed  # noqa: E402

OUTPUTS = ["definitions_tables.h", "definitions_tables.cpp", "dropdown_helpers.h", "dropdown_helpers.cpp",
           "country_table.h", "country_table.cpp"]
LEADING_COUNTRIES = ["US", "DE", "NL", "CA", "GB"]
COUNTRY_COUNT = 246


def expand(data):
    """The password table (with "$.") and the sensitive table, in order, each group checked."""
    errors = []
    by_group = {}
    password = []
    for g in data["password"]:
        name = g["group"]
        if "copyOf" in g:
            rel = list(by_group.get(g["copyOf"], []))
            if not rel:
                errors.append(f"password group {name}: copies unknown group {g['copyOf']}")
        else:
            rel = list(g.get("paths", []))
        if "then" in g:
            src = by_group.get(g["then"]["copyOf"], [])
            rel += [g["then"]["under"] + "." + p for p in src]
        if len(rel) != g["count"]:
            errors.append(f"password group {name}: {len(rel)} paths, expected {g['count']}")
        by_group[name] = rel
        password += [f"$.{name}.{p}" for p in rel]
    sensitive = []
    for g in data["sensitive"]:
        rel = g["paths"]
        if len(rel) != g["count"]:
            errors.append(f"sensitive group {g['group']}: {len(rel)} paths, expected {g['count']}")
        sensitive += [f"{g['group']}.{p}" for p in rel]
    expect = data["expect"]
    if len(password) != expect["password"]:
        errors.append(f"password table: {len(password)} paths, expected {expect['password']}")
    if len(sensitive) != expect["sensitive"]:
        errors.append(f"sensitive table: {len(sensitive)} paths, expected {expect['sensitive']}")
    for table, name in ((password, "password"), (sensitive, "sensitive")):
        seen = set()
        for p in table:
            if p in seen:
                errors.append(f"{name} table: {p} occurs twice")
            seen.add(p)
    both = set(password) & set(sensitive)
    if both:
        errors.append(f"in both tables: {sorted(both)}")
    if len(password) + len(sensitive) != expect["map"]:
        errors.append(f"map: {len(password) + len(sensitive)} rows, expected {expect['map']}")
    specials = [row[0] for row in data["specialCases"]]
    for s in specials:
        if s not in sensitive:
            errors.append(f"special case {s} is no sensitive path")
    return password, sensitive, errors


def load_records(connection_dir):
    records = {}
    for path in glob.glob(os.path.join(connection_dir, "records", "*.json")):
        with open(path, encoding="utf-8") as f:
            r = json.load(f)
        records[r["record"]] = r
    return records


def fields_of(records, name):
    out = {}
    r = records[name]
    if "base" in r and r["base"] in records:
        out.update(fields_of(records, r["base"]))
    for f in r["fields"]:
        out[f[0]] = f[1]
    return out


def check_paths(paths, records):
    """Messages for paths that leave the declared members; unknown records stop the walk."""
    errors = []
    if "Connection" not in records:
        return errors
    for path in paths:
        segments = (path[2:] if path.startswith("$.") else path).split(".")
        record = "Connection"
        for i, seg in enumerate(segments):
            if record not in records:
                break
            wildcard = seg.endswith("[*]")
            member = seg[:-3] if wildcard else seg
            fields = fields_of(records, record)
            if member not in fields:
                errors.append(f"{path}: {record} has no member {member}")
                break
            words = fields[member].split()
            if wildcard and words[0] != "list":
                errors.append(f"{path}: {record}.{member} is no list")
                break
            if words[0] == "list":
                words = words[1:]
            last = i == len(segments) - 1
            if words[0] == "rec":
                record = words[1]
            elif not last:
                errors.append(f"{path}: {record}.{member} holds no record")
                break
            elif words[0] != "text":
                errors.append(f"{path}: {record}.{member} is {fields[member]}, not text")
    return errors


def load_enums(connection_dir):
    enums = {}
    for path in glob.glob(os.path.join(connection_dir, "enums", "*.json")):
        with open(path, encoding="utf-8") as f:
            for e in json.load(f):
                members = e.get("members") or [c[0] for c in e["codes"]]
                enums[e["enum"]] = members
    return enums


def dropdown_rows(lists, enums):
    """(label, value) rows per list, values resolved; messages for rows that do not resolve."""
    errors = []
    seen = set()
    resolved = []
    for lst in lists:
        key = (lst["helper"], lst["op"])
        if key in seen:
            errors.append(f"{lst['helper']}.{lst['op']} is listed twice")
        seen.add(key)
        rows = []
        members = enums.get(lst.get("enum")) if "enum" in lst else None
        if "enum" in lst and members is None:
            errors.append(f"{lst['helper']}.{lst['op']}: no enumeration {lst['enum']}")
            continue
        for label, member in lst["rows"]:
            if member.startswith("="):
                rows.append((label, member[1:]))
            elif members is None:
                errors.append(f"{lst['helper']}.{lst['op']}: row {label} names {member} without an enumeration")
            elif member not in members:
                errors.append(f"{lst['helper']}.{lst['op']}: {lst['enum']} has no member {member}")
            else:
                value = member if lst.get("values") == "names" else str(members.index(member))
                rows.append((label, value))
        values = [v for _, v in rows]
        if lst.get("values") == "positions" and values != [str(i) for i in range(len(values))]:
            errors.append(f"{lst['helper']}.{lst['op']}: values must be the row positions")
        if len(set(values)) != len(values):
            errors.append(f"{lst['helper']}.{lst['op']}: a value occurs twice")
        resolved.append((lst, rows))
    return resolved, errors


def render_dropdowns(resolved, extended):
    helpers = {}
    for lst, rows in resolved:
        helpers.setdefault(lst["helper"], []).append((lst, rows))
    h = [
        "// Generated from schema/definitions by tools/codegen/definitions.py; do not edit.",
        "#pragma once",
        "",
        '#include "model/business/cloud_enums.h"',
        "",
        "#include <QList>",
        "",
        "// Helpers that add operations of their own derive from their Lists struct by hand.",
        "namespace strovane {",
        "",
    ]
    c = [
        "// Generated from schema/definitions by tools/codegen/definitions.py; do not edit.",
        '#include "services/general/definitions/generated/dropdown_helpers.h"',
        "",
        "#include <cstddef>",
        "",
        "namespace strovane {",
        "",
        "namespace {",
        "",
        "struct Row {",
        "    const char* label;",
        "    const char* value;",
        "};",
        "",
        "template <std::size_t N> QList<biz::DropdownValue> build(const Row (&rows)[N]) {",
        "    QList<biz::DropdownValue> out;",
        "    out.reserve(N);",
        "    for (const Row& r : rows)",
        "        out.append(biz::DropdownValue{QString::fromUtf8(r.label), QString::fromUtf8(r.value)});",
        "    return out;",
        "}",
        "",
        "} // namespace",
        "",
    ]
    for helper in sorted(helpers):
        h.append(f"struct {helper}Lists {{")
        for lst, rows in helpers[helper]:
            op = lst["op"]
            if lst.get("shared"):
                h.append(f"    // Built once; every reader shares it.")
                h.append(f"    static const QList<biz::DropdownValue>& {op}();")
            else:
                h.append(f"    static QList<biz::DropdownValue> {op}();")
            table = ", ".join(f"{{{cpp_string(l)}, {cpp_string(v)}}}" for l, v in rows)
            c.append(f"namespace {{ const Row k_{helper}_{op}[] = {{{table}}}; }}")
            if lst.get("shared"):
                c.append(f"const QList<biz::DropdownValue>& {helper}Lists::{op}() {{")
                c.append(f"    static const QList<biz::DropdownValue> list = build(k_{helper}_{op});")
                c.append("    return list;")
                c.append("}")
            else:
                c.append(f"QList<biz::DropdownValue> {helper}Lists::{op}() {{ return build(k_{helper}_{op}); }}")
        h.append("};")
        if helper not in extended:
            h.append(f"using {helper} = {helper}Lists;")
        h.append("")
    h += ["} // namespace strovane", ""]
    c += ["", "} // namespace strovane", ""]
    return "\n".join(h), "\n".join(c)


def load_countries(schema_dir):
    """(code, name) rows and messages for rows that break the table's rules."""
    rows, errors = [], []
    with open(os.path.join(schema_dir, "countries.tsv"), encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) != 2 or len(cells[0]) != 2 or not cells[0].isupper() or not cells[1]:
                errors.append(f"countries.tsv line {n}: expected an upper-case code, a tab and a name")
                continue
            if any(ch in cells[1] for ch in ",'()"):
                errors.append(f"countries.tsv line {n}: names carry no commas, apostrophes or parentheses")
            rows.append((cells[0], cells[1]))
    if len(rows) != COUNTRY_COUNT:
        errors.append(f"countries.tsv: {len(rows)} rows, expected {COUNTRY_COUNT}")
    codes = [c for c, _ in rows]
    names = [nm for _, nm in rows]
    if len(set(codes)) != len(codes) or len(set(names)) != len(names):
        errors.append("countries.tsv: a code or a name occurs twice")
    if codes[:5] != LEADING_COUNTRIES:
        errors.append(f"countries.tsv: the first rows must be {LEADING_COUNTRIES}")
    rest = names[5:]
    if rest != sorted(rest):
        errors.append("countries.tsv: the rows after the first five must be in name order")
    return rows, errors


def render_countries(rows):
    h = "\n".join([
        "// Generated from schema/definitions by tools/codegen/definitions.py; do not edit.",
        "#pragma once",
        "",
        "namespace strovane::definitions_data {",
        "",
        f"inline constexpr int kCountryCount = {len(rows)};",
        "extern const char* const kCountries[kCountryCount][2];",
        "",
        "} // namespace strovane::definitions_data",
        "",
    ])
    c = [
        "// Generated from schema/definitions by tools/codegen/definitions.py; do not edit.",
        '#include "services/general/definitions/generated/country_table.h"',
        "",
        "namespace strovane::definitions_data {",
        "",
        "const char* const kCountries[kCountryCount][2] = {",
    ]
    c += [f"    {{{cpp_string(code)}, {cpp_string(name)}}}," for code, name in rows]
    c += ["};", "", "} // namespace strovane::definitions_data", ""]
    return h, "\n".join(c)


def cpp_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def render(data, password, sensitive):
    h = [
        "// Generated from schema/definitions by tools/codegen/definitions.py; do not edit.",
        "#pragma once",
        "",
        "namespace strovane::definitions_data {",
        "",
        f"inline constexpr int kSafePasswordPathCount = {len(password)};",
        f"inline constexpr int kSafeSensitivePathCount = {len(sensitive)};",
        f"inline constexpr int kSpecialCaseCount = {len(data['specialCases'])};",
        "extern const char* const kSafePasswordPaths[kSafePasswordPathCount];",
        "extern const char* const kSafeSensitivePaths[kSafeSensitivePathCount];",
        "extern const char* const kSpecialCases[kSpecialCaseCount][2];",
        "",
        "} // namespace strovane::definitions_data",
        "",
    ]
    c = [
        "// Generated from schema/definitions by tools/codegen/definitions.py; do not edit.",
        '#include "services/general/definitions/generated/definitions_tables.h"',
        "",
        "namespace strovane::definitions_data {",
        "",
        "const char* const kSafePasswordPaths[kSafePasswordPathCount] = {",
    ]
    c += [f"    {cpp_string(p)}," for p in password]
    c += ["};", "", "const char* const kSafeSensitivePaths[kSafeSensitivePathCount] = {"]
    c += [f"    {cpp_string(p)}," for p in sensitive]
    c += ["};", "", "const char* const kSpecialCases[kSpecialCaseCount][2] = {"]
    c += [f"    {{{cpp_string(a)}, {cpp_string(b)}}}," for a, b in data["specialCases"]]
    c += ["};", "", "} // namespace strovane::definitions_data", ""]
    return "\n".join(h), "\n".join(c)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--schema", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--connection", help="connection-model schema folder to check the paths against")
    parser.add_argument("--list-outputs", action="store_true")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    if args.list_outputs:
        print("\n".join(OUTPUTS))
        return
    with open(os.path.join(args.schema, "safe_paths.json"), encoding="utf-8") as f:
        data = json.load(f)
    password, sensitive, errors = expand(data)
    with open(os.path.join(args.schema, "dropdowns.json"), encoding="utf-8") as f:
        dropdowns = json.load(f)
    resolved = []
    if args.connection:
        resolved, dropdown_errors = dropdown_rows(dropdowns["lists"], load_enums(args.connection))
        errors += dropdown_errors
    else:
        errors.append("the drop-down lists need --connection for their enumerations")
    if args.connection:
        records = load_records(args.connection)
        allowed = set(data.get("notInModel", {}).get("paths", []))
        unknown = [p for p in allowed if p not in password and p not in sensitive]
        errors += [f"notInModel: {p} is in neither table" for p in unknown]
        failing = {e.split(": ")[0]: e for e in check_paths(password + sensitive, records)}
        errors += [e for p, e in failing.items() if p not in allowed]
        errors += [f"{p}: the connection model declares it now; drop it from notInModel"
                   for p in sorted(allowed - set(failing)) if p not in unknown]
    countries, country_errors = load_countries(args.schema)
    errors += country_errors
    if errors:
        fail("schema/definitions: " + "\n  ".join([""] + errors))
    if args.check:
        return
    h, c = render(data, password, sensitive)
    write_if_changed(os.path.join(args.out, OUTPUTS[0]), h)
    write_if_changed(os.path.join(args.out, OUTPUTS[1]), c)
    dh, dc = render_dropdowns(resolved, set(dropdowns.get("extendedHelpers", [])))
    write_if_changed(os.path.join(args.out, OUTPUTS[2]), dh)
    write_if_changed(os.path.join(args.out, OUTPUTS[3]), dc)
    ch, cc = render_countries(countries)
    write_if_changed(os.path.join(args.out, OUTPUTS[4]), ch)
    write_if_changed(os.path.join(args.out, OUTPUTS[5]), cc)


if __name__ == "__main__":
    main()
