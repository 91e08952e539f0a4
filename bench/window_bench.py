#!/usr/bin/env python3
"""Window benchmarks: start-up, CPU per 10 s of play, of a paused play and of the win screen, peak
memory, and the frame work of the heaviest sequences, in a real window under Xvfb.

    bench/window_bench.py [--bin build/release/lodestar] [--runs 5] [--long] [--display :97]

Each case runs --runs times, the cases taking turns, and the medians are printed with the smallest
and largest figure. Windows draw with SDL's software renderer straight into the window's memory
(SDL_FRAMEBUFFER_ACCELERATION=0) unless a case names the GPU renderer, and sound goes to SDL's
dummy device, so that the music plays (streamed) as it would on a machine with sound. --long adds
the end screen, which needs a whole level won by the bot first (about ten minutes a run).

The figures come from the program's own --stats lines and from the kernel's accounting of each
finished run (its peak resident memory); start-up is the time from just before exec to the first
frame shown, read against the monotonic clock the program prints."""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
HEAVY = os.path.join(HERE, "heavy")


def cases(long):
    play = ["--map", "101", "--seed", "1"]
    out = [
        ("start-up", ["--frames", "2", "--stats"]),
        ("play", play + ["--autoplay", "--frames", "900", "--stats-from", "301"]),
        # The pause screen is still from about frame 360; then the game looks at it twice a second,
        # so these 100 frames are 50 s.
        ("paused", play + ["--input", os.path.join(HEAVY, "pause.input"), "--frames", "480", "--stats-from", "381"]),
    ]
    for name in ("colour_bombs", "lightning_rows"):
        seq = ["--classic", "--seed", "1", "--board", os.path.join(HEAVY, name + ".board"), "--input",
               os.path.join(HEAVY, name + ".input"), "--frames", "700", "--stats-from", "400"]
        out.append((name + " software", seq + ["--renderer", "software"]))
        out.append((name + " gpu", seq + ["--renderer", "gpu"]))
    if long:
        # The bot wins level 101 (seed 1) near frame 6900; the win screen has counted up by 7300.
        # Then it stands still: 200 looks, 100 s.
        out.append(("end screen", play + ["--autoplay", "--frames", "7500", "--stats-from", "7301",
                                          "--dump-state", "{data}/end.json"]))
    return out


def run(binary, args, env):
    data = tempfile.mkdtemp(prefix="lodestar-bench-")
    try:
        start = time.monotonic()
        args = [a.replace("{data}", data) for a in args]
        proc = subprocess.Popen([binary, "--data-dir", data] + args, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        out = proc.stdout.read()
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = status
        if status != 0:
            raise RuntimeError(f"lodestar {' '.join(args)} exited with status {status}")
        ended = os.path.join(data, "end.json")
        if os.path.exists(ended) and not json.load(open(ended))["statics"].get("Menu.IsWin"):
            raise RuntimeError("the bot had not won the level when the end screen was measured")
    finally:
        shutil.rmtree(data, ignore_errors=True)
    fig = {"peak MB": usage.ru_maxrss / 1024.0}
    if m := re.search(r"first frame shown: .*monotonic clock ([0-9.]+) s", out):
        fig["exec to first frame ms"] = (float(m.group(1)) - start) * 1000.0
    if m := re.search(r"\(([0-9.]+) CPU s per 10 s\)", out):
        fig["CPU s per 10 s"] = float(m.group(1))
    if m := re.search(r"^  all +([0-9.]+) +([0-9.]+) +([0-9.]+)", out, re.M):
        fig["work median ms"], fig["work p99 ms"], fig["work max ms"] = map(float, m.groups())
    if m := re.search(r"frames: (\d+) stepped, (\d+) shown", out):
        fig["frames shown %"] = 100.0 * int(m.group(2)) / max(1, int(m.group(1)))
    return fig


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "lodestar"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--long", action="store_true", help="also the win screen (slow)")
    ap.add_argument("--display", default=":97", help="Xvfb display to start when DISPLAY is not set")
    opts = ap.parse_args()
    if not os.access(opts.bin, os.X_OK):
        sys.exit(f"no lodestar binary at {opts.bin} (build the release preset first)")

    env = dict(os.environ, SDL_FRAMEBUFFER_ACCELERATION="0", SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    xvfb = None
    if not env.get("DISPLAY"):
        if not shutil.which("Xvfb"):
            sys.exit("Xvfb is needed (tools/install-deps.sh --tools)")
        xvfb = subprocess.Popen(["Xvfb", opts.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env["DISPLAY"] = opts.display
        time.sleep(1.0)
    try:
        figures = {}
        todo = cases(opts.long)
        run(opts.bin, todo[0][1], env)  # warm-up: files in the page cache
        for _ in range(opts.runs):
            for name, args in todo:
                for key, value in run(opts.bin, args, env).items():
                    figures.setdefault(name, {}).setdefault(key, []).append(value)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()

    print(f"lodestar window benchmarks: {opts.runs} runs a case, median (min-max)")
    for name, _ in todo:
        parts = []
        for key, values in figures[name].items():
            parts.append(f"{key} {statistics.median(values):.2f} ({min(values):.2f}-{max(values):.2f})")
        print(f"  {name:24s} " + "; ".join(parts))
    play, paused = figures["play"]["CPU s per 10 s"], figures["paused"]["CPU s per 10 s"]
    print(f"  paused / play CPU: {statistics.median(paused) / statistics.median(play):.3f}")
    if "end screen" in figures:
        end = figures["end screen"]["CPU s per 10 s"]
        print(f"  end screen / play CPU: {statistics.median(end) / statistics.median(play):.3f}")


if __name__ == "__main__":
    main()
