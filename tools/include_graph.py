#!/usr/bin/env python3
"""The include arrows between the folders of game/, with counts, checked against their layers.

    tools/include_graph.py [--root DIR] [--check] [--allow FROM:TO,...]

Prints one line per arrow `from -> to  N` (N: how many #include lines make it), then every
cycle between folders and every arrow that runs back up the layers below. With --check it
exits 1 when there is a cycle or an arrow running back up, or a folder that has no layer.
`--allow` names arrows that still run back up and are on their way out: they are told but do
not fail, and one of them that no longer exists fails, so that the list only ever shrinks.

A file directly in game/ (the entry point that binds the game together) counts as the folder
`(entry)`.
"""
import argparse
import os
import re
import sys

# Lowest first. A folder may include its own files and the folders of the layers below its own,
# never one of its own layer or above.
LAYERS = [
    ("state",),  # the progress flags and counters, the save record, the game's numbers
    ("context",),  # the device services and the game context the subsystems meet through
    ("clock",),  # the play clock, the pause and the score
    ("effects",),  # the snow component
    ("inventory",),  # the item catalogue, the bar, the pick-up, the drag and the panel
    ("rooms",),  # the room table, navigation, close-ups, the reach of a tap
    ("uses",),  # the use rules, the drop and its outcomes
    ("objects",),  # object clips: reveals, code locks, counter and switch puzzles
    ("services",),  # adverts and the ad break, walkthrough, rating, links, exit dialog
    ("lifecycle",),  # saving, continuing, the background, quitting, the network watch
    ("input",),  # keyboard play and the hot-spot reveal
    ("shell",),  # the main clip: screens, clock and pause, lifecycle
    ("graph",),  # the puzzle graph over the game's own tables: solver, hints, coverage
    ("(entry)",),  # game.cpp: binds the behaviours, the fields and the tools to the game
    ("check", "monkey"),  # tools that read the whole game: the art check, the monkey's checks
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"game/([^"]+)"', re.M)


def folder_of(rel):
    parts = rel.split("/")
    return parts[0] if len(parts) > 1 else "(entry)"


def arrows(root):
    counts = {}
    for dirpath, _, files in os.walk(root):
        for name in files:
            if not name.endswith((".cpp", ".hpp", ".h")):
                continue
            path = os.path.join(dirpath, name)
            src = folder_of(os.path.relpath(path, root).replace(os.sep, "/"))
            with open(path, encoding="utf-8") as f:
                for target in INCLUDE.findall(f.read()):
                    dst = folder_of(target)
                    if dst != src:
                        counts[(src, dst)] = counts.get((src, dst), 0) + 1
    return counts


def cycles(counts):
    """Strongly connected groups of more than one folder (Tarjan)."""
    graph = {}
    for a, b in counts:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, stack, on, out = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--root", default=os.path.join(here, "..", "game"))
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--allow", default="")
    args = ap.parse_args()
    allowed = {tuple(a.split(":")) for a in args.allow.split(",") if a}

    level = {f: i for i, layer in enumerate(LAYERS) for f in layer}
    counts = arrows(args.root)
    for (a, b), n in sorted(counts.items(), key=lambda kv: (level.get(kv[0][0], 99), kv[0])):
        print(f"{a} -> {b}  {n}")
    print(f"{len(counts)} arrows between folders")

    bad = False
    folders = {f for pair in counts for f in pair}
    for entry in os.scandir(args.root):
        if entry.is_dir():
            folders.add(entry.name)
    for f in sorted(folders - set(level)):
        print(f"no layer: {f} (add it to LAYERS in tools/include_graph.py)")
        bad = True
    for group in cycles({k: n for k, n in counts.items() if k not in allowed}):
        print("cycle: " + " <-> ".join(group))
        bad = True
    for (a, b), n in sorted(counts.items()):
        if a in level and b in level and level[b] >= level[a]:
            if (a, b) in allowed:
                print(f"runs back up (allowed, on its way out): {a} -> {b}  {n}")
            else:
                print(f"runs back up: {a} -> {b}  {n}")
                bad = True
    for a, b in sorted(allowed - set(counts)):
        print(f"allowed but gone: {a} -> {b} (take it off the --allow list)")
        bad = True
    if not bad:
        print("every other arrow runs down" if allowed else "every arrow runs down")
    return 1 if bad and args.check else 0


if __name__ == "__main__":
    sys.exit(main())
