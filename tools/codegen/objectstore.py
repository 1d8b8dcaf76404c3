#!/usr/bin/env python3
"""Generates the object-store entity classes, bindings, model, query fields and store opening.

Schema: schema/objectstore/*.obs, one entity per file plus model.obs. Line forms:
    model last_entity=N last_index=N last_relation=N
    entity NAME id=N uid=U last_property=N last_property_uid=U
      N NAME KIND [holder=H] [unique] [index=N index_uid=U] uid=U [default=LITERAL] [null_reads_default]
      relation N NAME -> TARGET uid=U
      backlink NAME <- SOURCE.HOLDER
      transient NAME KIND
KIND: id int int? bool bool? string string? date date? strings strings? ->TARGET
LITERAL: true, false, an integer, a quoted text, or epoch (1970-01-01T00:00:00Z).
default=LITERAL is the value of a new object. null_reads_default (nullable kinds with a default): a record
without the field reads the default instead of null.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import codegen_common  # noqa: E402

OUTPUTS = ["ob_entities.h", "ob_bindings.cpp", "ob_model.h", "ob_model.cpp", "ob_query_fields.h",
           "ob_open_store.h", "ob_open_store.cpp"]
INCLUDE_DIR = "store/objectstore_gen"

TYPE_CODES = {"id": 6, "int": 6, "bool": 1, "string": 9, "date": 10, "strings": 30}


class Prop:
    def __init__(self, pid, name, kind, uid, holder=None, unique=False, index=None, index_uid=None, default=None,
                 null_reads_default=False):
        self.id, self.name, self.kind, self.uid = pid, name, kind, uid
        self.holder, self.unique, self.index, self.index_uid, self.default = holder, unique, index, index_uid, default
        self.null_reads_default = null_reads_default

    @property
    def is_relation(self):
        return self.kind.startswith("->")

    @property
    def target(self):
        return self.kind[2:]

    @property
    def nullable(self):
        return self.kind.endswith("?")

    @property
    def base(self):
        return self.kind.rstrip("?")

    @property
    def type_code(self):
        return 11 if self.is_relation else TYPE_CODES[self.base]

    @property
    def flags(self):
        if self.kind == "id":
            return 1
        if self.is_relation:
            return 520
        if self.unique:
            return 34848
        return 0

    @property
    def slot(self):
        return self.id - 1


class Entity:
    def __init__(self, name, eid, uid, last, last_uid):
        self.name, self.id, self.uid, self.last, self.last_uid = name, eid, uid, last, last_uid
        self.props, self.relations, self.backlinks, self.transients = [], [], [], []
        self.default_targets = []  # (holder, [(field, literal)]): targets a new object starts with

    def to_ones(self):
        return [p for p in self.props if p.is_relation]


def parse_kv(tokens):
    kv, flags = {}, set()
    for t in tokens:
        if "=" in t:
            k, v = t.split("=", 1)
            kv[k] = v
        else:
            flags.add(t)
    return kv, flags


def load(schema_dir):
    model, entities = None, []
    for fn in sorted(os.listdir(schema_dir)):
        if not fn.endswith(".obs"):
            continue
        cur = None
        with open(os.path.join(schema_dir, fn), encoding="utf-8") as f:
            for lineno, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].strip()
                if not line:
                    continue
                where = f"{fn}:{lineno}"
                tok = line.split()
                try:
                    if tok[0] == "model":
                        kv, _ = parse_kv(tok[1:])
                        model = {k: int(v) for k, v in kv.items()}
                    elif tok[0] == "entity":
                        kv, _ = parse_kv(tok[2:])
                        cur = Entity(tok[1], int(kv["id"]), int(kv["uid"]), int(kv["last_property"]),
                                     int(kv["last_property_uid"]))
                        entities.append(cur)
                    elif tok[0] == "relation":
                        kv, _ = parse_kv(tok[5:])
                        assert tok[3] == "->"
                        cur.relations.append({"id": int(tok[1]), "name": tok[2], "target": tok[4],
                                              "uid": int(kv["uid"])})
                    elif tok[0] == "backlink":
                        assert tok[2] == "<-"
                        src, holder = tok[3].split(".")
                        cur.backlinks.append({"name": tok[1], "source": src, "holder": holder})
                    elif tok[0] == "default_target":
                        kv, _ = parse_kv(tok[2:])
                        cur.default_targets.append((tok[1], list(kv.items())))
                    elif tok[0] == "transient":
                        cur.transients.append((tok[1], tok[2]))
                    else:
                        kv, fl = parse_kv(tok[3:])
                        p = Prop(int(tok[0]), tok[1], tok[2], int(kv["uid"]), kv.get("holder"), "unique" in fl,
                                 int(kv["index"]) if "index" in kv else None,
                                 int(kv["index_uid"]) if "index_uid" in kv else None, kv.get("default"),
                                 "null_reads_default" in fl)
                        cur.props.append(p)
                except (KeyError, ValueError, IndexError, AssertionError, AttributeError) as e:
                    codegen_common.fail(f"{where}: cannot read '{line}' ({e!r})")
    if model is None:
        codegen_common.fail("model.obs with the last ids is missing")
    entities.sort(key=lambda e: e.id)
    validate(model, entities)
    return model, entities


def validate(model, entities):
    by_name = {e.name: e for e in entities}
    uids, index_ids, rel_ids, ent_ids = set(), set(), set(), set()

    def uid(u, what):
        if u in uids or not (0 < u < 2 ** 63):
            codegen_common.fail(f"uid of {what} is repeated or out of range")
        uids.add(u)

    for e in entities:
        if e.id in ent_ids or e.id > model["last_entity"]:
            codegen_common.fail(f"entity id {e.id} repeated or above the last entity id")
        ent_ids.add(e.id)
        uid(e.uid, e.name)
        pids = set()
        for p in e.props:
            if p.id in pids or p.id > e.last or p.id < 1:
                codegen_common.fail(f"{e.name}.{p.name}: property id repeated or above the last property id")
            pids.add(p.id)
            uid(p.uid, f"{e.name}.{p.name}")
            if p.kind != "id" and not p.is_relation and p.base not in TYPE_CODES:
                codegen_common.fail(f"{e.name}.{p.name}: unknown kind {p.kind}")
            if p.is_relation:
                if p.target not in by_name or not p.holder or p.index is None:
                    codegen_common.fail(f"{e.name}.{p.name}: relation needs a known target, a holder and an index")
            if p.null_reads_default and (not p.nullable or p.default is None):
                codegen_common.fail(f"{e.name}.{p.name}: null_reads_default needs a nullable kind with a default")
            if p.unique and (p.base != "string" or p.index is None):
                codegen_common.fail(f"{e.name}.{p.name}: a unique key must be an indexed string")
            if p.index is not None:
                if p.index in index_ids or p.index > model["last_index"] or p.index_uid is None:
                    codegen_common.fail(f"{e.name}.{p.name}: index id repeated, above the last index id or without uid")
                index_ids.add(p.index)
                uid(p.index_uid, f"index {p.index}")
        if e.props[0].id != 1 or e.props[0].kind != "id":
            codegen_common.fail(f"{e.name}: property 1 must be the id")
        if e.last not in pids:
            uid(e.last_uid, f"{e.name} last property")
        elif e.last_uid != next(p.uid for p in e.props if p.id == e.last):
            codegen_common.fail(f"{e.name}: last property uid differs from the uid of that property")
        for r in e.relations:
            if r["id"] in rel_ids or r["id"] > model["last_relation"] or r["target"] not in by_name:
                codegen_common.fail(f"{e.name}.{r['name']}: relation id repeated, too high or target unknown")
            rel_ids.add(r["id"])
            uid(r["uid"], f"relation {r['id']}")
        for holder, fields in e.default_targets:
            p = next((p for p in e.props if p.is_relation and p.holder == holder), None)
            if p is None:
                codegen_common.fail(f"{e.name}: default target for unknown holder {holder}")
            target = by_name[p.target]
            for field, _ in fields:
                if not any(tp.name == field for tp in target.props):
                    codegen_common.fail(f"{e.name}.{holder}: {target.name} has no field {field}")
        for b in e.backlinks:
            src = by_name.get(b["source"])
            ok = src and any(p.is_relation and p.holder == b["holder"] and p.target == e.name for p in src.props)
            if not ok:
                codegen_common.fail(f"{e.name}.{b['name']}: backlink source is not a to-one to {e.name}")
    if model["last_entity"] not in ent_ids or model["last_index"] not in index_ids or \
            model["last_relation"] not in rel_ids:
        codegen_common.fail("the last entity, index and relation ids must be in use")


CPP_TYPES = {
    "id": ("qint64", "0"), "int": ("qint64", "0"), "bool": ("bool", "false"), "string": ("QString", None),
    "date": ("QDateTime", "obstore::epoch()"), "strings": ("QStringList", None),
}


def field_decl(name, kind, default=None):
    if kind.startswith("->"):
        return f"    obstore::ToOne<{kind[2:]}> {name};"
    base = kind.rstrip("?")
    cpp, init = CPP_TYPES[base]
    if kind.endswith("?"):
        if default is not None:
            return f"    std::optional<{cpp}> {name} = {cpp_literal(default)};"
        return f"    std::optional<{cpp}> {name};"
    if default is not None:
        init = cpp_literal(default)
    return f"    {cpp} {name}{' = ' + init if init else ''};"


def gen_entities(entities):
    out = ["// Generated by tools/codegen/objectstore.py from schema/objectstore. Do not edit.", "#pragma once", "",
           '#include "store/objectstore/binding.h"', '#include "store/objectstore/relations.h"', "",
           "#include <QDateTime>", "#include <QString>", "#include <QStringList>", "", "#include <optional>", "#include <tuple>", "",
           "namespace strovane {", ""]
    for e in entities:
        out.append(f"struct {e.name};")
    out.append("")
    for e in entities:
        out.append(f"struct {e.name} {{")
        for p in e.props:
            out.append(field_decl(p.holder if p.is_relation else p.name, p.kind, p.default))
        for r in e.relations:
            out.append(f"    obstore::ToMany<{r['target']}> {r['name']};")
        for b in e.backlinks:
            out.append(f"    obstore::ToMany<{b['source']}> {b['name']};")
        for name, kind in e.transients:
            out.append(field_decl(name, kind) + " // not stored")
        if e.default_targets:
            holders = ", ".join(h for h, _ in e.default_targets)
            out.append("")
            out.append(f"    // A new object starts with fresh targets for {holders}.")
            out.append(f"    {e.name}();")
            out.append("    // Without those targets: what the reader builds before it sets the stored target ids.")
            out.append(f"    explicit {e.name}(obstore::NoDefaultTargets) {{}}")
        out.append("};")
        out.append("")
    out.append("// Every entity class, in model order.")
    out.append("using ObEntityTypes = std::tuple<" + ", ".join(e.name for e in entities) + ">;")
    out.append("")
    out.append("} // namespace strovane")
    out.append("")
    out.append("namespace strovane::obstore {")
    for e in entities:
        out.append(f"template <>\nconst Binding<{e.name}>& bindingOf<{e.name}>();")
    out.append("} // namespace strovane::obstore")
    return "\n".join(out) + "\n"


def gen_bindings(entities):
    by_name = {e.name: e for e in entities}
    out = ["// Generated by tools/codegen/objectstore.py from schema/objectstore. Do not edit.",
           f'#include "{INCLUDE_DIR}/ob_entities.h"', f'#include "{INCLUDE_DIR}/ob_model.h"', "",
           '#include "store/objectstore/box.h"', "", "namespace strovane {", "", "using namespace obstore;", "",
           "namespace {", ""]
    for e in entities:
        n = e.name
        for b in e.backlinks:
            out.append(f"ToOneBase& {n}_{b['name']}Source(void* source) {{")
            out.append(f"    return static_cast<{b['source']}*>(source)->{b['holder']};")
            out.append("}")
            out.append("")
        # writer
        out.append(f"qint64 write{n}(const {n}& o, FlatBuilder& fb) {{")
        for p in e.props:
            if p.base == "string" or p.base == "strings":
                fn = "createString" if p.base == "string" else "createStringVector"
                if p.nullable:
                    out.append(f"    const quint32 off{p.id} = o.{p.name} ? fb.{fn}(*o.{p.name}) : 0;")
                else:
                    out.append(f"    const quint32 off{p.id} = fb.{fn}(o.{p.name});")
        out.append(f"    fb.startTable({e.last + 1});")
        for p in e.props:
            s = p.slot
            if p.is_relation:
                out.append(f"    fb.addInt64({s}, o.{p.holder}.targetId());")
                continue
            val = f"*o.{p.name}" if p.nullable else f"o.{p.name}"
            if p.base in ("id", "int"):
                stmt = f"fb.addInt64({s}, {val});"
            elif p.base == "bool":
                stmt = f"fb.addBool({s}, {val});"
            elif p.base == "date":
                stmt = f"fb.addInt64({s}, {'o.' + p.name + '->' if p.nullable else 'o.' + p.name + '.'}toMSecsSinceEpoch());"
            else:
                stmt = f"fb.addOffset({s}, off{p.id});"
            if p.nullable:
                out.append(f"    if (o.{p.name})\n        {stmt}")
            else:
                out.append(f"    {stmt}")
        out.append("    fb.finish(fb.endTable());")
        out.append("    return o.id;")
        out.append("}")
        out.append("")
        # reader
        out.append(f"{n} read{n}(Store* store, const FlatTable& t) {{")
        if not e.to_ones() and not e.relations and not e.backlinks:
            out.append("    Q_UNUSED(store);")
        out.append(f"    {n} o{{NoDefaultTargets{{}}}};" if e.default_targets else f"    {n} o;")
        for p in e.props:
            s = p.slot
            if p.is_relation:
                continue
            acc = {"id": "int64", "int": "int64", "bool": "boolean", "string": "string", "date": "date",
                   "strings": "strings"}[p.base]
            if p.nullable:
                acc = {"int64": "optInt64", "boolean": "optBool", "string": "optString", "date": "optDate",
                       "strings": "optStrings"}[acc]
            if p.null_reads_default:
                out.append(f"    if (auto v{p.id} = t.{acc}({s}))")
                out.append(f"        o.{p.name} = std::move(*v{p.id});")
                out.append("    else")
                out.append(f"        o.{p.name} = {cpp_literal(p.default)};")
            else:
                out.append(f"    o.{p.name} = t.{acc}({s});")
        for p in e.to_ones():
            out.append(f"    o.{p.holder}.setTargetId(t.int64({p.slot}));")
            out.append(f"    o.{p.holder}.attach(store);")
        for info, field in to_many_entries(e, by_name):
            out.append(f"    o.{field}.attach(store, {info});")
        out.append("    return o;")
        out.append("}")
        out.append("")
        if e.to_ones():
            out.append(f"ToOneList toOnes{n}({n}& o) {{")
            out.append("    return {" + ", ".join(f"&o.{p.holder}" for p in e.to_ones()) + "};")
            out.append("}")
            out.append("")
        entries = to_many_entries(e, by_name)
        if entries:
            out.append(f"ToManyMap toManys{n}({n}& o) {{")
            out.append("    return {" + ", ".join(f"{{{info}, &o.{field}}}" for info, field in entries) + "};")
            out.append("}")
            out.append("")
    out.append("} // namespace")
    out.append("")
    for e in entities:
        if not e.default_targets:
            continue
        out.append(f"{e.name}::{e.name}() {{")
        for holder, fields in e.default_targets:
            p = next(p for p in e.props if p.is_relation and p.holder == holder)
            out.append("    {")
            out.append(f"        {p.target} target;")
            for field, literal in fields:
                out.append(f"        target.{field} = {cpp_literal(literal)};")
            out.append(f"        {holder}.setTarget(std::move(target));")
            out.append("    }")
        out.append("}")
        out.append("")
    out.append("} // namespace strovane")
    out.append("")
    out.append("namespace strovane::obstore {")
    out.append("")
    for i, e in enumerate(entities):
        n = e.name
        out.append("template <>")
        out.append(f"const Binding<{n}>& bindingOf<{n}>() {{")
        out.append(f"    static const Binding<{n}> binding = [] {{")
        out.append(f"        Binding<{n}> b;")
        out.append(f"        b.entity = &modelEntities()[{i}];")
        out.append(f"        b.write = &write{n};")
        out.append(f"        b.read = &read{n};")
        if e.to_ones():
            out.append(f"        b.toOneRelations = &toOnes{n};")
        else:
            out.append(f"        b.toOneRelations = []({n}&) {{ return ToOneList(); }};")
        if to_many_entries(e, by_name):
            out.append(f"        b.toManyRelations = &toManys{n};")
        else:
            out.append(f"        b.toManyRelations = []({n}&) {{ return ToManyMap(); }};")
        out.append("        return b;")
        out.append("    }();")
        out.append("    return binding;")
        out.append("}")
        out.append("")
    out.append("} // namespace strovane::obstore")
    return "\n".join(out) + "\n"


def cpp_literal(literal):
    if literal in ("true", "false") or re.fullmatch(r"-?[0-9]+", literal):
        return literal
    if literal == "epoch":
        return "obstore::epoch()"
    if literal.startswith('"') and literal.endswith('"'):
        return f"QStringLiteral({literal})"
    codegen_common.fail(f"unsupported literal {literal}")


def to_many_entries(e, by_name):
    entries = []
    for r in sorted(e.relations, key=lambda r: r["id"]):
        entries.append((f"RelationInfo::standalone({e.id}, {r['id']}, o.id)", r["name"]))
    for b in e.backlinks:
        src = by_name[b["source"]]
        sp = next(p for p in src.props if p.is_relation and p.holder == b["holder"])
        entries.append((f"RelationInfo::backlink({src.id}, {sp.id}, o.id, &{e.name}_{b['name']}Source)",
                        b["name"]))
    return entries


def gen_model_h():
    return """// Generated by tools/codegen/objectstore.py from schema/objectstore. Do not edit.
