#!/bin/sh
# Times whole headless plays of the first fill and its falls: the play scene, the fill at 3.3 s,
# 1.1 s of falling and the cascades after it (400 frames = 6.7 s of game time).
# Usage: bench/fill_and_fall.sh [path/to/lodestar] [runs]
set -eu
bin=${1:-build/release/lodestar}
runs=${2:-20}
[ -x "$bin" ] || { echo "no program at $bin (build it first)" >&2; exit 1; }
start=$(date +%s.%N)
i=0
while [ "$i" -lt "$runs" ]; do
    "$bin" --headless --map 101 --frames 400 --seed "$((i + 1))" >/dev/null
    i=$((i + 1))
done
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v n="$runs" \
    'BEGIN { t = (e - s) / n; printf "lodestar --headless --map 101 --frames 400: %.1f ms per run (%d runs), %.3f ms per frame\n", t * 1000, n, t * 1000 / 400 }'
