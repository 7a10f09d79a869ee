"""The include graph of the program's sources: no cycle, and the doors open
downward only.

A unit is a header with the source file of the same name: what either
includes, the unit includes. A header with no source file of its own that
one source file alone includes is part of that file's unit (the loops
VectorKernels.cpp compiles for each instruction set). A cycle among units is
a cycle of dependencies even where no header includes itself. The layers, from the top: cli and
report (which know nothing of each other), engine, platform; a unit includes
only units of its own layer or of those below it.
"""

import pathlib
import re
import sys

LAYERS = {"cli": 2, "report": 2, "engine": 1, "platform": 0}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def units(root):
    """The names each unit includes, keyed by folder/stem."""
    files = {}
    for folder in LAYERS:
        for path in sorted((root / folder).glob("*")):
            if path.suffix in (".h", ".cpp"):
                files[path] = set(INCLUDE.findall(path.read_text()))
    owner = {path: f"{path.parent.name}/{path.stem}" for path in files}
    for header in files:
        includers = [path for path, names in files.items() if header.name in names]
        if (header.suffix == ".h" and not header.with_suffix(".cpp").exists() and len(includers) == 1
                and includers[0].suffix == ".cpp"):
            owner[header] = owner[includers[0]]
    found = {}
    for path, names in files.items():
        found.setdefault(owner[path], set()).update(names)
    return found, owner


def edges(found, owner):
    """Every unit's units included, by the header name each include names."""
    by_header = {}
    for path, key in owner.items():
        if path.suffix == ".h":
            by_header.setdefault(path.name, []).append(key)
    graph = {}
    for key, names in found.items():
        targets = set()
        for name in names:
            for target in by_header.get(pathlib.PurePath(name).name, []):
                if target != key:
                    targets.add(target)
        graph[key] = sorted(targets)
    return graph


def cycles(graph):
    """The cycles a depth-first walk finds, each as the units around it."""
    state = {}
    stack = []
    found = []

    def walk(node):
        state[node] = "open"
        stack.append(node)
        for target in graph[node]:
            if state.get(target) == "open":
                found.append(stack[stack.index(target):] + [target])
            elif target not in state:
                walk(target)
        stack.pop()
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            walk(node)
    return found


def upward(graph):
    """Includes of a layer above, or of the other front end."""
    wrong = []
    for key, targets in graph.items():
        layer = key.split("/")[0]
        for target in targets:
            other = target.split("/")[0]
            if LAYERS[other] > LAYERS[layer] or (other != layer and LAYERS[other] == LAYERS[layer]):
                wrong.append(f"{key} includes {target}")
    return wrong


ROOT = pathlib.Path(__file__).resolve().parent.parent

if __name__ == "__main__":
    graph = edges(*units(ROOT))
    problems = [" -> ".join(cycle) for cycle in cycles(graph)] + upward(graph)
    for problem in problems:
        print(problem)
    print(f"{len(graph)} units, {sum(map(len, graph.values()))} includes: "
          + ("no cycle, doors downward" if not problems else f"{len(problems)} problems"))
    sys.exit(1 if problems else 0)
