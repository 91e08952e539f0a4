#!/usr/bin/env python3
"""Copies of the game started together on one data folder, each winning a different level: how many
of the wins the shared store keeps.

    bench/shared_saves.py [path/to/lodestar] [--copies 50] [--rounds 10] [--first-level 1]

Each round starts a fresh data folder and COPIES headless copies at once, copy i playing level
FIRST + i with the greedy bot (levels 1-50, the default, are all won well within the frames given;
a copy that does not win, as its own state dump says, has no win to keep). Afterwards the saved level
list must hold every win (stars and a best score) and every level each win opens. Prints the wins
kept per round; exits 1 when any round lost one.
"""
import argparse
import json
import os
import sqlite3
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

FRAMES = 9000  # the levels used win by frame 5 200; the rest is the win screen


def saved_list(data_dir):
    db = sqlite3.connect(f"file:{os.path.join(data_dir, 'settings.db')}?mode=ro", uri=True)
    try:
        row = db.execute("SELECT value FROM settings WHERE key = 'DATA'").fetchone()
    finally:
        db.close()
    if not row:
        return {}
    records = {}
    for p in ET.fromstring(row[0].split("?>", 1)[-1]).find("Maps").findall("Player"):
        records[int(p.findtext("Level"))] = (p.findtext("UnLocked") == "true", int(p.findtext("Stars")),
                                             int(p.findtext("HightScore")))
    return records


def one_round(binary, copies, first, workdir):
    data = os.path.join(workdir, "data")
    procs = []
    for i in range(copies):
        level = first + i
        cmd = [binary, "--headless", "--level", str(level), "--autoplay=greedy", "--frames", str(FRAMES),
               "--seed", str(level), "--data-dir", data, "--dump-state", os.path.join(workdir, f"{level}.json")]
        procs.append((level, subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)))
    problems = []
    for level, proc in procs:
        err = proc.communicate()[1].decode(errors="replace").strip()
        if proc.returncode != 0 or err:
            problems.append(f"level {level}: exit {proc.returncode} {err[-300:]}")
    records = saved_list(data)
    kept = won = 0
    for i in range(copies):
        level = first + i
        with open(os.path.join(workdir, f"{level}.json")) as f:
            if not json.load(f)["statics"].get("Menu.IsWin"):
                continue
        won += 1
        unlocked, stars, best = records.get(level, (False, 0, 0))
        opened = records.get(level + 1, (False, 0, 0))[0]
        if stars >= 1 and best > 0 and unlocked and opened:
            kept += 1
        else:
            problems.append(f"level {level}: win not kept (open {unlocked}, stars {stars}, best {best}, "
                            f"next open {opened})")
    return kept, won, problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("binary", nargs="?", default="build/release/lodestar")
    ap.add_argument("--copies", type=int, default=50)
    ap.add_argument("--rounds", type=int, default=10)
    ap.add_argument("--first-level", type=int, default=1)
    args = ap.parse_args()
    if args.first_level < 1 or args.first_level + args.copies - 1 > 296:
        ap.error("the levels played must lie within 1-296 (each win opens the next level)")
    lost_rounds = 0
    for r in range(1, args.rounds + 1):
        with tempfile.TemporaryDirectory(prefix="lodestar-shared-") as workdir:
            kept, won, problems = one_round(os.path.abspath(args.binary), args.copies, args.first_level, workdir)
        print(f"round {r}: {kept} of {won} wins kept ({args.copies} copies)", flush=True)
        for p in problems[:10]:
            print("  " + p)
        lost_rounds += kept != won or bool(problems)
    print(f"{args.rounds - lost_rounds} of {args.rounds} rounds kept every win")
    return 1 if lost_rounds else 0


if __name__ == "__main__":
    sys.exit(main())
