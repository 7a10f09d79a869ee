"""The include graph of the programs' sources: no cycle, and every door where
the house's rules put it.

A room is a folder of sources (platform/decode, report/page, engine, cli).
A unit is a header with the source file of the same name: what either
includes, the unit includes. A header with no source file of its own that
one source file alone includes is part of that file's unit (the loops
VectorKernels.cpp compiles for each instruction set). A cycle among units is
a cycle of dependencies even where no header includes itself.

Each include is resolved to the file it names, whatever its spelling (bare,
named by its room, from the layer's root, or relative with ".."), and must:
  - be spelled by its room, "decode/FfmpegDemuxer.h" (the build finds it so,
    and only so);
  - lead to a room the including room may use (ROOMS), and of some rooms
    only to the headers they open to others (DOORS);
  - where it names no file of ours, not name a library that only one room
    may use (LIBRARIES): FFmpeg's headers are decode's alone.

  python3 include_graph.py [ROOT]   checks the tree at ROOT (default: this one)
"""

import pathlib
import posixpath
import re
import sys

# The folders whose sources are checked, and the room each folder is.
LAYERS = ("platform", "engine", "cli", "report")

# Which rooms each room may include (besides itself). A room name with
# ":Header.h" allows that one header of the room alone.
ROOMS = {
    "platform/base": set(),
    "platform/headers": {"platform/base"},
    "platform/judge": {"platform/base", "platform/headers"},
    "platform/decode": {"platform/base", "platform/headers", "platform/judge"},
    "platform/dsp": set(),
    "platform/services": {"platform/base", "platform/decode:AudioDecoder.h", "platform/dsp:Oversampler.h"},
    "engine": {"platform/base", "platform/services", "platform/dsp:VectorKernels.h"},
    "cli": {"engine", "platform/base", "platform/services"},
    "report/text": set(),
    "report/model": {"report/text", "platform/base"},
    "report/verdict": {"report/model", "report/text"},
    "report/page": {"report/model", "report/verdict", "report/text", "platform/base"},
    "report/data": {"report/model", "report/verdict", "report/text", "platform/base"},
    "report/store": {"report/model", "report/text", "platform/base"},
    "report/measure": {"report/model", "report/text", "report/store", "engine", "platform/base"},
    "report/command": {"report/model", "report/verdict", "report/measure", "report/text", "platform/base"},
    "report": {"report/command", "report/measure", "report/store", "report/model", "report/verdict",
               "report/page", "report/data", "report/text", "platform/base"},
}

# Headers of libraries outside the project that only some rooms may include,
# by the start of their names.
LIBRARIES = {
    ("libavformat/", "libavcodec/", "libavutil/", "libswresample/", "libavfilter/", "libswscale/",
     "libavdevice/"): {"platform/decode"},
    ("ebur128.h",): {"engine"},
    ("CLI/",): {"report/command"},
    ("nlohmann/",): {"report/data"},
    ("sqlite3.h",): {"report/store"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def room_of(relative):
    """The room of a source file given relative to the root: its layer, and
    within platform/ and report/ the folder under it."""
    parts = relative.parts
    if parts[0] in ("platform", "report") and len(parts) > 2:
        return f"{parts[0]}/{parts[1]}"
    return parts[0]


def spelled(relative):
    """How a header of ours is to be named: by its room's folder."""
    parts = relative.parts
    return "/".join(parts[1:]) if parts[0] in ("platform", "report") else "/".join(parts)


def sources(root):
    """Every checked source file, relative to root."""
    found = []
    for layer in LAYERS:
        for path in sorted((root / layer).rglob("*")):
            if path.suffix in (".h", ".cpp") and path.is_file():
                found.append(path.relative_to(root))
    return found


def resolve(files, including, name):
    """The file of ours an include names, or None for a header from outside:
    the file relative to the includer, or else the one whose path ends with
    the name."""
    beside = pathlib.PurePosixPath(posixpath.normpath((including.parent / name).as_posix()))
    if beside in files:
        return beside
    name = posixpath.normpath(name).lstrip("./")
    matches = [path for path in files if path.as_posix() == name or path.as_posix().endswith("/" + name)]
    return matches[0] if len(matches) == 1 else (sorted(matches)[0] if matches else None)


def check(root):
    """The problems of the tree at root, in words; and the units' graph."""
    files = {pathlib.PurePosixPath(path.as_posix()): (root / path).read_text() for path in sources(root)}
    problems = []
    includes = {}
    for path, text in files.items():
        room = room_of(path)
        targets = []
        for bracket, name in INCLUDE.findall(text):
            target = resolve(files, path, name) if bracket == '"' else None
            if target is None:
                for prefixes, allowed in LIBRARIES.items():
                    if name.startswith(prefixes) and room not in allowed:
                        problems.append(f"{path} includes <{name}>, which only {', '.join(sorted(allowed))} may")
                continue
            targets.append(target)
            if name != spelled(target):
                problems.append(f'{path} includes "{name}": name it "{spelled(target)}"')
            other = room_of(target)
            if other != room and other not in ROOMS.get(room, set()) and \
                    f"{other}:{target.name}" not in ROOMS.get(room, set()):
                problems.append(f"{path} ({room}) includes {target} ({other}), a door it may not use")
        includes[path] = targets
    return problems, graph(files, includes)


def graph(files, includes):
    """Every unit's units included, keyed by folder/stem."""
    owner = {path: (path.parent / path.stem).as_posix() for path in files}
    for header in files:
        includers = [path for path, targets in includes.items() if header in targets]
        if (header.suffix == ".h" and header.with_suffix(".cpp") not in files and len(includers) == 1
                and includers[0].suffix == ".cpp"):
            owner[header] = owner[includers[0]]
    edges = {}
    for path, targets in includes.items():
        edges.setdefault(owner[path], set()).update(owner[t] for t in targets if owner[t] != owner[path])
    return {key: sorted(value) for key, value in edges.items()}


def cycles(edges):
    """The cycles a depth-first walk finds, each as the units around it."""
    state = {}
    stack = []
    found = []

    def walk(node):
        state[node] = "open"
        stack.append(node)
        for target in edges.get(node, []):
            if state.get(target) == "open":
                found.append(stack[stack.index(target):] + [target])
            elif target not in state:
                walk(target)
        stack.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            walk(node)
    return found


def main(root):
    problems, edges = check(root)
    problems += [" -> ".join(cycle) for cycle in cycles(edges)]
    for problem in problems:
        print(problem)
    print(f"{len(edges)} units, {sum(map(len, edges.values()))} includes: "
          + ("no cycle, every door kept" if not problems else f"{len(problems)} problems"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent))
