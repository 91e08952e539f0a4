#!/usr/bin/env bash
# Whole-process benchmark: headless autoplay of a full level (200 s of game time) and of classic
# mode, each timed with /usr/bin/time. Prints CPU and wall time, simulated frames per second and
# times real time (game seconds per CPU second), peak memory, and what the bot achieved (from the
# state dump).
#
#   bench/autoplay_run.sh [path/to/lodestar] [seed]
#
# The level is tests/fixtures/Maps/t7_stuck: its two top corners keep their columns from ever
# refilling, so the bot plays on for the whole 200 s instead of winning early and idling.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bin=${1:-$root/build/release/lodestar}
seed=${2:-1}
frames=12000  # 200 s at the fixed 1/60 s step

if [[ ! -x $bin ]]; then
  echo "no lodestar binary at $bin (build the release preset first)" >&2
  exit 2
fi
if [[ ! -x /usr/bin/time ]]; then
  echo "/usr/bin/time is needed (Debian package: time)" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The shipped resources with the benchmark level added to the level files.
mkdir -p "$work/res/Maps"
for d in "$root"/Resources/*; do
  [[ $(basename "$d") == Maps ]] || ln -s "$d" "$work/res/$(basename "$d")"
done
cp "$root"/Resources/Maps/* "$work/res/Maps/"
cp "$root/tests/fixtures/Maps/t7_stuck" "$work/res/Maps/"

run() {
  local name=$1
  shift
  /usr/bin/time -v -o "$work/$name.time" "$bin" --headless --autoplay --seed "$seed" --frames "$frames" \
    --resources "$work/res" --data-dir "$work/data-$name" --dump-state "$work/$name.json" --stats "$@" \
    >"$work/$name.out" 2>"$work/$name.err" || {
    cat "$work/$name.err" >&2
    return 1
  }
  python3 - "$name" "$work/$name.time" "$work/$name.json" "$frames" "$work/$name.out" <<'PY'
import json, re, sys
name, timef, dumpf, frames, outf = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
t = open(timef).read()
def field(label):
    m = re.search(re.escape(label) + r":\s*(.+)", t)
    return m.group(1).strip() if m else "?"
wall = field("Elapsed (wall clock) time (h:mm:ss or m:ss)")
parts = [float(p) for p in wall.split(":")]
secs = sum(p * 60 ** i for i, p in enumerate(reversed(parts)))
rss = int(field("Maximum resident set size (kbytes)"))
# The frame loop's own CPU time (microseconds), from the program's frame figures.
cpu = float(re.search(r"frames counted: [0-9.]+ s, ([0-9.]+) CPU s", open(outf).read()).group(1))
s = json.load(open(dumpf))["statics"]
outcome = "won" if s["Menu.IsWin"] else "lost" if s["Menu.IsLose"] else "playing"
cpu = max(cpu, 1e-6)
print(f"{name:8s} {frames} frames  cpu {cpu:6.3f} s  wall {secs:5.2f} s  {frames / cpu:7.0f} frames/s  "
      f"{frames / 60 / cpu:5.0f} x real time  peak {rss / 1024:5.1f} MiB  | level {s['MapLoader.MapPlayer.Level']}  "
      f"score {s['MapLoader.score']}  {outcome}")
PY
}

echo "lodestar autoplay benchmark, seed $seed, $frames frames of 1/60 s"
run level101 --map 101
run stuck --map t7_stuck
run classic --classic
