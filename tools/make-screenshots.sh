#!/usr/bin/env bash
# Draws the screenshots the AppStream metadata shows (packaging/screenshots/*.png) with the game
# itself, headless, at a phone's size (720 x 1440): the home menu, a level in play, the worlds and
# classic mode. The web build puts them on its site (screenshots/), where the metadata's addresses
# find them once the site is the homepage. Run it after the art or the layout changed; commit the
# pictures. Usage: tools/make-screenshots.sh   (builds the release build when it is missing)
set -euo pipefail
cd "$(dirname "$0")/.."
game=build/release/lodestar
if [[ ! -x $game ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release
fi
out=packaging/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
shoot() {  # NAME OPTIONS...: a fresh player's saves each time
  local name=$1
  shift
  "$game" --headless --window-size 720x1440 --data-dir "$work/$name" "$@" --screenshot "$out/$name.png"
}
shoot home --scene HomeScene --frames 150
shoot play --level 12 --seed 4 --autoplay --frames 1500
shoot worlds --scene WorldSelect --frames 90
shoot classic --classic --seed 9 --autoplay --frames 1300
ls -l "$out"
