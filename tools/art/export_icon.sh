#!/bin/sh
# Rasterises the app icon sprite with the game's SVG rasteriser into Resources/Icons/lodestar-256.png.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cc -O2 -o "$work/svgrender" "$here/svgrender.c" -lSDL2 -lSDL2_image
mkdir -p "$root/Resources/Icons"
echo "256 256 $root/Resources/Sprites/app_icon.svg $root/Resources/Icons/lodestar-256.png" | "$work/svgrender"
echo "$root/Resources/Icons/lodestar-256.png"
