"""Running plays of the game headless for the level checker and the tuner: one play to its end
with a bot, many at once on a pool of threads, with a progress line; and the choice of levels
from the command line."""

import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

TIME = 200.0           # every level's time bar
BAR_START = 5.0        # the bar starts 5 s after the play scene loads
FRAME_CAP = 60 * 1200  # clock jewels can stretch a play past 400 s; this only stops a stuck run
STAR_2, STAR_3 = 60000, 80000


def play(binary, map_name, level, seed, bot, workdir, resources=None):
    """One headless play of the level file `map_name` as level number `level` to its end; returns
    the outcome as a dict."""
    dump = os.path.join(workdir, "dump.json")
    data = os.path.join(workdir, "data")
    if os.path.exists(dump):
        os.remove(dump)
    cmd = [binary, "--headless", "--map", map_name, "--level", str(level), "--seed", str(seed),
           "--autoplay=" + bot, "--until-end", "--frames", str(FRAME_CAP), "--data-dir", data,
           "--dump-state", dump] + (["--resources", resources] if resources else [])
    proc = subprocess.run(cmd, capture_output=True, text=True)
    if proc.returncode != 0 or not os.path.exists(dump):
        return {"error": (proc.stderr.strip() or "exit status %d" % proc.returncode).splitlines()[-1]}
    with open(dump, encoding="utf-8") as f:
        doc = json.load(f)
    statics = doc["statics"]
    won = bool(statics["Menu.IsWin"])
    left = float(statics["MapLoader.time"])
    score = int(statics["MapLoader.score"])
    # Time used is the play itself, from the bar's start to the end: clock jewels lengthen the
    # bar, so what is left on it says less about the level than how long it took.
    out = {"won": won, "stuck": not won and not statics["Menu.IsLose"], "score": score,
           "time_used": max(0.0, float(doc["gameTime"]) - BAR_START)}
    if won:
        final = score + 500 * int(left)
        out["final"] = final
        out["stars"] = 1 if final <= STAR_2 else 2 if final <= STAR_3 else 3
    else:
        out["stars"] = 0
    return out


class Progress:
    def __init__(self, total):
        self.total, self.done, self.start = total, 0, time.time()
        self.lock = threading.Lock()
        self.tty = sys.stderr.isatty()

    def step(self):
        with self.lock:
            self.done += 1
            if self.tty or self.done == self.total or self.done % max(1, self.total // 20) == 0:
                self.show()

    def show(self):
        spent = time.time() - self.start
        left = spent / self.done * (self.total - self.done) if self.done else 0
        width = 40
        fill = int(width * self.done / self.total)
        line = "[%s%s] %d/%d plays  %s spent, %s left" % (
            "#" * fill, "-" * (width - fill), self.done, self.total, clock(spent), clock(left))
        sys.stderr.write(("\r" + line) if self.tty else (line + "\n"))
        if self.tty and self.done == self.total:
            sys.stderr.write("\n")
        sys.stderr.flush()


def clock(seconds):
    return "%dm%02ds" % (seconds // 60, seconds % 60)


# --- choosing levels ---------------------------------------------------------------------------

def choose(plans, wanted):
    by_name = {lv.name: lv for lv in plans}
    order = [lv.name for lv in plans]
    chosen = []
    for words in wanted or ["all"]:
        for part in words.split(","):
            if part == "all":
                names = order
            elif part in ("w1", "w2", "w3"):
                names = [n for n in order if n[0] == part[1]]
            elif "-" in part:
                a, b = part.split("-", 1)
                if a not in by_name or b not in by_name:
                    raise SystemExit("check: \"%s\" is not a range of level files (like 101-110)" % part)
                names = order[order.index(a):order.index(b) + 1]
            elif part in by_name:
                names = [part]
            else:
                raise SystemExit("check: \"%s\" is not a level file (101-199, 201-299, 301-399), w1-w3 or all" % part)
            chosen += [by_name[n] for n in names if by_name[n] not in chosen]
    return chosen


def play_all(binary, plays, jobs, keys=None, resources=None):
    """Plays (map name, level, seed, bot) on `jobs` threads, each in a data folder of its own;
    yields (key, outcome) in the order given, keys being `plays` unless given."""
    progress = Progress(len(plays))
    scratch = tempfile.mkdtemp(prefix="lodestar-plays-")
    free_dirs = [os.path.join(scratch, str(i)) for i in range(jobs)]
    for d in free_dirs:
        os.makedirs(d)
    dir_lock = threading.Lock()

    def run(p):
        with dir_lock:
            d = free_dirs.pop()
        try:
            return play(binary, *p, workdir=d, resources=resources)
        finally:
            with dir_lock:
                free_dirs.append(d)

    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            for key, r in zip(keys or plays, pool.map(run, plays)):
                progress.step()
                yield key, r
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def choose(plans, wanted):
    """The planned levels named on the command line: file names, ranges of them (101-110), worlds
    (w2) or all; all when nothing is named."""
    by_name = {lv.name: lv for lv in plans}
    order = [lv.name for lv in plans]
    chosen = []
    for words in wanted or ["all"]:
        for part in words.split(","):
            if part == "all":
                names = order
            elif part in ("w1", "w2", "w3"):
                names = [n for n in order if n[0] == part[1]]
            elif "-" in part:
                a, b = part.split("-", 1)
                if a not in by_name or b not in by_name:
                    raise SystemExit("\"%s\" is not a range of level files (like 101-110)" % part)
                names = order[order.index(a):order.index(b) + 1]
            elif part in by_name:
                names = [part]
            else:
                raise SystemExit("\"%s\" is not a level file (101-199, 201-299, 301-399), w1-w3 or all" % part)
            chosen += [by_name[n] for n in names if by_name[n] not in chosen]
    return chosen
