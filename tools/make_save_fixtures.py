#!/usr/bin/env python3
"""Saves a game in each room with this build and keeps the records as test fixtures.

For each room, the whole-game road (tests/scripts/game_whole.run) is played headless up to the
last time it closes one of that room's close-ups: the close-up is open and the bar holds what
the road has picked up by then. The app then goes to the background, which saves the game. The
record is kept as tests/fixtures/saves/<VERSION>/<room>.json, beside a script that continues it
and expects every value the record holds: the state the game was saved in. A later build must
still pass those scripts, so a record that players have on their devices stays readable.

    tools/make_save_fixtures.py BINARY VERSION

Run it once per released build; never regenerate an older build's folder.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
ROAD = os.path.join(ROOT, "tests", "scripts", "game_whole.run")
ROOMS = {"dor1": "main", "dor2": "f1", "dor3": "f2", "dor4": "f3", "dor5": "f4", "dor6": "f5"}
# Record keys that are the main clip's fields; every other key is one of MyVar's.
ADS_KEYS = {"array", "min", "sec", "timerunss", "score", "timeCnt"}


def run(binary, script, data, args=()):
    path = os.path.join(data, "script.run")
    with open(path, "w") as f:
        f.write(script)
    env = dict(os.environ, XDG_DATA_HOME=data)
    return subprocess.run([binary, "--headless", *args, "--script", path], env=env,
                          capture_output=True, text=True)


def value(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, list):
        return "[" + ",".join(str(x) for x in v) + "]"
    if isinstance(v, str):
        return json.dumps(v)
    return str(v)


def continue_script(room, wrapper, record, version):
    lines = [
        f"#record {room}.json",
        f"# Saved by sixrooms {version} in \"{room}\" with spot m{record['TopCount']}'s close-up",
        "# open; this build must continue it into the state it was saved in (made by",
        "# tools/make_save_fixtures.py: keep it as it is).",
        "wait 5000",
        'waitfor root.label "playpage" 20000',
        "expect loadbtn.visible true",
        "click loadbtn",
        "wait 200",
        f'expect root.label "{room}"',
        f"expect {wrapper}.dor.m{record['TopCount']}.frame 2",
        f"expect {wrapper}.Down_btn.shown true",
        f"expect timer_txt.text {json.dumps(record['min'] + ':' + record['sec'])}",
    ]
    # The bar shows the items in the saved order, slot k at its marker.
    for k, item in enumerate(record.get("array", [])):
        lines.append(f"expect pannals.content.md{item}.y {round(78 + 69.4 * k, 6):g}")
    for key in sorted(record):
        owner = "Ads" if key in ADS_KEYS else "MyVar"
        lines.append(f"expect field {owner}.{key} {value(record[key])}")
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    binary, version = sys.argv[1], sys.argv[2]
    out = os.path.join(ROOT, "tests", "fixtures", "saves", version)
    os.makedirs(out, exist_ok=True)
    road = open(ROAD).read().splitlines()
    for wrapper, room in ROOMS.items():
        last = max(i for i, l in enumerate(road) if l.strip() == f"click {wrapper}.Down_btn")
        script = "\n".join(road[:last]) + "\nwait 1000\nbackground\n"
        with tempfile.TemporaryDirectory() as data:
            done = run(binary, script, data)
            if done.returncode != 0:
                sys.exit(f"{room}: the road failed:\n{done.stdout}{done.stderr}")
            saved = os.path.join(data, "sixrooms", "sixrooms", "quorblind.json")
            record = json.load(open(saved))
            if not record.get("TopCount"):
                sys.exit(f"{room}: no close-up open at line {last + 1} of the road")
            shutil.copyfile(saved, os.path.join(out, f"{room}.json"))
        check = continue_script(room, wrapper, record, version)
        with open(os.path.join(out, f"{room}.run"), "w") as f:
            f.write(check)
        # The build that made the record must continue it, or the fixture is no use.
        with tempfile.TemporaryDirectory() as data:
            folder = os.path.join(data, "sixrooms", "sixrooms")
            os.makedirs(folder)
            shutil.copyfile(os.path.join(out, f"{room}.json"),
                            os.path.join(folder, "quorblind.json"))
            done = run(binary, check, data)
            if done.returncode != 0:
                sys.exit(f"{room}: this build does not continue its own record:\n"
                         f"{done.stdout}{done.stderr}")
        held = record.get("array", [])
        print(f"{out}/{room}.json: line {last + 1} of the road, close-up m{record['TopCount']}, "
              f"{len(held)} items held, {record.get('timerunss', 0)} s played")


if __name__ == "__main__":
    main()
