#!/usr/bin/env bash
# Makes every sound of Lodestar in Resources/Sounds/ (Ogg Vorbis: the effects at 44.1 kHz, the
# music at 22.05 kHz; and the music again as Microsoft ADPCM in music.wav, which the desktop game
# streams because it costs a fraction of the Ogg's decoding).
#
#   tools/sounds/make_sounds.sh [--spectrograms DIR]
#   tools/sounds/make_sounds.sh --mp3 DIR    only MP3 copies of every sound, made from the same
#                                            masters, into DIR (the web build's second encoding,
#                                            for browsers that decode no Vorbis; needs lame)
#
# Needs the Debian packages sox, libsox-fmt-base (Ogg Vorbis for sox) and python3.
# lodestar_sounds.py synthesises the raw sounds; sox filters, fades, sets the
# levels and encodes.  Every run gives the same files: all noise is seeded and
# sox runs with -R (repeatable dither and Ogg stream numbers).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/Resources/Sounds"
spectro=""
mp3=""
case "${1:-}" in
    --spectrograms) spectro="${2:?--spectrograms needs a folder}"; mkdir -p "$spectro" ;;
    --mp3) mp3="${2:?--mp3 needs a folder}"; mkdir -p "$mp3"; mp3="$(cd "$mp3" && pwd)" ;;
esac

