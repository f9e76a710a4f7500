#!/usr/bin/env python3
"""Frame times of a window run (sixrooms --frame-times FILE) per kind of event.

Prints, for every kind of event, how many frames had it and the p50, p99 and worst frame time
(update + drawing + presenting, in milliseconds), and writes an HTML page with the frame times
plotted over the run when --html is given.

    tools/frame_report.py trace.csv [--html trace.html] [--title TEXT]
"""
import argparse
import csv
import html
import math
import sys

# Kinds in the order a frame is coloured by in the plot: the first that applies.
KINDS = [
    ("room entered", "root_frames", "#c8553d"),
    ("frame jump", "jumps", "#7c4dbd"),
    ("clips created", "clips_created", "#3f8f8b"),
    ("pictures rasterised", "rasterised", "#d9a441"),
    ("text rendered", "texts", "#5a7fb0"),
    ("tween started", "tweens", "#5b9e48"),
]
QUIET = ("no event", "#888888")
COLUMNS = ["t_ms", "update_ms", "draw_ms", "present_ms", "root_frames", "jumps",
           "clips_created", "tweens", "rasterised", "texts", "label"]


def read(path):
    frames = []
    with open(path, newline="") as f:
        rows = csv.DictReader(f)
        missing = [c for c in COLUMNS if c not in (rows.fieldnames or [])]
        if missing:
            raise ValueError(f"{path}: not a frame-time trace (no {', '.join(missing)})")
        for n, row in enumerate(rows, start=2):
            try:
                fr = {c: float(row[c]) for c in COLUMNS[:4]}
                fr.update({c: int(row[c]) for c in COLUMNS[4:10]})
            except (TypeError, ValueError):
                raise ValueError(f"{path}:{n}: not a frame line") from None
            fr["label"] = row["label"] or ""
            fr["ms"] = fr["update_ms"] + fr["draw_ms"] + fr["present_ms"]
            frames.append(fr)
    return frames


def percentile(values, p):
    """Nearest rank: the smallest value with at least p percent of the values at or below it."""
    ordered = sorted(values)
    rank = max(1, math.ceil(p / 100 * len(ordered)))
    return ordered[rank - 1]


def kind_of(fr):
    for name, column, colour in KINDS:
        if fr[column] > 0:
            return name, colour
    return QUIET


def table(frames):
    """Rows of (kind, frames, p50, p99, worst, when the worst was), every frame under "all"."""
    groups = [("all", frames)]
    for name, column, _ in KINDS:
        groups.append((name, [f for f in frames if f[column] > 0]))
    groups.append((QUIET[0], [f for f in frames if kind_of(f) == QUIET]))
    rows = []
    for name, group in groups:
        if not group:
            continue
        ms = [f["ms"] for f in group]
        worst = max(group, key=lambda f: f["ms"])
        rows.append((name, len(group), percentile(ms, 50), percentile(ms, 99), worst["ms"],
                     worst["t_ms"] / 1000))
    return rows


def svg(frames, width=1100, height=360):
    left, right, top, bottom = 50, 10, 10, 30
    end = max(f["t_ms"] for f in frames) / 1000 or 1
    top_ms = max(40.0, min(200.0, max(f["ms"] for f in frames) * 1.05))

    def x(t):
        return left + (width - left - right) * t / end

    def y(v):
        return top + (height - top - bottom) * (1 - min(v, top_ms) / top_ms)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="11">',
           f'<rect x="{left}" y="{top}" width="{width - left - right}" '
           f'height="{height - top - bottom}" fill="#fafafa" stroke="#ccc"/>']
    for budget, colour in ((8, "#5b9e48"), (33, "#c8553d")):
        out.append(f'<line x1="{left}" x2="{width - right}" y1="{y(budget):.1f}" '
                   f'y2="{y(budget):.1f}" stroke="{colour}" stroke-dasharray="4 3"/>'
                   f'<text x="{left - 4}" y="{y(budget) + 4:.1f}" text-anchor="end">'
                   f'{budget} ms</text>')
    step = max(1, round(end / 10))
    for t in range(0, int(end) + 1, step):
        out.append(f'<text x="{x(t):.1f}" y="{height - 12}" text-anchor="middle">{t} s</text>')
    for f in frames:
        _, colour = kind_of(f)
        out.append(f'<circle cx="{x(f["t_ms"] / 1000):.1f}" cy="{y(f["ms"]):.1f}" r="1.6" '
                   f'fill="{colour}"><title>{f["t_ms"] / 1000:.2f} s, {f["ms"]:.2f} ms, '
                   f'{html.escape(f["label"])}</title></circle>')
    out.append("</svg>")
    return "\n".join(out)


def page(frames, rows, title):
    legend = " ".join(f'<span style="color:{c}">&#9679;</span> {html.escape(n)}'
                      for n, _, c in KINDS + [(QUIET[0], None, QUIET[1])])
    cells = "\n".join(
        f"<tr><td>{html.escape(r[0])}</td><td>{r[1]}</td><td>{r[2]:.2f}</td><td>{r[3]:.2f}</td>"
        f"<td>{r[4]:.2f}</td><td>{r[5]:.1f}</td></tr>" for r in rows)
    return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{html.escape(title)}</title>
<style>body{{font-family:sans-serif}} td,th{{padding:2px 10px;text-align:right}}
td:first-child,th:first-child{{text-align:left}}</style></head><body>
<h1>{html.escape(title)}</h1>
<p>Frame time (update + drawing + presenting) of every frame drawn, coloured by the first of
these that happened in it: {legend}</p>
{svg(frames)}
<table><tr><th>kind</th><th>frames</th><th>p50 ms</th><th>p99 ms</th><th>worst ms</th>
<th>worst at s</th></tr>
{cells}
</table></body></html>
"""


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("trace")
    ap.add_argument("--html", help="write the plot and table to this HTML file")
    ap.add_argument("--title", default="Frame times")
    args = ap.parse_args(argv)
    try:
        frames = read(args.trace)
    except (OSError, ValueError) as e:
        print(f"frame_report: {e}", file=sys.stderr)
        return 1
    if not frames:
        print(f"frame_report: {args.trace} holds no frames", file=sys.stderr)
        return 1
    rows = table(frames)
    print(f"{'kind':<20} {'frames':>7} {'p50 ms':>8} {'p99 ms':>8} {'worst ms':>9} {'at s':>7}")
    for r in rows:
        print(f"{r[0]:<20} {r[1]:>7} {r[2]:>8.2f} {r[3]:>8.2f} {r[4]:>9.2f} {r[5]:>7.1f}")
    if args.html:
        with open(args.html, "w") as f:
            f.write(page(frames, rows, args.title))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
