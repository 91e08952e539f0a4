#!/usr/bin/env python3
"""Synthesises the raw sounds of Lodestar (Python standard library only).

    lodestar_sounds.py effects OUTDIR   one mono 32-bit float WAV per effect
    lodestar_sounds.py music OUTDIR     music_dry.wav and music_wet.wav, stereo

Everything here is made from sine partials, wavetables and seeded noise, so every
run gives the same samples.  make_sounds.sh does the rest with sox: filtering,
reverb, fades, levels and the Ogg Vorbis encoding.

The music is rendered as one loop of exactly LOOP_SAMPLES samples.  Notes that ring
past the end of the loop are folded back onto its start, so the end flows into the
beginning exactly as it would if the loop were played twice in a row.
"""

import array
import itertools
import math
import operator
import os
import random
import struct
import sys
import zlib

SR = 44100
TWO_PI = 2.0 * math.pi
NYQUIST_GUARD = 7800.0  # partials above this are left out: nothing shrill


def secs(t):
    return int(round(t * SR))


def zeros(n):
    return array.array('f', bytes(4 * n))


def midi_hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


def write_wav(path, channels):
    """Writes a 32-bit float WAV; channels is a list of equally long arrays."""
    n = len(channels[0])
    nch = len(channels)
    if nch == 1:
        data = array.array('f', channels[0])
    else:
        data = zeros(n * nch)
        for c, ch in enumerate(channels):
            data[c::nch] = ch
    if sys.byteorder == 'big':
        data.byteswap()
    raw = data.tobytes()
    fmt = struct.pack('<HHIIHHH', 3, nch, SR, SR * 4 * nch, 4 * nch, 32, 0)
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(raw)) + b'WAVE')
        f.write(b'fmt ' + struct.pack('<I', len(fmt)) + fmt)
        f.write(b'data' + struct.pack('<I', len(raw)) + raw)


# --------------------------------------------------------------------------------------
# building blocks

def mix_into(dst, src, at=0, gain=1.0):
    """Adds src*gain into dst starting at sample `at` (clipped to dst)."""
    if at < 0:
        src = src[-at:]
        at = 0
    n = min(len(src), len(dst) - at)
    if n <= 0:
        return
    part = src[:n]
    if gain != 1.0:
        part = map(operator.mul, part, itertools.repeat(gain, n))
    dst[at:at + n] = array.array('f', map(operator.add, dst[at:at + n], part))


def mix_wrapped(dst, src, at, gain):
    """Adds src*gain into the loop dst at `at`, wrapping whatever runs past the end."""
    L = len(dst)
    at %= L
    pos = 0
    while pos < len(src):
        n = min(len(src) - pos, L - at)
        mix_into(dst, src[pos:pos + n], at, gain)
        pos += n
        at = 0


def scaled(src, gain):
    return array.array('f', map(operator.mul, src, itertools.repeat(gain, len(src))))


def partials_tone(dur, f0, partials, attack=0.002, f_from=None, glide=0.03,
                  vib_rate=0.0, vib_depth=0.0, rng=None):
    """Sum of sine partials, each (ratio, amplitude, decay time constant in s or None).

    With f_from the pitch starts there and glides exponentially to f0."""
    n = secs(dur)
    out = zeros(n)
    k = (f_from / f0 - 1.0) if f_from else 0.0
    gdec = math.exp(-1.0 / (glide * SR)) if k else 1.0
    for ratio, amp, tau in partials:
        if f0 * ratio > NYQUIST_GUARD:
            continue
        w = TWO_PI * f0 * ratio / SR
        dec = math.exp(-1.0 / (tau * SR)) if tau else 1.0
        ph = rng.uniform(0, TWO_PI) if rng else 0.0
        a = amp
        d = k
        vw = TWO_PI * vib_rate / SR
        sin = math.sin
        buf = [0.0] * n
        if vib_depth:
            for i in range(n):
                buf[i] = a * sin(ph)
                ph += w * (1.0 + d) * (1.0 + vib_depth * sin(vw * i))
                a *= dec
                d *= gdec
        elif k:
            fr = f0 * ratio
            for i in range(n):
                fi = fr * (1.0 + d)
                # a partial is faded while its glide takes it above the guard
                g = 1.0 if fi < NYQUIST_GUARD else (NYQUIST_GUARD / fi) ** 4
                buf[i] = g * a * sin(ph)
                ph += w * (1.0 + d)
                a *= dec
                d *= gdec
        else:
            for i in range(n):
                buf[i] = a * sin(ph)
                ph += w
                a *= dec
        out = array.array('f', map(operator.add, out, buf))
    ramp(out, attack, 0.0)
    return out


