#!/usr/bin/env python3
"""How long a game process takes to start and to end, around its work.

For each program (the game, the runtime's sample, the scene playground):
- "usage": the whole run of `PROGRAM --bad`, which prints the usage and ends:
  loading the program and its libraries, and leaving;
- "first line": from the start of a headless run of a one-frame script to the
  game's first log line (its libraries loaded, the runtime started);
- "end": from the line of the script's pass to the process's end (the
  services stopped, the process's memory handed back);
- "run": the whole one-frame run.

    python3 bench/process_start.py [--build build] [--runs 20]

Pin it to one core to compare figures: `taskset -c 3 python3 bench/...`.
Aim: the usage run and the first line within 10 ms, the end within 10 ms.
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time

PROGRAMS = ("src/ovrilla", "tests/ovrilla-sample", "tests/ovrilla-scene-playground")


def usage_ms(program, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run([program, "--bad"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
    return times


def script_ms(program, runs, work):
    script = os.path.join(work, "one-frame.autopilot")
    with open(script, "w") as f:
        f.write("wait 1 frames\n")
    first, end, whole = [], [], []
    for n in range(runs):
        data = os.path.join(work, f"data-{os.path.basename(program)}-{n}")
        start = time.perf_counter()
        proc = subprocess.Popen([program, "--headless", "--script", script, "--data-dir", data],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        first_at = passed_at = None
        for line in proc.stderr:
            now = time.perf_counter()
            if first_at is None:
                first_at = now
            if b"[autopilot] passed" in line:
                passed_at = now
        proc.wait()
        done = time.perf_counter()
        if proc.returncode != 0 or passed_at is None:
            raise SystemExit(f"{program}: the one-frame script did not pass (exit {proc.returncode})")
        first.append((first_at - start) * 1000)
        end.append((done - passed_at) * 1000)
        whole.append((done - start) * 1000)
    return first, end, whole


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=20)
    args = ap.parse_args()
    os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    print(f"{'program':32} {'usage ms':>9} {'first line':>11} {'end ms':>8} {'run ms':>8}   (medians of {args.runs})")
    with tempfile.TemporaryDirectory() as work:
        for rel in PROGRAMS:
            program = os.path.join(args.build, rel)
            if not os.path.exists(program):
                continue
            usage = usage_ms(program, args.runs)
            first, end, whole = script_ms(program, args.runs, work)
            med = statistics.median
            print(f"{os.path.basename(program):32} {med(usage):9.1f} {med(first):11.1f} {med(end):8.1f} {med(whole):8.1f}")


if __name__ == "__main__":
    main()
