#!/usr/bin/env python3
"""Generates the cloud records (camelCase JSON) from schema/business/.

Schema layout (see schema/business/README.md):
  records/<Record>.json  one record: base, writer policy, expected counts, fields in declaration order
  enums/<Enum>.json      one enumeration: members in order, optional codes of their own
  enums/<group>.json     a list of such enumerations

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
RUNTIME = "model/business/camel_json.h"
LABEL = "cloud model"
# Server rules (a folder's profile.json sets "serverRules"): a field without "optional" is never
# null and reads as 0, "", false or an empty list or map when absent; nested records are shared;
# "ctor" gives the value a record built in code starts with when it differs from the reader's.
SERVER = False


def load_profile(folder):
    """A schema folder may carry profile.json: namespace, output folder, runtime header, rules."""
    global OUT_PREFIX, NS, HEADER, RUNTIME, LABEL, SERVER
    path = os.path.join(folder, "profile.json")
    if not os.path.exists(path):
        return
    with open(path, encoding="utf-8") as f:
        p = json.load(f)
    OUT_PREFIX = p.get("outPrefix", OUT_PREFIX)
    NS = p.get("namespace", NS)
    HEADER = f"// Generated from {p.get('schemaDir', 'schema')}; do not edit."
    RUNTIME = p.get("runtime", RUNTIME)
    LABEL = p.get("label", LABEL)
    SERVER = bool(p.get("serverRules", False))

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
    "list int": "QList<qint64>",
    "list any": "QList<cm::RawJson>",
    "map text": "OrderedMap<QString>",
    "map any": "OrderedMap<cm::RawJson>",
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
    "list int": "readIntList",
    "list any": "readAnyList",
    "map text": "readTextMap",
    "map any": "readAnyMap",
}
# What a field under the server rules reads as when absent or null, by type.
SERVER_DEFAULTS = {"text": "", "bool": False, "int": 0, "real": 0.0, "list text": [], "list text?": [],
                   "list int": [], "list any": [], "map text": {}, "map any": {}}
WRITE_POLICIES = ("always", "omit", "never")


def snake(name):
    s = re.sub(r"([A-Z]+)([A-Z][a-z])", r"\1_\2", name)
    s = re.sub(r"([a-z0-9])([A-Z])", r"\1_\2", s)
    return s.lower()


def cstr(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


class Schema:
    def __init__(self, folder):
        load_profile(folder)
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
                # An enumeration file may group several enumerations in a list, named as the group.
                if sub == "enums" and isinstance(item, list):
                    for e in item:
                        store[e.get(key)] = e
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
        if SERVER:
            opts = dict(opts)
            if r.get("ctorUnset") and opts.get("json", True):
                # Built in code, every field of such a record starts without value.
                opts.setdefault("ctor", "unset")
            opts = server_opts(typ, opts)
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
            if SERVER and r.get("mirrors"):
                errs += self.check_mirror(r)
            for f in r["fields_n"]:
                t = f["type"]
                if t not in SCALARS:
                    parts = t.split(" ")
                    kind = " ".join(parts[:-1])
                    target = parts[-1]
                    if kind in ("enum", "pos", "name", "list enum", "list enum?"):
                        if target not in self.enums and not target.startswith(("cm.", "biz.")):
                            errs.append(f"{name}.{f['key']}: unknown enumeration {target}")
                    elif kind in ("rec", "list rec", "list rec?", "map rec", "map rec?"):
                        # Records of the connection model; under the server rules also lists of them
                        # and records of the cloud model.
                        foreign = target.startswith("cm.") and (kind == "rec" or SERVER and kind.startswith("list")) \
                            or SERVER and target.startswith("biz.") and kind in ("rec", "list rec")
                        if target not in self.records and not foreign:
                            errs.append(f"{name}.{f['key']}: unknown record {target}")
                    else:
                        errs.append(f"{name}.{f['key']}: unknown type '{t}'")
                o = f["opts"]
                if o.get("write", "always") not in WRITE_POLICIES:
                    errs.append(f"{name}.{f['key']}: write policy '{o.get('write')}'")
                if o.get("plain") and "default" not in o:
                    errs.append(f"{name}.{f['key']}: a plain field needs a default")
                if SERVER and t.split(" ")[0] in ("enum", "pos", "name") and "default" not in o \
                        and not o.get("optional"):
                    errs.append(f"{name}.{f['key']}: an enumeration needs its default member")
                if SERVER and o.get("ctor") == "record" and t.split(" ")[0] != "rec":
                    errs.append(f"{name}.{f['key']}: only a nested record starts as a record")
                elif SERVER and o.get("ctor") not in (None, "unset", "record") and not o.get("plain"):
                    errs.append(f"{name}.{f['key']}: a constructor value needs a reader default")
                if "default" in o and t.split(" ")[0] in ("enum", "pos", "name"):
                    d = o.get("default")
                    known = self.enums.get(t.split(" ")[-1])
                    if d is not None and known and d not in known["members"]:
                        errs.append(f"{name}.{f['key']}: default '{d}' is no member")
        return errs

    def check_mirror(self, r):
        """A record stated as another's twin keeps the other's keys in order, less those it drops, each
        with the same type and options unless it names the key as differing."""
        m = r["mirrors"]
        other = self.records.get(m.get("record"))
        name = r["record"]
        if not other:
            return [f"{name}: mirrors unknown record {m.get('record')}"]
        errs = []
        without, differs = set(m.get("without", [])), set(m.get("differs", []))
        theirs = {f["key"]: f for f in self.json_fields(other)}
        for k in sorted((without | differs) - set(theirs)):
            errs.append(f"{name}: mirrored record {other['record']} has no key '{k}'")
        want = [k for k in theirs if k not in without]
        mine = [f["key"] for f in self.json_fields(r)]
        if mine != want:
            extra = [k for k in mine if k not in theirs]
            errs.append(f"{name}: keys differ from {other['record']}'s less {len(without)}"
                        + (f" (not there: {', '.join(extra)})" if extra else " (order or a missing key)"))
        for f in self.json_fields(r):
            o = theirs.get(f["key"])
            if o is None or f["key"] in differs:
                continue
            if (f["type"], f["opts"]) != (o["type"], o["opts"]):
                errs.append(f"{name}.{f['key']}: type or options differ from {other['record']}'s")
        for k in sorted(differs):
            f = next((x for x in self.json_fields(r) if x["key"] == k), None)
            o = theirs.get(k)
            if f and o and (f["type"], f["opts"]) == (o["type"], o["opts"]):
                errs.append(f"{name}.{k}: stated as differing from {other['record']}'s but the same")
        return errs


def server_opts(typ, opts, record=None):
    """Under the server rules a field is plain with its type's zero default unless it is optional,
    a nested record or any value (both have no value by default), or starts unset in code."""
    k = kind(typ)
    nullable = opts.get("optional") or typ in ("any", "datetime") or k in ("rec",)
    if "default" not in opts and not nullable:
        if typ in SERVER_DEFAULTS:
            opts["default"] = SERVER_DEFAULTS[typ]
        elif k in ("list rec", "list rec?", "map rec", "map rec?", "list enum", "list enum?"):
            opts["default"] = []
    if opts.get("ctor") == "unset":
        # Read as the default, but a record built in code starts without value (rule of setters).
        opts.pop("plain", None)
    elif "default" in opts and not opts.get("optional"):
        opts["plain"] = True
    return opts


# ---- types --------------------------------------------------------------------------------------

def target(t):
    # "cm.X" names an enumeration or record of the connection model, "biz.X" one of the cloud model.
    x = t.split(" ")[-1]
    if x.startswith("biz."):
        return "biz::" + x[4:]
    return "cm::" + x[3:] if x.startswith("cm.") else x


def kind(t):
    return " ".join(t.split(" ")[:-1]) if t not in SCALARS else t


def value_type(t):
    if t in SCALARS:
        return SCALARS[t]
    k, x = kind(t), target(t)
    if SERVER and k == "rec":
        return f"std::shared_ptr<{x}>"
    if SERVER and (k == "list rec" and shared(x) or k in ("list rec", "list rec?") and x.startswith("cm::")):
        # A null element of a nullable list of connection-model records is an empty pointer.
        return f"QList<std::shared_ptr<{x}>>"
    return {
        "enum": x, "pos": x, "rec": x, "name": x,
        "list enum": f"QList<{x}>", "list enum?": f"QList<std::optional<{x}>>",
        "list rec": f"QList<{x}>", "list rec?": f"QList<std::optional<{x}>>",
        "map rec": f"OrderedMap<{x}>", "map rec?": f"OrderedMap<std::optional<{x}>>",
    }[k]


# Nested records of more fields than this live on the heap, so a record stays small to move
# whatever it nests; smaller ones stay inline, where an allocation would cost more than it saves.
INLINE_FIELDS = 4
SCHEMA = None


def shared(x):
    """Records other code patches in place (nodes, vaults, users) are held through shared pointers."""
    if x.startswith("cm::"):
        return False
    r = SCHEMA.records.get(x) if SCHEMA else None
    return bool(r and r.get("shared"))


def boxed(f):
    if SERVER or f["opts"].get("plain") or kind(f["type"]) != "rec":
        return False
    target_record = SCHEMA.records.get(target(f["type"])) if SCHEMA else None
    return target_record is None or len(SCHEMA.all_fields(target_record)) > INLINE_FIELDS


def member_type(f):
    v = value_type(f["type"])
    if f["opts"].get("plain") or (SERVER and kind(f["type"]) == "rec"):
        return v
    return f"Box<{v}>" if boxed(f) else f"std::optional<{v}>"


def read_call(f):
    t, key = f["type"], cstr(f["key"])
    if t in SCALARS:
        return f"{SCALAR_READERS[t]}(r, {key})"
    k, x = kind(t), target(t)
    fn = {"enum": "readEnumCode", "pos": "readEnumPosition", "rec": "readBoxedRecord" if boxed(f) else "readRecord", "list rec": "readRecordList",
          "list rec?": "readNullableRecordList", "map rec": "readRecordMap", "map rec?": "readNullableRecordMap",
          "name": "readEnumName", "list enum": "readEnumCodeList", "list enum?": "readNullableEnumCodeList"}[k]
    if not SERVER and k == "rec" and x.startswith("cm::"):
        fn = "readBoxedConnectionRecord"
    if SERVER and k == "rec":
        fn = "readConnectionRecord" if x.startswith("cm::") else "readSharedRecord"
    if SERVER and k == "list rec" and shared(x):
        fn = "readSharedRecordList"
    if SERVER and k in ("list rec", "list rec?") and x.startswith("cm::"):
        fn = "readConnectionRecordList" if k == "list rec" else "readNullableConnectionRecordList"
    depth = "" if k in ("enum", "pos", "name", "list enum", "list enum?") else ", depth"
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
    if kind(t) in ("enum", "pos", "name"):
        return f"{target(t)}::{ident(d)}"
    if d == {} or d == []:
        return f"{value_type(t)}()"
    raise ValueError(f"no default literal for {t}")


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
        (enums if kind(t) in ("enum", "pos", "name", "list enum", "list enum?") else recs).add(target(t))
    recs.discard(r["record"])
    return recs, enums


def gen_record_header(schema, r):
    name = r["record"]
    recs, enums = deps(schema, r)
    incs = {f'"{RUNTIME}"'}
    if r.get("base"):
        incs.add(f'"{OUT_PREFIX}/{snake(r["base"])}.h"')
    incs |= {f'"{OUT_PREFIX}/{snake(x)}.h"' for x in recs if not x.startswith(("cm::", "biz::"))}
    incs |= {f'"model/business/generated/{snake(x[5:])}.h"' for x in recs if x.startswith("biz::")}
    incs |= {f'"model/connection/generated/{snake(x[4:])}.h"' for x in recs if x.startswith("cm::")}
    if not SERVER and any(x.startswith("cm::") for x in recs):
        incs.add('"model/business/camel_json_records.h"')
    incs |= {f'"{OUT_PREFIX}/enums/{snake(x)}.h"' for x in enums if not x.startswith(("cm::", "biz::"))}
    incs |= {f'"model/business/generated/enums/{snake(x[5:])}.h"' for x in enums if x.startswith("biz::")}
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
            lines.append(hook_declaration(f))
        lines.append("")
    for f in r["fields_n"]:
        init = ""
        if f["opts"].get("plain") and "ctor" in f["opts"]:
            init = " = " + default_literal(dict(f, opts={"default": f["opts"]["ctor"]}), schema)
        elif f["opts"].get("plain"):
            init = " = " + default_literal(f, schema)
        elif "init" in f["opts"]:
            init = " = " + default_literal(dict(f, opts={"default": f["opts"]["init"]}), schema)
        elif f["opts"].get("ctor") == "record":
            init = f" = std::make_shared<{target(f['type'])}>()"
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
    if r.get("polymorphic") and not hooks:
        # Held through a pointer to this record, a derived record is written by its own writer.
        lines.append(f"    {name}() = default;")
        lines.append(f"    {name}(const {name}&) = default;")
        lines.append(f"    {name}& operator=(const {name}&) = default;")
        lines.append(f"    virtual ~{name}() = default;")
    if r.get("writer", True):
        virtual = "virtual " if r.get("polymorphic") else ""
        override = " override" if polymorphic_base(schema, r) else ""
        lines.append(f"    void write(JsonWriter& w) const;")
        # Compact text appended to one buffer; write() and the documents go through it.
        lines.append(f"    {virtual}void appendJson(QByteArray& out) const{override};")
        lines.append("    QByteArray toJsonText() const { return writeDocument(*this); }")
        lines.append("    // Qt DOM form; QJsonObject sorts keys, so use toJsonText() where order matters.")
        lines.append("    QJsonObject toJson() const { return toJsonObject(*this); }")
    if r.get("equality", not SERVER):
        lines.append(f"    friend bool operator==(const {name}&, const {name}&) = default;")
    if r.get("extra"):
        lines.append("")
        lines += ["    " + x for x in r["extra"]]
    lines += ["};", "", f"}} // namespace {NS}", ""]
    return "\n".join(lines)


def polymorphic_base(schema, r):
    b = schema.records.get(r.get("base")) if r.get("base") else None
    while b:
        if b.get("polymorphic"):
            return True
        b = schema.records.get(b.get("base")) if b.get("base") else None
    return False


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
        required_plain = [f for f in fields if f["opts"].get("required") and f["opts"].get("plain")]
        for f in required_plain:
            lines.append(f"    bool seen_{f['member']} = false;")
        for f in fields:
            if SERVER and "init" in f["opts"] and "default" not in f["opts"]:
                # Built in code it starts with a value; read, an absent key leaves it without one.
                lines.append(f"    out.{f['member']}.reset();")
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
                    if f["opts"].get("plain") and f["opts"].get("required"):
                        lines.append(f"                    if (auto v = {call}) {{")
                        lines.append(f"                        out.{f['member']} = std::move(*v);")
                        lines.append(f"                        seen_{f['member']} = true;")
                        lines.append("                    }")
                    elif f["opts"].get("plain"):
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
        for f in required_plain:
            lines.append(f"    if (!seen_{f['member']})")
            lines.append(f"        throwMissing({cstr(f['key'])});")
        for f in fields:
            if f["opts"].get("required") and not f["opts"].get("plain"):
                lines.append(f"    if (!out.{f['member']})")
                lines.append(f"        throwMissing({cstr(f['key'])});")
        for f in fields:
            if "default" in f["opts"] and not f["opts"].get("plain"):
                lines.append(f"    if (!out.{f['member']})")
                lines.append(f"        out.{f['member']} = {default_literal(f, schema)};")
        for f in fields:
            if f["opts"].get("ctor") == "record":
                # Absent or null, the field holds a record built in code rather than none.
                lines.append(f"    if (!out.{f['member']})")
                lines.append(f"        out.{f['member']} = std::make_shared<{target(f['type'])}>();")
        if r.get("afterRead"):
            # Hand-written: settles values the reader took as sent (a theme name, for one).
            lines.append("    out.afterRead();")
        lines.append("}")
        lines.append("")
    if r.get("writer", True):
        lines += gen_text_writer(schema, r)
    lines += [f"}} // namespace {NS}", ""]
    return "\n".join(lines)


def hook_name(f, verb):
    return f"{verb}{f['member'][0].upper() + f['member'][1:]}Member"


def hook_declaration(f):
    return f"    virtual void {hook_name(f, 'append')}(QByteArray& out) const;"


def member_key(f):
    """The literal that opens a member in the text writer: a comma, the quoted key and a colon."""
    text = "," + json.dumps(f["key"]) + ":"
    return f"QByteArrayView({cstr(text)}, {len(text.encode())})"


def append_call(f, expr):
    k = kind(f["type"])
    if k == "enum":
        return f"appendEnumCode(out, {expr})"
    if k == "pos":
        return f"appendEnumPosition(out, {expr})"
    if k == "name":
        return f"appendEnumName(out, {expr})"
    if k in ("list enum", "list enum?"):
        return f"appendEnumCodeList(out, {expr})"
    return f"appendJsonValue(out, {expr})"


def gen_text_writer(schema, r):
    """The cloud records' writer: every member is appended with a leading comma straight to the
    output buffer, and closeObject() turns the first comma into the opening brace."""
    name = r["record"]
    lines = [f"void {name}::write(JsonWriter& w) const {{",
             "    QByteArray text;",
             "    appendJson(text);",
             "    w.rawValue(text);",
             "}",
             "",
             f"void {name}::appendJson(QByteArray& out) const {{",
             "    const qsizetype start = out.size();"]
    for f in schema.written(r):
        m = f["member"]
        pol = schema.write_policy(r, f)
        key = member_key(f)
        if f["opts"].get("hook"):
            lines.append(f"    {hook_name(f, 'append')}(out);")
        elif f["type"] == "dotnetdate":
            # Written in the service's own date form; an absent date as the empty text.
            lines.append(f"    out.append({key});")
            lines.append(f"    appendDotNetDate(out, {m});")
        elif f["opts"].get("plain"):
            lines.append(f"    out.append({key});")
            lines.append(f"    {append_call(f, m)};")
        elif pol == "omit":
            lines.append(f"    if ({m}) {{")
            lines.append(f"        out.append({key});")
            lines.append(f"        {append_call(f, '*' + m)};")
            lines.append("    }")
        else:
            lines.append(f"    out.append({key});")
            lines.append(f"    if ({m})")
            lines.append(f"        {append_call(f, '*' + m)};")
            lines.append("    else")
            lines.append("        out.append(QByteArrayView(\"null\", 4));")
    lines += ["    closeObject(out, start);", "}", ""]
    for f in r["fields_n"]:
        if f["opts"].get("hook"):
            m = f["member"]
            # A record derived in hand-written code replaces how this member is written; it
            # appends the member with its leading comma, or nothing.
            lines.append(f"void {name}::{hook_name(f, 'append')}(QByteArray& out) const {{")
            lines.append(f"    if ({m}) {{")
            lines.append(f"        out.append({member_key(f)});")
            lines.append(f"        {append_call(f, '*' + m)};")
            lines.append("    }")
            lines.append("}")
            lines.append("")
    return lines


def outputs(schema):
    files = [f"enums/{snake(n)}.h" for n in schema.enums]
    files.append("enums.cpp")
    for n in schema.records:
        files += [f"{snake(n)}.h", f"{snake(n)}.cpp"]
    files.append("all_records.h")
    return files


def gen_all(schema):
    what = "server record" if SERVER else "cloud record"
    lines = [HEADER, f"// Every {what}; for tools and tests, not for everyday includes.", "#pragma once", ""]
    lines += [f'#include "{OUT_PREFIX}/{snake(n)}.h"' for n in schema.records]
    return "\n".join(lines) + "\n"


def main():
    args = codegen_common.parse_args(__doc__.splitlines()[0])
    schema = Schema(args.schema)
    global SCHEMA
    SCHEMA = schema
    errors = schema.check()
    if errors:
        codegen_common.fail(f"{LABEL} schema:\n  " + "\n  ".join(errors))
    if args.check:
        print(f"{LABEL} schema: {len(schema.records)} records, {len(schema.enums)} enumerations: ok")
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
