#!/usr/bin/env bash
# Draws the screens whose texts are translated, in each language, headless, to look at: the home
# menu, a level's goal card, the top bar in play, the win screen and the pause screen (level 1, seed
# 3). Writes build/i18n-shots/<code>-<screen>.png, and with ImageMagick's montage one sheet per
# language, <code>.png.
#
#   tools/i18n/screenshots.sh [CODE...]     (default: en de es fr it pt_BR; after a release build)
set -euo pipefail
cd "$(dirname "$0")/../.."
game=${LODESTAR:-build/release/lodestar}
[[ -x $game ]] || { echo "$0: no $game (cmake --preset release && cmake --build --preset release)" >&2; exit 1; }
out=build/i18n-shots
mkdir -p "$out"
languages=("$@")
[[ ${#languages[@]} -gt 0 ]] || languages=(en de es fr it pt_BR)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
printf '300 back\n' >"$data/pause.txt"

for code in "${languages[@]}"; do
  run() { "$game" --headless --lang "$code" --seed 3 --data-dir "$data/$code" "$@"; }
  run --scene HomeScene --frames 90 --screenshot "$out/$code-home.png"
  run --level 1 --frames 70 --screenshot "$out/$code-goal.png"
  run --level 1 --frames 420 --screenshot "$out/$code-play.png"
  run --level 1 --input "$data/pause.txt" --frames 340 --screenshot "$out/$code-pause.png"
  # The win: the frame the bot wins in, then the screen two and a half seconds on (the same run again).
  run --level 1 --autoplay=greedy --until-end --frames 20000 --dump-state "$data/end.json"
  won=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["frame"])' "$data/end.json")
  rm -rf "${data:?}/$code"
  run --level 1 --autoplay=greedy --frames $((won + 150)) --screenshot "$out/$code-win.png"
  if command -v montage >/dev/null; then
    montage "$out/$code"-{home,goal,play,win,pause}.png -tile 5x1 -geometry +6+0 -background '#222' "$out/$code.png"
  fi
  echo "$code: $out/$code-{home,goal,play,win,pause}.png"
done
