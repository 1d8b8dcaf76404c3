#!/usr/bin/env python3
"""Generates the connection model (records, enumerations, code tables) from schema/connection/.

Schema layout:
  records/<Record>.json  one record: layout, base, key order, expected counts, fields in declaration order
  enums/*.json           lists of enumerations: members in order, or explicit [member, code] pairs

--check verifies the schema files against the counts, first and last keys and order rules they state
and writes nothing.
"""

import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import codegen_common  # noqa: E402
from connection_model_schema import load_schema, member_name, snake  # noqa: E402

OUT_PREFIX = "model/connection/generated"

CXX_TYPES = {
    "text": ("std::optional<QString>", "Text", "fieldText", "setFieldText"),
    "bool": ("std::optional<bool>", "Bool", "fieldBool", "setFieldBool"),
    "int": ("std::optional<qint64>", "Int", "fieldInt", "setFieldInt"),
    "real": ("std::optional<double>", "Real", "fieldReal", "setFieldReal"),
    "datetime": ("std::optional<DateTime>", "DateTime", "fieldDateTime", "setFieldDateTime"),
    "any": ("std::optional<RawJson>", "Any", "fieldRaw", "setFieldRaw"),
    "unknown": ("std::optional<RawJson>", "Unknown", "fieldRaw", "setFieldRaw"),
    "list text": ("std::optional<TextList>", "TextList", "fieldTextList", "setFieldTextList"),
}


def fnv1a(data):
    h = 0x811C9DC5
    for b in data:
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h