#pragma once

#include "store/objectstore/model.h"

#include <vector>

namespace strovane {

// A new model definition on every call; every one refers to the same entity list.
obstore::ModelDefinition getObjectBoxModel();

} // namespace strovane
"""


def gen_model_cpp(model, entities):
    by_name = {e.name: e for e in entities}
    index_uids = {p.index: p.index_uid for e in entities for p in e.props if p.index is not None}
    rel_uids = {r["id"]: r["uid"] for e in entities for r in e.relations}
    ent_uids = {e.id: e.uid for e in entities}
    out = ["// Generated by tools/codegen/objectstore.py from schema/objectstore. Do not edit.",
           f'#include "{INCLUDE_DIR}/ob_model.h"', f'#include "{INCLUDE_DIR}/ob_entities.h"', "",
           '#include "store/objectstore/query.h"', "", "#include <typeindex>", "",
           "namespace strovane {", "", "using namespace obstore;", "", "namespace {", "",
           "PropertyDef prop(quint32 id, quint64 uid, const char* name, PropertyType type, quint32 flags, bool nullable,",
           "                 quint32 indexId = 0, quint64 indexUid = 0, const char* field = nullptr,",
           "                 const char* target = nullptr) {",
           "    PropertyDef p;",
           "    p.id = {id, uid};",
           "    p.name = QString::fromLatin1(name);",
           "    p.type = type;",
           "    p.flags = flags;",
           "    p.nullable = nullable;",
           "    if (indexId)",
           "        p.index = IdUid{indexId, indexUid};",
           "    if (field) {",
           "        p.relationField = QString::fromLatin1(field);",
           "        p.relationTarget = QString::fromLatin1(target);",
           "    }",
           "    return p;",
           "}", "",
           "std::vector<EntityDef> buildEntities() {",
           "    std::vector<EntityDef> list;",
           f"    list.reserve({len(entities)});"]
    tnames = {1: "Bool", 6: "Long", 9: "String", 10: "Date", 11: "Relation", 30: "StringVector"}
    for e in entities:
        out.append("    {")
        out.append("        EntityDef e;")
        out.append(f"        e.id = {{{e.id}, {e.uid}ULL}};")
        out.append(f'        e.name = QStringLiteral("{e.name}");')
        out.append(f"        e.lastProperty = {{{e.last}, {e.last_uid}ULL}};")
        for p in e.props:
            args = [str(p.id), f"{p.uid}ULL", f'"{p.name}"', f"PropertyType::{tnames[p.type_code]}", str(p.flags),
                    "true" if p.nullable else "false"]
            if p.index is not None:
                args += [str(p.index), f"{p.index_uid}ULL"]
            if p.is_relation:
                args += [f'"{p.holder}"', f'"{p.target}"']
            out.append(f"        e.properties.push_back(prop({', '.join(args)}));")
        for r in e.relations:
            t = by_name[r["target"]]
            out.append(f"        e.relations.push_back(RelationDef{{{{{r['id']}, {r['uid']}ULL}}, "
                       f"QStringLiteral(\"{r['name']}\"), {{{t.id}, {t.uid}ULL}}}});")
        for b in e.backlinks:
            out.append(f"        e.backlinks.push_back(BacklinkDef{{QStringLiteral(\"{b['name']}\"), "
                       f"QStringLiteral(\"{b['source']}\"), QStringLiteral(\"{b['holder']}\")}});")
        out.append("        list.push_back(std::move(e));")
        out.append("    }")
    out.append("    return list;")
    out.append("}")
    out.append("")
    out.append("} // namespace")
    out.append("")
    out.append("ModelDefinition getObjectBoxModel() {")
    out.append("    ModelDefinition m;")
    out.append("    m.info.entities = &modelEntities();")
    out.append(f"    m.info.lastEntity = {{{model['last_entity']}, {ent_uids[model['last_entity']]}ULL}};")
    out.append(f"    m.info.lastIndex = {{{model['last_index']}, {index_uids[model['last_index']]}ULL}};")
    out.append(f"    m.info.lastRelation = {{{model['last_relation']}, {rel_uids[model['last_relation']]}ULL}};")
    for e in entities:
        out.append(f"    m.bindings.emplace(std::type_index(typeid({e.name})), &bindingOf<{e.name}>());")
    out.append("    return m;")
    out.append("}")
    out.append("")
    out.append("} // namespace strovane")
    out.append("")
    out.append("namespace strovane::obstore {")
    out.append("")
    out.append("const std::vector<EntityDef>& modelEntities() {")
    out.append("    static const std::vector<EntityDef> entities = buildEntities();")
    out.append("    return entities;")
    out.append("}")
    out.append("")
    out.append("} // namespace strovane::obstore")
    return "\n".join(out) + "\n"


def gen_query_fields(entities):
    by_name = {e.name: e for e in entities}
    out = ["// Generated by tools/codegen/objectstore.py from schema/objectstore. Do not edit.", "#pragma once", "",
           f'#include "{INCLUDE_DIR}/ob_entities.h"', "", '#include "store/objectstore/query.h"', "",
           "namespace strovane {", ""]
    for e in entities:
        fields = []
        for p in e.props:
            if p.is_relation:
                t = by_name[p.target]
                fields.append(f"    static constexpr obstore::QueryRelationToOne<{e.name}, {t.name}> {p.holder}{{"
                              f"{e.id}, {p.id}, {t.id}}};")
            elif p.base == "string":
                fields.append(f"    static constexpr obstore::QueryStringProperty<{e.name}> {p.name}{{{e.id}, {p.id}}};")
            elif p.base == "date":
                fields.append(f"    static constexpr obstore::QueryDateProperty<{e.name}> {p.name}{{{e.id}, {p.id}}};")
            elif p.base == "bool":
                fields.append(f"    static constexpr obstore::QueryBooleanProperty<{e.name}> {p.name}{{{e.id}, {p.id}}};")
        if not fields:
            continue
        out.append(f"struct {e.name}_ {{")
        out.extend(fields)
        out.append("};")
        out.append("")
    out.append("} // namespace strovane")
    return "\n".join(out) + "\n"


def gen_open_store_h():
    return """// Generated by tools/codegen/objectstore.py from schema/objectstore. Do not edit.
