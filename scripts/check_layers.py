#!/usr/bin/env python3
"""Checks that every #include of the program's code stays inside the dependency graph the build
declares: a file of a library target may include only headers of that target and of the targets
it links, directly or through them. A header belongs to the target that compiles the .cpp of the
same name, otherwise to the target of its folder.

    check_layers.py LAYERS_FILE SOURCE_ROOT

LAYERS_FILE is written by CMake (see cmake/Layers.cmake): one line per target,
"name|source_dir|source;source;...|linked;linked;...". Exits 1 and lists every include that
crosses the graph."""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main():
    layers_file, root = sys.argv[1], os.path.realpath(sys.argv[2])
    targets = {}
    for line in open(layers_file, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line:
            continue
        name, folder, sources, links = line.split("|")
        folder = os.path.relpath(os.path.realpath(folder), root)
        files = []
        for s in filter(None, sources.split(";")):
            path = s if os.path.isabs(s) else os.path.join(root, folder, s)
            path = os.path.relpath(os.path.realpath(path), root)
            if not path.startswith(".."):
                files.append(path)
        deps = set()
        for link in filter(None, links.split(";")):
            m = re.fullmatch(r"\$<LINK_ONLY:(.+)>", link)
            deps.add(m.group(1) if m else link)
        targets[name] = {"folder": folder, "files": files, "deps": deps}

    # Owners: a .cpp by the target compiling it; a header by the target compiling its .cpp,
    # else the folder's target with the most sources.
    owner = {}
    for name, t in targets.items():
        for f in t["files"]:
            owner[f] = name
    by_folder = {}
    for name, t in targets.items():
        for folder in {t["folder"]} | {os.path.dirname(f) for f in t["files"]}:
            best = by_folder.get(folder)
            if best is None or len(t["files"]) > len(targets[best]["files"]):
                by_folder[folder] = name

    def owner_of(path):
        if path in owner:
            return owner[path]
        stem, ext = os.path.splitext(path)
        if ext == ".h" and stem + ".cpp" in owner:
            return owner[stem + ".cpp"]
        return by_folder.get(os.path.dirname(path))

    closure = {}

    def allowed(name):
        if name not in closure:
            closure[name] = {name}
            for d in targets[name]["deps"]:
                if d in targets:
                    closure[name] |= allowed(d)
        return closure[name]

    # Every file of the code: the targets' sources and the headers beside them.
    checked = set()
    for t in targets.values():
        checked.update(t["files"])
    for folder in by_folder:
        for entry in os.listdir(os.path.join(root, folder)):
            if entry.endswith(".h"):
                checked.add(os.path.join(folder, entry))

    problems = []
    for path in sorted(checked):
        me = owner_of(path)
        if me is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for number, text in enumerate(f, 1):
                m = INCLUDE.match(text)
                if not m:
                    continue
                included = os.path.normpath(m.group(1))
                if not os.path.exists(os.path.join(root, included)):
                    continue  # generated or local to the build
                other = owner_of(included)
                if other is None or other in allowed(me):
                    continue
                problems.append(
                    f"{path}:{number}: includes {included} of {other}, "
                    f"but {me} does not link {other}"
                )
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) cross the targets' dependencies; link the target "
              "or move the code to where it belongs.")
        return 1
    print(f"includes of {len(checked)} files follow the targets' dependencies")
    return 0


if __name__ == "__main__":
    sys.exit(main())
