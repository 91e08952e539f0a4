#!/usr/bin/env python3
"""Peak memory of the runs whose inputs could make it grow without end: a replay of a 100 MB
recording (some 18 hours of window play: a frame time every frame, a pointer move every fifth, a
fingerprint every thirtieth), read through at start and then frame by frame, and 3 million headless
frames with --stats. Measured, not asserted; each figure is the process's peak resident memory.

    bench/memory_bounds.py [path/to/lodestar] [megabytes]
"""
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_recording(path, megabytes):
    """A recording of this game's format, frame lines to the size asked for; returns its frames."""
    rng = random.Random(1)
    header = ("lodestar-recording 1\nversion 0.1.0\nseed 3\nscreen 480 800\noption level 1\n"
              "setting FIRSTTIME none\nsetting DATA none\nsetting music none\nsetting sound none\n")
    limit, size, frame = megabytes * 1000 * 1000, 0, 0
    with open(path, "w") as out:
        out.write(header)
        while size < limit:
            lines = []
            for _ in range(10000):
                frame += 1
                lines.append(f"{frame} dt 0.0166{rng.randint(10, 99)}\n")
                if frame % 5 == 0:
                    lines.append(f"{frame} move {rng.randint(0, 479)}.{rng.randint(0, 99)} "
                                 f"{rng.randint(0, 799)}.{rng.randint(0, 99)}\n")
                if frame % 30 == 0:
                    lines.append(f"{frame} check {rng.getrandbits(64):016x}\n")
            text = "".join(lines)
            out.write(text)
            size += len(text)
        out.write(f"{frame} end\n")
    return frame


def peak(args, work):
    """Runs the game under /usr/bin/time (a forked Python would count in its own peak); returns the
    game's peak memory in MB and its exit status."""
    figures = os.path.join(work, "time.txt")
    status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", figures] + args,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(figures) as f:
        return int(f.read().split()[-1]) / 1024.0, status


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release", "lodestar")
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    if not os.access(binary, os.X_OK):
        sys.exit(f"no lodestar binary at {binary} (build the release preset first)")
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("/usr/bin/time is needed (Debian package: time)")
    with tempfile.TemporaryDirectory() as work:
        recording = os.path.join(work, "long.txt")
        frames = write_recording(recording, megabytes)
        data = ["--data-dir", os.path.join(work, "data")]
        runs = [
            (f"replay of a {megabytes} MB recording, its first 600 frames",
             ["--headless", "--replay", recording, "--frames", "600"]),
            (f"replay of a {megabytes} MB recording, all {frames} frames, with --stats",
             ["--headless", "--replay", recording, "--stats"]),
            ("3000000 headless frames of level 1 with --stats",
             ["--headless", "--level", "1", "--autoplay", "--frames", "3000000", "--stats"]),
        ]
        for name, args in runs:
            mb, status = peak([binary] + args + data, work)
            # A replay of made-up fingerprints leaves its recording at the first check: status 4.
            print(f"{name}: peak {mb:.1f} MB (exit status {status})")


if __name__ == "__main__":
    main()
