#!/usr/bin/env python3
"""Writes art/clips/panel.json: the inspection panel's views, the six combining boxes, the
round holder with its three places, and the round pieces lying in the kitchen.

The views are composed from the item icons, so a redrawn icon shows up here too. Run from the
top of the repository; it rewrites the file and the few pictures it owns in pictures/panel/."""
import json
import os

ART = os.path.join(os.path.dirname(__file__), "..", "art")
INK = "#2a2230"

PICTURES = {
    "slot.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="140" height="140" viewBox="0 0 140 140">
<rect x="6" y="6" width="128" height="128" rx="16" fill="#f4ead5" stroke="{INK}" stroke-width="3" stroke-dasharray="12 8" stroke-linecap="round"/>
<path d="M70 44 V96 M44 70 H96" stroke="#c98b55" stroke-width="6" stroke-linecap="round"/>
</svg>""",
    "plus.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
<circle cx="24" cy="24" r="20" fill="#d9a441" stroke="{INK}" stroke-width="3"/>
<path d="M24 13 V35 M13 24 H35" stroke="{INK}" stroke-width="5" stroke-linecap="round"/>
</svg>""",
    "spark.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 120 120">
<path d="M60 6 L70 48 L112 60 L70 72 L60 114 L50 72 L8 60 L50 48 Z" fill="#f0c96a" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>
<circle cx="60" cy="60" r="10" fill="#ffffff"/>
</svg>""",
    "arrow.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="60" height="30" viewBox="0 0 60 30">
<path d="M4 15 H46 M36 5 L52 15 L36 25" fill="none" stroke="#a0673a" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>
</svg>""",
    "holder_big.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="260" height="230" viewBox="0 0 260 230">
<ellipse cx="134" cy="208" rx="110" ry="16" fill="#000000" fill-opacity="0.25"/>
<path d="M20 110 Q20 24 130 20 Q240 24 240 110 L240 150 Q240 206 130 206 Q20 206 20 150 Z" fill="#7a4a2a" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>
<path d="M34 112 Q36 40 130 36 Q224 40 226 112 L226 146 Q224 192 130 192 Q36 192 34 146 Z" fill="#a0673a" stroke="{INK}" stroke-width="2"/>
<path d="M48 60 Q70 38 110 34" stroke="#c98b55" stroke-width="5" fill="none" stroke-linecap="round"/>
</svg>""",
    "socket.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="76" height="76" viewBox="0 0 76 76">
<circle cx="38" cy="38" r="33" fill="#4a3020" stroke="{INK}" stroke-width="3"/>
<circle cx="38" cy="38" r="24" fill="none" stroke="#2a1a12" stroke-width="2" stroke-dasharray="6 5"/>
</svg>""",
    "piece.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="72" height="72" viewBox="0 0 72 72">
<circle cx="36" cy="36" r="31" fill="#b8862f" stroke="{INK}" stroke-width="3"/>
<circle cx="36" cy="36" r="31" fill="none" stroke="#7a5a1e" stroke-width="5" stroke-dasharray="3 5.1"/>
<circle cx="36" cy="36" r="24" fill="#d9a441" stroke="{INK}" stroke-width="2"/>
<path d="M36 17 L40.5 31.5 L55 36 L40.5 40.5 L36 55 L31.5 40.5 L17 36 L31.5 31.5 Z" fill="#f0c96a" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>
<path d="M18 27 Q23 16 35 14" stroke="#ffffff" stroke-opacity="0.6" stroke-width="3" fill="none" stroke-linecap="round"/>
</svg>""",
    "piece_done.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="84" height="84" viewBox="0 0 84 84">
<circle cx="42" cy="42" r="38" fill="#8fb878" fill-opacity="0.55" stroke="#3f6b3a" stroke-width="4"/>
<circle cx="42" cy="42" r="31" fill="#b8862f" stroke="{INK}" stroke-width="3"/>
<circle cx="42" cy="42" r="20" fill="#5c8a4f" stroke="{INK}" stroke-width="2"/>
<path d="M31 43 L39 51 L54 34" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>
</svg>""",
    "piece_floor.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="52" height="52" viewBox="0 0 52 52">
<ellipse cx="27" cy="41" rx="23" ry="6" fill="#000000" fill-opacity="0.3"/>
<path d="M3 25 V33 A23 10 0 0 0 49 33 V25 Z" fill="#b8862f" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>
<path d="M8 32 V38 M14 35 V41 M20 36 V42.5 M26 37 V43 M32 36 V42.5 M38 35 V41 M44 32 V38" stroke="#7a5a1e" stroke-width="2.5" stroke-linecap="round"/>
<ellipse cx="26" cy="25" rx="23" ry="11" fill="#d9a441" stroke="{INK}" stroke-width="3"/>
<path d="M26 17 L28.6 23.3 L38 25 L28.6 26.7 L26 33 L23.4 26.7 L14 25 L23.4 23.3 Z" fill="#f0c96a" stroke="{INK}" stroke-width="1.8" stroke-linejoin="round"/>
<path d="M9 21 Q14 15.5 24 14.5" stroke="#ffffff" stroke-opacity="0.7" stroke-width="2.5" fill="none" stroke-linecap="round"/>
</svg>""",
    "caption.svg": f"""<svg xmlns="http://www.w3.org/2000/svg" width="300" height="34" viewBox="0 0 300 34">
<rect x="1.5" y="1.5" width="297" height="31" rx="15" fill="#7a4a2a" stroke="{INK}" stroke-width="3"/>
</svg>""",
}


def item(id_, x, y, scale=1.0, name=None, alpha=None):
    d = {"clip": f"Item{id_}", "x": x, "y": y, "scale": scale}
    if name:
        d["name"] = name
    if alpha is not None:
        d["alpha"] = alpha
    return d


def pic(path, x, y, **kw):
    d = {"picture": path, "x": x, "y": y}
    d.update(kw)
    return d


def caption(text, y=118):
    return [pic("panel/caption.svg", -150, y - 4),
            {"text": text, "font": "font2", "size": 16, "color": "#f4ead5", "align": "center",
             "x": -150, "y": y + 2, "width": 300, "height": 24}]


# The combining boxes: (class, inspected item, dropped item, new item, new item's child, unlock)
COMBINE = [
    ("DollView", 37, 31, 46, "stick2", 20),
    ("BrokenStickView", 22, 46, 39, "axes", 6),
    ("SmallHammerView", 1, 17, 45, "hammer", 5),
    ("MagnetView", 21, 3, 44, "magnet1", 5),
    ("SpannerView", 15, 28, 38, "spanner", 5),
    ("StickView", 36, 23, 40, "cloths", 5),
]
BIG = (-110, -14)
SLOT = (110, -14)


def combine_clip(inspected, dropped, new, child, unlock):
    a3 = unlock + 1
    mid = max(2, (2 + unlock) // 2)
    layers = [
        {"name": "slot", "keys": [
            {"frame": 1, "items": [pic("panel/slot.svg", SLOT[0] - 70, SLOT[1] - 70)]},
            {"frame": mid}]},
        {"name": "plus", "keys": [
            {"frame": 1, "items": [pic("panel/plus.svg", -24, BIG[1] - 24)]},
            {"frame": 2}]},
        {"name": "inspected", "keys": [
            {"frame": 1, "tween": True, "items": [item(inspected, BIG[0], BIG[1], 2.6)]},
            {"frame": mid, "tween": True, "items": [item(inspected, BIG[0] + 60, BIG[1], 2.6)]},
            {"frame": unlock, "items": [item(inspected, 0, BIG[1], 1.0, alpha=0)]},
            {"frame": a3}]},
        {"name": "dropped", "keys": [
            {"frame": 1},
            {"frame": 2, "tween": True, "items": [item(dropped, SLOT[0], SLOT[1], 1.8)]},
            {"frame": mid, "tween": True, "items": [item(dropped, SLOT[0] - 60, SLOT[1], 1.8)]},
            {"frame": unlock, "items": [item(dropped, 0, BIG[1], 1.0, alpha=0)]},
            {"frame": a3}]},
        {"name": "spark", "keys": [
            {"frame": 1},
            {"frame": mid, "tween": True, "items": [pic("panel/spark.svg", -60, BIG[1] - 60, alpha=0.2)]},
            {"frame": unlock, "items": [pic("panel/spark.svg", -60, BIG[1] - 60)]},
            {"frame": a3}]},
        {"name": "hit", "keys": [
            {"frame": 1, "items": [{"name": "hit", "clip": "HitArea", "x": SLOT[0] - 70,
                                    "y": SLOT[1] - 70, "scale": 1.4}]}]},
        {"name": "new", "keys": [
            {"frame": 1},
            {"frame": a3, "items": [item(new, 0, BIG[1], 2.8, name=child)]}]},
        {"name": "caption", "keys": [
            {"frame": 1, "items": caption("Drop an item on the box")},
            {"frame": 2},
            {"frame": a3, "items": caption("Tap it to take it")}]},
    ]
    return {"frames": a3, "labels": {"a3": a3}, "stops": [1, a3], "layers": layers}


# The holder's places for the spoon: (class, name, x, y)
PLACES = [("FirstHollow", "d1", 0, -66), ("SecondHollow", "d2", -62, 38),
          ("ThirdHollow", "d3", 62, 38)]


def place_clip():
    # Registration point at the place's centre; the spoon comes down, presses, and lifts.
    return {"frames": 23, "labels": {"a3": 23}, "stops": [1, 23], "layers": [
        {"name": "piece", "keys": [
            {"frame": 1, "items": [pic("panel/piece.svg", -36, -36)]},
            {"frame": 14, "items": [pic("panel/piece_done.svg", -42, -42)]}]},
        {"name": "spoon", "keys": [
            {"frame": 1},
            {"frame": 2, "tween": True, "items": [item(33, 40, -70, 1.2, alpha=0.3)]},
            {"frame": 10, "tween": True, "items": [item(33, 10, -14, 1.2)]},
            {"frame": 14, "tween": True, "items": [item(33, 10, -22, 1.2)]},
            {"frame": 22, "items": [item(33, 46, -70, 1.2, alpha=0)]},
            {"frame": 23}]},
        {"name": "hit", "keys": [
            {"frame": 1, "items": [{"name": "hit", "clip": "HitArea", "x": -36, "y": -36,
                                    "scale": 0.72}]}]},
    ]}


def holder_clip():
    marks = [("d1", 0, -66), ("d2", -62, 38), ("d3", 62, 38)]
    return {"frames": 2, "stops": [1, 2], "layers": [
        {"name": "body", "keys": [{"frame": 1, "items": [pic("panel/holder_big.svg", -130, -128)]}]},
        {"name": "sockets", "keys": [{"frame": 1, "items": [
            pic("panel/socket.svg", x - 38, y - 38) for _, x, y in marks]}]},
        {"name": "marks", "keys": [
            {"frame": 1, "items": [{"name": n, "clip": "HolderPiece", "x": x, "y": y,
                                    "visible": False} for n, x, y in marks]},
            {"frame": 2, "items": [{"name": n, "clip": cls, "x": x, "y": y}
                                   for cls, n, x, y in PLACES]}]},
        {"name": "hit", "keys": [
            {"frame": 1, "items": [{"name": "hit", "clip": "HitArea", "x": -120, "y": -110,
                                    "scaleX": 2.4, "scaleY": 2.0}]},
            {"frame": 2}]},
        {"name": "caption", "keys": [
            {"frame": 1, "items": caption("Three round pieces fit here", 124)},
            {"frame": 2, "items": caption("Press each piece with something", 124)}]},
    ]}


def panel_clip():
    board = [pic("hud/panel_board.svg", -250, -184)]
    views = {2: 37, 3: 22, 4: 49, 5: 1, 6: 21, 7: 47, 8: 15, 9: 36}
    boxes = {2: "DollView", 3: "BrokenStickView", 5: "SmallHammerView", 6: "MagnetView",
             7: "RoundHolder", 8: "SpannerView", 9: "StickView"}
    box_keys = [{"frame": 1}]
    for f in range(2, 10):
        if f in boxes:
            box_keys.append({"frame": f, "items": [{"name": "box", "clip": boxes[f], "x": 0, "y": 0}]})
        else:
            box_keys.append({"frame": f, "items": [item(views[f], 0, -14, 3.0)] + caption("An old coin")})
    return {"stops": [1], "frames": 9, "layers": [
        {"name": "board", "keys": [{"frame": 1}, {"frame": 2, "items": board}]},
        {"name": "box", "keys": box_keys},
        {"name": "close", "keys": [{"frame": 1}, {"frame": 2, "items": [
            {"name": "btn", "clip": "CloseBtn", "x": 228, "y": -162}]}]},
    ]}


def rounds_clip():
    # Three round pieces about the kitchen (stage coordinates: the room controller is at 0, 0).
    spots = [("round_1", 196, 428), ("round_2", 520, 270), ("round_3", 252, 128)]
    return {"frames": 1, "items": [{"name": n, "clip": "RoundPiece", "x": x, "y": y}
                                   for n, x, y in spots]}


def flicker_clip():
    # A candle flame that never stops moving: the clip plays on and lets the pointer through.
    flame = f"""<svg xmlns="http://www.w3.org/2000/svg" width="20" height="30" viewBox="0 0 20 30">
<path d="M10 2 Q18 14 15 21 Q13 28 10 28 Q7 28 5 21 Q2 14 10 2 Z" fill="#f0c96a" stroke="{INK}" stroke-width="2"/>
<path d="M10 12 Q13 19 11 24 Q10 25 9 24 Q7 19 10 12 Z" fill="#c8553d"/>
</svg>"""
    PICTURES["flame.svg"] = flame
    return {"frames": 12, "layers": [{"name": "flame", "keys": [
        {"frame": 1, "tween": True, "items": [pic("panel/flame.svg", -10, -28)]},
        {"frame": 6, "tween": True, "items": [pic("panel/flame.svg", -9, -30, scaleY=1.1)]},
        {"frame": 12, "items": [pic("panel/flame.svg", -10, -28)]}]}]}


def main():
    clips = {
        "Panel": panel_clip(),
        "RoundHolder": holder_clip(),
        "HolderPiece": {"items": [pic("panel/piece.svg", -36, -36)]},
        "RoundPiece": {"items": [pic("panel/piece_floor.svg", -26, -26)]},
        "RoundPieces": rounds_clip(),
        "PointerAgain": flicker_clip(),
    }
    for cls, a, b, c, child, unlock in COMBINE:
        clips[cls] = combine_clip(a, b, c, child, unlock)
    for cls, _, _, _ in PLACES:
        clips[cls] = place_clip()
    os.makedirs(os.path.join(ART, "pictures", "panel"), exist_ok=True)
    for name, svg in PICTURES.items():
        with open(os.path.join(ART, "pictures", "panel", name), "w") as f:
            f.write(svg + "\n")
    with open(os.path.join(ART, "clips", "panel.json"), "w") as f:
        json.dump({"clips": clips}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
