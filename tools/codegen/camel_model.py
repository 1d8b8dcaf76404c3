#!/usr/bin/env python3
"""Generates the cloud records (camelCase JSON) from schema/business/.

Schema layout (see schema/business/README.md):
  records/<Record>.json  one record: base, writer policy, expected counts, fields in declaration order
  enums/<Enum>.json      one enumeration: members in order, optional codes of their own

Each record becomes a plain C++ struct with typed, nullable members, a one-pass reader over the
shared JSON tokenizer and an ordered writer. --check verifies the schema files against the counts
and first and last keys they state, and writes nothing.
"""

import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import codegen_common  # noqa: E402

OUT_PREFIX = "model/business/generated"
NS = "strovane::biz"
HEADER = "// Generated from schema/business; do not edit."

SCALARS = {
    "text": "QString",
    "bool": "bool",
    "int": "qint64",
    "real": "double",
    "datetime": "cm::DateTime",
    "any": "cm::RawJson",
    "list text": "QList<QString>",
    "list text?": "cm::TextList",
    "dotnetdate": "cm::DateTime",
}
SCALAR_READERS = {
    "text": "readText",
    "bool": "readBool",
    "int": "readInt",
    "real": "readReal",
    "datetime": "readDateTime",
    "any": "readAny",
    "list text": "readTextList",
    "list text?": "readNullableTextList",
    "dotnetdate": "readDotNetDate",
}
WRITE_POLICIES = ("always", "omit", "never")


def snake(name):
    s = re.sub(r"([A-Z]+)([A-Z][a-z])", r"\1_\2", name)
    s = re.sub(r"([a-z0-9])([A-Z])", r"\1_\2", s)
    return s.lower()