def ramp(x, t_in, t_out):
    """Raised-cosine fade in over t_in seconds and fade out over t_out seconds."""
    n = len(x)
    a = min(secs(t_in), n)
    for i in range(a):
        x[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    b = min(secs(t_out), n)
    for i in range(b):
        x[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / b)
    return x


def envelope(x, points):
    """Multiplies by a piecewise-linear envelope given as (time s, level) points."""
    n = len(x)
    pts = [(secs(t), v) for t, v in points]
    for (i0, v0), (i1, v1) in zip(pts, pts[1:]):
        for i in range(max(i0, 0), min(i1, n)):
            x[i] *= v0 + (v1 - v0) * (i - i0) / max(1, i1 - i0)
    last_i, last_v = pts[-1]
    for i in range(max(last_i, 0), n):
        x[i] *= last_v
    return x


def noise(n, rng):
    u = rng.uniform
    return array.array('f', (u(-1.0, 1.0) for _ in range(n)))


def lowpass(x, fc):
    a = 1.0 - math.exp(-TWO_PI * fc / SR)
    y = 0.0
    for i in range(len(x)):
        y += a * (x[i] - y)
        x[i] = y
    return x


def highpass(x, fc):
    a = 1.0 - math.exp(-TWO_PI * fc / SR)
    y = 0.0
    for i in range(len(x)):
        y += a * (x[i] - y)
        x[i] = x[i] - y
    return x


def bandpass(x, fc, q, fc_end=None, sweep=None):
    """Two-pole band-pass (0 dB at the centre).  With fc_end the centre moves
    exponentially from fc to fc_end over `sweep` seconds (default: the whole sound)."""
    n = len(x)
    span = secs(sweep) if sweep else n
    x1 = x2 = y1 = y2 = 0.0
    b0 = a1 = a2 = 0.0
    for i in range(n):
        if i % 32 == 0:
            f = fc
            if fc_end:
                f = fc * (fc_end / fc) ** min(1.0, i / span)
            w0 = TWO_PI * f / SR
            alpha = math.sin(w0) / (2.0 * q)
            a0 = 1.0 + alpha
            b0 = alpha / a0
            a1 = -2.0 * math.cos(w0) / a0
            a2 = (1.0 - alpha) / a0
        xi = x[i]
        y = b0 * (xi - x2) - a1 * y1 - a2 * y2
        x2, x1 = x1, xi
        y2, y1 = y1, y
        x[i] = y
    return x


def decay_env(x, tau, start=0):
    dec = math.exp(-1.0 / (tau * SR))
    a = 1.0
    for i in range(start, len(x)):
        x[i] *= a
        a *= dec
    return x


def bell(dur, f, amp=1.0, tau=0.3, rng=None, glassy=False):
    """A small struck bell or chime: a clean fundamental and a few quicker partials."""
    if glassy:
        parts = [(1.0, 1.0, tau), (2.76, 0.28, tau * 0.35), (5.40, 0.08, tau * 0.15)]
    else:
        parts = [(1.0, 1.0, tau), (2.0, 0.22, tau * 0.45), (3.0, 0.07, tau * 0.25),
                 (4.16, 0.04, tau * 0.15)]
    return scaled(partials_tone(dur, f, parts, attack=0.0015, rng=rng), amp)


def pluck(dur, f, bright=1.0, tau=0.45):
    """A soft plucked string: harmonics whose upper ones die away first."""
    parts = []
    for h in range(1, 9):
        # plucked near a fifth of the string, rolled off for a mellow tone
        amp = abs(math.sin(h * math.pi / 5.0)) / h ** (1.6 - 0.4 * bright)
        parts.append((h * (1.0 + 0.0004 * h * h), amp, tau / (1.0 + 0.55 * (h - 1))))
    return partials_tone(dur, f, parts, attack=0.003)


# --------------------------------------------------------------------------------------
# effects

def fx_jewelclr(rng):
    """Three quick chime notes rising up a major triad, with a breath of shimmer."""
    n = secs(0.25)
    out = zeros(n)
    for at, m, a in ((0.000, 81, 0.75), (0.028, 86, 0.65), (0.056, 90, 0.55)):
        mix_into(out, bell(0.25 - at, midi_hz(m), a, tau=0.055, rng=rng, glassy=True), secs(at))
    shimmer = bandpass(noise(n, rng), 5200, 2.5)
    decay_env(shimmer, 0.03)
    mix_into(out, shimmer, 0, 0.12)
    return out


def fx_boom(rng):
    """A bomb going off, with more weight than a plain clear: a deep thump falling in pitch, a
    punch of low noise, a rumble that rolls on, and a few sparks of debris on top."""
    n = secs(0.85)
    out = zeros(n)
    # the upper harmonics keep the thump audible on small phone speakers
    body = partials_tone(0.85, 44.0, [(1.0, 1.0, 0.24), (2.0, 0.5, 0.14), (3.0, 0.22, 0.08),
                                      (4.0, 0.08, 0.05)],
                         attack=0.003, f_from=150.0, glide=0.06)
    mix_into(out, body, 0, 1.0)
    punch = lowpass(lowpass(noise(secs(0.3), rng), 500), 650)
    ramp(punch, 0.002, 0.0)
    decay_env(punch, 0.05)
    mix_into(out, punch, 0, 2.2)
    rumble = lowpass(lowpass(lowpass(noise(n, rng), 160), 160), 200)
    ramp(rumble, 0.01, 0.0)
    decay_env(rumble, 0.2)
    mix_into(out, rumble, secs(0.01), 5.0)
    # debris: short bright grains scattered over the first half
    t = 0.05
    level = 0.22
    while t < 0.45:
        grain = bandpass(noise(secs(0.03), rng), rng.uniform(1800, 4200), 3.0)
        decay_env(grain, 0.006)
        mix_into(out, grain, secs(t), level)
        t += rng.uniform(0.03, 0.08)
        level *= 0.82
    envelope(out, [(0.0, 1.0), (0.6, 1.0), (0.85, 0.0)])
    return out


def fx_bliz(rng):
    """A single strike: a bright crack, then a buzzing zap that falls away."""
    n = secs(0.4)
    out = zeros(n)
    crack = bandpass(noise(secs(0.05), rng), 3000, 1.2)
    ramp(crack, 0.001, 0.0)
    decay_env(crack, 0.009)
    mix_into(out, crack, 0, 1.3)
    parts = [(h, 1.0 / h, 0.11 + 0.02 / h) for h in range(1, 11)]
    zap = partials_tone(0.4, 170.0, parts, attack=0.002, f_from=1300.0, glide=0.07, rng=rng)
    # a ragged electric flutter on top of the zap
    flutter = lowpass(noise(n, rng), 90)
    peak = max(abs(v) for v in flutter) or 1.0
    for i in range(n):
        zap[i] *= 0.65 + 0.35 * flutter[i] / peak
    mix_into(out, zap, secs(0.004), 0.55)
    fizz = bandpass(noise(n, rng), 2400, 1.5, fc_end=700)
    decay_env(fizz, 0.08)
    mix_into(out, fizz, 0, 0.5)
    envelope(out, [(0.0, 1.0), (0.3, 1.0), (0.4, 0.0)])
    return out


def fx_elec(rng):
    """A sweep of electricity: a buzz whose colour rises through the sound, with crackles."""
    n = secs(0.5)
    out = zeros(n)
    parts = [(h, 1.0 / h ** 0.8, None) for h in range(1, 64)]
    buzz = partials_tone(0.5, 98.0, parts, attack=0.02, vib_rate=31.0, vib_depth=0.01, rng=rng)
    # two band-pass stages sweep the colour of the buzz from dull to bright
    bandpass(buzz, 320, 2.5, fc_end=3800, sweep=0.42)
    bandpass(buzz, 320, 2.5, fc_end=3800, sweep=0.42)
    mix_into(out, buzz, 0, 1.0)
    whine = partials_tone(0.5, 1500.0, [(1.0, 1.0, None), (2.0, 0.15, None)],
                          attack=0.05, f_from=500.0, glide=0.16)
    envelope(whine, [(0.0, 0.0), (0.1, 0.4), (0.35, 0.7), (0.5, 0.0)])
    mix_into(out, whine, 0, 0.12)
    # crackles: short filtered noise ticks that grow denser along the sweep
    t = 0.02
    while t < 0.44:
        tick = bandpass(noise(secs(0.02), rng), rng.uniform(1800, 4200), 2.0)
        decay_env(tick, 0.004)
        mix_into(out, tick, secs(t), rng.uniform(0.5, 1.1))
        t += rng.uniform(0.018, 0.06) * (1.0 - 0.6 * t / 0.5)
    envelope(out, [(0.0, 0.7), (0.25, 1.0), (0.36, 1.0), (0.5, 0.0)])
    return out


def fx_unswap(rng):
    """Two soft wooden knocks falling in pitch: 'uh-uh'."""
    n = secs(0.2)
    out = zeros(n)
    for at, f, a in ((0.0, 523.0, 1.0), (0.085, 392.0, 0.85)):
        knock = partials_tone(0.2 - at, f, [(1.0, 1.0, 0.032), (2.57, 0.3, 0.012),
                                            (4.1, 0.1, 0.006), (0.5, 0.25, 0.03)],
                              attack=0.0015, f_from=f * 1.12, glide=0.012, rng=rng)
        tap = lowpass(noise(secs(0.02), rng), 1800)
        decay_env(tap, 0.003)
        mix_into(knock, tap, 0, 0.5)
        mix_into(out, knock, secs(at), a)
    return out


def fx_locked(rng):
    """Something that stays shut: a dull low knock on a closed lid and the small rattle of a shackle."""
    n = secs(0.22)
    out = zeros(n)
    knock = partials_tone(0.2, 196.0, [(1.0, 1.0, 0.05), (2.3, 0.35, 0.02), (0.5, 0.3, 0.06)],
                          attack=0.002, f_from=230.0, glide=0.015, rng=rng)
    thud = lowpass(noise(secs(0.03), rng), 900)
    decay_env(thud, 0.006)
    mix_into(knock, thud, 0, 0.6)
    mix_into(out, knock, 0, 1.0)
    for at, f in ((0.055, 2300.0), (0.085, 2650.0)):
        rattle = partials_tone(0.06, f, [(1.0, 1.0, 0.008), (1.47, 0.4, 0.005)], attack=0.0006)
        mix_into(out, rattle, secs(at), 0.16)
    envelope(out, [(0.0, 1.0), (0.16, 1.0), (0.22, 0.0)])
    return out


def fx_icecash(rng):
    """Ice cracking: a crisp snap, a small crunch and a fall of glassy tinkles."""
    n = secs(0.4)
    out = zeros(n)
    snap = bandpass(noise(secs(0.04), rng), 3800, 1.0)
    ramp(snap, 0.0008, 0.0)
    decay_env(snap, 0.006)
    mix_into(out, snap, 0, 1.2)
    for k in range(4):
        grit = bandpass(noise(secs(0.03), rng), rng.uniform(1500, 3000), 1.4)
        decay_env(grit, 0.005)
        mix_into(out, grit, secs(0.008 + 0.011 * k + rng.uniform(0, 0.006)), 0.6 - 0.1 * k)
    t, level = 0.02, 0.5
    while t < 0.3:
        f = rng.uniform(2100, 3900)
        mix_into(out, bell(0.4 - t, f, level, tau=rng.uniform(0.03, 0.07), rng=rng, glassy=True),
                 secs(t))
        t += rng.uniform(0.018, 0.05)
        level *= 0.84
    envelope(out, [(0.0, 1.0), (0.32, 1.0), (0.4, 0.0)])
    return out


def fx_lockcash(rng):
    """A lock giving way: a metal clank, the click of the latch, a short bright ring."""
    n = secs(0.4)
    out = zeros(n)
    metal = [(1.0, 1.0, 0.16), (2.32, 0.55, 0.10), (3.87, 0.35, 0.06), (5.41, 0.2, 0.04),
             (1.51, 0.3, 0.12)]
    clank = partials_tone(0.4, 410.0, metal, attack=0.001, rng=rng)
    hit = bandpass(noise(secs(0.03), rng), 1200, 1.0)
    decay_env(hit, 0.006)
    mix_into(clank, hit, 0, 0.9)
    mix_into(out, clank, 0, 0.8)
    latch = partials_tone(0.3, 1350.0, [(1.0, 1.0, 0.02), (2.7, 0.4, 0.01)], attack=0.0008,
                          rng=rng)
    tick = bandpass(noise(secs(0.02), rng), 3000, 1.5)
    decay_env(tick, 0.003)
    mix_into(latch, tick, 0, 0.8)
    mix_into(out, latch, secs(0.11), 0.7)
    ring = partials_tone(0.25, 1568.0, [(1.0, 1.0, 0.09), (2.0, 0.15, 0.05)], attack=0.002)
    mix_into(out, ring, secs(0.15), 0.18)
    envelope(out, [(0.0, 1.0), (0.3, 1.0), (0.4, 0.0)])
    return out


def fx_click(rng):
    """A soft button tap."""
    out = partials_tone(0.08, 1400.0, [(1.0, 1.0, 0.006), (0.37, 0.6, 0.012)],
                        attack=0.0007, f_from=1800.0, glide=0.004)
    tap = lowpass(noise(secs(0.01), rng), 2500)
    decay_env(tap, 0.0015)
    mix_into(out, tap, 0, 0.3)
    return out


def fx_tick(rng):
    """A soft clock tick for each of the last ten seconds: a small wooden knock, short and quiet."""
    out = partials_tone(0.07, 1250.0, [(1.0, 1.0, 0.008), (1.52, 0.45, 0.005), (0.5, 0.5, 0.014)],
                        attack=0.0008)
    tap = bandpass(noise(secs(0.012), rng), 2600, 2.0)
    decay_env(tap, 0.002)
    mix_into(out, tap, 0, 0.5)
    return out


def fx_star(rng):
    """An earned star landing: a bright glassy D with a fifth above it and a falling sparkle."""
    n = secs(0.45)
    out = zeros(n)
    mix_into(out, bell(0.45, midi_hz(86), 0.8, tau=0.12, rng=rng, glassy=True), 0)
    mix_into(out, bell(0.40, midi_hz(93), 0.4, tau=0.08, rng=rng, glassy=True), secs(0.035))
    sparkle = bandpass(noise(n, rng), 7000, 3.0, fc_end=4200, sweep=0.3)
    decay_env(sparkle, 0.06)
    mix_into(out, sparkle, 0, 0.10)
    return out


def pad_tone(dur, f, level=1.0, attack=0.25, release=0.5, rng=None):
    """A warm, slightly detuned sustained tone."""
    parts = []
    for h in range(1, 8):
        parts.append((h, 1.0 / h ** 2, None))
    a = partials_tone(dur, f * 0.9985, parts, rng=rng)
    b = partials_tone(dur, f * 1.0015, parts, rng=rng)
    x = array.array('f', map(operator.add, a, b))
    envelope(x, [(0.0, 0.0), (attack, 1.0), (dur - release, 0.8), (dur, 0.0)])
    return scaled(x, level * 0.5)


def fx_pass(rng):
    """A happy rising arpeggio landing on a bright major chord with a sprinkle of sparkle."""
    n = secs(1.8)
    out = zeros(n)
    steps = [(0.00, 74), (0.09, 78), (0.18, 81), (0.27, 86)]
    for at, m in steps:
        mix_into(out, pluck(1.8 - at, midi_hz(m), bright=1.0, tau=0.5), secs(at), 0.45)
        mix_into(out, bell(1.8 - at, midi_hz(m), tau=0.35, rng=rng), secs(at), 0.3)
    chord_at = 0.42
    for m in (74, 78, 81, 86, 90):
        mix_into(out, bell(1.8 - chord_at, midi_hz(m), tau=0.7, rng=rng), secs(chord_at), 0.22)
        mix_into(out, pad_tone(1.35, midi_hz(m - 12), attack=0.05, release=0.9, rng=rng),
                 secs(chord_at), 0.16)
    mix_into(out, pluck(1.4, midi_hz(50), tau=0.6), secs(chord_at), 0.5)
    t, level = 0.45, 0.12
    while t < 1.4:
        f = midi_hz(rng.choice([86, 88, 90, 93, 95, 98]))
        mix_into(out, bell(1.8 - t, f, level, tau=0.12, rng=rng, glassy=True), secs(t))
        t += rng.uniform(0.05, 0.12)
        level *= 0.9
    envelope(out, [(0.0, 1.0), (1.4, 1.0), (1.8, 0.0)])
    return out


def flute(dur, f, level=1.0, rng=None):
    """A soft breathy flute-like note with a gentle vibrato."""
    x = partials_tone(dur, f, [(1.0, 1.0, None), (2.0, 0.12, None), (3.0, 0.04, None)],
                      vib_rate=5.0, vib_depth=0.003, rng=rng)
    breath = bandpass(noise(len(x), rng), f * 2, 3.0)
    mix_into(x, breath, 0, 0.05)
    envelope(x, [(0.0, 0.0), (0.04, 1.0), (dur - 0.1, 0.85), (dur, 0.0)])
    return scaled(x, level)


def fx_fail(rng):
    """A gentle falling phrase settling on a soft minor chord."""
    n = secs(1.55)
    out = zeros(n)
    phrase = [(0.00, 0.30, 69, 0.8), (0.26, 0.30, 67, 0.75), (0.52, 0.30, 65, 0.7),
              (0.78, 0.72, 62, 0.7)]
    for at, dur, m, a in phrase:
        mix_into(out, flute(dur + 0.05, midi_hz(m), a, rng=rng), secs(at))
    for m in (50, 53, 57):
        mix_into(out, pad_tone(0.8, midi_hz(m), attack=0.15, release=0.5, rng=rng),
                 secs(0.72), 0.22)
    mix_into(out, pluck(0.8, midi_hz(38), bright=0.0, tau=0.5), secs(0.78), 0.45)
    envelope(out, [(0.0, 1.0), (1.25, 1.0), (1.55, 0.0)])
    return out


EFFECTS = {
    'jewelclr': fx_jewelclr,
    'boom': fx_boom,
    'bliz': fx_bliz,
    'elec': fx_elec,
    'unswap': fx_unswap,
    'locked': fx_locked,
    'icecash': fx_icecash,
    'lockcash': fx_lockcash,
    'click': fx_click,
    'pass': fx_pass,
    'fail': fx_fail,
    'tick': fx_tick,
    'star': fx_star,
}


def make_effects(outdir, names):
    for name in sorted(EFFECTS):
        if names and name not in names:
            continue
        rng = random.Random(zlib.crc32(name.encode()))
        x = EFFECTS[name](rng)
        peak = max(abs(v) for v in x) or 1.0
        write_wav(os.path.join(outdir, name + '.wav'), [scaled(x, 0.5 / peak)])


# --------------------------------------------------------------------------------------
# music: a calm loop in D major, 84 beats a minute, 16 bars of 4/4

BPM = 84
EIGHTH = SR * 60 // BPM // 2          # 15750 samples
BAR = EIGHTH * 8
BARS = 16
LOOP_SAMPLES = BAR * BARS              # 2 016 000 samples, about 45.7 s

# Pad voicings (MIDI notes), one chord a bar; the bass plays the root.
D, Bm, G, A, Fsm, Em, Asus = 'D', 'Bm', 'G', 'A', 'F#m', 'Em', 'Asus'
VOICING = {
    D: (57, 62, 66), Bm: (59, 62, 66), G: (59, 62, 67), A: (57, 61, 64),
    Fsm: (57, 61, 66), Em: (59, 64, 67), Asus: (57, 62, 64),
}
ROOT = {D: 38, Bm: 47, G: 43, A: 45, Fsm: 42, Em: 40, Asus: 45}
# notes for the plucked arpeggio, low to high, from the chord's own tones
ARP_TONES = {
    D: (62, 69, 74, 78), Bm: (59, 66, 71, 74), G: (62, 67, 71, 74), A: (61, 64, 69, 73),
    Fsm: (61, 66, 69, 73), Em: (59, 64, 67, 71), Asus: (62, 64, 69, 74),
}
CHORDS = [D, Bm, G, A, D, Fsm, G, Asus,
          G, A, Fsm, Bm, Em, G, Asus, A]
ARP_A = (0, 1, 2, 3, 2, 1, 2, 1)
ARP_B = (0, 1, 2, 1, 3, 2, 1, 2)

# Bell melody: (bar from 0, eighth, length in eighths, MIDI note).  The first four bars
# hold only the D that resolves the phrase ending on C# at the end of the loop.
MELODY = [
    (0, 0, 4, 74),
    (4, 0, 4, 78), (4, 4, 2, 76), (4, 6, 2, 74),
    (5, 0, 4, 73), (5, 4, 4, 69),
    (6, 0, 2, 71), (6, 2, 2, 74), (6, 4, 4, 79),
    (7, 0, 2, 78), (7, 2, 6, 76),
    (8, 0, 2, 74), (8, 2, 2, 79), (8, 4, 4, 83),
    (9, 0, 4, 81), (9, 4, 4, 76),
    (10, 0, 2, 73), (10, 2, 2, 78), (10, 4, 4, 81),
    (11, 0, 4, 78), (11, 4, 4, 74),
    (12, 0, 2, 76), (12, 2, 2, 79), (12, 4, 4, 83),
    (13, 0, 2, 81), (13, 2, 2, 79), (13, 4, 4, 74),
    (14, 0, 4, 76), (14, 4, 4, 74),
    (15, 0, 8, 73),
]


class Cache:
    def __init__(self, make):
        self.make = make
        self.items = {}

    def __call__(self, *key):
        if key not in self.items:
            self.items[key] = self.make(*key)
        return self.items[key]


def pan_gains(p):
    """Equal-power pan, p from -1 (left) to 1 (right)."""
    a = (p + 1.0) * math.pi / 4.0
    return math.cos(a), math.sin(a)


def cyclic_spans(bars_per_pitch):
    """Turns {pitch: set of bars} into (pitch, first bar, length) spans on a circle of
    BARS bars, so a note held over the loop's seam is one note, not two."""
    spans = []
    for pitch, bars in bars_per_pitch.items():
        if len(bars) == BARS:
            spans.append((pitch, 0, BARS // 2))
            spans.append((pitch, BARS // 2, BARS // 2))
            continue
        for b in sorted(bars):
            if (b - 1) % BARS in bars:
                continue  # inside a span that started earlier
            length = 1
            while (b + length) % BARS in bars:
                length += 1
            spans.append((pitch, b, length))
    return sorted(spans, key=lambda s: (s[1], s[0]))


def render_music():
    """Renders the loop as stereo stems: {'pad', 'pluck', 'bass', 'bell': [left, right]}."""
    rng = random.Random(84)
    L = LOOP_SAMPLES
    stems = {name: [zeros(L), zeros(L)] for name in ('pad', 'pluck', 'bass', 'bell')}

    def place(stems, note, at, gain, pan):
        gl, gr = pan_gains(pan)
        mix_wrapped(stems[0], note, at, gain * gl)
        mix_wrapped(stems[1], note, at, gain * gr)

    def place_stereo(stems, pair, at, gain):
        mix_wrapped(stems[0], pair[0], at, gain)
        mix_wrapped(stems[1], pair[1], at, gain)

    # pad: each chord tone held for as long as the chord progression keeps it
    def pad_note(m, nbars):
        dur = nbars * BAR / SR + 0.9
        f = midi_hz(m)
        parts = [(h, 1.0 / h ** 2.1, None) for h in range(1, 9) if f * h < 3500]
        pr = random.Random(m * 100 + nbars)
        left = partials_tone(dur, f * 2 ** (-4 / 1200), parts, rng=pr)
        right = partials_tone(dur, f * 2 ** (4 / 1200), parts, rng=pr)
        pts = [(0.0, 0.0), (0.6, 1.0), (dur - 0.9, 0.85), (dur, 0.0)]
        # a slow swell inside long notes so they breathe
        for x, phase in ((left, 0.0), (right, math.pi)):
            envelope(x, pts)
            w = TWO_PI * 0.21 / SR
            for i in range(len(x)):
                x[i] *= 1.0 + 0.12 * math.sin(w * i + phase)
        return left, right
    pad_cache = Cache(pad_note)
    present = {}
    for b, ch in enumerate(CHORDS):
        for m in VOICING[ch]:
            present.setdefault(m, set()).add(b)
    for m, b, length in cyclic_spans(present):
        place_stereo(stems['pad'], pad_cache(m, length), b * BAR - secs(0.25), 0.035)

    # plucked arpeggio in eighths, each note ringing on under the next
    pluck_cache = Cache(lambda m: pluck(1.6, midi_hz(m), bright=0.6, tau=0.5))
    for b, ch in enumerate(CHORDS):
        tones = ARP_TONES[ch]
        pattern = ARP_A if b < 8 else ARP_B
        for e, idx in enumerate(pattern):
            m = tones[idx]
            accent = 1.0 if e in (0, 4) else (0.8 if e % 2 == 0 else 0.68)
            vel = accent * rng.uniform(0.92, 1.05)
            at = b * BAR + e * EIGHTH + int(rng.uniform(-0.004, 0.004) * SR)
            pan = -0.45 + 0.9 * (m - 59) / 19.0
            place(stems['pluck'], pluck_cache(m), at, 0.22 * vel, pan)

    # soft round bass: root on 1, a push on the and of 2, root or fifth on 3
    def bass_note(m, eighths):
        dur = eighths * EIGHTH / SR
        x = partials_tone(dur + 0.12, midi_hz(m), [(1.0, 1.0, 1.2), (2.0, 0.35, 0.4),
                                                   (3.0, 0.1, 0.2)], attack=0.012)
        envelope(x, [(0.0, 1.0), (dur, 0.85), (dur + 0.12, 0.0)])
        return x
    bass_cache = Cache(bass_note)
    for b, ch in enumerate(CHORDS):
        r = ROOT[ch]
        fifth = r + 7 if r + 7 <= 47 else r - 5
        third_beat = fifth if b % 2 else r
        for e, m, length, vel in ((0, r, 3, 1.0), (3, r, 1, 0.7), (4, third_beat, 4, 0.85)):
            place(stems['bass'], bass_cache(m, length), b * BAR + e * EIGHTH, 0.19 * vel, 0.0)

    # bell melody with a quiet dotted-eighth echo on the other side
    bell_cache = Cache(lambda m, n: bell(n * EIGHTH / SR + 1.4, midi_hz(m), 1.0, tau=0.55,
                                         rng=random.Random(m)))
    for b, e, length, m in MELODY:
        at = b * BAR + e * EIGHTH + int(rng.uniform(-0.003, 0.003) * SR)
        vel = rng.uniform(0.9, 1.0)
        note = bell_cache(m, length)
        place(stems['bell'], note, at, 0.20 * vel, 0.3)
        place(stems['bell'], note, at + 3 * EIGHTH, 0.07 * vel, -0.5)

    return stems


def make_music(outdir):
    """Writes the bass as the dry stem and everything else as the stem sent to reverb."""
    stems = render_music()
    dry = stems['bass']
    wet = [zeros(LOOP_SAMPLES), zeros(LOOP_SAMPLES)]
    for name in ('pad', 'pluck', 'bell'):
        for c in range(2):
            mix_into(wet[c], stems[name][c])
    write_wav(os.path.join(outdir, 'music_dry.wav'), dry)
    write_wav(os.path.join(outdir, 'music_wet.wav'), wet)


def main(argv):
    if len(argv) < 3 or argv[1] not in ('effects', 'music'):
        sys.stderr.write(__doc__)
        return 2
    outdir = argv[2]
    os.makedirs(outdir, exist_ok=True)
    if argv[1] == 'effects':
        make_effects(outdir, set(argv[3:]))
    else:
        make_music(outdir)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
