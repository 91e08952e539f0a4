#!/bin/sh
# Rasterises the app icon sprite with the game's SVG rasteriser into Resources/Icons/lodestar-N.png,
# at the sizes desktops look for (the window uses the 256 one; the packages install them all, and the web app names 192 and 512).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cc -O2 -o "$work/svgrender" "$here/svgrender.c" -lSDL2 -lSDL2_image
mkdir -p "$root/Resources/Icons"
for size in 16 22 24 32 48 64 128 192 256 512; do
  echo "$size $size $root/Resources/Sprites/app_icon.svg $root/Resources/Icons/lodestar-$size.png"
done | "$work/svgrender"
ls "$root/Resources/Icons"/lodestar-*.png
