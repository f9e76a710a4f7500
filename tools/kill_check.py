#!/usr/bin/env python3
"""Kills the headless whole game at random moments, with real files, and continues each.

    tools/kill_check.py BINARY [--kills N] [--seed S] [--jobs J] [--script FILE]

Each kill runs the whole-game script in a data folder of its own and sends SIGKILL after a
random part of the time the script takes. Whatever record is then on disk is asked of the
solver (--solve --record) and continued headless with the invariants checked; a continued game
must pass them and still be able to reach the end. Prints the figures and exits 1 on any
failure, naming the data folder kept for it.
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CONTINUE = """waitfor root.label "playpage" 20000
expect loadbtn.visible true
click loadbtn
wait 3000
expect field Game.endReachable true
"""


def record_of(data):
    return os.path.join(data, "sixrooms", "sixrooms", "quorblind.json")


def one(binary, script, delay, data, rng):
    env = dict(os.environ, XDG_DATA_HOME=data)
    # A kill that would come after the game ended is drawn again inside the time it took.
    for _ in range(8):
        shutil.rmtree(data, ignore_errors=True)
        began = time.monotonic()
        run = subprocess.Popen([binary, "--headless", "--script", script], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        if run.poll() is None:
            break
        delay = rng.uniform(0, (time.monotonic() - began) * 0.95)
    else:
        return "finished", ""
    run.send_signal(signal.SIGKILL)
    run.wait()
    record = record_of(data)
    if not os.path.exists(record):
        return "no record", ""
    solved = subprocess.run([binary, "--solve", "--record", record], env=env,
                            capture_output=True, text=True)
    if solved.returncode != 0:
        return "fail", "solver: " + (solved.stdout + solved.stderr).strip()
    if "a new game starts" in solved.stdout:
        return "no record", ""
    if "is won" in solved.stdout:
        return "won", ""
    if solved.stderr.strip():
        return "fail", "the record needed mending: " + solved.stderr.strip()
    cont = os.path.join(data, "continue.run")
    with open(cont, "w") as f:
        f.write(CONTINUE)
    played = subprocess.run([binary, "--headless", "--check-invariants", "--script", cont],
                            env=env, capture_output=True, text=True)
    if played.returncode != 0:
        return "fail", "continued: " + (played.stdout + played.stderr).strip()
    return "continued", ""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--kills", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--script", default=os.path.join(here, "..", "tests", "scripts",
                                                     "game_whole.run"))
    a = ap.parse_args()

    # How long the whole game takes here, so that the kills fall all over it.
    scratch = tempfile.mkdtemp(prefix="sixrooms-kill-")
    start = time.monotonic()
    first = subprocess.run([a.binary, "--headless", "--script", a.script],
                           env=dict(os.environ, XDG_DATA_HOME=os.path.join(scratch, "whole")),
                           capture_output=True, text=True)
    whole = time.monotonic() - start
    if first.returncode != 0:
        print("the whole-game script fails by itself:\n" + first.stderr, file=sys.stderr)
        return 1
    rng = random.Random(a.seed)
    delays = [rng.uniform(0, whole * 1.1) for _ in range(a.kills)]
    counts = {}
    failures = []
    began = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = {}
        for k, d in enumerate(delays):
            data = os.path.join(scratch, str(k))
            futures[pool.submit(one, a.binary, a.script, d, data,
                                random.Random(rng.random()))] = (k, d, data)
        for fut in concurrent.futures.as_completed(futures):
            k, d, data = futures[fut]
            verdict, why = fut.result()
            counts[verdict] = counts.get(verdict, 0) + 1
            if verdict == "fail":
                failures.append((k, d, data, why))
            else:
                shutil.rmtree(data, ignore_errors=True)
    print(f"{a.kills} kills over a whole game of {whole:.2f} s "
          f"({time.monotonic() - began:.0f} s, {a.jobs} at once): " +
          ", ".join(f"{v} {n}" for n, v in sorted(counts.items())))
    for k, d, data, why in failures[:10]:
        print(f"FAIL kill {k} after {d:.3f} s (data kept in {data}): {why}")
    if not failures:
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
