#!/usr/bin/env python3
"""Plays every shipped level, and classic mode, with the bot and checks that it plays as a player
could: never two swap attempts within the input cooldown of a swap, and every level play ends.

    tools/check_autoplay.py [--bin build/release/lodestar] [--seeds 1,2] [--classic-frames 20000]

Reads the swap attempts from the state dump ("swaps": game time, the two board positions, the
outcome). Prints one line per run and exits with status 1 when a check fails.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

COOLDOWN = 0.2          # seconds of game time in which a swap takes no new input
LEVEL_FRAMES = 30000    # more than any level play lasts: 200 s, clock bonuses and rebuilds
DUMP_EVERY = 600


def run(binary, args, frames, work, name):
    out = os.path.join(work, name + ".jsonl")
    cmd = [binary, "--headless", "--autoplay", "--frames", str(frames), "--dump-state", out,
           "--dump-every", str(DUMP_EVERY), "--data-dir", os.path.join(work, name + ".data")] + args
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    swaps, last = [], None
    with open(out) as f:
        for line in f:
            last = json.loads(line)
            swaps += last.get("swaps", [])
    os.remove(out)
    return swaps, last


def check(name, swaps, last, must_end):
    times = [float(s.split()[0]) for s in swaps]
    gaps = [b - a for a, b in zip(times, times[1:])]
    statics = last["statics"]
    outcome = "won" if statics["Menu.IsWin"] else "lost" if statics["Menu.IsLose"] else "playing"
    refused = sum(1 for s in swaps if s.endswith(" refused"))
    problems = []
    if gaps and min(gaps) < COOLDOWN - 1e-6:
        problems.append(f"two swaps {min(gaps):.3f} s apart")
    if must_end and outcome == "playing":
        problems.append("the play did not end")
    min_gap = f"{min(gaps):6.2f}" if gaps else "     -"
    print(f"{name:16s} {len(swaps):4d} swaps ({refused} refused)  shortest gap {min_gap} s  "
          f"{outcome:7s} score {statics['MapLoader.score']:6d}  {'; '.join(problems) or 'ok'}")
    return not problems


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(root, "build", "release", "lodestar"))
    parser.add_argument("--seeds", default="1,2")
    parser.add_argument("--classic-frames", type=int, default=20000)
    opts = parser.parse_args()
    if not os.access(opts.bin, os.X_OK):
        sys.exit(f"no lodestar binary at {opts.bin} (build the release preset first)")

    levels = sorted(n for n in os.listdir(os.path.join(root, "Resources", "Maps")) if n != "classic")
    ok = True
    with tempfile.TemporaryDirectory() as work:
        for seed in opts.seeds.split(","):
            for level in levels:
                swaps, last = run(opts.bin, ["--map", level, "--seed", seed], LEVEL_FRAMES, work, level)
                ok &= check(f"{level} seed {seed}", swaps, last, must_end=True)
            swaps, last = run(opts.bin, ["--classic", "--seed", seed], opts.classic_frames, work, "classic")
            ok &= check(f"classic seed {seed}", swaps, last, must_end=False)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