def cstr(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def outputs(schema):
    files = []
    for e in schema.enums.values():
        files.append(f"enums/{snake(e['enum'])}.h")
    files += [f"enums_{g}.cpp" for g in schema.enum_groups]
    files.append("metas.h")
    files.append("base_connection.h")
    for r in schema.records.values():
        files.append(f"{snake(r['record'])}.h")
        files.append(f"{snake(r['record'])}.cpp")
        for n in range(1, len(accessor_chunks(r))):
            files.append(f"{snake(r['record'])}_part{n}.cpp")
    files.append("all_records.h")
    files.append("resolved_views.h")
    files.append("resolve_tables.cpp")
    return files


# ---- enumerations -----------------------------------------------------------------------------

def gen_enum_header(e):
    name = e["enum"]
    lines = ["// Generated from schema/connection; do not edit.", "#pragma once", "",
             '#include "model/connection/enum_meta.h"', "", "namespace strovane::cm {", ""]
    items = ", ".join(f"{m} = {c}" for m, c in e["pairs"])
    lines.append(f"enum class {name} : qint32 {{ {items} }};")
    lines.append(f"extern const EnumMeta kEnumMeta_{name};")
    lines.append(f"inline const EnumMeta& enumMeta({name}) {{ return kEnumMeta_{name}; }}")
    lines += ["", "} // namespace strovane::cm", ""]
    return "\n".join(lines)


def gen_enum_cpp(enums):
    lines = ["// Generated from schema/connection; do not edit.", ""]
    for e in enums:
        lines.append(f'#include "{OUT_PREFIX}/enums/{snake(e["enum"])}.h"')
    lines += ["", "namespace strovane::cm {", ""]
    for e in enums:
        name = e["enum"]
        members = ", ".join(cstr(m) for m, _ in e["pairs"])
        lines.append(f"static const char* const kMembers_{name}[] = {{{members}}};")
        codes = "nullptr"
        if e["own_codes"]:
            lines.append(f"static const qint32 kCodes_{name}[] = {{{', '.join(str(c) for _, c in e['pairs'])}}};")
            codes = f"kCodes_{name}"
        lines.append(f"const EnumMeta kEnumMeta_{name} = {{{cstr(name)}, kMembers_{name}, {codes}, "
                     f"{len(e['pairs'])}}};")
    lines += ["", "} // namespace strovane::cm", ""]
    return "\n".join(lines)


# ---- records ----------------------------------------------------------------------------------

def field_cxx(f):
    t = f["type"]
    if t in CXX_TYPES:
        return CXX_TYPES[t]
    raise ValueError(t)


# Large records get their accessor definitions spread over several sources so they build in parallel.
ACCESSORS_PER_SOURCE = 120


def accessor_chunks(r):
    own = [f for f in r["own"] if not f.get("redeclares")]
    return [own[i:i + ACCESSORS_PER_SOURCE] for i in range(0, len(own), ACCESSORS_PER_SOURCE)] or [[]]


def gen_accessor_defs(name, fields):
    lines = []
    for f in fields:
        t = f["type"]
        m, fid, setter = f["member"], f["id"], "set" + f["setter"]
        if t.startswith("rec "):
            x = target_of(t)
            lines.append(f"const {x}* {name}::{m}() const {{ return static_cast<const {x}*>(fieldRecord({fid})); }}")
            lines.append(f"{x}* {name}::{m}() {{ return static_cast<{x}*>(fieldRecord({fid})); }}")
            lines.append(f"void {name}::{setter}(std::unique_ptr<{x}> v) {{ setFieldRecord({fid}, std::move(v)); }}")
            lines.append(f"void {name}::{setter}(const {x}& v) {{ setFieldRecord({fid}, std::unique_ptr<{x}>(v.clone())); }}")
        elif t.startswith("list rec "):
            lines.append(f"const RecordList* {name}::{m}() const {{ return fieldRecordList({fid}); }}")
            lines.append(f"RecordList* {name}::{m}() {{ return fieldRecordList({fid}); }}")
            lines.append(f"void {name}::{setter}(std::optional<RecordList> v) {{ setFieldRecordList({fid}, std::move(v)); }}")
        elif t.startswith("list enum "):
            e = target_of(t)
            lines.append(f"std::optional<QList<std::optional<{e}>>> {name}::{m}() const {{ return fieldEnumList<{e}>({fid}); }}")
            lines.append(f"void {name}::{setter}(std::optional<QList<std::optional<{e}>>> v) {{ setFieldEnumList<{e}>({fid}, std::move(v)); }}")
        elif t.startswith("enum "):
            e = target_of(t)
            lines.append(f"std::optional<{e}> {name}::{m}() const {{ return fieldEnum<{e}>({fid}); }}")
            lines.append(f"void {name}::{setter}(std::optional<{e}> v) {{ setFieldEnum<{e}>({fid}, v); }}")
        else:
            cxx, _, get, put = CXX_TYPES[t]
            lines.append(f"{cxx} {name}::{m}() const {{ return {get}({fid}); }}")
            lines.append(f"void {name}::{setter}({cxx} v) {{ {put}({fid}, std::move(v)); }}")
    return lines


def record_includes(fields):
    return {f'"{OUT_PREFIX}/{snake(target_of(f["type"]))}.h"' for f in fields
            if f["type"].startswith("rec ")}


def gen_accessor_part(r, fields):
    name = r["record"]
    incs = {f'"{OUT_PREFIX}/{snake(name)}.h"'} | record_includes(fields)
    lines = ["// Generated from schema/connection; do not edit.", ""]
    lines += [f"#include {i}" for i in sorted(incs)]
    lines += ["", "namespace strovane::cm {", ""]
    lines += gen_accessor_defs(name, fields)
    lines += ["", "} // namespace strovane::cm", ""]
    return "\n".join(lines)


def value_cxx(t):
    if t in CXX_TYPES:
        return CXX_TYPES[t][0]
    if t.startswith("list enum "):
        return f"std::optional<QList<std::optional<{target_of(t)}>>>"
    return f"std::optional<{target_of(t)}>"


def type_kind(t):
    if t in CXX_TYPES:
        return CXX_TYPES[t][1]
    if t.startswith("enum "):
        return "Enum"
    if t.startswith("list enum "):
        return "EnumList"
    if t.startswith("rec "):
        return "Record"
    if t.startswith("list rec "):
        return "RecordList"
    raise ValueError(t)


def target_of(t):
    return t.split(" ")[-1]


def class_base(schema, r):
    if r.get("base"):
        return r["base"]
    return "BaseConnection" if r["layout"] == "payload" else "Record"


def gen_record_header(schema, r):
    name = r["record"]
    base = class_base(schema, r)
    incs = {'"model/connection/record.h"'}
    if base == "BaseConnection":
        incs.add(f'"{OUT_PREFIX}/base_connection.h"')
    elif base != "Record":
        incs.add(f'"{OUT_PREFIX}/{snake(base)}.h"')
    fwd = set()
    for f in r["own"]:
        if f.get("redeclares"):
            continue
        t = f["type"]
        if t.startswith("enum ") or t.startswith("list enum "):
            incs.add(f'"{OUT_PREFIX}/enums/{snake(target_of(t))}.h"')
        elif t.startswith("rec ") or t.startswith("list rec "):
            if target_of(t) != name:
                fwd.add(target_of(t))
    lines = ["// Generated from schema/connection; do not edit.", "#pragma once", ""]
    lines += [f"#include {i}" for i in sorted(incs)]
    lines += ["", "#include <QByteArrayView>", "", "#include <memory>", "",
              "namespace strovane::cm {", ""]
    for x in sorted(fwd):
        lines.append(f"class {x};")
    if fwd:
        lines.append("")
    lines.append(f"class {name} : public {base} {{")
    lines.append("public:")
    lines.append(f"    {name}() = default;")
    lines.append("    static const RecordMeta& staticMeta();")
    lines.append("    const RecordMeta& meta() const override;")
    lines.append(f"    {name}* clone() const override {{ return new {name}(*this); }}")
    lines.append(f"    // Throws ReadError; a record is built only from a complete, valid object.")
    lines.append(f"    static {name} fromJson(QByteArrayView utf8) {{ {name} r; readInto(utf8, r); return r; }}")
    lines.append(f"    static {name} fromJson(const QJsonObject& o) {{ {name} r; readInto(o, r); return r; }}")
    lines.append("")
    # Accessors are declared here and defined in the record's .cpp: a header that only declares
    # them stays cheap for the many sources that include it.
    for f in r["own"]:
        if f.get("redeclares"):
            continue
        m, t = f["member"], f["type"]
        setter = "set" + f["setter"]
        if t.startswith("rec "):
            x = target_of(t)
            lines.append(f"    // May hold a record derived from {x}; it is written with its own writer.")
            lines.append(f"    const {x}* {m}() const;")
            lines.append(f"    {x}* {m}();")
            lines.append(f"    void {setter}(std::unique_ptr<{x}> v);")
            lines.append(f"    void {setter}(const {x}& v);")
        elif t.startswith("list rec "):
            x = target_of(t)
            lines.append(f"    // Elements are {x} records (or derived); an empty element stands for null.")
            lines.append(f"    const RecordList* {m}() const;")
            lines.append(f"    RecordList* {m}();")
            lines.append(f"    void {setter}(std::optional<RecordList> v);")
        else:
            cxx = value_cxx(t)
            lines.append(f"    {cxx} {m}() const;")
            lines.append(f"    void {setter}({cxx} v);")
    lines += ["};", "", "} // namespace strovane::cm", ""]
    return "\n".join(lines)


def gen_record_cpp(schema, r):
    name = r["record"]
    incs = {f'"{OUT_PREFIX}/{snake(name)}.h"', f'"{OUT_PREFIX}/metas.h"'} | record_includes(accessor_chunks(r)[0])
    lines = ["// Generated from schema/connection; do not edit.", ""]
    lines += [f"#include {i}" for i in sorted(incs)]
    lines += ["", "namespace strovane::cm {", ""]
    fields = r["all"]
    lines.append(f"static constexpr FieldMeta kFields_{name}[] = {{")
    for f in fields:
        t = f["type"]
        em = f"&kEnumMeta_{target_of(t)}" if (t.startswith("enum ") or t.startswith("list enum ")) else "nullptr"
        rm = f"&kMeta_{target_of(t)}" if (t.startswith("rec ") or t.startswith("list rec ")) else "nullptr"
        lines.append(f"    {{{cstr(f['key'])}, {cstr(f['member'])}, {f['id']}, FieldType::{type_kind(t)}, {em}, {rm}}},")
    lines.append("};")
    index = {f["key"]: i for i, f in enumerate(fields)}
    read = [index[k] for k in r["read_order"]]
    lines.append(f"static const quint16 kRead_{name}[] = {{{', '.join(map(str, read)) or '0'}}};")
    keys = []
    for i, f in enumerate(fields):
        k = f["key"]
        keys.append((k.encode(), i, False))
        keys.append(((k[0].lower() + k[1:]).encode(), i, True))
    keys.sort()
    # constexpr with explicit lengths keeps these tables in read-only data, with no start-up code.
    lines.append(f"static constexpr KeyEntry kKeys_{name}[] = {{")
    for k, i, low in keys:
        lines.append(f"    {{std::string_view({cstr(k.decode())}, {len(k)}), {i}, {'true' if low else 'false'}}},")
    lines.append("};")
    # Open-addressing table over the keys (FNV-1a, linear probing), so the reader finds a member key
    # with one hash and, as a rule, one comparison. Slot value: index into kKeys + 1; 0 = empty.
    size = 1
    while size < 2 * len(keys):
        size *= 2
    slots = [0] * size
    for n, (k, _, _) in enumerate(keys):
        h = fnv1a(k) & (size - 1)
        while slots[h]:
            h = (h + 1) & (size - 1)
        slots[h] = n + 1
    lines.append(f"static constexpr quint16 kHash_{name}[] = {{{', '.join(map(str, slots))}}};")
    search = [index[k] for k in r.get("search", [])]
    if search:
        lines.append(f"static const quint16 kSearch_{name}[] = {{{', '.join(map(str, search))}}};")
    base_meta = f"&kMeta_{r['base']}" if r.get("base") else "nullptr"
    count = len(fields)
    fields_ref = f"kFields_{name}" if count else "nullptr"
    keys_ref = f"kKeys_{name}" if count else "nullptr"
    lines.append(f"static Record* create_{name}() {{ return new {name}(); }}")
    lines.append(f"const RecordMeta kMeta_{name} = {{{cstr(name)}, {fields_ref}, {count}, kRead_{name}, "
                 f"{keys_ref}, {len(keys)}, {f'kSearch_{name}' if search else 'nullptr'}, {len(search)}, "
                 f"&create_{name}, {base_meta}, kHash_{name}, {size - 1}}};")
    lines.append(f"const RecordMeta& {name}::staticMeta() {{ return kMeta_{name}; }}")
    lines.append(f"const RecordMeta& {name}::meta() const {{ return kMeta_{name}; }}")
    lines += gen_accessor_defs(name, accessor_chunks(r)[0])
    lines += ["", "} // namespace strovane::cm", ""]
    return "\n".join(lines)


def gen_metas(schema):
    lines = ["// Generated from schema/connection; do not edit. Internal to the generated sources.",
             "#pragma once", "", '#include "model/connection/enum_meta.h"', '#include "model/connection/record.h"', "",
             "namespace strovane::cm {", ""]
    for e in schema.enums:
        lines.append(f"extern const EnumMeta kEnumMeta_{e};")
    for r in list(schema.records):
        lines.append(f"extern const RecordMeta kMeta_{r};")
    lines += ["", "} // namespace strovane::cm", ""]
    return "\n".join(lines)


def gen_base_connection():
    return "\n".join([
        "// Generated from schema/connection; do not edit.", "#pragma once", "",
        '#include "model/connection/record.h"', "", "namespace strovane::cm {", "",
        "// Base of every entry payload: the UnknownProperties list, written first and read last.",
        "class BaseConnection : public Record {",
        "public:",
        "    std::optional<RawJson> unknownProperties() const { return fieldRaw(0); }",
        "    void setUnknownProperties(std::optional<RawJson> v) { setFieldRaw(0, std::move(v)); }",
        "};", "", "} // namespace strovane::cm", ""])


def carried_fields(r):
    """Indices into the record's fields of what its resolved view carries: its own texts less the
    ones left out, its own nested records and record lists."""
    block = r.get("resolve") or {}
    exclude = set(block.get("exclude", []))
    own = {f["key"] for f in r["own"]}
    out = []
    for i, f in enumerate(r["all"]):
        t = f["type"]
        if f["key"] not in own:
            continue
        if (t == "text" and f["key"] not in exclude) or t.startswith("rec ") or t.startswith("list rec "):
            out.append(i)
    return out


def stated_views(schema):
    return [name for name, r in schema.records.items() if "resolve" in r]


# The whole connection's view is written by hand: it is built unresolved and resolved by a separate call.
HAND_WRITTEN_VIEWS = {"Connection"}


def gen_resolved_views(schema):
    names = [n for n in stated_views(schema) if n not in HAND_WRITTEN_VIEWS]
    lines = ["// Generated from schema/connection; do not edit.",
             "// One resolved view class per record that a resolved connection reaches. A view is its record,",
             "// so it stands wherever the record is held and is written by the record's writer; what it carries",
             "// is stated by the record's resolve table.", "#pragma once", ""]
    lines += [f'#include "{OUT_PREFIX}/{snake(n)}.h"' for n in names]
    lines += ["", "namespace strovane::cm {", ""]
    for n in names:
        lines.append(f"class Resolved{n} : public {n} {{")
        lines.append("public:")
        lines.append(f"    Resolved{n}* clone() const override {{ return new Resolved{n}(*this); }}")
        lines.append("};")
    lines += ["", "} // namespace strovane::cm", ""]
    return "\n".join(lines)


def gen_resolve_tables(schema):
    lines = ["// Generated from schema/connection; do not edit.", "",
             '#include "model/resolve/resolve_table.h"', f'#include "{OUT_PREFIX}/metas.h"',
             f'#include "{OUT_PREFIX}/resolved_views.h"', "",
             "namespace strovane::cm {", ""]
    stated = [(name, carried_fields(schema.records[name])) for name in stated_views(schema)]
    for name, idx in stated:
        if idx:
            lines.append(f"static const quint16 kCarried_{name}[] = {{{', '.join(map(str, idx))}}};")
        if name not in HAND_WRITTEN_VIEWS:
            lines.append(f"static Record* createView_{name}() {{ return new Resolved{name}; }}")
    lines.append("static const ResolveTable kTables[] = {")
    for name, idx in stated:
        create = "nullptr" if name in HAND_WRITTEN_VIEWS else f"createView_{name}"
        lines.append(f"    {{&kMeta_{name}, {f'kCarried_{name}' if idx else 'nullptr'}, {len(idx)}, {create}}},")
    lines.append("    {nullptr, nullptr, 0, nullptr},")
    lines.append("};")
    lines.append(f"std::span<const ResolveTable> resolveTables() {{ return {{kTables, {len(stated)}}}; }}")
    lines += ["", "} // namespace strovane::cm", ""]
    return "\n".join(lines)


def gen_all(schema):
    lines = ["// Generated from schema/connection; do not edit.",
             "// Every record of the model; for tools and tests, not for everyday includes.", "#pragma once", ""]
    for r in list(schema.records):
        lines.append(f'#include "{OUT_PREFIX}/{snake(r)}.h"')
    return "\n".join(lines) + "\n"


def main():
    args = codegen_common.parse_args(__doc__.splitlines()[0])
    schema = load_schema(args.schema)
    errors = schema.check()
    if errors:
        codegen_common.fail("connection model schema:\n  " + "\n  ".join(errors))
    if args.check:
        print(f"connection model schema: {len(schema.records)} records, "
              f"{len(schema.enums)} enumerations: ok")
        return
    files = outputs(schema)
    if args.list_outputs:
        print("\n".join(files))
        return
    out = args.out
    w = codegen_common.write_if_changed
    for e in schema.enums.values():
        w(os.path.join(out, f"enums/{snake(e['enum'])}.h"), gen_enum_header(e))
    for g, names in schema.enum_groups.items():
        w(os.path.join(out, f"enums_{g}.cpp"), gen_enum_cpp([schema.enums[n] for n in names]))
    w(os.path.join(out, "metas.h"), gen_metas(schema))
    w(os.path.join(out, "base_connection.h"), gen_base_connection())
    for r in schema.records.values():
        w(os.path.join(out, f"{snake(r['record'])}.h"), gen_record_header(schema, r))
        w(os.path.join(out, f"{snake(r['record'])}.cpp"), gen_record_cpp(schema, r))
        for n, chunk in enumerate(accessor_chunks(r)[1:], start=1):
            w(os.path.join(out, f"{snake(r['record'])}_part{n}.cpp"), gen_accessor_part(r, chunk))
    w(os.path.join(out, "all_records.h"), gen_all(schema))
    w(os.path.join(out, "resolved_views.h"), gen_resolved_views(schema))
    w(os.path.join(out, "resolve_tables.cpp"), gen_resolve_tables(schema))


if __name__ == "__main__":
    main()