def cstr(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


class Schema:
    def __init__(self, folder):
        self.records = {}
        self.enums = {}
        self.errors = []
        for sub, store, key in (("records", self.records, "record"), ("enums", self.enums, "enum")):
            d = os.path.join(folder, sub)
            for fn in sorted(os.listdir(d)) if os.path.isdir(d) else []:
                if not fn.endswith(".json"):
                    continue
                with open(os.path.join(d, fn), encoding="utf-8") as f:
                    try:
                        item = json.load(f)
                    except json.JSONDecodeError as e:
                        self.errors.append(f"{sub}/{fn}: {e}")
                        continue
                name = item.get(key)
                if name != fn[:-5]:
                    self.errors.append(f"{sub}/{fn}: names '{name}'")
                store[name] = item
        for r in self.records.values():
            r["fields_n"] = [self.norm_field(r, f) for f in r.get("fields", [])]

    def norm_field(self, r, f):
        key, typ = f[0], f[1]
        opts = f[2] if len(f) > 2 else {}
        member = opts.get("member", key)
        return {"key": key, "type": typ, "member": member, "opts": opts, "owner": r["record"]}

    def chain(self, r):
        out = []
        while r:
            out.insert(0, r)
            r = self.records.get(r.get("base")) if r.get("base") else None
        return out

    def all_fields(self, r):
        fields = []
        for x in self.chain(r):
            fields += x["fields_n"]
        return fields

    def json_fields(self, r):
        return [f for f in self.all_fields(r) if f["opts"].get("json", True)]

    def write_policy(self, r, f):
        if not f["opts"].get("json", True):
            return "never"
        return f["opts"].get("write", r.get("write", "always"))

    def written(self, r):
        if r.get("writer") is False:
            return []
        return [f for f in self.json_fields(r) if self.write_policy(r, f) != "never"]

    def check(self):
        errs = list(self.errors)
        for e in self.enums.values():
            n = len(e["members"])
            if e.get("expect") != n:
                errs.append(f"enum {e['enum']}: {n} members, expected {e.get('expect')}")
            if "codes" in e and len(e["codes"]) != n:
                errs.append(f"enum {e['enum']}: {len(e['codes'])} codes for {n} members")
        for r in self.records.values():
            name = r["record"]
            if r.get("base") and r["base"] not in self.records:
                errs.append(f"{name}: unknown base {r['base']}")
                continue
            if r.get("write", "always") not in WRITE_POLICIES[:2]:
                errs.append(f"{name}: write policy '{r.get('write')}'")
            keys = [f["key"] for f in self.json_fields(r)]
            if len(set(keys)) != len(keys):
                errs.append(f"{name}: a key is declared twice")
            members = [f["member"] for f in self.all_fields(r)]
            if len(set(members)) != len(members):
                errs.append(f"{name}: a member is declared twice")
            exp = r.get("expect", {})
            if exp.get("keys") != len(keys):
                errs.append(f"{name}: {len(keys)} JSON keys, expected {exp.get('keys')}")
            if keys and exp.get("first") != keys[0]:
                errs.append(f"{name}: first key '{keys[0]}', expected '{exp.get('first')}'")
            if keys and exp.get("last") != keys[-1]:
                errs.append(f"{name}: last key '{keys[-1]}', expected '{exp.get('last')}'")
            if "written" in exp and exp["written"] != len(self.written(r)):
                errs.append(f"{name}: writer emits {len(self.written(r))} keys, expected {exp['written']}")
            for f in r["fields_n"]:
                t = f["type"]
                if t not in SCALARS:
                    parts = t.split(" ")
                    kind = " ".join(parts[:-1])
                    target = parts[-1]
                    if kind in ("enum", "pos"):
                        if target not in self.enums and not target.startswith("cm."):
                            errs.append(f"{name}.{f['key']}: unknown enumeration {target}")
                    elif kind in ("rec", "list rec", "list rec?", "map rec", "map rec?"):
                        if target not in self.records:
                            errs.append(f"{name}.{f['key']}: unknown record {target}")
                    else:
                        errs.append(f"{name}.{f['key']}: unknown type '{t}'")
                o = f["opts"]
                if o.get("write", "always") not in WRITE_POLICIES:
                    errs.append(f"{name}.{f['key']}: write policy '{o.get('write')}'")
                if o.get("plain") and "default" not in o:
                    errs.append(f"{name}.{f['key']}: a plain field needs a default")
                if "default" in o and (t.startswith("enum ") or t.startswith("pos ")):
                    d = o.get("default")
                    known = self.enums.get(t.split(" ")[-1])
                    if d is not None and known and d not in known["members"]:
                        errs.append(f"{name}.{f['key']}: default '{d}' is no member")
        return errs


# ---- types --------------------------------------------------------------------------------------

def target(t):
    # "cm.X" names an enumeration of the connection model.
    x = t.split(" ")[-1]
    return "cm::" + x[3:] if x.startswith("cm.") else x


def kind(t):
    return " ".join(t.split(" ")[:-1]) if t not in SCALARS else t


def value_type(t):
    if t in SCALARS:
        return SCALARS[t]
    k, x = kind(t), target(t)
    return {
        "enum": x, "pos": x, "rec": x,
        "list rec": f"QList<{x}>", "list rec?": f"QList<std::optional<{x}>>",
        "map rec": f"OrderedMap<{x}>", "map rec?": f"OrderedMap<std::optional<{x}>>",
    }[k]


# Nested records of more fields than this live on the heap, so a record stays small to move
# whatever it nests; smaller ones stay inline, where an allocation would cost more than it saves.
INLINE_FIELDS = 4
SCHEMA = None


def boxed(f):
    if f["opts"].get("plain") or kind(f["type"]) != "rec":
        return False
    target_record = SCHEMA.records.get(target(f["type"])) if SCHEMA else None
    return target_record is None or len(SCHEMA.all_fields(target_record)) > INLINE_FIELDS


def member_type(f):
    v = value_type(f["type"])
    if f["opts"].get("plain"):
        return v
    return f"Box<{v}>" if boxed(f) else f"std::optional<{v}>"


def read_call(f):
    t, key = f["type"], cstr(f["key"])
    if t in SCALARS:
        return f"{SCALAR_READERS[t]}(r, {key})"
    k, x = kind(t), target(t)
    fn = {"enum": "readEnumCode", "pos": "readEnumPosition", "rec": "readBoxedRecord" if boxed(f) else "readRecord", "list rec": "readRecordList",
          "list rec?": "readNullableRecordList", "map rec": "readRecordMap", "map rec?": "readNullableRecordMap"}[k]
    depth = "" if k in ("enum", "pos") else ", depth"
    return f"{fn}<{x}>(r, {key}{depth})"


def default_literal(f, schema):
    d = f["opts"]["default"]
    t = f["type"]
    if t == "text":
        return "QString()" if d == "" else f"QStringLiteral({cstr(d)})"
    if t == "bool":
        return "true" if d else "false"
    if t == "int":
        return f"qint64({int(d)})"
    if t == "real":
        return repr(float(d))
    if kind(t) in ("enum", "pos"):
        return f"{target(t)}::{d}"
    if d == {} or d == []:
        return f"{value_type(t)}()"
    raise ValueError(f"no default literal for {t}")


def write_call(f, expr):
    t = f["type"]
    k = kind(t)
    if k == "enum":
        return f"writeEnumCode(w, {expr})"
    if k == "pos":
        return f"writeEnumPosition(w, {expr})"
    return f"writeValue(w, {expr})"


# ---- enumerations -------------------------------------------------------------------------------

CXX_KEYWORDS = {"delete", "new", "default", "switch", "case", "class", "private", "public", "return", "this", "true",
                "false", "union", "register", "template", "operator", "and", "or", "not", "xor"}


def ident(m):
    """A C++ spelling of a name that is a keyword ("delete" -> "delete_"); the name itself stays the text."""
    return m + "_" if m in CXX_KEYWORDS else m


def gen_enum_header(e):
    name = e["enum"]
    codes = e.get("codes") or list(range(len(e["members"])))
    items = ", ".join(f"{ident(m)} = {c}" for m, c in zip(e["members"], codes))
    return "\n".join([
        HEADER, "#pragma once", "", '#include "model/connection/enum_meta.h"', "", f"namespace {NS} {{", "",
        f"enum class {name} : qint32 {{ {items} }};",
        f"extern const cm::EnumMeta kEnumMeta_{name};",
        f"inline const cm::EnumMeta& enumMeta({name}) {{ return kEnumMeta_{name}; }}",
        "", f"}} // namespace {NS}", ""])


def gen_enums_cpp(schema):
    lines = [HEADER, ""]
    lines += [f'#include "{OUT_PREFIX}/enums/{snake(n)}.h"' for n in schema.enums]
    lines += ["", f"namespace {NS} {{", ""]
    for name, e in schema.enums.items():
        lines.append(f"static const char* const kMembers_{name}[] = {{{', '.join(cstr(m) for m in e['members'])}}};")
        codes = "nullptr"
        if e.get("codes"):
            lines.append(f"static const qint32 kCodes_{name}[] = {{{', '.join(str(c) for c in e['codes'])}}};")
            codes = f"kCodes_{name}"
        lines.append(f"const cm::EnumMeta kEnumMeta_{name} = {{{cstr(name)}, kMembers_{name}, {codes}, "
                     f"{len(e['members'])}}};")
    lines += ["", f"}} // namespace {NS}", ""]
    return "\n".join(lines)


# ---- records ------------------------------------------------------------------------------------

def deps(schema, r):
    recs, enums = set(), set()
    for f in r["fields_n"]:
        t = f["type"]
        if t in SCALARS:
            continue
        (enums if kind(t) in ("enum", "pos") else recs).add(target(t))
    recs.discard(r["record"])
    return recs, enums


def gen_record_header(schema, r):
    name = r["record"]
    recs, enums = deps(schema, r)
    incs = {'"model/business/camel_json.h"'}
    if r.get("base"):
        incs.add(f'"{OUT_PREFIX}/{snake(r["base"])}.h"')
    incs |= {f'"{OUT_PREFIX}/{snake(x)}.h"' for x in recs}
    incs |= {f'"{OUT_PREFIX}/enums/{snake(x)}.h"' for x in enums if not x.startswith("cm::")}
    incs |= {f'"model/connection/generated/enums/{snake(x[4:])}.h"' for x in enums if x.startswith("cm::")}
    lines = [HEADER, "#pragma once", ""]
    incs |= {f'"{OUT_PREFIX}/{x}"' for x in r.get("includes", [])}
    lines += [f"#include {i}" for i in sorted(incs)]
    lines += ["", f"namespace {NS} {{", ""]
    for x in r.get("forward", []):
        lines.append(f"struct {x};")
    if r.get("forward"):
        lines.append("")
    if r.get("doc"):
        lines.append(f"// {r['doc']}")
    base = f" : {r['base']}" if r.get("base") else ""
    lines.append(f"struct {name}{base} {{")
    hooks = [f for f in r["fields_n"] if f["opts"].get("hook")]
    if hooks:
        # Records derived in hand-written code replace how these keys are written.
        lines.append(f"    {name}() = default;")
        lines.append(f"    {name}(const {name}&) = default;")
        lines.append(f"    {name}({name}&&) noexcept = default;")
        lines.append(f"    {name}& operator=(const {name}&) = default;")
        lines.append(f"    {name}& operator=({name}&&) noexcept = default;")
        lines.append(f"    virtual ~{name}() = default;")
        for f in hooks:
            lines.append(f"    virtual void write{f['member'][0].upper() + f['member'][1:]}Member(JsonWriter& w) const;")
        lines.append("")
    for f in r["fields_n"]:
        init = ""
        if f["opts"].get("plain"):
            init = " = " + default_literal(f, schema)
        elif "init" in f["opts"]:
            init = " = " + default_literal(dict(f, opts={"default": f["opts"]["init"]}), schema)
        elif "initExpr" in f["opts"]:
            init = " = " + f["opts"]["initExpr"]
        if not f["opts"].get("json", True):
            lines.append("    // Kept by the client only; never read from or written to JSON.")
        lines.append(f"    {member_type(f)} {f['member']}{init};")
    lines.append("")
    if r.get("reader", True):
        lines.append("    // Throw cm::ReadError; a record is built only from a complete, valid object.")
        lines.append(f"    static {name} fromJson(QByteArrayView utf8) {{ return readDocument<{name}>(utf8); }}")
        lines.append(f"    static {name} fromJson(const QJsonObject& o) {{ return readDocument<{name}>(o); }}")
        lines.append(f"    // Reads the object at the reader's cursor.")
        lines.append(f"    static {name} readFrom(cm::JsonReader& r, int depth);")
        lines.append(f"    static void readInto(cm::JsonReader& r, int depth, {name}& out);")
    if r.get("writer", True):
        lines.append("    void write(JsonWriter& w) const;")
        lines.append("    void writeMembers(JsonWriter& w) const;")
        lines.append("    QByteArray toJsonText() const { return writeDocument(*this); }")
        lines.append("    // Qt DOM form; QJsonObject sorts keys, so use toJsonText() where order matters.")
        lines.append("    QJsonObject toJson() const { return toJsonObject(*this); }")
    lines.append(f"    friend bool operator==(const {name}&, const {name}&) = default;")
    if r.get("extra"):
        lines.append("")
        lines += ["    " + x for x in r["extra"]]
    lines += ["};", "", f"}} // namespace {NS}", ""]
    return "\n".join(lines)


def gen_record_cpp(schema, r):
    name = r["record"]
    lines = [HEADER, "", f'#include "{OUT_PREFIX}/{snake(name)}.h"', "", f"namespace {NS} {{", ""]
    fields = schema.json_fields(r)
    if r.get("reader", True):
        lines.append(f"{name} {name}::readFrom(cm::JsonReader& r, int depth) {{")
        lines.append(f"    {name} out;")
        lines.append("    readInto(r, depth, out);")
        lines.append("    return out;")
        lines.append("}")
        lines.append("")
        lines.append(f"void {name}::readInto(cm::JsonReader& r, int depth, {name}& out) {{")
        lines.append("    (void)depth;")
        lines.append("    std::string scratch;")
        lines.append("    r.expect('{');")
        lines.append("    if (!r.tryConsume('}')) {")
        lines.append("        do {")
        lines.append("            const std::string_view key = r.readKey(scratch);")
        lines.append("            r.expect(':');")
        by_len = {}
        for f in fields:
            by_len.setdefault(len(f["key"].encode()), []).append(f)
        if by_len:
            lines.append("            switch (key.size()) {")
            for n in sorted(by_len):
                lines.append(f"            case {n}:")
                for f in by_len[n]:
                    lines.append(f"                if (key == std::string_view({cstr(f['key'])}, {n})) {{")
                    call = read_call(f)
                    if f["opts"].get("plain"):
                        lines.append(f"                    if (auto v = {call})")
                        lines.append(f"                        out.{f['member']} = std::move(*v);")
                        lines.append("                    else")
                        lines.append(f"                        out.{f['member']} = {default_literal(f, schema)};")
                    else:
                        lines.append(f"                    out.{f['member']} = {call};")
                    lines.append("                    continue;")
                    lines.append("                }")
                lines.append("                break;")
            lines.append("            default:")
            lines.append("                break;")
            lines.append("            }")
        lines.append("            r.skipValue(); // keys the record does not know are dropped")
        lines.append("        } while (r.tryConsume(','));")
        lines.append("        r.expect('}');")
        lines.append("    }")
        for f in fields:
            if f["opts"].get("required"):
                lines.append(f"    if (!out.{f['member']})")
                lines.append(f"        throwMissing({cstr(f['key'])});")
        for f in fields:
            if "default" in f["opts"] and not f["opts"].get("plain"):
                lines.append(f"    if (!out.{f['member']})")
                lines.append(f"        out.{f['member']} = {default_literal(f, schema)};")
        lines.append("}")
        lines.append("")
    if r.get("writer", True):
        lines.append(f"void {name}::write(JsonWriter& w) const {{")
        lines.append("    w.beginObject();")
        lines.append("    writeMembers(w);")
        lines.append("    w.endObject();")
        lines.append("}")
        lines.append("")
        lines.append(f"void {name}::writeMembers(JsonWriter& w) const {{")
        for f in schema.written(r):
            m = f["member"]
            pol = schema.write_policy(r, f)
            if f["opts"].get("hook"):
                lines.append(f"    write{m[0].upper() + m[1:]}Member(w);")
                continue
            if f["type"] == "dotnetdate":
                # Written in the service's own date form; an absent date as the empty text.
                lines.append(f"    w.key(std::string_view({cstr(f['key'])}));")
                lines.append(f"    writeDotNetDate(w, {m});")
            elif f["opts"].get("plain"):
                lines.append(f"    w.key(std::string_view({cstr(f['key'])}));")
                lines.append(f"    {write_call(f, m)};")
            elif pol == "omit":
                lines.append(f"    if ({m}) {{")
                lines.append(f"        w.key(std::string_view({cstr(f['key'])}));")
                lines.append(f"        {write_call(f, '*' + m)};")
                lines.append("    }")
            else:
                lines.append(f"    w.key(std::string_view({cstr(f['key'])}));")
                lines.append(f"    if ({m})")
                lines.append(f"        {write_call(f, '*' + m)};")
                lines.append("    else")
                lines.append("        w.value(nullptr);")
        if not schema.written(r):
            lines.append("    (void)w;")
        lines.append("}")
        lines.append("")
        for f in r["fields_n"]:
            if f["opts"].get("hook"):
                m = f["member"]
                lines.append(f"void {name}::write{m[0].upper() + m[1:]}Member(JsonWriter& w) const {{")
                lines.append(f"    if ({m}) {{")
                lines.append(f"        w.key(std::string_view({cstr(f['key'])}));")
                lines.append(f"        {write_call(f, '*' + m)};")
                lines.append("    }")
                lines.append("}")
                lines.append("")
    lines += [f"}} // namespace {NS}", ""]
    return "\n".join(lines)


def outputs(schema):
    files = [f"enums/{snake(n)}.h" for n in schema.enums]
    files.append("enums.cpp")
    for n in schema.records:
        files += [f"{snake(n)}.h", f"{snake(n)}.cpp"]
    files.append("all_records.h")
    return files


def gen_all(schema):
    lines = [HEADER, "// Every cloud record; for tools and tests, not for everyday includes.", "#pragma once", ""]
    lines += [f'#include "{OUT_PREFIX}/{snake(n)}.h"' for n in schema.records]
    return "\n".join(lines) + "\n"


def main():
    args = codegen_common.parse_args(__doc__.splitlines()[0])
    schema = Schema(args.schema)
    global SCHEMA
    SCHEMA = schema
    errors = schema.check()
    if errors:
        codegen_common.fail("cloud model schema:\n  " + "\n  ".join(errors))
    if args.check:
        print(f"cloud model schema: {len(schema.records)} records, {len(schema.enums)} enumerations: ok")
        return
    files = outputs(schema)
    if args.list_outputs:
        print("\n".join(files))
        return
    w = codegen_common.write_if_changed
    out = args.out
    for n, e in schema.enums.items():
        w(os.path.join(out, f"enums/{snake(n)}.h"), gen_enum_header(e))
    w(os.path.join(out, "enums.cpp"), gen_enums_cpp(schema))
    for n, r in schema.records.items():
        w(os.path.join(out, f"{snake(n)}.h"), gen_record_header(schema, r))
        w(os.path.join(out, f"{snake(n)}.cpp"), gen_record_cpp(schema, r))
    w(os.path.join(out, "all_records.h"), gen_all(schema))


if __name__ == "__main__":
    main()
