#!/bin/sh
# Rasterises every sprite of Resources/Sprites/manifest.json with the game's own SVG rasteriser
# (SDL2_image) at the size it covers on screen, and lays them out with their names on one PNG.
#   tools/art/contact_sheet.sh [density] [out.png]
# density 1, 2, 3 = 80, 160, 240 px per world unit (each SVG's width and height are its 1x size).
# At density 3 the sheet is written in parts, out-a.png .. out-e.png, one per size class.
# Set KEEP=DIR to keep the single PNGs there. Needs cc, SDL2 + SDL2_image dev files, python3, ImageMagick.
set -eu
density=${1:-1}
out=${2:-contact-sheet-${density}x.png}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

cc -O2 -o "$work/svgrender" "$here/svgrender.c" -lSDL2 -lSDL2_image
mkdir -p "$work/png"
python3 "$here/sheet_jobs.py" "$root/Resources/Sprites" "$density" "$work/png" > "$work/jobs"
"$work/svgrender" < "$work/jobs"

# one row block per size class, so small sprites are not padded to the size of the backgrounds
convert -size 16x16 pattern:checkerboard -fill '#8a90a8' -opaque white -fill '#6c7290' -opaque black "$work/checker.png"
blocks=""
for group in $(cut -d' ' -f5 "$work/jobs" | sort -u); do
    files=$(awk -v g="$group" '$5 == g { print $4 }' "$work/jobs")
    # every sprite of a group sits centred in a cell of the group's largest size (and wide
    # enough for its name), so the names stand right under their sprites
    case $group in a) per=12 ;; b) per=10 ;; c) per=4 ;; *) per=6 ;; esac
    # shellcheck disable=SC2086
    cw=$(identify -format '%w\n' $files | sort -n | tail -1)
    # shellcheck disable=SC2086
    ch=$(identify -format '%h\n' $files | sort -n | tail -1)
    [ "$cw" -lt $((110 + 10 * density)) ] && cw=$((110 + 10 * density))
    # shellcheck disable=SC2086
    mogrify -background none -gravity center -extent "${cw}x${ch}" $files
    # shellcheck disable=SC2086
    montage -font DejaVu-Sans -pointsize $((10 + 2 * density)) -label '%t' $files \
        -texture "$work/checker.png" -background '#303650' -fill white \
        -geometry +$((4 * density))+$((4 * density)) -tile ${per}x "$work/block_$group.png"
    blocks="$blocks $work/block_$group.png"
done
if [ "$density" -le 2 ]; then
    # shellcheck disable=SC2086
    convert $blocks -background "#303650" -gravity West -append +repage -depth 8 "$out"
    echo "$out"
else
    # at 3x one sheet would pass ImageMagick's default size limits: one sheet per size class
    for b in $blocks; do
        part="${out%.png}-$(basename "$b" .png | sed 's/^block_//').png"
        convert "$b" +repage -depth 8 "$part"
        echo "$part"
    done
fi
if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp "$work"/png/*.png "$KEEP"/; fi
