#!/usr/bin/python3
"""Every stored route in Resources/replays/ played by the node build and by the desktop
build, headless, with the same seed and input: both must reach the route's end (a level
route: the level complete and the next one open; the jungle route: its stages run
through), and their final snapshots must be equal but for the fields named below (and so must the jungle route's snapshots
every 120 frames on the way).

Usage: replays.py --desktop BUILD/desktop/mirelock3 --node BUILD-WEB/node/mirelock3.js
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REPLAYS = os.path.join(ROOT, "Resources", "replays")
SEED = 3  # level routes play on any seed; the jungle's header names its own

# What may differ between the two builds' final snapshots, and why. Anything else must be
# equal, to the bit.
#   log: the browser build's SQLite has no WAL (a browser file system has no shared
#     memory), and the store says so in one line: "WAL journal not available (using delete)".
LOG_LINE = re.compile(r"^settings: .*: WAL journal not available \(using delete\)$")


def route(path):
    """The launcher options of a route's header, and its goal frame."""
    text = open(path, encoding="utf-8").read()
    replay = re.search(r"^# Replay: mirelock3 (.*?) --input FILE", text, re.M)
    goal = re.search(r"^# Goal after (\d+) frames", text, re.M)
    if not replay or not goal:
        raise SystemExit("%s: no 'Replay:' or 'Goal after' line in its header" % path)
    args = [a for a in shlex.split(replay.group(1)) if a != "(any"]
    args = [a for a in args if not a.startswith("--seed)")]
    return args, int(goal.group(1))


def chained_stages(path):
    m = re.search(r"(\d+) chained stages", open(path, encoding="utf-8").read())
    return int(m.group(1)) if m else 0


def options(path):
    args, goal = route(path)
    args = [a for a in args if a not in ("(any", "--seed)")]
    if "--seed" not in args:
        args += ["--seed", str(SEED)]
    level = None
    if "--level" in args:
        level = int(args[args.index("--level") + 1])
        args += ["--set", "level=%d" % level]  # a player who has got this far
    # Two seconds past the goal: the level-complete popup is up, the store written.
    return args + ["--headless", "--frames", str(goal + 120), "--input", path], level


