#!/usr/bin/env python3
"""Checks that the target graph is true to the code.

    scripts/check-deps.py [--source DIR] [--build DIR] [--unused]

Configures the tree in --build (default build-asan of the checkout) with
CMake, reads the target graph from `cmake --graphviz` and each target's
files and include folders from CMake's file API, then reads every
`#include "..."` of those files. It fails (exit 1) when

  - a file includes a header of a target that the file's own target does not
    depend on, directly or through its dependencies, or
  - the target graph has a cycle.

--unused also lists, without failing, the project libraries a target links
directly but includes nothing of, and those it includes but reaches only
through its dependencies.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)",\s*shape\s*=\s*(\w+)', re.MULTILINE)
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"', re.MULTILINE)


def configure(source, build):
    """Runs CMake with a file-API query; returns the graph's dot text."""
    query = build / ".cmake/api/v1/query/codemodel-v2"
    query.parent.mkdir(parents=True, exist_ok=True)
    query.touch()
    with tempfile.TemporaryDirectory() as tmp:
        dot = Path(tmp) / "targets.dot"
        run = subprocess.run(
            ["cmake", "-S", str(source), "-B", str(build), f"--graphviz={dot}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            sys.exit(f"check-deps: configuring {build} failed:\n{run.stderr}")
        return dot.read_text()


def read_graph(dot):
    """Target name -> the names of the targets it links directly, and the
    names of the project's own libraries (not imported, not plain files)."""
    nodes = NODE.findall(dot)
    names = {node: name for node, name, _ in nodes}
    graph = {name: set() for name in names.values()}
    for a, b in EDGE.findall(dot):
        graph[names[a]].add(names[b])
    own = {name for _, name, shape in nodes
           if shape != "septagon" and "::" not in name and "/" not in name}
    return graph, own


def read_targets(source, build):
    """Target name -> (its files, its include folders), all absolute."""
    reply = build / ".cmake/api/v1/reply"
    index = json.loads(max(reply.glob("index-*.json")).read_text())
    model = json.loads((reply / index["reply"]["codemodel-v2"]["jsonFile"]).read_text())
    targets = {}
    for entry in model["configurations"][0]["targets"]:
        target = json.loads((reply / entry["jsonFile"]).read_text())
        files = [(source / s["path"]).resolve() for s in target.get("sources", [])]
        includes = []
        for group in target.get("compileGroups", []):
            for inc in group.get("includes", []):
                path = Path(inc["path"])
                if path not in includes:
                    includes.append(path)
        targets[target["name"]] = (files, includes)
    return targets


def reachable(graph, start):
    seen, todo = set(), [start]
    while todo:
        for dep in graph.get(todo.pop(), ()):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def find_cycle(graph):
    """One cycle as a list of target names, or None."""
    state, stack = {}, []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for dep in sorted(graph.get(node, ())):
            if state.get(dep) == "open":
                return stack[stack.index(dep):] + [dep]
            if dep not in state:
                found = visit(dep)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def resolve(name, here, includes):
    """The file a quoted include names, searched as the compiler does."""
    for folder in [here] + includes:
        candidate = folder / name
        if candidate.is_file():
            return candidate.resolve()
    return None


def main():
    top = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", type=Path, default=top)
    parser.add_argument("--build", type=Path, default=top / "build-asan")
    parser.add_argument("--unused", action="store_true")
    args = parser.parse_args()
    source, build = args.source.resolve(), args.build.resolve()

    graph, own = read_graph(configure(source, build))
    targets = read_targets(source, build)
    owners = {}
    for name, (files, _) in targets.items():
        for f in files:
            owners.setdefault(f, set()).add(name)

    errors, used = [], {name: set() for name in targets}
    for name, (files, includes) in sorted(targets.items()):
        deps = reachable(graph, name) | {name}
        for f in files:
            if build in f.parents or not f.is_file():
                continue
            for inc in INCLUDE.findall(f.read_text(errors="replace")):
                found = resolve(inc, f.parent, includes)
                owned_by = owners.get(found, set())
                used[name] |= owned_by if name not in owned_by else set()
                if owned_by and not owned_by & deps:
                    errors.append(
                        f'{f.relative_to(source)}: includes "{inc}" of target '
                        f'{" and ".join(sorted(owned_by))}, but its target {name} '
                        f'does not depend on it')

    cycle = find_cycle(graph)
    if cycle:
        errors.append("the target graph has a cycle: " + " -> ".join(cycle))

    if args.unused:
        for name in sorted(targets):
            direct = graph.get(name, set())
            for dep in sorted(direct - used[name]):
                if dep in own and dep != name:
                    print(f"check-deps: {name} links {dep} but includes nothing of it")
            for dep in sorted(used[name] - direct - {name}):
                print(f"check-deps: {name} includes {dep} but links it only indirectly")

    for error in errors:
        print(f"check-deps: {error}", file=sys.stderr)
    if errors:
        return 1
    print(f"check-deps: {len(targets)} targets, every include within the target graph, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
