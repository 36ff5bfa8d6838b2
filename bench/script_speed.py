#!/usr/bin/env python3
"""How many times faster than real time the autopilot scripts play.

Runs every script test of a build (autopilot, sample, scene, consent,
promotion and gallery tests) one after the other, the way CTest runs them,
with their fixtures (stand-ins, fresh and seeded data folders) before them.
Every game process is timed from outside, from its start to its end; the
game time is the one the script reports when it passes. A script's speed is
its game time divided by that wall time.

    python3 bench/script_speed.py [--build build] [--runs 3] [--filter REGEX]
                                  [--json FILE] [--sound-logs DIR]

Pin it to one core to compare figures: `taskset -c 3 python3 bench/...`.
The aim is at least 50 times real time for every script.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.abspath(__file__)
GAMES = ("ovrilla", "ovrilla-sample", "ovrilla-scene-playground")
SUITES = re.compile(r"^(autopilot|sample|scene|consent|promotion|gallery)\.")
PASSED = re.compile(r"\[autopilot\] passed (\S+) \(\d+ commands, (\d+) ms of game time\)")


def time_one(record, argv):
    """Runs one game process, passes its output on and records its times."""
    sounds = os.environ.get("SCRIPT_SPEED_SOUND_LOGS")
    if sounds and "--script" in argv:
        name = os.path.splitext(os.path.basename(argv[argv.index("--script") + 1]))[0]
        path = os.path.join(sounds, name + ".jsonl")
        n = 1
        while os.path.exists(path):
            n += 1
            path = os.path.join(sounds, f"{name}.{n}.jsonl")
        argv = argv + ["--sound-log", path]
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stderr=subprocess.PIPE)
    game_ms, script = None, None
    for raw in proc.stderr:
        sys.stderr.buffer.write(raw)
        m = PASSED.search(raw.decode("utf-8", "replace"))
        if m:
            script, game_ms = m.group(1), int(m.group(2))
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if script is None and "--script" in argv:
        script = argv[argv.index("--script") + 1]
    with open(record, "a") as f:
        f.write(json.dumps({"script": script, "wall": wall, "user": usage.ru_utime, "sys": usage.ru_stime,
                            "game_ms": game_ms, "status": os.waitstatus_to_exitcode(status)}) + "\n")
    return os.waitstatus_to_exitcode(status)


def props(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def plan(tests, pattern):
    """The script tests, each after what it depends on, cleanups last."""
    by_name = {t["name"]: t for t in tests}
    game_paths = set()
    for t in tests:
        for a in t.get("command") or []:
            if os.path.basename(a) in GAMES:
                game_paths.add(a)
    chosen = [t for t in tests if SUITES.match(t["name"]) and pattern.search(t["name"])
              and any(a in game_paths for a in t.get("command") or [])]
    order, seen = [], set()

    def visit(name):
        if name in seen or name not in by_name:
            return
        seen.add(name)
        p = props(by_name[name])
        if p.get("FIXTURES_CLEANUP"):
            return
        for dep in p.get("DEPENDS", []):
            visit(dep)
        order.append(by_name[name])

    for t in chosen:
        visit(t["name"])
    fixtures = set()
    for t in order:
        fixtures.update(props(t).get("FIXTURES_REQUIRED", []))
    cleanups = [t for t in tests if set(props(t).get("FIXTURES_CLEANUP", [])) & fixtures]
    return order, cleanups, game_paths


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--time-one":
        sys.exit(time_one(sys.argv[2], sys.argv[3:]))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--filter", default="", help="only tests whose name matches")
    ap.add_argument("--json", help="write every run's figures to this file")
    ap.add_argument("--sound-logs", help="each game also writes its sound log into this folder (one run only), "
                    "to compare two builds")
    a = ap.parse_args()
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=a.build, capture_output=True, check=True)
    order, cleanups, game_paths = plan(json.loads(listing.stdout)["tests"], re.compile(a.filter))
    with tempfile.TemporaryDirectory() as tmp:
        record = os.path.join(tmp, "runs.jsonl")
        # One wrapper per game: the suite's shell scripts call it in the game's place.
        wrappers = {}
        for g in game_paths:
            w = os.path.join(tmp, os.path.basename(g))
            with open(w, "w") as f:
                f.write(f'#!/bin/sh\nexec "{sys.executable}" "{HERE}" --time-one "{record}" "{g}" "$@"\n')
            os.chmod(w, 0o755)
            wrappers[g] = w
        runs = []
        if a.sound_logs:
            os.makedirs(a.sound_logs, exist_ok=True)
            os.environ["SCRIPT_SPEED_SOUND_LOGS"] = os.path.abspath(a.sound_logs)
            a.runs = 1
        for n in range(a.runs):
            open(record, "w").close()
            failed = []
            for t in order + cleanups:
                p = props(t)
                env = dict(os.environ)
                for kv in p.get("ENVIRONMENT", []):
                    k, _, v = kv.partition("=")
                    env[k] = v
                cmd = [wrappers.get(x, x) for x in t["command"]]
                r = subprocess.run(cmd, cwd=p.get("WORKING_DIRECTORY"), env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
                if r.returncode != 0:
                    failed.append(t["name"])
            with open(record) as f:
                runs.append([json.loads(line) for line in f])
            if failed:
                print(f"run {n + 1}: failed: {' '.join(failed)}", file=sys.stderr)
    if a.json:
        with open(a.json, "w") as f:
            json.dump(runs, f, indent=1)
    report(runs)


def report(runs):
    by_script = {}
    for run in runs:
        for r in run:
            by_script.setdefault(r["script"], []).append(r)
    print(f"{'script':44} {'game s':>7} {'wall ms':>8} {'cpu ms':>7} {'x real':>7} {'min':>6} {'max':>6}")
    worst, total_game, total_wall = None, 0.0, 0.0
    for script, rs in sorted(by_script.items(), key=lambda kv: kv[0] or ""):
        name = os.path.relpath(script, os.path.dirname(os.path.dirname(HERE))) if script else "?"
        if any(r["game_ms"] is None for r in rs):
            print(f"{name:44} did not pass: exit {[r['status'] for r in rs]}")
            continue
        game = statistics.median(r["game_ms"] for r in rs) / 1000
        wall = statistics.median(r["wall"] for r in rs)
        cpu = statistics.median(r["user"] + r["sys"] for r in rs)
        speeds = [r["game_ms"] / 1000 / r["wall"] for r in rs]
        speed = statistics.median(speeds)
        total_game += game
        total_wall += wall
        if worst is None or speed < worst[1]:
            worst = (name, speed)
        print(f"{name:44} {game:7.1f} {wall * 1000:8.0f} {cpu * 1000:7.0f} {speed:7.1f} {min(speeds):6.1f} "
              f"{max(speeds):6.1f}")
    if worst:
        print(f"all scripts: {total_game:.1f} s of game time in {total_wall:.1f} s wall "
              f"({total_game / total_wall:.1f} x); slowest {worst[0]} at {worst[1]:.1f} x")


if __name__ == "__main__":
    main()
