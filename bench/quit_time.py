#!/usr/bin/env python3
"""How long the game takes to end once told to, on a loaded machine: from SIGTERM (the window
closed) or the back key on the home menu to the process gone, as waitpid sees it.

    bench/quit_time.py [--bin build/release/lodestar] [--runs 3] [--busy 24] [--busy-nice 0]
                       [--game-nice 0] [--play]

--busy loops (sh busy loops at --busy-nice) load every core while the game runs at --game-nice in a
window on a private Xvfb display (sound to SDL's dummy device). --play quits a level 0.3 s after its
window opens, while its art is still being made; otherwise the home menu, once it is up. Needs Xvfb
and xdotool (tools/install-deps.sh --tools). The stopwatch itself runs ahead of the load where it may."""
import argparse
import os
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "lodestar"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--busy", type=int, default=24)
    ap.add_argument("--busy-nice", type=int, default=0)
    ap.add_argument("--game-nice", type=int, default=0)
    ap.add_argument("--play", action="store_true")
    a = ap.parse_args()
    try:
        os.nice(-5)
    except PermissionError:
        pass
    work = tempfile.mkdtemp(prefix="lodestar-quit-")
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "600x1000x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    env = dict(os.environ, DISPLAY=":" + os.read(read_fd, 64).decode().strip(), SDL_AUDIODRIVER="dummy")
    busy = [subprocess.Popen(["nice", "-n", str(a.busy_nice), "sh", "-c", "while :; do :; done"]) for _ in range(a.busy)]
    try:
        for mode in ("term", "back") if not a.play else ("term",):
            for r in range(a.runs):
                args = ["--level", "5"] if a.play else ["--scene", "HomeScene"]
                game = subprocess.Popen(["nice", "-n", str(a.game_nice), a.bin, "--window-size", "480x800",
                                         "--data-dir", os.path.join(work, f"{mode}{r}")] + args,
                                        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                window = ""
                for _ in range(400):
                    window = subprocess.run(["xdotool", "search", "--name", "^Lodestar$"], env=env,
                                            capture_output=True, text=True).stdout.split()
                    if window:
                        break
                    time.sleep(0.05)
                time.sleep(0.3 if a.play else 1.5)
                if mode == "back":
                    subprocess.run(["xdotool", "windowfocus", "--sync", window[0], "key", "Escape"], env=env)
                    start = time.monotonic()
                else:
                    start = time.monotonic()
                    game.terminate()
                game.wait()
                print(f"{'level' if a.play else 'home menu'}, {'SIGTERM' if mode == 'term' else 'back key'}: "
                      f"{time.monotonic() - start:.3f} s (exit {game.returncode}; {a.busy} busy loops at nice "
                      f"{a.busy_nice}, the game at nice {a.game_nice})", flush=True)
    finally:
        for b in busy:
            b.kill()
            b.wait()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
