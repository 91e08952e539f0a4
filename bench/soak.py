#!/usr/bin/env python3
"""Soak benchmark: headless autoplay of every shipped level, then an hour of classic game time.

Reports objects alive (from the state dump, once a game minute) and resident memory (sampled from
/proc while the process runs) over time. Measured, not asserted: both should stay flat.

    bench/soak.py [path/to/lodestar] [--jobs N] [--seed S]

Each level plays until it is won or lost (at most 200 s of game time). Classic games are played one
after another, each until no move is left, until they add up to an hour of game time.
"""
import argparse
import concurrent.futures
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

FPS = 60
HOUR = 3600 * FPS
LEVEL_FRAMES = 210 * FPS  # 200 s on the bar plus the set-up


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def play(binary, args, workdir, name, every=None):
    """Runs one headless play; returns its state dumps (every `every` frames, else the last state
    alone) and its memory samples."""
    dump = os.path.join(workdir, name + ".jsonl")
    cmd = [binary, "--headless", "--autoplay", "--until-end", "--data-dir", os.path.join(workdir, "data-" + name),
           "--dump-state", dump] + (["--dump-every", str(every)] if every else []) + args
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    samples = []
    while proc.poll() is None:
        kib = rss_kib(proc.pid)
        if kib:
            samples.append((time.monotonic() - start, kib))
        time.sleep(0.002)
    err = proc.stderr.read().decode(errors="replace")
    if proc.returncode != 0:
        raise RuntimeError(f"{name}: exit {proc.returncode}: {err.strip()[-400:]}")
    dumps = []
    with open(dump) as f:
        docs = [json.loads(line) for line in f] if every else [json.load(f)]
        for d in docs:
            s = d["statics"]
            dumps.append({"frame": d["frame"], "objects": len(d["objects"]), "won": s.get("Menu.IsWin"),
                          "lost": s.get("Menu.IsLose"), "score": s.get("MapLoader.score")})
    os.remove(dump)
    return {"name": name, "dumps": dumps, "rss": samples, "wall": time.monotonic() - start}


def mib(kib):
    return kib / 1024.0


def spread(values):
    return f"{min(values):.1f} / {statistics.median(values):.1f} / {max(values):.1f}"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", nargs="?", default=os.path.join(here, "..", "build", "release", "lodestar"))
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--seed", type=int, default=1)
    opts = parser.parse_args()
    if not os.access(opts.binary, os.X_OK):
        sys.exit(f"no lodestar binary at {opts.binary} (build the release preset first)")
    levels = sorted(n for n in os.listdir(os.path.join(here, "..", "Resources", "Maps")) if n != "classic")

    with tempfile.TemporaryDirectory() as work:
        print(f"soak: {len(levels)} levels, autoplay, seed {opts.seed}, {opts.jobs} at a time")
        with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
            runs = list(pool.map(lambda n: play(opts.binary, ["--map", n, "--seed", str(opts.seed), "--frames",
                                                              str(LEVEL_FRAMES)], work, "level-" + n), levels))
        won = sum(1 for r in runs if r["dumps"] and r["dumps"][-1]["won"])
        frames = sum(r["dumps"][-1]["frame"] for r in runs if r["dumps"])
        print(f"  {won} won, {len(runs) - won} lost or out of time; {frames} frames ({frames / FPS / 3600:.1f} h of play)")
        print(f"  objects alive at the end of a level, min / median / max: "
              f"{spread([r['dumps'][-1]['objects'] for r in runs])}")
        peaks = [mib(max(k for _, k in r["rss"])) for r in runs if r["rss"]]
        print(f"  peak memory per level (MiB), min / median / max: {spread(peaks)}")
        for world in "123":
            w = [mib(max(k for _, k in r["rss"])) for r in runs if r["rss"] and r["name"].startswith("level-" + world)]
            if w:
                print(f"    world {world}: median peak {statistics.median(w):.1f} MiB")

        print(f"soak: classic mode until {HOUR // FPS // 60} minutes of game time, one game after another")
        total, game, seed = 0, 0, opts.seed
        while total < HOUR:
            game += 1
            r = play(opts.binary, ["--classic", "--seed", str(seed), "--frames", str(HOUR - total)], work,
                     f"classic-{game}", every=60 * FPS)
            seed += 1
            # The game ended within the minute after its last dump.
            last = r["dumps"][-1]["frame"] + 30 * FPS if r["dumps"] else 60 * FPS
            total += last
            objects = " ".join(str(d["objects"]) for d in r["dumps"])
            rss = [k for _, k in r["rss"]]
            print(f"  game {game}: ~{last / FPS / 60:4.1f} min, score {r['dumps'][-1]['score'] if r['dumps'] else '?'}; "
                  f"objects alive each minute: {objects}")
            if rss:
                quarter = max(1, len(rss) // 4)
                print(f"          memory (MiB) first / mid / last quarter of the run: {mib(max(rss[:quarter])):.1f} / "
                      f"{mib(max(rss[quarter:-quarter] or rss)):.1f} / {mib(max(rss[-quarter:])):.1f}, "
                      f"{len(rss)} samples in {r['wall']:.2f} s")
        print(f"  {game} games, {total / FPS / 60:.1f} minutes of classic game time")


if __name__ == "__main__":
    main()
