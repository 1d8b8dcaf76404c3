"""Loads and checks the connection-model schema (see connection_model.py)."""

import json
import os
import re

SCALARS = {"text", "bool", "int", "real", "datetime", "any", "unknown", "list text"}
LAYOUTS = {"payload", "own-unknown", "plain"}
ORDERS = {"alpha", "alpha-isempty-last", "explicit", "groups"}
# The only enumerations whose codes are not their indices.
OWN_CODE_ENUMS = {"CredentialStatus", "FreeRDPCodecLevel", "JumpDesktopDepth", "PamOtpSourceMode",
                  "PasswordTemplateExpiration", "RDPGatewayCredentialsSource", "RDPKeyMask", "VNCKeySymbol",
                  "X509StoreLocation"}
ENUM_TOTAL = 496

CXX_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t class compl
concept const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype default delete
do double dynamic_cast else enum explicit export extern false float for friend goto if inline int long mutable
namespace new noexcept not not_eq nullptr operator or or_eq private protected public register reinterpret_cast
requires return short signed sizeof static static_assert static_cast struct switch template this thread_local throw
true try typedef typeid typename union unsigned using virtual void volatile wchar_t while xor xor_eq
signals slots emit foreach forever
""".split())
# Names the Record base class already uses.
RESERVED_MEMBERS = {"meta", "staticMeta", "clone", "fromJson", "write", "toJsonText", "toJson", "searchInProperties",
                    "valueByMember", "setTextByMember", "store", "readInto", "unknownProperties"}


def member_name(key):
    """Field name of a key: the leading run of capitals is lowered, except that when two or more capitals
    are followed by a small letter the last of them stays ("RDPFileName" -> "rdpFileName", "S3" -> "s3")."""
    m = re.match(r"[A-Z]+", key)
    n = len(m.group(0))
    if n == len(key) or not key[n].islower():
        return key[:n].lower() + key[n:]
    if n == 1:
        return key[0].lower() + key[1:]
    return key[:n - 1].lower() + key[n - 1:]


def snake(name):
    s = re.sub(r"([A-Z]+)([A-Z][a-z])", r"\1_\2", name)
    s = re.sub(r"([a-z0-9])([A-Z])", r"\1_\2", s)
    return s.lower().lstrip("_")


def cxx_member(member):
    if member in CXX_KEYWORDS:
        return member + "_"
    return member


class Schema:
    def __init__(self):
        self.records = {}
        self.enums = {}
        self.enum_groups = {}
        self.errors = []

    def check(self):
        return self.errors


def load_schema(folder):
    s = Schema()
    rec_dir = os.path.join(folder, "records")
    for fn in sorted(os.listdir(rec_dir)):
        if not fn.endswith(".json"):
            continue
        with open(os.path.join(rec_dir, fn), encoding="utf-8") as f:
            r = json.load(f)
        if fn != r["record"] + ".json":
            s.errors.append(f"{fn}: holds record {r['record']}")
        s.records[r["record"]] = r
    enum_dir = os.path.join(folder, "enums")
    for fn in sorted(os.listdir(enum_dir)):
        if not fn.endswith(".json"):
            continue
        group = fn[:-5].replace("enums_", "")
        with open(os.path.join(enum_dir, fn), encoding="utf-8") as f:
            lst = json.load(f)
        s.enum_groups[group] = []
        for e in lst:
            if e["enum"] in s.enums:
                s.errors.append(f"enum {e['enum']}: defined twice")
            if "codes" in e:
                e["pairs"] = [(m, c) for m, c in e["codes"]]
                e["own_codes"] = True
            else:
                e["pairs"] = [(m, i) for i, m in enumerate(e["members"])]
                e["own_codes"] = False
            s.enums[e["enum"]] = e
            s.enum_groups[group].append(e["enum"])
    _check_enums(s)
    _derive(s)
    _check_resolve(s)
    return s


def _check_resolve(s):
    """The resolved view of a record carries the text fields the record declares itself, less the ones its
    "resolve" block leaves out; the block states how many texts that leaves."""
    for name, r in s.records.items():
        block = r.get("resolve")
        if block is None:
            continue
        unknown = set(block) - {"exclude", "texts"}
        if unknown:
            s.errors.append(f"{name}: resolve block has unknown entries {sorted(unknown)}")
        own = {f["key"]: f for f in r["own"]}
        exclude = block.get("exclude", [])
        if len(set(exclude)) != len(exclude):
            s.errors.append(f"{name}: resolve leaves a key out twice")
        for k in exclude:
            if k not in own:
                s.errors.append(f"{name}: resolve leaves out {k}, which is no key of its own")
            elif own[k]["type"] != "text":
                s.errors.append(f"{name}: resolve leaves out {k}, which is no text")
        for f in r["own"]:
            if f["type"].startswith("rec ") or f["type"].startswith("list rec "):
                target = f["type"].split(" ")[-1]
                if target in s.records and "resolve" not in s.records[target]:
                    s.errors.append(f"{name}: its view carries {f['key']}, but {target} states no view")
        carried = [f for f in r["own"] if f["type"] == "text" and f["key"] not in exclude]
        if len(carried) != block.get("texts"):
            s.errors.append(f"{name}: its view carries {len(carried)} texts, resolve states {block.get('texts')}")


def _check_enums(s):
    if len(s.enums) != ENUM_TOTAL:
        s.errors.append(f"{len(s.enums)} enumerations, expected {ENUM_TOTAL}")
    for name, e in s.enums.items():
        pairs = e["pairs"]
        if len(pairs) != e.get("expect", -1):
            s.errors.append(f"enum {name}: {len(pairs)} members, expected {e.get('expect')}")
        if e["own_codes"] and name not in OWN_CODE_ENUMS:
            s.errors.append(f"enum {name}: codes of its own are allowed only for {sorted(OWN_CODE_ENUMS)}")
        if not e["own_codes"] and name in OWN_CODE_ENUMS:
            s.errors.append(f"enum {name}: must give its codes")
        names = [m for m, _ in pairs]
        codes = [c for _, c in pairs]
        if len(set(names)) != len(names):
            s.errors.append(f"enum {name}: duplicate member")
        if len(set(codes)) != len(codes):
            s.errors.append(f"enum {name}: duplicate code")
        for m in names:
            if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", m) or m in CXX_KEYWORDS:
                s.errors.append(f"enum {name}: member {m} is no usable identifier")
        for c in codes:
            if not (0 <= c <= 2147483647):
                s.errors.append(f"enum {name}: code {c} outside 0..2147483647")


def _type_target(t):
    return t.split(" ")[-1]


def _check_type(s, rname, key, t):
    if t in SCALARS:
        return
    if t.startswith("enum ") or t.startswith("list enum "):
        if _type_target(t) not in s.enums:
            s.errors.append(f"{rname}.{key}: unknown enumeration {_type_target(t)}")
        return
    if t.startswith("rec ") or t.startswith("list rec "):
        x = _type_target(t)
        if x not in s.records:
            s.errors.append(f"{rname}.{key}: unknown record {x}")
        return
    s.errors.append(f"{rname}.{key}: unknown type '{t}'")


def type_class(t):
    """The word a per-type count goes by: "text", "enum", "rec", "list rec", "list text"..."""
    words = t.split(" ")
    return " ".join(words[:2]) if words[0] == "list" else words[0]


def _check_type_counts(s, name, expected, own):
    counts = {}
    for f in own:
        c = type_class(f["type"])
        counts[c] = counts.get(c, 0) + 1
    for c in sorted(set(counts) | set(expected)):
        if counts.get(c, 0) != expected.get(c, 0):
            s.errors.append(f"{name}: {counts.get(c, 0)} fields of type {c}, expected {expected.get(c, 0)}")


def _check_groups(s, name, r, keys):
    """Records ordered by named groups: the groups follow one another in the stated order and sizes, cover
    every own key, and each is alphabetical (case-insensitive)."""
    groups = r.get("groups")
    if not groups:
        s.errors.append(f"{name}: order 'groups' needs a \"groups\" list of [name, key count]")
        return
    names = [g[0] for g in groups]
    if len(set(names)) != len(names):
        s.errors.append(f"{name}: group named twice")
    total = sum(g[1] for g in groups)
    if total != len(keys):
        s.errors.append(f"{name}: groups hold {total} keys, the record has {len(keys)}")
        return
    pos = 0
    for gname, count in groups:
        part = [k.lower() for k in keys[pos:pos + count]]
        if part != sorted(part):
            s.errors.append(f"{name}: group {gname} is not in case-insensitive alphabetical order")
        pos += count


def _derive(s):
    for name, r in s.records.items():
        if r.get("layout") not in LAYOUTS:
            s.errors.append(f"{name}: layout must be one of {sorted(LAYOUTS)}")
        if r.get("order") not in ORDERS:
            s.errors.append(f"{name}: order must be one of {sorted(ORDERS)}")
        own = []
        for row in r["fields"]:
            key, t = row[0], row[1]
            opts = row[2] if len(row) > 2 else {}
            if not re.fullmatch(r"[A-Z][A-Za-z0-9]*", key):
                s.errors.append(f"{name}.{key}: a key starts with a capital ASCII letter and has letters and digits")
                continue
            _check_type(s, name, key, t)
            m = opts.get("member", member_name(key))
            if "member" in opts and opts["member"] == member_name(key):
                s.errors.append(f"{name}.{key}: member override equals the naming rule")
            own.append({"key": key, "type": t, "member": m, "redeclares": bool(opts.get("redeclares"))})
        keys = [f["key"] for f in own]
        if len(set(keys)) != len(keys):
            dup = sorted({k for k in keys if keys.count(k) > 1})
            s.errors.append(f"{name}: duplicate keys {dup}")
        if r["layout"] == "payload" and "UnknownProperties" in keys:
            s.errors.append(f"{name}: an entry payload inherits UnknownProperties; do not list it")
        low = [k.lower() for k in keys]
        if r.get("order") == "alpha" and low != sorted(low):
            s.errors.append(f"{name}: keys are not in case-insensitive alphabetical order")
        if r.get("order") == "alpha-isempty-last" and (not keys or keys[-1] != "IsEmpty" or low[:-1] != sorted(low[:-1])):
            s.errors.append(f"{name}: keys are not alphabetical with IsEmpty last")
        if r.get("order") == "groups":
            _check_groups(s, name, r, keys)
        exp = r.get("expect", {})
        if "types" in exp:
            _check_type_counts(s, name, exp["types"], own)
        if exp.get("keys") != len(own):
            s.errors.append(f"{name}: {len(own)} own keys, expected {exp.get('keys')}")
        if own and exp.get("first") != keys[0]:
            s.errors.append(f"{name}: first key {keys[0]}, expected {exp.get('first')}")
        if own and exp.get("last") != keys[-1]:
            s.errors.append(f"{name}: last key {keys[-1]}, expected {exp.get('last')}")
        r["own"] = own
    # bases, ids, orders
    done = {}

    def resolve(name, stack=()):
        if name in done:
            return done[name]
        r = s.records[name]
        if name in stack:
            s.errors.append(f"{name}: base cycle")
            return r
        base = r.get("base")
        if base:
            if base not in s.records:
                s.errors.append(f"{name}: unknown base {base}")
                r["base"] = None
                base = None
        if base:
            b = resolve(base, stack + (name,))
            by_key = {f["key"]: f for f in b["all"]}
            next_id = max([f["id"] for f in b["all"]] + [-1]) + 1
            redecl = set()
            for f in r["own"]:
                if f["redeclares"]:
                    if f["key"] not in by_key:
                        s.errors.append(f"{name}.{f['key']}: declared again but {base} has no such key")
                        f["id"] = next_id
                        next_id += 1
                    else:
                        f["id"] = by_key[f["key"]]["id"]
                        redecl.add(f["key"])
                else:
                    if f["key"] in by_key:
                        s.errors.append(f"{name}.{f['key']}: also in {base}; mark it redeclares")
                    f["id"] = next_id
                    next_id += 1
            inherited = [f for f in b["all"] if f["key"] not in redecl]
            r["all"] = inherited + r["own"]
            if r["layout"] == "payload":
                base_read = [k for k in b["read_order"] if k not in redecl and k != "UnknownProperties"]
                r["read_order"] = [f["key"] for f in r["own"]] + ["UnknownProperties"] + base_read
            else:
                r["read_order"] = [f["key"] for f in r["own"]] + [k for k in b["read_order"] if k not in redecl]
        else:
            for f in r["own"]:
                if f["redeclares"]:
                    s.errors.append(f"{name}.{f['key']}: declared again without a base")
            if r["layout"] == "payload":
                up = {"key": "UnknownProperties", "type": "unknown", "member": "unknownProperties",
                      "redeclares": False, "id": 0}
                for i, f in enumerate(r["own"]):
                    f["id"] = i + 1
                r["all"] = [up] + r["own"]
                r["read_order"] = [f["key"] for f in r["own"]] + ["UnknownProperties"]
            else:
                for i, f in enumerate(r["own"]):
                    f["id"] = i
                r["all"] = list(r["own"])
                r["read_order"] = [f["key"] for f in r["own"]]
        json_keys = r.get("expect", {}).get("jsonKeys")
        if json_keys is not None and json_keys != len(r["all"]):
            s.errors.append(f"{name}: writes {len(r['all'])} keys, expected {json_keys}")
        done[name] = r
        return r

    for name in s.records:
        resolve(name)

    # A record without a search list of its own searches as its base does.
    def inherit_search(name, seen=()):
        r = s.records[name]
        if "search" not in r and r.get("base") and r["base"] in s.records and name not in seen:
            base_search = inherit_search(r["base"], seen + (name,))
            if base_search:
                r["search"] = list(base_search)
        return r.get("search", [])

    for name in s.records:
        inherit_search(name)
    for name, r in s.records.items():
        members = set()
        for f in r["all"]:
            f["member"] = cxx_member(f["member"])
            if f["member"] in RESERVED_MEMBERS and not (f["key"] == "UnknownProperties"):
                f["member"] = f["member"] + "_"
            f["setter"] = f["member"].rstrip("_")[0].upper() + f["member"].rstrip("_")[1:]
            if f["member"] in members:
                s.errors.append(f"{name}.{f['key']}: member name {f['member']} used twice")
            members.add(f["member"])
        keys = {f["key"]: f for f in r["all"]}
        for k in r.get("search", []):
            f = keys.get(k)
            if not f:
                s.errors.append(f"{name}: search names unknown key {k}")
            elif f["type"] not in {"text", "int", "real", "datetime", "list text", "any"}:
                s.errors.append(f"{name}: search key {k} is not a text-like property")