tools=(sox python3)
[[ -n "$mp3" ]] && tools+=(lame)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "make_sounds: $tool is missing (apt-get install sox libsox-fmt-base python3)" >&2; exit 1; }
done
sox -h 2>/dev/null | grep -q 'vorbis' || { echo "make_sounds: sox has no Ogg Vorbis support (apt-get install libsox-fmt-base)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

SOX=(sox -R)
# A master as Ogg Vorbis into Resources/Sounds, or with --mp3 as MP3 into that folder alone.
# encode MASTER NAME LAME-OPTION SOX-OPTIONS...
encode() {
    local master="$1" name="$2" lame_option="$3"
    shift 3
    if [[ -n "$mp3" ]]; then
        # shellcheck disable=SC2086
        lame --quiet --noreplaygain $lame_option "$master" "$mp3/$name.mp3"
    else
        "${SOX[@]}" "$master" "$@" "$out/$name.ogg"
    fi
}
# Everything is made at 44.1 kHz. The music is kept at 22.05 kHz, the rate the game mixes at: it
# reaches no higher than 9.5 kHz (its filters below), and so it streams from its decoder into the
# mix unresampled, for half the decoding. The effects keep 44.1 kHz, where their sharp starts stay
# clean in Vorbis; they are decoded whole once and converted then.
MUSIC_RATE=22050
EFFECT_QUALITY=3   # Vorbis quality for the effects (mono)
MUSIC_QUALITY=3    # and for the stereo music loop: at 22.05 kHz, as close to its master as quality 2 was at 44.1 kHz
EFFECT_MP3="-V 4"  # the MP3 copies: variable bit rate for the short effects
MUSIC_MP3="--abr 48"  # and 48 kbit/s on average for the music, about the Ogg's size (VBR runs twice that at 22.05 kHz)

python3 "$here/lodestar_sounds.py" effects "$work" &
fx_pid=$!
python3 "$here/lodestar_sounds.py" music "$work" &
music_pid=$!
wait "$fx_pid"
wait "$music_pid"

# name  peak(dBFS)  fade-in(s)  fade-out(s)  extra sox effects before the fades
# (Vorbis lets peaks rise a little, so every peak sits a dB or more below -6 dBFS)
effects=(
    "jewelclr  -8.5  0.001  0.04  "
    "boom      -7.0  0.002  0.08  compand 0.002,0.2 6:-60,-60,-30,-16,-12,-7,0,-4"
    "bliz      -7.5  0.001  0.06  "
    "elec      -9.0  0.004  0.08  "
    "unswap    -9.5  0.001  0.03  "
    "locked   -11.0  0.001  0.03  "
    "icecash   -8.5  0.001  0.06  "
    "lockcash  -8.5  0.001  0.06  "
    "click    -13.0  0.0005 0.02  "
    "tick     -16.0  0.0005 0.02  "
    "pass      -7.5  0.002  0.25  pad 0 0.1 reverb 35 60 55 100 8"
    "fail      -8.0  0.004  0.25  pad 0 0.05 reverb 35 60 55 100 8"
    "star     -10.0  0.001  0.08  pad 0 0.05 reverb 20 50 40 100 5"
)

for line in "${effects[@]}"; do
    read -r name peak fin fout extra <<<"$line"
    # The fades run in a second pass: after reverb sox no longer knows where the end
    # is.  2 ms of silence at each end keep the Vorbis blocks at the edges quiet, so
    # the decoded file still starts and ends at zero.
    # shellcheck disable=SC2086
    "${SOX[@]}" "$work/$name.wav" -e floating-point -b 32 "$work/$name.shaped.wav" \
        highpass 25 lowpass 8500 lowpass 8500 $extra
    "${SOX[@]}" "$work/$name.shaped.wav" -b 16 "$work/$name.master.wav" \
        fade q "$fin" 0 "$fout" gain -n "$peak" pad 0.002 0.002
    encode "$work/$name.master.wav" "$name" "$EFFECT_MP3" -C "$EFFECT_QUALITY"
done

# Music: the loop is processed as three copies in a row and the middle one kept,
# so the reverb tail and the filters flow across the seam just as they do when the
# game plays the loop over and over.
loop="$(soxi -s "$work/music_dry.wav")"
"${SOX[@]}" "$work/music_wet.wav" "$work/wet3.wav" repeat 2
"${SOX[@]}" "$work/music_dry.wav" "$work/dry3.wav" repeat 2
"${SOX[@]}" "$work/wet3.wav" "$work/rev3.wav" reverb -w 60 55 90 100 20
"${SOX[@]}" -m -v 1 "$work/dry3.wav" -v 1 "$work/wet3.wav" -v 0.6 "$work/rev3.wav" \
    -e floating-point -b 32 "$work/mix3.wav" highpass 28 lowpass 9500
loop=$((loop / 2))   # samples at $MUSIC_RATE (the loop is a whole number of bars: an even count)
"${SOX[@]}" "$work/mix3.wav" -e floating-point -b 32 "$work/music.loop.wav" \
    rate -v "$MUSIC_RATE" trim "${loop}s" "${loop}s"
MUSIC_RMS=-22   # dBFS: well under the effects
rms="$(sox "$work/music.loop.wav" -n stats 2>&1 | awk '/^RMS lev dB/ {print $4}')"
gain="$(awk -v r="$rms" -v t="$MUSIC_RMS" 'BEGIN {printf "%.2f", t - r}')"
"${SOX[@]}" "$work/music.loop.wav" -b 16 "$work/music.master.wav" gain "$gain"
encode "$work/music.master.wav" music "$MUSIC_MP3" -C "$MUSIC_QUALITY"
if [[ -n "$mp3" ]]; then
    ls "$mp3"
    exit 0
fi
# The browser plays the Ogg; the desktop game streams this, 4 bits a sample, for a few additions a
# sample where the Ogg decoder does a transform (and closer to the master: 44 dB above its error,
# where the Ogg is 23).
"${SOX[@]}" "$work/music.master.wav" -e ms-adpcm "$out/music.wav"

# Report what was made, measured on the decoded files.
printf '%-14s %8s %7s %9s %9s %8s\n' file bytes secs 'peak dB' 'RMS dB' DC
for f in "$out"/*.ogg "$out/music.wav"; do
    stats="$(sox "$f" -n stats 2>&1)"
    pk="$(awk '/^Pk lev dB/ {print $4}' <<<"$stats")"
    rm_="$(awk '/^RMS lev dB/ {print $4}' <<<"$stats")"
    dc="$(awk '/^DC offset/ {print $3}' <<<"$stats")"
    printf '%-14s %8s %7.2f %9s %9s %8s\n' "$(basename "$f")" "$(stat -c %s "$f")" \
        "$(soxi -D "$f")" "$pk" "$rm_" "$dc"
    if [[ -n "$spectro" ]]; then
        sox "$f" -n remix - spectrogram -x 800 -y 257 -z 90 -t "$(basename "$f")" \
            -o "$spectro/$(basename "$f" .ogg).png"
    fi
done
