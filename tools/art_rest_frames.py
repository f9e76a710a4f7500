#!/usr/bin/env python3
"""Marks where the room clips rest ("stops"), the way a designer puts a stop on a timeline.

  tools/art_rest_frames.py art/clips/room_f2.json [...]

Clips that only hold states (spots, their room-view pictures `mm`, dials, anything without a
tweened keyframe) rest on every frame: code picks the frame. Animated clips rest on their first
frame, on every labelled frame and on their last frame, so an animation that code starts from
frame 2 (or from a label) plays to its resting frame and stops there. Existing "stops" are kept.
"""
import json
import sys


def frame_count(c):
    n = c.get("frames", 1)
    for layer in c.get("layers", []):
        for k in layer["keys"]:
            n = max(n, k["frame"])
    for f in c.get("labels", {}).values():
        n = max(n, f)
    return n


def spot_classes(clips):
    spots = set()
    for c in clips.values():
        for layer in c.get("layers", [{"keys": [{"items": c.get("items", [])}]}]):
            for k in layer["keys"]:
                for it in k.get("items", []):
                    name = it.get("name", "")
                    if "clip" in it and name[:1] == "m" and name[1:].isdigit():
                        spots.add(it["clip"])
    return spots


def main(paths):
    for path in paths:
        data = json.load(open(path))
        clips = data["clips"]
        spots = spot_classes(clips)
        changed = 0
        for name, c in clips.items():
            n = frame_count(c)
            if n <= 1 or "stops" in c:
                continue
            tweened = any(k.get("tween") for layer in c.get("layers", []) for k in layer["keys"])
            if name in spots or name.endswith("_mm") or not tweened:
                stops = list(range(1, n + 1))
            else:
                stops = sorted({1, n, *c.get("labels", {}).values()})
            c["stops"] = stops
            changed += 1
        with open(path, "w") as f:
            json.dump(data, f, indent=2)
            f.write("\n")
        print(f"{path}: {changed} classes marked")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
