#!/usr/bin/env python3
"""Draws the play screens a new player meets, with the game itself (headless), to look at them
as a player would:

    python3 tools/art/play_shots.py [density] [out_dir] [lodestar binary]

  start.png            a level's first second: the level banner and the goal card
  board-1..3.png       every cell kind and special jewel on each world's background
                       (showcase/kinds with the start position showcase/kinds.board), and
                       board-1-gray.png, the same in greyscale (needs ImageMagick)
  star.png             the star on its way down (level 1 played by the bot)
  low-time.png         the last ten seconds
  classic.png          classic mode in play
  classic-level-up.png the board clearing for the next classic level, and
  classic-next.png     the next classic level starting with the score carried on
  win.png, lose-time.png, lose-moves.png   how plays end

Moments that depend on play (the star, the level-up, the endings) are found from a state dump
of the same run, so the pictures follow the game when its rules or the bot change.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))


def main():
    density = sys.argv[1] if len(sys.argv) > 1 else "2"
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "play-shots")
    game = sys.argv[3] if len(sys.argv) > 3 else next(
        (p for p in (os.path.join(ROOT, "build", b, "lodestar") for b in ("release", "debug")) if os.path.exists(p)),
        None)
    if not game:
        sys.exit("play_shots: no lodestar binary found; build one or name it")
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="lodestar-shots-")
    try:
        # the game's data with the showcase levels beside the shipped ones, one per background
        res = os.path.join(work, "Resources")
        os.makedirs(os.path.join(res, "Maps"))
        for entry in os.listdir(os.path.join(ROOT, "Resources")):
            if entry != "Maps":
                os.symlink(os.path.join(ROOT, "Resources", entry), os.path.join(res, entry))
        for level in os.listdir(os.path.join(ROOT, "Resources", "Maps")):
            os.symlink(os.path.join(ROOT, "Resources", "Maps", level), os.path.join(res, "Maps", level))
        for w in "123":
            os.symlink(os.path.join(HERE, "showcase", "kinds"), os.path.join(res, "Maps", f"{w}kinds"))

        runs = 0

        def run(args, frames, shot=None, dump_every=None, seed=1):
            """One headless run from a fresh store; returns the dumps when asked for."""
            nonlocal runs
            runs += 1
            data = os.path.join(work, f"data{runs}")
            cmd = [game, "--headless", "--resources", res, "--data-dir", data, "--density", density,
                   "--frames", str(frames), "--seed", str(seed)] + args
            if shot:
                cmd += ["--screenshot", os.path.join(out, shot)]
            dump = os.path.join(work, f"dump{runs}.jsonl")
            if dump_every:
                cmd += ["--dump-state", dump, "--dump-every", str(dump_every)]
            subprocess.run(cmd, check=True)
            if not dump_every:
                return []
            with open(dump) as fh:
                return [json.loads(line) for line in fh]

        def first(dumps, test):
            return next((d["frame"] for d in dumps if test(d["statics"], d)), None)

        def top_field(d, name):
            return next((o["fields"].get(name) for o in d["objects"] if o["name"] == "top"), None)

        run(["--level", "1"], 60, "start.png")
        board = os.path.join(HERE, "showcase", "kinds.board")
        for w in "123":
            run(["--map", f"{w}kinds", "--board", board], 420, f"board-{w}.png")
        if shutil.which("convert"):
            subprocess.run(["convert", os.path.join(out, "board-1.png"), "-colorspace", "Gray",
                            os.path.join(out, "board-1-gray.png")], check=True)

        level = run(["--level", "1", "--autoplay"], 15000, dump_every=30)
        star = first(level, lambda s, d: s["MapLoader.starwin"] is not None)
        if star:
            run(["--level", "1", "--autoplay"], star + 60, "star.png")
        won = first(level, lambda s, d: s["Menu.IsWin"])
        if won:
            run(["--level", "1", "--autoplay"], won + 150, "win.png")

        quiet = run(["--level", "1"], 12600, dump_every=30)
        low = first(quiet, lambda s, d: s["MapLoader.time"] <= 9.0)
        if low:
            run(["--level", "1"], low, "low-time.png")
        lost = first(quiet, lambda s, d: s["Menu.IsLose"])
        if lost:
            run(["--level", "1"], lost + 150, "lose-time.png")

        classic = run(["--classic", "--autoplay"], 40000, dump_every=30)
        run(["--classic", "--autoplay"], 1200, "classic.png")
        up = first(classic, lambda s, d: top_field(d, "onetime"))
        if up:
            run(["--classic", "--autoplay"], up + 10, "classic-level-up.png")
            start = classic[0]["statics"]["MapLoader.MapPlayer.Level"]
            nxt = first(classic, lambda s, d: s["MapLoader.MapPlayer.Level"] > start)
            if nxt:
                run(["--classic", "--autoplay"], nxt + 20, "classic-next.png")
        # Seed 1's classic game outlasts the run; seed 2 runs out of moves after about three minutes.
        ending = run(["--classic", "--autoplay"], 16000, dump_every=30, seed=2)
        stuck = first(ending, lambda s, d: s["Menu.IsLose"])
        if stuck:
            run(["--classic", "--autoplay"], stuck + 150, "lose-moves.png", seed=2)
        else:
            print("play_shots: classic mode with seed 2 did not run out of moves; no lose-moves.png", file=sys.stderr)
        print(out)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