def play(command, args, folder, every):
    """The final snapshot, and the snapshots every `every` frames on the way (0: none)."""
    dump = os.path.join(folder, "end.json")
    extra = ["--dump-every", str(every)] if every else []
    run = subprocess.run(command + args + extra + ["--dump", dump, "--data-dir", os.path.join(folder, "data")],
                         capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        raise RuntimeError("%s exited with %d: %s" % (command[-1], run.returncode, run.stderr.strip()[-400:]))
    with open(dump, encoding="utf-8") as f:
        if not every:
            return json.load(f), []
        snaps = [json.loads(line) for line in f if line.strip()]
        return snaps[-1], snaps


def stages_run(snaps):
    """Chained jungle stages the runner has entered: offsets at which a stage was chained
    on that his x went past."""
    offsets = sorted({s["game"]["chainedOffset"] for s in snaps if s.get("game", {}).get("chainedOffset", 0) > 0})
    furthest = max((s["game"]["runner"]["x"] for s in snaps if s.get("game")), default=0)
    return sum(1 for o in offsets if furthest > o)


def differences(a, b, where=""):
    """Paths at which two snapshots differ (a list or dict differing as a whole below a
    top-level field is named once by its deepest common path)."""
    if type(a) != type(b):
        return [where or "/"]
    if isinstance(a, dict):
        out = []
        for k in sorted(set(a) | set(b)):
            if k not in a or k not in b:
                out.append(where + "/" + k)
            else:
                out += differences(a[k], b[k], where + "/" + k)
        return out
    if isinstance(a, list):
        if len(a) != len(b):
            return [where]
        out = []
        for i, (x, y) in enumerate(zip(a, b)):
            out += differences(x, y, "%s[%d]" % (where, i))
        return out
    return [] if a == b else [where]


def visible(snap, image):
    return any(n.get("image") == image and n.get("visible") for n in snap.get("nodes", []))


def reached_end(snap, snaps, level, stages):
    """Why the run did not reach the route's end, or None."""
    s = snap.get("settings", {})
    if level is None:  # the jungle: the route's stages run through, the runner still going
        if snap.get("scene") != "GameScene" or snap["game"].get("levelFailed"):
            return "the jungle run did not last to the route's goal"
        if stages_run(snaps) < stages:
            return "%d of the route's %d chained stages run" % (stages_run(snaps), stages)
        return None
    popup = "GameComplete.png" if level == 24 else "levelcomplete.png"
    if not visible(snap, popup):
        return "no %s on screen" % popup
    if s.get("CurrentLevel") != level + 1 or s.get("level", 0) < level + 1:
        return "the next level is not open (CurrentLevel %s, level %s)" % (s.get("CurrentLevel"), s.get("level"))
    return None


def check(name, desktop, node):
    path = os.path.join(REPLAYS, name)
    args, level = options(path)
    stages = chained_stages(path) if level is None else 0
    every = 120 if level is None else 0
    with tempfile.TemporaryDirectory(prefix="mirelock3-replay-") as tmp:
        os.makedirs(os.path.join(tmp, "d"))
        os.makedirs(os.path.join(tmp, "n"))
        want, want_way = play(desktop, args, os.path.join(tmp, "d"), every)
        got, got_way = play(node, args, os.path.join(tmp, "n"), every)
    problems = []
    for who, snap, way in (("desktop", want, want_way), ("node", got, got_way)):
        why = reached_end(snap, way, level, stages)
        if why:
            problems.append("%s build: %s" % (who, why))
    named = set()
    unexplained = []
    for d in differences(want, got):
        a, b = lookup(want, d), lookup(got, d)
        if d == "/log" and [x for x in b if not LOG_LINE.match(x)] == [x for x in a if not LOG_LINE.match(x)]:
            named.add("log")
        else:
            unexplained.append("%s (desktop %s, node %s)" % (d, short(a), short(b)))
    if unexplained:
        problems.append("snapshots differ at " + ", ".join(unexplained[:12]))
    # On the way (the jungle route): the first snapshot that differs beyond the log.
    if len(want_way) != len(got_way):
        problems.append("%d snapshots on the way from the desktop, %d from node" % (len(want_way), len(got_way)))
    for i, (a, b) in enumerate(zip(want_way, got_way)):
        apart = [d for d in differences(a, b) if d != "/log"]
        if apart:
            problems.append("on the way, snapshot %d (frame %s) differs at %s"
                            % (i, a.get("frame", "?"), ", ".join(apart[:6])))
            break
    return name, problems, sorted(named)


def lookup(snap, path):
    """The value at `path`, or MISSING where one snapshot has no such key."""
    node = snap
    for part in re.findall(r"/([^/\[]+)|\[(\d+)\]", path):
        try:
            node = node[part[0]] if part[0] else node[int(part[1])]
        except (KeyError, IndexError, TypeError):
            return MISSING
    return node


MISSING = "(missing)"


def short(v):
    text = json.dumps(v)
    return text if len(text) <= 60 else text[:57] + "..."


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--desktop", required=True)
    ap.add_argument("--node", required=True)
    ap.add_argument("-j", type=int, default=min(4, os.cpu_count() or 2))
    a = ap.parse_args()
    desktop = [os.path.abspath(a.desktop)]
    node = ["node", "--no-experimental-fetch", os.path.abspath(a.node)]
    names = sorted(n for n in os.listdir(REPLAYS) if n.endswith(".txt"))
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(a.j) as pool:
        for name, problems, fields in pool.map(lambda n: check(n, desktop, node), names):
            if problems:
                failed += 1
                print("FAIL %s: %s" % (name, "; ".join(problems)))
            else:
                print("ok   %s (differs only in: %s)" % (name, ", ".join(fields) or "nothing"))
    print("%d of %d stored routes replay alike in the node build, %d failed"
          % (len(names) - failed, len(names), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