#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace strovane {

namespace obstore {
class Store;
}

// Opens the store in `directory` with the program's model. A limit of 0 or less, or none, means the engine's
// default. Engine errors, a schema mismatch among them, end the task unchanged.
QCoro::Task<std::shared_ptr<obstore::Store>> openStore(QString directory,
                                                       std::optional<qint64> maxDBSizeInKB = std::nullopt);

} // namespace strovane
"""


def gen_open_store_cpp():
    return f"""// Generated by tools/codegen/objectstore.py from schema/objectstore. Do not edit.
#include "{INCLUDE_DIR}/ob_open_store.h"
#include "{INCLUDE_DIR}/ob_model.h"

#include "store/objectstore/store.h"

namespace strovane {{

QCoro::Task<std::shared_ptr<obstore::Store>> openStore(QString directory, std::optional<qint64> maxDBSizeInKB) {{
    co_return obstore::Store::open(directory, getObjectBoxModel(), maxDBSizeInKB.value_or(0));
}}

}} // namespace strovane
"""


def main():
    args = codegen_common.parse_args("object-store bindings")
    if args.list_outputs:
        print("\n".join(OUTPUTS))
        return
    model, entities = load(args.schema)
    if args.check:
        return
    files = {
        "ob_entities.h": gen_entities(entities),
        "ob_bindings.cpp": gen_bindings(entities),
        "ob_model.h": gen_model_h(),
        "ob_model.cpp": gen_model_cpp(model, entities),
        "ob_query_fields.h": gen_query_fields(entities),
        "ob_open_store.h": gen_open_store_h(),
        "ob_open_store.cpp": gen_open_store_cpp(),
    }
    for name, text in files.items():
        codegen_common.write_if_changed(os.path.join(args.out, name), text)


if __name__ == "__main__":
    main()
