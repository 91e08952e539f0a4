#!/usr/bin/env python3
"""Checks the files in Resources/Sounds/ the way a careful mixer would.

    tools/sounds/check_sounds.py [SOUNDS_DIR]

Decodes every file with sox and checks: Ogg Vorbis at 44.1 kHz (the music at 22.05 kHz, and again as
Microsoft ADPCM in music.wav), the expected length, effect peaks at or below -6 dBFS, the music's RMS at
or below -14 dBFS, no DC offset, silent edges on effects (no clicks), small files, and that the music
loop joins its end to its start without a jump.  Exits 1 on any failure.
"""

import array
import math
import os
import struct
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lodestar_sounds import BAR, BARS, LOOP_SAMPLES, SR  # noqa: E402

# The music is kept at half the rate the sounds are made at (see make_sounds.sh).
MUSIC_RATE = SR // 2
LOOP_SAMPLES //= 2
BAR //= 2

# name: (channels, shortest s, longest s)
EXPECTED = {
    'jewelclr': (1, 0.15, 0.35),
    'boom': (1, 0.6, 1.0),
    'bliz': (1, 0.3, 0.5),
    'elec': (1, 0.4, 0.6),
    'unswap': (1, 0.15, 0.3),
    'locked': (1, 0.15, 0.3),
    'icecash': (1, 0.3, 0.5),
    'lockcash': (1, 0.3, 0.5),
    'click': (1, 0.05, 0.12),
    'tick': (1, 0.04, 0.1),
    'pass': (1, 1.5, 2.0),
    'fail': (1, 1.3, 1.7),
    'star': (1, 0.35, 0.6),
    'music': (2, 30.0, 60.0),
}
EFFECT_PEAK_DB = -6.0
MUSIC_RMS_DB = -14.0
EFFECT_BYTES = 30 * 1024
MUSIC_BYTES = 1024 * 1024


def db(v):
    return 20.0 * math.log10(v) if v > 0 else -200.0


def soxi(path, flag):
    return subprocess.run(['soxi', flag, path], check=True, capture_output=True,
                          text=True).stdout.strip()


def fact_frames(path):
    """The frame count of a WAV file's "fact" chunk: where the sound of a padded last ADPCM block ends."""
    with open(path, 'rb') as f:
        data = f.read(4096)
    at = 12
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        if cid == b'fact':
            return struct.unpack('<I', data[at + 8:at + 12])[0]
        at += 8 + size + (size & 1)
    return None


def decode(path):
    """Returns the samples as a list of channels of floats in [-1, 1)."""
    raw = subprocess.run(['sox', '-R', path, '-t', 's16', '-e', 'signed', '-'], check=True,
                         capture_output=True).stdout
    data = array.array('h', raw)
    if sys.byteorder == 'big':
        data.byteswap()
    nch = int(soxi(path, '-c'))
    frames = fact_frames(path) if path.endswith('.wav') else None
    if frames is not None:
        data = data[:frames * nch]  # sox plays the padding too; the game stops where the count says
    return [[v / 32768.0 for v in data[c::nch]] for c in range(nch)]


def check_file(path, name):
    nch_want, lo, hi = EXPECTED[name]
    problems = []
    if path.endswith('.wav'):
        if soxi(path, '-e') != 'MS ADPCM':
            problems.append('not Microsoft ADPCM')
    elif soxi(path, '-t') != 'vorbis':
        problems.append('not Ogg Vorbis')
    rate = MUSIC_RATE if name == 'music' else SR
    if int(soxi(path, '-r')) != rate:
        problems.append(f'rate is not {rate / 1000:g} kHz')
    chans = decode(path)
    if len(chans) != nch_want:
        problems.append(f'{len(chans)} channels, expected {nch_want}')
    n = len(chans[0])
    secs = n / rate
    if not lo <= secs <= hi:
        problems.append(f'{secs:.2f} s, expected {lo}-{hi} s')
    peak = max(max(abs(v) for v in ch) for ch in chans)
    rms = math.sqrt(sum(sum(v * v for v in ch) for ch in chans) / (n * len(chans)))
    dc = max(abs(sum(ch) / n) for ch in chans)
    size = os.path.getsize(path)
    if dc > 0.001:
        problems.append(f'DC offset {dc:.4f}')
    if name == 'music':
        if db(rms) > MUSIC_RMS_DB:
            problems.append(f'music RMS {db(rms):.1f} dB above {MUSIC_RMS_DB}')
        if size > MUSIC_BYTES:
            problems.append(f'{size} bytes, over {MUSIC_BYTES}')
        # the jump across the seam should look like any other step between samples
        for c, ch in enumerate(chans):
            steps = sorted(abs(ch[i + 1] - ch[i]) for i in range(0, n - 1, 7))
            typical = steps[int(len(steps) * 0.999)]
            seam = abs(ch[0] - ch[-1])
            if seam > typical:
                problems.append(f'channel {c}: seam jump {seam:.4f} > {typical:.4f}')
            # the level either side of the seam is like that either side of the other
            # bar lines (a cut-off tail or a missing fold would show here)
            if n == LOOP_SAMPLES:
                w = MUSIC_RATE // 4
                def level(a, b):
                    return db(math.sqrt(sum(v * v for v in ch[a:b]) / (b - a)))
                lines = [k * BAR for k in range(1, BARS)]
                befores = [level(x - w, x) for x in lines]
                afters = [level(x, x + w) for x in lines]
                for what, got, usual in (('before', level(n - w, n), befores),
                                         ('after', level(0, w), afters)):
                    if not min(usual) - 3.0 <= got <= max(usual) + 3.0:
                        problems.append(f'channel {c}: {got:.1f} dB just {what} the seam, '
                                        f'other bar lines {min(usual):.1f}..{max(usual):.1f}')
            else:
                problems.append(f'music is {n} samples, the loop is {LOOP_SAMPLES}')
    else:
        if db(peak) > EFFECT_PEAK_DB:
            problems.append(f'peak {db(peak):.2f} dB above {EFFECT_PEAK_DB}')
        if size > EFFECT_BYTES:
            problems.append(f'{size} bytes, over {EFFECT_BYTES}')
        # the first and last few samples start from and return to silence
        edge = 8
        ch = chans[0]
        for where, part in (('start', ch[:edge]), ('end', ch[-edge:])):
            if max(abs(v) for v in part) > peak * 0.02:
                problems.append(f'no fade at the {where}: it would click')
    return problems, secs, db(peak), db(rms), size


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    folder = argv[1] if len(argv) > 1 else os.path.join(here, '..', '..', 'Resources', 'Sounds')
    failed = 0
    print(f'{"file":<14}{"secs":>7}{"peak dB":>9}{"RMS dB":>8}{"bytes":>9}  verdict')
    files = [(name, name + '.ogg') for name in EXPECTED] + [('music', 'music.wav')]
    for name, file in files:
        path = os.path.join(folder, file)
        if not os.path.exists(path):
            print(f'{file:<14} missing')
            failed += 1
            continue
        problems, secs, peak, rms, size = check_file(path, name)
        verdict = 'ok' if not problems else '; '.join(problems)
        failed += bool(problems)
        print(f'{file:<14}{secs:7.2f}{peak:9.2f}{rms:8.2f}{size:9d}  {verdict}')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
