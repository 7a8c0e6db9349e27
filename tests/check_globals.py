#!/usr/bin/env python3
"""Mutable objects with static storage in the program's libraries.

Every object the given object files or static archives define in a writable
data section (.data, .bss and their kin, thread-local ones too, but not
.data.rel.ro, which is read-only once the program runs, nor .rodata) is a
namespace-scope variable or a function-local static: state that outlives a
call. Each one must be named in the allowlist with its reason, by file and
name, or by file and "*" for every object of that file.

The objects are read with objdump (the symbol table), their names demangled
with c++filt, and their file and line taken from the debugging information
(readelf), so the libraries must be built with -g. What the compiler and the
sanitizers add (their metadata, string literals, the personality reference,
type descriptors) is left out; a function-local static's guard variable
counts as that static. Names are given without ABI tags ("[abi:cxx11]"),
as g++ and clang++ name them alike.

Usage: check_globals.py --root SRC_ROOT --allow ALLOWLIST FILE.a|FILE.o...
Prints "file:line: name" for each object not allowed, and
"ALLOWLIST:n: ..." for each allowlist line that is malformed, out of order or
no longer matches anything; exits 1 when it printed anything. With --list it
prints every object found, allowed or not, and exits 0.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

# Writable sections that hold objects of static storage duration.
WRITABLE = re.compile(r"^\.(data|bss|tdata|tbss)(\..*)?$|^\*COM\*$")
READ_ONLY_AFTER_START = re.compile(r"^\.data\.rel\.ro(\..*)?$")
# Symbols the compiler and the sanitizers make, never a variable of the source.
GENERATED = re.compile(
    r"^(__asan|___asan|__odr_asan|__sancov|__ubsan|__llvm|__profc|__profd|__profvp"
    r"|__unnamed_|\.L|\.str|DW\.ref\.|__dso_handle|__TMC_END__|_GLOBAL_OFFSET_TABLE_)")
GENERATED_DEMANGLED = re.compile(
    r"^(typeinfo for |typeinfo name for |vtable for |VTT for |construction vtable for )")
GUARD = "guard variable for "


def run(args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names) + "\n", check=True,
                         capture_output=True, text=True).stdout.splitlines()
    return dict(zip(names, out))


def split_scope(name):
    """'a::b(int)::c' -> ['a', 'b(int)', 'c'], splitting only outside brackets."""
    parts, depth, start, i = [], 0, 0, 0
    while i < len(name):
        ch = name[i]
        if ch in "(<[":
            depth += 1
        elif ch in ")>]":
            depth -= 1
        elif depth == 0 and name.startswith("::", i):
            parts.append(name[start:i])
            i += 2
            start = i
            continue
        i += 1
    parts.append(name[start:])
    return parts


def plain(component):
    """The bare identifier of a name component: no abi tag, no parameters."""
    component = re.sub(r"\[abi:[^\]]*\]", "", component)
    depth = 0
    for i, ch in enumerate(component):
        if ch in "(<" and depth == 0 and i > 0 and not component.startswith("operator"):
            return component[:i]
        if ch in "(<[":
            depth += 1
        elif ch in ")>]":
            depth -= 1
    return component


def writable_objects(obj):
    """(mangled name, section) of each object defined in a writable section."""
    found = []
    for line in run(["objdump", "-t", "-w", obj]).splitlines():
        m = re.match(r"^[0-9a-f]+\s+(.{7})\s+(\S+)\s+[0-9a-f]+\s+(.*)$", line)
        if not m:
            continue
        flags, section, name = m.groups()
        name = re.sub(r"^\.(hidden|protected|internal) ", "", name)
        if "O" not in flags and section != "*COM*":
            continue
        if not WRITABLE.match(section) or READ_ONLY_AFTER_START.match(section):
            continue
        if GENERATED.match(name):
            continue
        found.append(name)
    return found


ATTR = re.compile(r"^\s*<[0-9a-f]+>\s+(DW_AT_\w+)\s*:\s*(.*)$")
DIE = re.compile(r"^\s*<(\d+)><([0-9a-f]+)>: Abbrev Number: (\d+)(?: \((DW_TAG_\w+)\))?")


def string_value(text):
    # "(indexed string: 0x3): name", "(indirect string, offset: 0x86): name", "name"
    m = re.match(r"^\([^)]*\):\s*(.*)$", text)
    return (m.group(1) if m else text).strip()


def line_tables(obj):
    """Line-table offset -> list of file paths, by DWARF file index."""
    tables, dirs, files, offset, where = {}, [], [], None, None
    for line in run(["readelf", "--debug-dump=line", obj]).splitlines():
        m = re.match(r"^\s*Offset:\s+(0x[0-9a-f]+|\d+)", line)
        if m:
            offset, dirs, files, where = int(m.group(1), 0), [], [], None
            tables[offset] = files
            continue
        if "The Directory Table" in line:
            where = "dirs"
            continue
        if "The File Name Table" in line:
            where = "files"
            continue
        if where and not line.strip():
            where = None
            continue
        if where == "dirs":
            m = re.match(r"^\s*(\d+)\s+(.*)$", line)
            if m:
                dirs.append(string_value(m.group(2)))
        elif where == "files":
            # DWARF 5: "Entry Dir [MD5] Name"; DWARF 4: "Entry Dir Time Size Name".
            m = re.match(r"^\s*(\d+)\s+(\d+)\s+(.*)$", line)
            if m:
                d = int(m.group(2))
                rest = m.group(3)
                if "(" in rest:
                    name = string_value(rest[rest.index("("):])
                else:
                    name = rest.split()[-1]
                if not os.path.isabs(name) and d < len(dirs):
                    name = os.path.join(dirs[d], name)
                files.append(name)
    return tables


def debug_variables(obj):
    """The variables with a location: dicts of name, linkage, function, file, line."""
    tables = line_tables(obj)
    dies = {}  # offset -> attributes (for DW_AT_specification)
    stack = []  # (depth, die)
    variables = []
    files = []
    current = None
    for line in run(["readelf", "--debug-dump=info", obj]).splitlines():
        m = DIE.match(line)
        if m:
            depth, offset, abbrev, tag = int(m.group(1)), m.group(2), m.group(3), m.group(4)
            if abbrev == "0":
                current = None
                continue
            while stack and stack[-1][0] >= depth:
                stack.pop()
            current = {"tag": tag, "offset": offset, "parents": [d for _, d in stack]}
            dies[offset] = current
            stack.append((depth, current))
            if tag == "DW_TAG_variable":
                variables.append(current)
            continue
        if current is None:
            continue
        a = ATTR.match(line)
        if not a:
            continue
        attr, value = a.groups()
        if attr == "DW_AT_stmt_list" and current["tag"] == "DW_TAG_compile_unit":
            files = tables.get(int(value.split()[0], 0), [])
            current["files"] = files
        elif attr in ("DW_AT_name", "DW_AT_linkage_name", "DW_AT_MIPS_linkage_name"):
            current["linkage" if "linkage" in attr else "name"] = string_value(value)
        elif attr == "DW_AT_decl_file":
            current["file"] = int(value.split()[0], 0)
        elif attr == "DW_AT_decl_line":
            current["line"] = int(value.split()[0], 0)
        elif attr in ("DW_AT_specification", "DW_AT_abstract_origin"):
            m = re.search(r"<0x([0-9a-f]+)>", value)
            if m:
                current["spec"] = m.group(1).lstrip("0") or "0"
        elif attr == "DW_AT_location":
            current["location"] = True

    def attr_of(die, key):
        seen = 0
        while die is not None and seen < 8:
            if key in die:
                return die[key], die
            die = dies.get(die.get("spec", ""), None)
            seen += 1
        return None, None

    result = []
    for v in variables:
        if not v.get("location"):
            # A declaration only: the definition stands elsewhere and points back to it.
            continue
        name, _ = attr_of(v, "name")
        linkage, _ = attr_of(v, "linkage")
        index, holder = attr_of(v, "file")
        line = (holder or {}).get("line", 0)
        unit = next((p for p in v["parents"] if p["tag"] == "DW_TAG_compile_unit"), {})
        table = unit.get("files", files)
        path = table[index] if index is not None and index < len(table) else None
        function = None
        for p in reversed(v["parents"]):
            if p["tag"] == "DW_TAG_subprogram":
                function, _ = attr_of(p, "name")
                break
        result.append({"name": name, "linkage": linkage, "function": function,
                       "path": path, "line": line})
    return result, files


def source_of(obj, files, root):
    return relative(files[0], root) if files else os.path.basename(obj)


def relative(path, root):
    path = os.path.normpath(path)
    try:
        rel = os.path.relpath(path, root)
    except ValueError:
        return path
    return path if rel.startswith("..") else rel


def objects_of(path, scratch):
    """The object files of an archive (extracted into scratch), or the file."""
    if not path.endswith(".a"):
        return [path]
    where = tempfile.mkdtemp(dir=scratch)
    members = run(["ar", "t", path]).split()
    subprocess.run(["ar", "x", os.path.abspath(path)], cwd=where, check=True)
    return [os.path.join(where, m) for m in members if m.endswith(".o")]


def findings_of(obj, root):
    mangled = writable_objects(obj)
    if not mangled:
        return []
    names = demangle(mangled)
    variables, files = debug_variables(obj)
    if not files:
        sys.exit(f"check_globals: {obj} has no debugging information; build with -g")
    by_linkage = {v["linkage"]: v for v in variables if v["linkage"]}
    found = {}
    for sym in mangled:
        name = names[sym]
        if GENERATED_DEMANGLED.match(name):
            continue
        if name.startswith(GUARD):
            name = name[len(GUARD):]
            sym = None  # the static it guards is found by its name
        v = by_linkage.get(sym) if sym else None
        if v is None:
            parts = split_scope(name)
            bare = plain(parts[-1])
            candidates = [c for c in variables if c["name"] == bare]
            if len(parts) > 1 and len(candidates) > 1:
                function = plain(parts[-2])
                candidates = [c for c in candidates if c["function"] == function] or candidates
            if len(parts) == 1:
                candidates = [c for c in candidates if c["function"] is None] or candidates
            v = candidates[0] if candidates else None
        # The same name from either compiler: clang tags some with the
        # library's ABI ("[abi:cxx11]"), g++ does not.
        name = re.sub(r"\[abi:[^\]]*\]", "", name)
        path = relative(v["path"], root) if v and v["path"] else source_of(obj, files, root)
        line = v["line"] if v else 0
        found[name] = (path, line, name)
    return list(found.values())


def read_allowlist(path):
    entries, problems = [], []
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            text = raw.rstrip("\n")
            if not text.strip() or text.lstrip().startswith("#"):
                continue
            body, sep, reason = text.partition("  #")
            if not sep or not reason.strip():
                problems.append(f"{path}:{n}: no reason given (write 'file name  # reason')")
                continue
            parts = body.strip().split(None, 1)
            if len(parts) != 2:
                problems.append(f"{path}:{n}: expected 'file name  # reason'")
                continue
            entries.append({"line": n, "file": parts[0], "name": parts[1].strip(), "used": False})
    keys = [(e["file"], e["name"]) for e in entries]
    for e, before in zip(entries[1:], keys):
        if (e["file"], e["name"]) <= before:
            problems.append(f"{path}:{e['line']}: out of order or repeated "
                            f"(entries are sorted by file, then name)")
    return entries, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the checkout the files are named from")
    parser.add_argument("--allow", required=True, help="the allowlist")
    parser.add_argument("--list", action="store_true", help="print every object found")
    parser.add_argument("inputs", nargs="+")
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    findings = set()
    with tempfile.TemporaryDirectory() as scratch:
        objects = []
        for path in args.inputs:
            if not os.path.exists(path):
                sys.exit(f"check_globals: {path}: no such file (is it built?)")
            objects += objects_of(path, scratch)
        # Each object is read by programs of its own: read them side by side.
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
            for found in pool.map(lambda obj: findings_of(obj, root), objects):
                findings.update(found)
    findings = sorted(findings)
    if args.list:
        for path, line, name in findings:
            print(f"{path}:{line}: {name}")
        return 0

    entries, problems = read_allowlist(args.allow)
    allow_rel = relative(os.path.abspath(args.allow), root)
    problems = [p.replace(args.allow, allow_rel, 1) for p in problems]
    out = []
    for path, line, name in findings:
        allowed = False
        for e in entries:
            if e["file"] == path and e["name"] in ("*", name):
                e["used"] = True
                allowed = True
        if not allowed:
            out.append(f"{path}:{line}: {name}")
    for e in entries:
        if not e["used"]:
            out.append(f"{allow_rel}:{e['line']}: {e['file']} {e['name']}: "
                       f"allowed, but no such object any more (remove the line)")
    for line in problems + out:
        print(line)
    return 1 if problems or out else 0


if __name__ == "__main__":
    sys.exit(main())
