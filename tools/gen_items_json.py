#!/usr/bin/env python3
"""Writes art/clips/items.json: the inventory item classes Item1..Item51, the
round-piece mark RoundMark and the flying copy Called.

Every item is a 64 x 64 picture art/pictures/items/<name>.svg, placed at
(-32, -32) so that the clip's registration point is the icon's centre.

Usage: python3 tools/gen_items_json.py [--check]
  --check  do not write; exit 1 if items.json differs from what would be written.
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART = os.path.join(ROOT, "art")
OUT = os.path.join(ART, "clips", "items.json")

# Item names by id (id = position + 1); a name is also the picture's file stem.
ITEMS = [
    "hammer1", "glass", "tool1", "axe1", "shavel", "sissor", "mask1", "tool2", "round", "kambi",
    "tool3", "nope", "buget1", "stone", "spanner1", "nail", "wood1", "handle", "key", "blade",
    "magnet", "piece2", "cloth", "cylinder1", "key1", "tool4", "fire", "tool5", "cylinder2", "tourch",
    "sward", "crowbar", "spoon", "knife", "iron", "stick", "stick1", "spanner", "axes", "cloths",
    "nor", "mug", "juck", "magnet1", "hammer", "stick2", "holder", "tupe", "coin", "button",
    "feather",
]
ROUND_ID = 9
HOLDER_ID = 47

# Centres of the three sockets drawn in items/holder.svg, relative to the icon centre.
HOLDER_SOCKETS = [(0, -13), (-11, 6), (11, 6)]
MARK_PICTURE = "items/roundmark.svg"  # 18 x 18
MARK_SIZE = 18

# The round-piece counter: a dark badge at the icon's lower right with the count on it.
BADGE_PICTURE = "items/countbadge.svg"  # 24 x 24
BADGE_X, BADGE_Y = 4, 4
COUNT_TEXT = {
    "name": "gtxt", "text": "1", "font": "font2", "size": 14, "color": "#ffffff",
    "align": "center", "x": 4, "y": 7, "width": 24, "height": 18,
}


def item_picture(name):
    return {"picture": f"items/{name}.svg", "x": -32, "y": -32}


def holder_marks():
    return [{"name": f"d{k}", "clip": "RoundMark", "x": x, "y": y}
            for k, (x, y) in enumerate(HOLDER_SOCKETS, start=1)]


def build():
    clips = {}
    for item_id, name in enumerate(ITEMS, start=1):
        items = [item_picture(name)]
        if item_id == ROUND_ID:
            items.append({"picture": BADGE_PICTURE, "x": BADGE_X, "y": BADGE_Y})
            items.append(dict(COUNT_TEXT))
        elif item_id == HOLDER_ID:
            items.extend(holder_marks())
        clips[f"Item{item_id}"] = {"items": items}

    half = MARK_SIZE // 2
    clips["RoundMark"] = {"items": [{"picture": MARK_PICTURE, "x": -half, "y": -half}]}

    # Frame N of the flying copy shows item N; the holder's marks sit on their own
    # layer for frame 47 only.
    clips["Called"] = {
        "frames": len(ITEMS),
        "layers": [
            {"name": "item", "keys": [{"frame": item_id, "items": [item_picture(name)]}
                                      for item_id, name in enumerate(ITEMS, start=1)]},
            {"name": "marks", "keys": [{"frame": HOLDER_ID, "items": holder_marks()},
                                       {"frame": HOLDER_ID + 1}]},
        ],
    }
    return {"clips": clips}


def missing_pictures(lib):
    wanted = set()
    for clip in lib["clips"].values():
        layers = clip.get("layers") or [{"keys": [{"items": clip.get("items", [])}]}]
        for layer in layers:
            for key in layer["keys"]:
                for item in key.get("items", []):
                    if "picture" in item:
                        wanted.add(item["picture"])
    return sorted(p for p in wanted if not os.path.isfile(os.path.join(ART, "pictures", p)))


def main(argv):
    check = "--check" in argv[1:]
    unknown = [a for a in argv[1:] if a != "--check"]
    if unknown:
        print(f"gen_items_json: unknown argument {unknown[0]!r}", file=sys.stderr)
        return 2
    lib = build()
    missing = missing_pictures(lib)
    if missing:
        for p in missing:
            print(f"gen_items_json: missing picture art/pictures/{p}", file=sys.stderr)
        return 1
    text = json.dumps(lib, indent=2) + "\n"
    if check:
        try:
            with open(OUT, encoding="utf-8") as f:
                current = f.read()
        except OSError as e:
            print(f"gen_items_json: cannot read {OUT}: {e.strerror}", file=sys.stderr)
            return 1
        if current != text:
            print(f"gen_items_json: {OUT} is out of date; run tools/gen_items_json.py", file=sys.stderr)
            return 1
        return 0
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"wrote {OUT}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
