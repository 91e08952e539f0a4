#!/usr/bin/env python3
"""Draws every sprite of Lodestar as SVG into Resources/Sprites/ and writes manifest.json.

    python3 tools/art/make_sprites.py [OUT_DIR]

One palette and one light, from the top left: highlights sit up and to the left, shades and drop
shadows down and to the right. Each SVG's width and height are the pixels it covers on the
480 x 800 reference screen (1x), so a stroke of 1.5 there is 1.5 px on screen.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgkit import (Svg, about, arc_points, circle_path, darken, f, lighten, mix, poly,  # noqa: E402
                    polyline, regular, rounded, rrect, scale_points, star_points)

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources", "Sprites")

PX = 80.0    # pixels per world unit at 1x
STEP = 65.0  # pixels per board step at 1x (0.814 world units)

# ---------------------------------------------------------------- palette

INK = "#2b2350"        # the outline of every interface piece
INK_SOFT = "#4a3f7a"
SHADOW = "#1a1233"     # drop shadows (always down and to the right)
WHITE = "#ffffff"
CREAM = "#fff8ec"
GOLD = ("#fff3b0", "#ffc933", "#e0900f", "#8a5200")     # light, base, dark, rim
SILVER = ("#ffffff", "#d6dcea", "#8f98b0", "#4a5068")

# buttons: light, base, dark
BLUE = ("#8fd0ff", "#3a8cf0", "#1f52b0")
GREEN = ("#b4f59a", "#47c24a", "#1d7d2c")
ORANGE = ("#ffd696", "#ff9a2e", "#c95612")
RED = ("#ffa6b0", "#f04d66", "#a81d3c")
VIOLET = ("#d9b8ff", "#8c5ae8", "#5429a8")
GREY = ("#e4e7ef", "#a3abbd", "#666e84")
TEAL = ("#a8fff0", "#22c4b4", "#0d7a78")

# the seven jewels: light, base, dark, outline
JEWELS = [
    ("#ffa3ad", "#ec2f4b", "#9c0f2a", "#5c0718"),   # 0 ruby, round brilliant
    ("#b0f7b6", "#27c25a", "#0e7a37", "#07461f"),   # 1 emerald, square step cut
    ("#b0d6ff", "#2f7df2", "#1746a8", "#0c2766"),   # 2 sapphire, diamond
    ("#fff6b0", "#ffc21c", "#d27c00", "#7a4000"),   # 3 topaz, triangle
    ("#ebc2ff", "#a24ee6", "#5c1fa0", "#34105e"),   # 4 amethyst, hexagon
    ("#cffcff", "#27d3e6", "#0a8aa6", "#06495c"),   # 5 aquamarine, teardrop
    ("#ffd6ec", "#ff6fb8", "#c42a7e", "#6e0f45"),   # 6 rose quartz, heart
]

SPRITES = {}


def put(name, svg, size):
    """Writes one sprite and records its drawn size (in its parent's units) for the manifest."""
    SPRITES[name] = {"file": f"{name}.svg", "size": [round(size[0], 3), round(size[1], 3)]}
    with open(os.path.join(OUT, f"{name}.svg"), "w") as fh:
        fh.write(svg.text())


def world(w, h, stretch=False):
    """A sprite drawn in world units; its drawing units are pixels at 1x."""
    return Svg(w * PX, h * PX, stretch=stretch)


# ---------------------------------------------------------------- shared pieces

def gloss(s, cx, cy, rx, ry, rot=-32, op=0.55):
    """The highlight of the one light, up and to the left."""
    s.ellipse(cx, cy, rx, ry, fill=WHITE, opacity=op, transform=f"rotate({rot} {f(cx)} {f(cy)})")


def sparkle(s, cx, cy, r, col=WHITE, op=1.0, thin=0.22):
    """A four-pointed glint."""
    pts = star_points(4, cx, cy, r, r * thin, rot=-90)
    s.path(rounded(pts, r * 0.05), fill=col, opacity=op)


def star_path(cx, cy, r, inner=0.5, n=5, round_r=None, rot=-90):
    pts = star_points(n, cx, cy, r, r * inner, rot)
    return rounded(pts, r * 0.12 if round_r is None else round_r)


def drop_shadow(s, d, dx, dy, op=0.28, transform=None):
    t = f"translate({f(dx)},{f(dy)})" + (f" {transform}" if transform else "")
    s.path(d, fill=SHADOW, opacity=op, transform=t)


def round_button(s, cx, cy, r, col, pressed=False, rim=INK):
    """A round, domed button face. Not pressed: it stands on a darker lip with a shadow down to
    the right. Pressed: the face sinks onto the lip and turns darker."""
    light, base, dark = col
    lip = r * 0.09
    if not pressed:
        s.circle(cx + r * 0.06, cy + r * 0.1, r, fill=SHADOW, opacity=0.3)
    s.circle(cx, cy + lip * 0.5, r - 1.5, fill=darken(dark, 0.25), stroke=rim, stroke_width=3)
    fy = cy + (lip * 0.5 if pressed else -lip * 0.5)
    fr = r - lip * 1.2
    if pressed:
        s.circle(cx, fy, fr, fill=s.rad([(0, base), (0.7, dark), (1, darken(dark, 0.15))], 38, 32, 75),
                 stroke=rim, stroke_width=2.5)
        gloss(s, cx - fr * 0.3, fy - fr * 0.42, fr * 0.42, fr * 0.2, op=0.25)
    else:
        s.circle(cx, fy, fr, fill=s.rad([(0, light), (0.55, base), (1, dark)], 36, 28, 80),
                 stroke=rim, stroke_width=2.5)
        gloss(s, cx - fr * 0.3, fy - fr * 0.45, fr * 0.45, fr * 0.22, op=0.5)
    return fy, fr


def pill(s, x, y, w, h, col, pressed=False, rim=INK):
    """A wide pill button, same build as the round one."""
    light, base, dark = col
    lip = h * 0.09
    r = h / 2
    if not pressed:
        s.path(rrect(x + 3, y + 5, w, h, r), fill=SHADOW, opacity=0.3)
    s.path(rrect(x, y + lip, w, h - lip, (h - lip) / 2), fill=darken(dark, 0.25), stroke=rim, stroke_width=3)
    fy = y + (lip if pressed else 0)
    fh = h - lip
    inset = 1.5
    face = rrect(x + inset, fy + inset, w - 2 * inset, fh - 2 * inset, (fh - 2 * inset) / 2)
    if pressed:
        s.path(face, fill=s.lin([(0, base), (1, darken(dark, 0.1))]), stroke=rim, stroke_width=2.5)
        s.path(rrect(x + h * 0.35, fy + fh * 0.12, w - h * 0.7, fh * 0.26, fh * 0.13), fill=WHITE, opacity=0.16)
    else:
        s.path(face, fill=s.lin([(0, light), (0.45, base), (1, dark)]), stroke=rim, stroke_width=2.5)
        s.path(rrect(x + h * 0.3, fy + fh * 0.1, w - h * 0.6, fh * 0.28, fh * 0.14), fill=WHITE, opacity=0.35)
    return fy, fh


def icon_stroke(s, d, w, col=WHITE, rim=INK, rimw=None, cap="round", join="round"):
    """A white stroked icon with a dark rim around it (drawn twice)."""
    s.path(d, fill="none", stroke=rim, stroke_width=w + (rimw if rimw is not None else w * 0.6),
           stroke_linecap=cap, stroke_linejoin=join)
    s.path(d, fill="none", stroke=col, stroke_width=w, stroke_linecap=cap, stroke_linejoin=join)


def icon_fill(s, d, col=WHITE, rim=INK, rimw=3.0):
    s.path(d, fill="none", stroke=rim, stroke_width=rimw * 2, stroke_linejoin="round")
    s.path(d, fill=col)


def gold_star(s, cx, cy, r, inner=0.5, rim=GOLD[3], rimw=None, shadow=True):
    d = star_path(cx, cy, r, inner)
    rimw = rimw if rimw is not None else max(2.0, r * 0.08)
    if shadow:
        drop_shadow(s, d, r * 0.06, r * 0.09, 0.3)
    s.path(d, fill=s.rad([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])], 38, 30, 75),
           stroke=rim, stroke_width=rimw, stroke_linejoin="round")
    # facets: each arm is split along its ridge; the half that faces the light (up-left) is lit
    pts = star_points(5, cx, cy, r, r * inner)
    for i in range(0, 10, 2):
        tip = pts[i]
        for side in (pts[i - 1], pts[(i + 1) % 10]):
            ex, ey = (tip[0] + side[0]) / 2 - cx, (tip[1] + side[1]) / 2 - cy
            facing = (-ex - ey) / (math.hypot(ex, ey) or 1)
            d = f"M{f(cx)},{f(cy)} L{f(tip[0])},{f(tip[1])} L{f(side[0])},{f(side[1])} Z"
            if facing > 0.2:
                s.path(d, fill=WHITE, opacity=0.3 * facing)
            elif facing < -0.2:
                s.path(d, fill=GOLD[3], opacity=0.28 * -facing)
    gloss(s, cx - r * 0.22, cy - r * 0.25, r * 0.28, r * 0.13, op=0.6)


# ---------------------------------------------------------------- jewels

def jewel_shape(kind):
    """Outline path, inner table path and the facet lines of one jewel, in a 100-unit box."""
    c = 50
    if kind == 0:   # round brilliant
        outer = circle_path(c, c, 44)
        tab = regular(8, c, c, 23, rot=-90 + 22.5)
        table = rounded(tab, 2)
        rim = regular(8, c, c, 44, rot=-90 + 22.5)
        lines = list(zip(tab, rim))
        return outer, table, lines
    if kind == 1:   # square step cut
        o = [(20, 7), (80, 7), (93, 20), (93, 80), (80, 93), (20, 93), (7, 80), (7, 20)]
        i = [(33, 27), (67, 27), (73, 33), (73, 67), (67, 73), (33, 73), (27, 67), (27, 33)]
        lines = [(o[k], i[k]) for k in range(8)]
        return rounded(o, 5), rounded(i, 2), lines
    if kind == 2:   # diamond
        o = [(50, 3), (95, 50), (50, 97), (5, 50)]
        i = scale_points(o, 50, 50, 0.44)
        return rounded(o, 8), rounded(i, 3), list(zip(o, i))
    if kind == 3:   # triangle
        o = [(50, 4), (97, 92), (3, 92)]
        cy = sum(p[1] for p in o) / 3
        i = scale_points(o, 50, cy, 0.42)
        return rounded(o, 11), rounded(i, 3), list(zip(o, i))
    if kind == 4:   # hexagon, flat top and bottom
        o = regular(6, 50, 50, 46, rot=180)
        i = regular(6, 50, 50, 22, rot=180)
        return rounded(o, 6), rounded(i, 2), list(zip(o, i))
    if kind == 5:   # teardrop, point up
        def drop(cx, cy, k):
            # the round part is a circle of radius 34k around (cx, cy); the tip is 56k above it
            r = 34 * k
            ty = cy - 58 * k
            return (f"M{f(cx)},{f(ty)} C{f(cx + 9 * k)},{f(ty + 18 * k)} {f(cx + r)},{f(cy - 22 * k)} "
                    f"{f(cx + r)},{f(cy)} A{f(r)},{f(r)} 0 0 1 {f(cx - r)},{f(cy)} "
                    f"C{f(cx - r)},{f(cy - 22 * k)} {f(cx - 9 * k)},{f(ty + 18 * k)} {f(cx)},{f(ty)} Z")
        outer = drop(50, 62, 1)
        table = drop(50, 64, 0.45)
        lines = [((50, 4), (50, 37.9)), ((16, 62), (34.7, 64)), ((84, 62), (65.3, 64)), ((50, 96), (50, 79.3))]
        return outer, table, lines
    # 6: heart
    def heart(cx, cy, k):
        p = [(0, 42), (-30, 22), (-44, 4), (-44, -14), (-44, -30), (-32, -40), (-19, -40),
             (-10, -40), (-3, -35), (0, -27), (3, -35), (10, -40), (19, -40),
             (32, -40), (44, -30), (44, -14), (44, 4), (30, 22), (0, 42)]
        q = [(cx + x * k, cy + y * k) for x, y in p]
        d = f"M{f(q[0][0])},{f(q[0][1])}"
        for j in range(1, 19, 3):
            d += f" C{f(q[j][0])},{f(q[j][1])} {f(q[j + 1][0])},{f(q[j + 1][1])} {f(q[j + 2][0])},{f(q[j + 2][1])}"
        return d + " Z"
    outer = heart(50, 51, 1.04)
    table = heart(50, 50, 0.45)
    lines = [((50, 94.7), (50, 68.9)), ((7, 47), (30.2, 49.4)), ((93, 47), (69.8, 49.4)), ((50, 23), (50, 37.9))]
    return outer, table, lines


# where the light catches each jewel: gloss ellipse (cx, cy, rx, ry, angle) and the glint
JEWEL_GLOSS = {
    0: ((34, 27, 15, 7.5, -35), (28, 25)),
    1: ((32, 24, 15, 6.5, -20), (24, 21)),
    2: ((34, 33, 14, 6, -45), (28, 33)),
    3: ((40, 44, 12, 5, -60), (38, 50)),
    4: ((33, 26, 14, 6.5, -30), (26, 27)),
    5: ((34, 50, 11, 6.5, -62), (33, 47)),
    6: ((28, 27, 12, 7, -30), (24, 27)),
}


def jewel_svg(kind, px=0.9 * STEP):
    light, base, dark, rim = JEWELS[kind]
    s = Svg(px, px, 100, 100)
    outer, table, lines = jewel_shape(kind)
    drop_shadow(s, outer, 2.5, 3.5, 0.3, transform=about(50, 50, 0.97))
    s.path(outer, fill=s.rad([(0, light), (0.42, base), (1, dark)], 33, 27, 82),
           stroke=rim, stroke_width=5, stroke_linejoin="round")
    # the side away from the light
    s.path(outer, fill=s.lin([(0, dark, 0), (0.55, dark, 0), (1, darken(dark, 0.2), 0.6)], 20, 20, 100, 100),
           transform=about(50, 50, 0.94))
    for a, b in lines:
        lit = (a[0] + a[1]) < 100
        # start a little inside the outline so no line pokes out of a rounded corner
        a = (a[0] + (b[0] - a[0]) * 0.16, a[1] + (b[1] - a[1]) * 0.16)
        s.path(f"M{f(a[0])},{f(a[1])} L{f(b[0])},{f(b[1])}", stroke=WHITE if lit else darken(dark, 0.3),
               stroke_width=2.8, opacity=0.5 if lit else 0.4, stroke_linecap="round")
    s.path(table, fill=s.lin([(0, lighten(light, 0.3)), (0.6, base), (1, dark)], 15, 10, 85, 95),
           stroke=lighten(light, 0.4), stroke_width=2.8, stroke_opacity=0.75, stroke_linejoin="round")
    (gx, gy, grx, gry, grot), (sx, sy) = JEWEL_GLOSS[kind]
    gloss(s, gx, gy, grx, gry, rot=grot, op=0.6)
    sparkle(s, sx, sy, 7.5, op=0.95)
    return s


def make_jewels():
    for k in range(7):
        put(f"jewel_{k}", jewel_svg(k), (0.9, 0.9))


# ---------------------------------------------------------------- cells

CELL_PX = (0.505 * 1.98 * STEP, 0.514 * 1.98 * STEP)   # keeps the manifest's width to height ratio


def tile(s, top, bottom, rim, op=0.9, rim_op=0.9, inset=3, radius=14):
    x = y = inset
    w = h = 100 - 2 * inset
    s.path(rrect(x, y, w, h, radius), fill=s.lin([(0, top), (1, bottom)], 0, 0, 40, 100), opacity=op,
           stroke=rim, stroke_width=3.5, stroke_opacity=rim_op)
    # bevel: light along the top and left edges, shade along the bottom and right
    s.path(f"M{f(x + 4)},{f(y + h - radius)} V{f(y + radius)} Q{f(x + 4)},{f(y + 4)} {f(x + radius)},{f(y + 4)} "
           f"H{f(x + w - radius)}", fill="none", stroke=WHITE, stroke_width=3, opacity=0.3,
           stroke_linecap="round")
    s.path(f"M{f(x + w - 4)},{f(y + radius)} V{f(y + h - radius)} Q{f(x + w - 4)},{f(y + h - 4)} "
           f"{f(x + w - radius)},{f(y + h - 4)} H{f(x + radius)}", fill="none", stroke=SHADOW,
           stroke_width=3, opacity=0.25, stroke_linecap="round")


# Cells never borrow a jewel's colour: every kind is a neutral grey, told apart by lightness,
# frame and pattern. Each sprite covers its whole step with a dark tray, so neighbouring cells join
# into one board whatever the background; a cell still to clear carries a raised plate on the
# tray, a cleared cell shows the bare tray.
TRAY = "#23222c"
CELL_SIZE = (0.505 * 1.02, 0.514 * 1.02)
CELL_PLATES = {   # layers: plate top, plate bottom, rim, frame lines, pattern
    1: ("#f2f3f6", "#c9ccd4", "#7d818d", 1, None),       # the lightest, plain
    2: ("#b3b6c0", "#8b8f9b", "#4e525e", 2, "stripes"),  # mid grey, diagonal stripes
    3: ("#676b77", "#454852", "#1e2027", 3, "hatch"),    # dark grey, cross-hatched
}


def cell_tray(s, ring_op=0.16):
    """The dark tray under every cell: square to the edges and opaque, and its sprite a little larger
    than a step (CELL_SIZE), so neighbours overlap and join without seams."""
    s.rect(0, 0, 100, 100, fill=TRAY)
    if ring_op:
        s.path(rrect(6, 6, 88, 88, 12), fill="none", stroke=WHITE, stroke_width=2.4, opacity=ring_op)


def cell_plate(s, top, bottom, rim, frames, pattern, rivets=0, bands=0, brackets=False):
    """A raised plate on the tray: bevelled, with `frames` light lines inside its rim; `bands`
    bright steel bands round its edge and `brackets` over its corners mark the deepest cells, where
    a jewel leaves little more than the corners of the plate in sight."""
    x = y = 7
    w = 86
    body = rrect(x, y, w, w, 12)
    s.path(body, fill=SHADOW, opacity=0.45, transform="translate(1.5,2.5)")
    s.path(body, fill=s.lin([(0, top), (1, bottom)], 0, 0, 35, 100), stroke=rim, stroke_width=3)
    lo, hi = x + 5, x + w - 5   # the pattern stays inside the plate's rounded corners

    def diagonal(k, rising):
        """The part of the line x - y = k (falling) or x + y = k (rising) inside the square."""
        pts = []
        for t in (lo, hi):
            for px, py in (((t, k - t) if rising else (t, t - k)), ((k - t, t) if rising else (t + k, t))):
                if lo - 1e-6 <= px <= hi + 1e-6 and lo - 1e-6 <= py <= hi + 1e-6:
                    pts.append((px, py))
        pts = sorted(set((round(px, 3), round(py, 3)) for px, py in pts))
        return f"M{f(pts[0][0])},{f(pts[0][1])} L{f(pts[-1][0])},{f(pts[-1][1])}" if len(pts) >= 2 else None

    if pattern == "stripes":
        for k in range(int(2 * lo) + 8, int(2 * hi), 13):
            d = diagonal(k, True)
            if d:
                s.path(d, stroke=WHITE, stroke_width=3.4, opacity=0.32, stroke_linecap="round")
    elif pattern == "hatch":
        for k in range(int(2 * lo) + 8, int(2 * hi), 15):
            for d in (diagonal(k, True), diagonal(k - 100, False)):
                if d:
                    s.path(d, stroke="#000000", stroke_width=2.8, opacity=0.24, stroke_linecap="round")
    for j in range(frames):
        ins = x + 5 + j * 5
        s.path(rrect(ins, ins, 100 - 2 * ins, 100 - 2 * ins, max(4, 9 - j * 2)), fill="none", stroke=WHITE,
               stroke_width=2.4, opacity=(0.75 if j == 0 else 0.55) * (0.8 if pattern == "hatch" else 1))
    # bevel: lit along the top and left, shaded along the bottom and right
    s.path(f"M{f(x + 3)},{f(y + w - 12)} V{f(y + 12)} Q{f(x + 3)},{f(y + 3)} {f(x + 12)},{f(y + 3)} H{f(x + w - 12)}",
           fill="none", stroke=WHITE, stroke_width=2.6, opacity=0.55, stroke_linecap="round")
    s.path(f"M{f(x + w - 3)},{f(y + 12)} V{f(y + w - 12)} Q{f(x + w - 3)},{f(y + w - 3)} {f(x + w - 12)},"
           f"{f(y + w - 3)} H{f(x + 12)}", fill="none", stroke=SHADOW, stroke_width=2.6, opacity=0.35,
           stroke_linecap="round")
    for j in range(bands):
        ins = 10.5 + j * 8
        band = rrect(ins, ins, 100 - 2 * ins, 100 - 2 * ins, max(5, 10 - j * 3))
        s.path(band, fill="none", stroke="#101116", stroke_width=8.5 if j == 0 else 5.5)
        s.path(band, fill="none", stroke=s.lin([(0, "#fbfcfe"), (0.55, "#c9cdd6"), (1, "#868c9a")], 0, 0, 100, 100),
               stroke_width=5.5 if j == 0 else 3)
    if brackets:
        # a bright steel bracket over each corner: what a jewel leaves in sight of the plate
        for cx, cy, sx, sy in ((9, 9, 1, 1), (91, 9, -1, 1), (91, 91, -1, -1), (9, 91, 1, -1)):
            arm = f"M{f(cx)},{f(cy + 27 * sy)} L{f(cx)},{f(cy)} L{f(cx + 27 * sx)},{f(cy)}"
            s.path(arm, fill="none", stroke="#101116", stroke_width=11, stroke_linecap="round", stroke_linejoin="round")
            s.path(arm, fill="none", stroke=s.lin([(0, "#ffffff"), (0.5, "#d9dde5"), (1, "#9aa0ae")], 0, 0, 100, 100),
                   stroke_width=6.5, stroke_linecap="round", stroke_linejoin="round")
    # rivets sit in the corners, where no jewel covers them
    for i, (rx, ry) in enumerate(((15, 15), (85, 15), (85, 85), (15, 85))[:rivets]):
        s.circle(rx + 0.8, ry + 1.2, 4.6, fill=SHADOW, opacity=0.5)
        s.circle(rx, ry, 4.4, fill=s.rad([(0, WHITE), (0.6, "#c9ccd4"), (1, "#6d717d")], 35, 30, 75),
                 stroke="#22242c", stroke_width=2.4)


def make_cells():
    # classic mode has no layers to clear: one quiet plate for every cell
    s = Svg(*CELL_PX, 100, 100, stretch=True)
    cell_tray(s, ring_op=0.0)
    s.path(rrect(7, 7, 86, 86, 12), fill=s.lin([(0, "#4a4b58"), (1, "#30313c")], 0, 0, 35, 100), stroke="#5c5e6c",
           stroke_width=2.4)
    s.path("M10,81 V19 Q10,10 19,10 H81", fill="none", stroke=WHITE, stroke_width=2.4, opacity=0.18,
           stroke_linecap="round")
    put("cell_classic", s, CELL_SIZE)

    # cleared: the bare tray with a faint ring, plainly not a plate
    s = Svg(*CELL_PX, 100, 100, stretch=True)
    cell_tray(s, ring_op=0.22)
    put("cell_clear", s, CELL_SIZE)

    for layer in range(1, 10):
        s = Svg(*CELL_PX, 100, 100, stretch=True)
        cell_tray(s, ring_op=0.0)
        if layer in CELL_PLATES:
            cell_plate(s, *CELL_PLATES[layer])
        else:
            # four and five: the darkest plate, cross-hatched and riveted; six and more wear bright
            # steel brackets over the corners (and seven, eight, nine one, two, three bands round
            # the plate), so that 3, 5 and 6+ tell apart at a glance round their jewels
            t = (layer - 4) / 5
            cell_plate(s, mix("#575a66", "#474a55", t), mix("#393b45", "#2c2e36", t), "#15161b",
                       layer - 1 if layer < 6 else 1, "hatch", rivets=4, bands=max(0, layer - 6), brackets=layer >= 6)
        put(f"cell_layer_{layer}", s, CELL_SIZE)


def make_lock_ice_select():
    # lock: a translucent frame, two chains crossing, a small padlock where they meet
    s = Svg(*CELL_PX, 100, 100, stretch=True)
    s.path(rrect(4, 4, 92, 92, 13), fill="none", stroke="#3a3f58", stroke_width=7, opacity=0.55)
    s.path(rrect(4, 4, 92, 92, 13), fill="none", stroke=SILVER[1], stroke_width=3, opacity=0.9)
    for (x0, y0, x1, y1) in ((12, 12, 88, 88), (88, 12, 12, 88)):
        n = 7
        ang = math.degrees(math.atan2(y1 - y0, x1 - x0))
        for i in range(n):
            t = (i + 0.5) / n
            cx, cy = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            if abs(cx - 50) < 12 and abs(cy - 50) < 12:
                continue
            w, h = (15, 9) if i % 2 == 0 else (13, 6)
            link = rrect(cx - w / 2, cy - h / 2, w, h, h / 2)
            rot = f"rotate({f(ang)} {f(cx)} {f(cy)})"
            s.path(link, fill="none", stroke="#30354a", stroke_width=6, transform=rot)
            s.path(link, fill="none", stroke=s.lin([(0, WHITE), (1, SILVER[2])]), stroke_width=3.2, transform=rot)
    # padlock
    s.path("M41,50 V43 A9,9 0 0 1 59,43 V50", fill="none", stroke="#30354a", stroke_width=8.5, stroke_linecap="round")
    s.path("M41,50 V43 A9,9 0 0 1 59,43 V50", fill="none", stroke=SILVER[1], stroke_width=4.5, stroke_linecap="round")
    body = rrect(35, 47, 30, 23, 5)
    drop_shadow(s, body, 1.5, 2.5, 0.35)
    s.path(body, fill=s.lin([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])]), stroke=GOLD[3], stroke_width=3)
    s.circle(50, 56, 3.4, fill=GOLD[3])
    s.path("M50,57 L50,64", stroke=GOLD[3], stroke_width=3.2, stroke_linecap="round")
    s.path("M39,51 H55", stroke=WHITE, stroke_width=2.4, opacity=0.6, stroke_linecap="round")
    put("lock", s, (0.505, 0.514))

    lock_hold()

    # ice: a frosted, see-through block
    s = Svg(1.26 * 0.4 * 1.98 * STEP, 1.25 * 0.4 * 1.98 * STEP, 100, 100, stretch=True)
    block = rrect(3, 3, 94, 94, 12)
    s.path(block, fill=s.lin([(0, "#f4fdff", 0.62), (0.5, "#bfeaff", 0.38), (1, "#8fd0f0", 0.55)], 0, 0, 100, 100),
           stroke="#e8fbff", stroke_width=3.5)
    s.path(block, fill="none", stroke="#5aa6d0", stroke_width=2.6, opacity=0.7, transform=about(50, 50, 0.9))
    # glints from the light
    s.path("M14,38 L38,14 L48,14 L14,48 Z", fill=WHITE, opacity=0.55)
    s.path("M14,58 L58,14 L63,14 L14,63 Z", fill=WHITE, opacity=0.35)
    # cracks
    s.path("M70,96 L63,78 L72,68 L66,56", fill="none", stroke=WHITE, stroke_width=2.6, opacity=0.8,
           stroke_linejoin="round")
    s.path("M63,78 L52,82", fill="none", stroke=WHITE, stroke_width=2.6, opacity=0.7)
    s.path("M96,30 L84,36 L86,46", fill="none", stroke=WHITE, stroke_width=2.6, opacity=0.75)
    # frost in the corners
    for (x, y, r) in ((10, 90, 9), (90, 90, 7), (90, 10, 6), (10, 10, 5)):
        s.circle(x, y, r, fill=WHITE, opacity=0.45)
    sparkle(s, 26, 24, 9, op=0.95)
    put("ice", s, (1.26, 1.25))

    # selection: a bright gold frame with corner glints
    s = Svg(*CELL_PX, 100, 100, stretch=True)
    frame = rrect(5, 5, 90, 90, 15)
    s.path(frame, fill="none", stroke=INK, stroke_width=10, opacity=0.5)
    s.path(frame, fill="none", stroke=s.lin([(0, "#fffbe0"), (0.5, GOLD[1]), (1, GOLD[2])], 0, 0, 100, 100),
           stroke_width=6)
    s.path(rrect(5, 5, 90, 90, 15), fill="none", stroke=WHITE, stroke_width=2.4, opacity=0.9,
           stroke_dasharray="14 46", stroke_linecap="round")
    s.path(rrect(10, 10, 80, 80, 11), fill=WHITE, opacity=0.1)
    sparkle(s, 11, 11, 10)
    sparkle(s, 89, 89, 7, op=0.8)
    put("select_marker", s, (0.505, 0.514))


def lock_hold():
    """The cells a lock keeps empty: a chain hangs down from the padlock through them over a dark
    veil, so they read as shut rather than missing. One sprite per held cell, one step wide and
    one and a half tall: its lower step is the held cell, its upper half reaches up to the padlock
    above (or repeats the chain of the held cell above, link for link)."""
    s = Svg(CELL_PX[0], CELL_PX[1] * 1.5, 100, 150, stretch=True)
    s.path(rrect(7, 57, 86, 86, 12), fill=TRAY, opacity=0.4)
    # the chain: four links a step, upright and edge-on in turn, the same at every step
    for i in range(6):
        cy = 6.25 + 25 * i
        if i % 2 == 0:
            link = rrect(42, cy - 10, 16, 20, 8)
            s.path(link, fill="none", stroke="#30354a", stroke_width=7.5)
            s.path(link, fill="none", stroke=s.lin([(0, WHITE), (1, SILVER[2])]), stroke_width=3.6)
        else:
            s.path(f"M50,{f(cy - 10)} V{f(cy + 10)}", stroke="#30354a", stroke_width=9, stroke_linecap="round")
            s.path(f"M50,{f(cy - 10)} V{f(cy + 10)}", stroke=SILVER[1], stroke_width=4.5, stroke_linecap="round")
    put("lock_hold", s, (0.505, 0.514 * 1.5))


# ---------------------------------------------------------------- effects on a jewel

# Special jewels wear their power on the jewel itself, around it or across it, never in a corner,
# and each look has its own shape so it reads in greyscale too: the bomb a dark iron ring with a
# burning fuse, lightning a white bolt along the line it clears, the clock a light dial with bells.

# The bomb marker is drawn at scale 2 and moved up-right by 0.13 steps (the play places it so):
# its box is 1.4 steps wide and the jewel's centre sits at BOMB_CENTRE of it.
BOMB_BOX = 0.7          # manifest size; twice that in steps on screen
BOMB_UNITS = 100 / (2 * BOMB_BOX)   # drawing units per step
BOMB_CENTRE = (50 - 0.13 * BOMB_UNITS, 50 + 0.13 * BOMB_UNITS)
BOMB_FUSE_TIP = (81, 19)            # where the spark burns


def make_bomb_marker():
    s = Svg(2 * BOMB_BOX * STEP, 2 * BOMB_BOX * STEP, 100, 100)
    cx, cy = BOMB_CENTRE
    r = 0.47 * BOMB_UNITS
    band = 0.085 * BOMB_UNITS
    # a warm glow around the ring, as if the powder inside were hot
    s.circle(cx, cy, r + band * 0.9, fill="none", stroke="#ffb020", stroke_width=band * 0.9, opacity=0.55)
    # the fuse leaves the ring up and to the right, towards the spark
    a = math.radians(-45)
    fx, fy = cx + r * math.cos(a), cy + r * math.sin(a)
    tx, ty = BOMB_FUSE_TIP
    fuse = f"M{f(fx)},{f(fy)} Q{f(fx + 4)},{f(ty + 2)} {f(tx)},{f(ty)}"
    s.path(fuse, fill="none", stroke=INK, stroke_width=7, stroke_linecap="round")
    s.path(fuse, fill="none", stroke="#d9a860", stroke_width=3.4, stroke_linecap="round")
    s.path(fuse, fill="none", stroke="#5a3a10", stroke_width=3.4, stroke_linecap="butt", stroke_dasharray="2.5 3")
    # the iron ring: dark, heavy, lit on its upper left
    ring = circle_path(cx, cy, r)
    s.path(ring, fill="none", stroke=SHADOW, stroke_width=band + 3, opacity=0.45, transform="translate(1,1.6)")
    s.path(ring, fill="none", stroke="#0d0a1c", stroke_width=band + 2.6)
    s.path(ring, fill="none", stroke=s.lin([(0, "#8a86b8"), (0.45, "#3a3468"), (1, "#15102c")], 0, 0, 100, 100),
           stroke_width=band)
    s.path(polyline(arc_points(cx, cy, r, 195, 265, 12)), fill="none", stroke=WHITE, stroke_width=2.4, opacity=0.55,
           stroke_linecap="round")
    # the fuse's collar and three rivets on the band
    s.circle(fx, fy, band * 0.75, fill=s.rad([(0, "#b0b4cc"), (1, "#3a3468")], 35, 30, 75), stroke="#0d0a1c",
             stroke_width=2.4)
    for deg in (45, 135, 225):
        x, y = cx + r * math.cos(math.radians(deg)), cy + r * math.sin(math.radians(deg))
        s.circle(x, y, band * 0.34, fill="#c9cce0", stroke="#0d0a1c", stroke_width=1.8)
    put("bomb_marker", s, (BOMB_BOX, BOMB_BOX))

    # the spark at the end of the fuse (a child of the marker, it flickers on its own)
    s = Svg(0.3 * STEP, 0.3 * STEP, 100, 100)
    s.circle(50, 50, 48, fill=s.rad([(0, "#fff3a0", 0.95), (0.45, "#ff9a2e", 0.6), (1, "#ff5a00", 0)]))
    s.path(star_path(50, 50, 40, 0.38, 7, 1.5), fill="#ff7a10")
    s.path(star_path(50, 50, 24, 0.42, 7, 1), fill="#fff3a0")
    s.circle(50, 50, 9, fill=WHITE)
    put("bomb_spark", s, (0.15, 0.15))


def make_lightning_marker():
    # a double-headed bolt along its own x axis, the length of a step; the play turns it along
    # the row or the column it clears
    s = Svg(1.1 * STEP, 0.42 * STEP, 110, 42)
    s.rect(1, 8, 108, 26, 13, fill=s.lin([(0, "#7fe8ff", 0), (0.5, "#7fe8ff", 0.55), (1, "#7fe8ff", 0)], 0, 0, 100, 0))
    bolt = [(2, 21), (17, 7), (17, 15), (44, 11), (41, 18), (93, 15), (93, 7), (108, 21), (93, 35), (93, 27),
            (66, 31), (69, 24), (17, 27), (17, 35)]
    d = rounded(bolt, 1.2)
    s.path(d, fill="none", stroke=INK, stroke_width=5.5, stroke_linejoin="round")
    s.path(d, fill=s.lin([(0, WHITE), (0.5, "#e6fbff"), (1, "#8fdcff")]), stroke="#1f8ad8", stroke_width=2.4,
           stroke_linejoin="round")
    s.path("M20,19 L44,16 L42,21 L78,18", fill="none", stroke=WHITE, stroke_width=2.4, opacity=0.95,
           stroke_linecap="round", stroke_linejoin="round")
    put("lightning_marker", s, (1.1, 0.42))


def make_clock_marker():
    # an alarm-clock dial around the jewel: light bezel, twelve ticks, two bells on top that reach a
    # little past the cell; a pointer (its own sprite) runs round the bezel
    box = 1.24
    k = 100 / box                 # drawing units per step
    s = Svg(box * STEP, box * STEP, 100, 100)
    cx = cy = 50
    r = 0.46 * k
    for sx in (-1, 1):
        a = math.radians(-90 + sx * 40)
        d = r + 7
        bx, by = cx + d * math.cos(a), cy + d * math.sin(a)
        bell = f"M{f(bx - 10)},{f(by + 4)} A10,10.5 0 0 1 {f(bx + 10)},{f(by + 4)} Z"
        rot = f"rotate({f(sx * 40)} {f(bx)} {f(by)})"
        s.path(bell, fill=s.lin([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])]), stroke=INK, stroke_width=2.6,
               stroke_linejoin="round", transform=rot)
        s.path(f"M{f(bx - 5)},{f(by - 1)} Q{f(bx - 3)},{f(by - 4.5)} {f(bx + 1)},{f(by - 5)}", fill="none",
               stroke=WHITE, stroke_width=2.2, opacity=0.7, stroke_linecap="round", transform=rot)
    ring = circle_path(cx, cy, r)
    s.path(ring, fill="none", stroke=SHADOW, stroke_width=8, opacity=0.4, transform="translate(1,1.6)")
    s.path(ring, fill="none", stroke=INK, stroke_width=8.5)
    s.path(ring, fill="none", stroke=s.lin([(0, WHITE), (0.6, "#e6ebf5"), (1, "#a9b2c8")], 0, 0, 100, 100),
           stroke_width=5.5)
    for i in range(12):
        a = math.radians(i * 30)
        big = i % 3 == 0
        r0, r1 = r - (2 if big else 1.2), r + (2 if big else 1.2)
        s.path(f"M{f(cx + r0 * math.cos(a))},{f(cy + r0 * math.sin(a))} L{f(cx + r1 * math.cos(a))},"
               f"{f(cy + r1 * math.sin(a))}", stroke=INK, stroke_width=2.8 if big else 2.2, stroke_linecap="round")
    put("clock", s, (box, box))

    s = Svg(box * STEP, box * STEP, 100, 100)
    tip = cy - r + 1
    s.path(f"M{f(cx)},{f(tip + 8)} L{f(cx - 4.5)},{f(tip - 4)} L{f(cx + 4.5)},{f(tip - 4)} Z", fill="#f04d66",
           stroke=INK, stroke_width=2.4, stroke_linejoin="round")
    put("clock_pointer", s, (box, box))


def make_jewel_effects():
    import random
    make_bomb_marker()
    make_lightning_marker()
    make_clock_marker()

    # colour bomb: a dark glossy orb strewn with the colours of all seven jewels
    s = Svg(0.65 * 1.44 * STEP, 0.65 * 1.44 * STEP, 100, 100)
    orb = circle_path(50, 50, 44)
    drop_shadow(s, orb, 2.5, 3.5, 0.3)
    s.path(orb, fill=s.rad([(0, "#8c7ad8"), (0.4, "#3b2d78"), (1, "#120c2e")], 34, 28, 82),
           stroke="#0b0820", stroke_width=5)
    s.path(orb, fill="none", stroke=s.lin([(0, "#ff6fb8"), (0.33, "#ffc21c"), (0.66, "#27d3e6"), (1, "#a24ee6")],
                                           0, 0, 100, 100), stroke_width=3.2, transform=about(50, 50, 0.88))
    rnd = random.Random(9)
    spots = [(50 + 30 * math.cos(math.radians(a)), 50 + 30 * math.sin(math.radians(a))) for a in range(-90, 270, 51)]
    spots += [(50 + 14 * math.cos(math.radians(a)), 50 + 14 * math.sin(math.radians(a))) for a in (-40, 80, 200)]
    for i, (x, y) in enumerate(spots):
        light, base, dark, rim = JEWELS[i % 7]
        r = 6.2 if i < 7 else 4.8
        ang = rnd.uniform(0, 180)
        d = rounded([(x - r, y), (x, y - r * 0.75), (x + r, y), (x, y + r * 0.75)], 1.2)
        s.path(d, fill=s.lin([(0, light), (1, base)]), stroke=darken(dark, 0.2), stroke_width=2.6,
               transform=f"rotate({f(ang)} {f(x)} {f(y)})")
    sparkle(s, 50, 50, 10, op=0.9)
    gloss(s, 34, 27, 15, 7.5, op=0.55)
    sparkle(s, 28, 25, 7.5)
    put("colorbomb", s, (0.65, 0.65))

    # the star jewel: the lodestar itself, a golden star with a warm halo
    s = Svg(0.9 * STEP, 0.9 * STEP, 100, 100)
    s.circle(50, 52, 49, fill=s.rad([(0, "#fff3b0", 0.9), (0.5, "#ffc933", 0.45), (1, "#ff9a2e", 0)]))
    for a in range(-90, 270, 36):
        x, y = 50 + 48 * math.cos(math.radians(a + 18)), 52 + 48 * math.sin(math.radians(a + 18))
        s.path(f"M50,52 L{f(x)},{f(y)}", stroke=WHITE, stroke_width=3, opacity=0.45, stroke_linecap="round")
    gold_star(s, 50, 53, 46, inner=0.5)
    s.path(rounded(regular(5, 50, 53, 13, rot=-90), 2), fill=s.lin([(0, WHITE), (1, "#ffe27a")]), opacity=0.85,
           stroke=WHITE, stroke_width=2.6, stroke_opacity=0.8)
    sparkle(s, 31, 30, 9)
    put("star_jewel", s, (0.9, 0.9))


# ---------------------------------------------------------------- free effects (world units)

def zigzag(rnd, x0, y0, x1, y1, n, amp):
    """Points of a bolt from (x0, y0) to (x1, y1): n jagged steps, each up to amp sideways."""
    dx, dy = x1 - x0, y1 - y0
    ln = math.hypot(dx, dy)
    nx, ny = -dy / ln, dx / ln
    pts = [(x0, y0)]
    o = 0.0
    for i in range(1, n):
        t = (i + rnd.uniform(-0.3, 0.3)) / n
        o = max(-amp, min(amp, o + rnd.choice((-1, 1)) * rnd.uniform(0.4, 1.0) * amp))
        pts.append((x0 + dx * t + nx * o, y0 + dy * t + ny * o))
    pts.append((x1, y1))
    return pts


def bolt_strokes(s, pts, w, forks=()):
    """A lightning bolt as layered strokes: wide soft glow, blue body, white core."""
    d = polyline(pts)
    for extra in forks:
        d += " " + polyline(extra)
    s.path(d, fill="none", stroke="#5cc8ff", stroke_width=w * 3.2, opacity=0.25, stroke_linejoin="round",
           stroke_linecap="round")
    s.path(d, fill="none", stroke="#3aa0ff", stroke_width=w * 1.7, opacity=0.8, stroke_linejoin="round",
           stroke_linecap="round")
    s.path(d, fill="none", stroke="#bff0ff", stroke_width=w, stroke_linejoin="round", stroke_linecap="round")
    s.path(polyline(pts), fill="none", stroke=WHITE, stroke_width=max(1.6, w * 0.45), stroke_linejoin="round",
           stroke_linecap="round")


def burst(s, cx, cy, n, r_out, r_in, fill, rnd=None, jitter=0.0, rot=-90, **kw):
    pts = star_points(n, cx, cy, r_out, r_in, rot)
    if rnd:
        pts = [(cx + (x - cx) * (1 + rnd.uniform(-jitter, jitter)), cy + (y - cy) * (1 + rnd.uniform(-jitter, jitter)))
               for x, y in pts]
    s.path(rounded(pts, r_out * 0.04), fill=fill, **kw)


def make_free_effects():
    import random
    rnd = random.Random(4)

    # explosion, 3 x 3 cells
    s = world(2.5, 2.5)
    c = 100
    s.circle(c, c, 99, fill=s.rad([(0, "#fff3b0", 0.8), (0.5, "#ff9a2e", 0.45), (1, "#ff5a00", 0)]))
    burst(s, c, c, 16, 92, 58, s.rad([(0, "#ffe070"), (0.6, "#ff8a1c"), (1, "#e8400c")]), rnd, 0.12, opacity=0.9)
    burst(s, c - 3, c - 3, 12, 66, 40, s.rad([(0, WHITE), (0.5, "#fff07a"), (1, "#ffb020")]), rnd, 0.1, rot=-75)
    s.circle(c - 6, c - 6, 30, fill=s.rad([(0, WHITE), (0.7, "#fffbe0"), (1, "#fff3b0", 0)]))
    s.circle(c, c, 86, fill="none", stroke=WHITE, stroke_width=4, opacity=0.55, stroke_dasharray="18 14")
    for i in range(14):
        a = math.radians(rnd.uniform(0, 360))
        rr = rnd.uniform(70, 94)
        x, y = c + rr * math.cos(a), c + rr * math.sin(a)
        s.circle(x, y, rnd.uniform(3, 6), fill="#fff3b0", opacity=0.95)
    for (x, y, r) in ((40, 44, 12), (160, 56, 9), (150, 160, 11), (52, 150, 8)):
        sparkle(s, x, y, r)
    put("explosion", s, (2.5, 2.5))

    # row and column lightning, across the whole board
    s = world(6.0, 0.8)
    s.rect(0, 0, 480, 64, fill=s.lin([(0, "#7fe8ff", 0), (0.5, "#7fe8ff", 0.5), (1, "#7fe8ff", 0)]))
    second = zigzag(rnd, -4, 32, 484, 32, 26, 15)
    bolt_strokes(s, second, 2.5)
    main = zigzag(rnd, -4, 32, 484, 32, 30, 16)
    forks = []
    for i in (4, 11, 17, 24):
        x, y = main[i]
        forks.append([(x, y), (x + rnd.uniform(10, 16), y + (8 if y < 32 else -8) * rnd.uniform(0.8, 1.3)),
                      (x + rnd.uniform(18, 28), y + (14 if y < 32 else -14) * rnd.uniform(0.8, 1.2))])
    bolt_strokes(s, main, 4.5, forks)
    put("lightning_row", s, (6.0, 0.8))

    # the game puts the column bolt at world y 0 while the board spans y -4.26 .. 3.06: the sprite
    # is 8.8 tall (y -4.4 .. 4.4) and the bolt fills only the board's part of it
    s = world(0.8, 8.8)
    top, bottom = (4.4 - 3.12) * PX, (4.4 + 4.32) * PX
    s.rect(0, top - 20, 64, bottom - top + 40, fill=s.lin([(0, "#7fe8ff", 0), (0.5, "#7fe8ff", 0.5), (1, "#7fe8ff", 0)],
                                                            0, 0, 100, 0))
    second = zigzag(rnd, 32, top - 6, 32, bottom + 6, 34, 15)
    bolt_strokes(s, second, 2.5)
    main = zigzag(rnd, 32, top - 6, 32, bottom + 6, 38, 16)
    forks = []
    for i in (5, 13, 21, 29):
        x, y = main[i]
        forks.append([(x, y), (x + (8 if x < 32 else -8) * rnd.uniform(0.8, 1.3), y + rnd.uniform(10, 16)),
                      (x + (14 if x < 32 else -14) * rnd.uniform(0.8, 1.2), y + rnd.uniform(18, 28))])
    bolt_strokes(s, main, 4.5, forks)
    put("lightning_column", s, (0.8, 8.8))

    # a strike from above: the bolt hits the centre of the box (the struck jewel)
    s = world(0.9, 1.6)
    s.circle(36, 64, 34, fill=s.rad([(0, WHITE, 0.95), (0.4, "#bff0ff", 0.7), (1, "#5cc8ff", 0)]))
    bolt = rounded([(40, -4), (60, -4), (49, 24), (59, 24), (35, 66), (39, 37), (28, 37)], 1.5)
    s.path(bolt, fill="none", stroke="#5cc8ff", stroke_width=12, opacity=0.3, stroke_linejoin="round")
    s.path(bolt, fill=s.lin([(0, WHITE), (0.6, "#d8f8ff"), (1, "#8fdcff")]), stroke="#1f8ad8", stroke_width=3,
           stroke_linejoin="round")
    s.path("M52,2 L43,28 L50,28", fill="none", stroke=WHITE, stroke_width=2, opacity=0.9, stroke_linecap="round",
           stroke_linejoin="round")
    burst(s, 36, 64, 8, 22, 8, "#e8fbff", rnd, 0.15, rot=-70)
    s.circle(36, 64, 7, fill=WHITE)
    for (x, y, r) in ((14, 86, 3.5), (58, 90, 3), (22, 104, 2.5), (50, 110, 2.5), (36, 96, 3)):
        s.circle(x, y, r, fill="#bff0ff", opacity=0.9)
    put("lightning_strike", s, (0.9, 1.6))


SCORE_COLOURS = ["#fff6b0", "#ffe680", "#ffd64a", "#ffc933", "#ffad2e", "#ff8a2e", "#ff6a3a",
                 "#ff4f6a", "#ff4f9a", "#f050c8", "#c45cff", "#8a6cff", "#4fb8ff"]


def make_score_pops():
    """Score pop-ups by combo index k: the points a jewel earned (10 more for every step of the
    combo) written in digits that grow with the combo and warm up from pale lemon through gold,
    orange and pink to violet and blue; from the middle of the combo on, glints fly around them."""
    adv = 31                                   # digit advance in the digits' drawing units
    for k in range(13):
        t = k / 12
        text = str(10 + 10 * k)
        h = 0.42 + 0.26 * t                    # height in world units
        vw = 50 + adv * (len(text) - 1) + 16   # drawing units: digits plus room for the glints
        vh = 86
        w = h * vw / vh
        s = Svg(w * PX, h * PX, vw, vh)
        col = SCORE_COLOURS[k]
        thin = 1.6 / (h * PX / vh)             # drawing units of a 1.6 px line
        x0, y0 = 8, 8
        if k >= 6:   # a soft halo behind the number
            s.ellipse(vw / 2, vh / 2, vw / 2 - 1, vh / 2 - 1, fill=s.rad([(0, lighten(col, 0.6), 0.7),
                                                                          (1, col, 0)]))
        for i, ch in enumerate(text):
            d = DIGIT_PATHS[int(ch)]
            at = f"translate({f(x0 + adv * i)},{f(y0)})"
            s.path(d, fill="none", stroke=SHADOW, stroke_width=15, opacity=0.4, stroke_linecap="round",
                   stroke_linejoin="round", transform=f"translate({f(x0 + adv * i + 1.5)},{f(y0 + 2.5)})")
            s.path(d, fill="none", stroke=INK, stroke_width=15, stroke_linecap="round", stroke_linejoin="round",
                   transform=at)
        for i, ch in enumerate(text):
            d = DIGIT_PATHS[int(ch)]
            at = f"translate({f(x0 + adv * i)},{f(y0)})"
            s.path(d, fill="none", stroke=s.lin([(0, lighten(col, 0.75)), (0.5, col), (1, darken(col, 0.2))],
                                                0, 10, 0, 60, user=True),
                   stroke_width=8.5, stroke_linecap="round", stroke_linejoin="round", transform=at)
            s.path(d, fill="none", stroke=WHITE, stroke_width=max(2.6, thin), opacity=0.6, stroke_linecap="round",
                   stroke_linejoin="round", transform=f"translate({f(x0 + adv * i - 1.2)},{f(y0 - 1.4)})")
        if k >= 9:
            for (gx, gy, gr) in ((5, 12, 6), (vw - 6, 16, 5), (vw - 8, vh - 10, 6), (8, vh - 14, 4))[:k - 8]:
                sparkle(s, gx, gy, gr + 2 * t)
        put(f"score_{k}", s, (w, h))


def make_stars_and_sign():
    # the star that flies to the star jewel
    s = world(0.6, 0.6)
    s.circle(24, 24, 23.5, fill=s.rad([(0, "#fff3b0", 0.9), (0.5, "#ffc933", 0.4), (1, "#ff9a2e", 0)]))
    gold_star(s, 24, 25, 17, rimw=2)
    for (x, y, r) in ((6, 8, 4), (42, 10, 3.5), (40, 42, 3), (8, 40, 3)):
        sparkle(s, x, y, r)
    put("star_flying", s, (0.6, 0.6))

    # the "no more moves" sign: a light plate whose middle band (0.05 units below the sign's
    # centre, one line of dark text) is kept clear; a medallion above it shows two swap arrows
    # under a red no-entry ring
    s = world(4.5, 1.6)
    plate = rrect(6, 36, 346, 80, 26)
    s.path(plate, fill=SHADOW, opacity=0.35, transform="translate(3,5)")
    s.path(plate, fill=s.lin([(0, VIOLET[1]), (1, VIOLET[2])]), stroke=INK, stroke_width=4)
    s.path(rrect(13, 43, 332, 66, 20), fill=s.lin([(0, "#fffdf6"), (1, "#ece2ff")]), stroke=WHITE,
           stroke_width=2, stroke_opacity=0.8)
    for x in (26, 332):
        s.circle(x, 76, 5, fill=GOLD[1], stroke=INK, stroke_width=2)
    cx, cy, r = 180, 26, 24
    s.circle(cx + 2, cy + 4, r, fill=SHADOW, opacity=0.35)
    s.circle(cx, cy, r, fill=s.rad([(0, WHITE), (0.7, CREAM), (1, "#e6dcc8")], 36, 30, 80), stroke=INK,
             stroke_width=3.5)
    # two curved arrows swapping places
    for sign, col in ((1, BLUE), (-1, ORANGE)):
        pts = arc_points(cx, cy, 12.5, 200 if sign > 0 else 20, 320 if sign > 0 else 140, 12)
        d = polyline(pts)
        ex, ey = pts[-1]
        ang = math.radians(320 + 90 if sign > 0 else 140 + 90)
        hx, hy = math.cos(ang), math.sin(ang)
        px_, py_ = -hy, hx
        head = poly([(ex + hx * 6, ey + hy * 6), (ex + px_ * 5.5, ey + py_ * 5.5), (ex - px_ * 5.5, ey - py_ * 5.5)])
        s.path(d, fill="none", stroke=INK, stroke_width=7, stroke_linecap="round")
        s.path(head, fill=INK, stroke=INK, stroke_width=3, stroke_linejoin="round")
        s.path(d, fill="none", stroke=col[1], stroke_width=3.6, stroke_linecap="round")
        s.path(head, fill=col[1])
    s.circle(cx, cy, 18.5, fill="none", stroke="#e03040", stroke_width=4.5)
    s.path(f"M{cx - 13},{cy + 13} L{cx + 13},{cy - 13}", stroke="#e03040", stroke_width=4.5, stroke_linecap="round")
    gloss(s, cx - 9, cy - 12, 8, 3.5, op=0.6)
    put("nomove_sign", s, (4.5, 1.6))


# ---------------------------------------------------------------- digits and the level banner

DIGIT_PATHS = {
    0: "M25,12 C36,12 38,24 38,35 C38,46 36,58 25,58 C14,58 12,46 12,35 C12,24 14,12 25,12 Z",
    1: "M16,20 L27,12 V58",
    2: "M13,21 C14,15 19,12 25,12 C32,12 37,16 37,23 C37,31 30,37 13,58 H38",
    3: "M13,17 C15,14 20,12 25,12 C32,12 36,16 36,22 C36,29 30,33 24,33 C31,33 38,37 38,45 "
       "C38,53 32,58 25,58 C19,58 14,55 12,51",
    4: "M31,58 V12 L11,43 H40",
    5: "M36,12 H17 L15,32 C18,30 21,29 25,29 C33,29 38,35 38,43 C38,52 32,58 25,58 C19,58 14,55 12,51",
    6: "M35,15 C32,13 29,12 26,12 C17,12 12,22 12,37 C12,52 17,58 25,58 C33,58 38,53 38,45 "
       "C38,37 33,32 25,32 C19,32 14,35 12,40",
    7: "M12,12 H38 L21,58",
    8: "M25,33 C18,33 14,29 14,22.5 C14,16 18,12 25,12 C32,12 36,16 36,22.5 C36,29 32,33 25,33 "
       "C17,33 12,38 12,45.5 C12,53 17,58 25,58 C33,58 38,53 38,45.5 C38,38 33,33 25,33 Z",
    9: "M15,55 C18,57 21,58 24,58 C33,58 38,48 38,33 C38,18 33,12 25,12 C17,12 12,17 12,25 "
       "C12,33 17,38 25,38 C31,38 36,35 38,30",
}


def make_digits():
    for k, d in DIGIT_PATHS.items():
        s = Svg(0.5 * PX, 0.7 * PX, 50, 70)
        s.path(d, fill="none", stroke=SHADOW, stroke_width=14, opacity=0.35, stroke_linecap="round",
               stroke_linejoin="round", transform="translate(1.5,2)")
        s.path(d, fill="none", stroke=INK, stroke_width=14, stroke_linecap="round", stroke_linejoin="round")
        s.path(d, fill="none", stroke=s.lin([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])], 0, 10, 0, 60, user=True),
               stroke_width=8, stroke_linecap="round", stroke_linejoin="round")
        s.path(d, fill="none", stroke=WHITE, stroke_width=2.4, opacity=0.55, stroke_linecap="round",
               stroke_linejoin="round", transform="translate(-1.2,-1.4)")
        put(f"digit_{k}", s, (0.5, 0.7))

    # the level banner: a ribbon with folded tails; the word comes as a text label on its middle
    s = world(3.2, 1.0)
    for sx in (1, -1):
        def X(x):
            return x if sx > 0 else 256 - x
        tail = poly([(X(52), 24), (X(2), 24), (X(16), 47), (X(2), 70), (X(52), 70)])
        s.path(tail, fill=SHADOW, opacity=0.3, transform="translate(2,4)")
        s.path(rounded([(X(52), 24), (X(2), 24), (X(16), 47), (X(2), 70), (X(52), 70)], 3),
               fill=s.lin([(0, VIOLET[1]), (1, darken(VIOLET[2], 0.2))]), stroke=INK, stroke_width=3.5,
               stroke_linejoin="round")
        s.path(poly([(X(36), 62), (X(52), 70), (X(52), 62)]), fill=darken(VIOLET[2], 0.45), stroke=INK,
               stroke_width=2.5, stroke_linejoin="round")
    band = rrect(34, 8, 188, 54, 10)
    s.path(band, fill=SHADOW, opacity=0.3, transform="translate(3,5)")
    s.path(band, fill=s.lin([(0, "#fff9e0"), (0.55, GOLD[0]), (1, GOLD[1])]), stroke=INK, stroke_width=3.5)
    s.path(rrect(40, 13, 176, 6, 3), fill=WHITE, opacity=0.6)
    s.path("M42,55 H214", stroke=GOLD[2], stroke_width=2.4, opacity=0.9, stroke_dasharray="6 5")
    sparkle(s, 44, 14, 8)
    put("level_banner", s, (3.2, 1.0))


# ---------------------------------------------------------------- scenes inside a disc

def disc_region(cx, cy, R, top, bottom=None, steps=120):
    """The part of the disc (cx, cy, R) between the curves y = top(x) and y = bottom(x) (the
    disc's own edge when bottom is None), as one closed path. Stands in for clipping."""
    up, down = [], []
    for i in range(steps + 1):
        x = cx - R + 2 * R * i / steps
        half = math.sqrt(max(0.0, R * R - (x - cx) ** 2))
        y0, y1 = max(top(x), cy - half), cy + half
        if bottom is not None:
            y1 = min(y1, bottom(x))
        if y0 < y1:
            up.append((x, y0))
            down.append((x, y1))
    if not up:
        return ""
    return polyline(up + down[::-1]) + " Z"


def hill(base, amp, period, phase):
    return lambda x: base - amp * math.sin((x / period) + phase)


def ray_in_disc(cx, cy, R, ox, oy, ang, width):
    """A light ray from (ox, oy) inside the disc, widening to `width` degrees, cut at the edge."""
    def edge(a):
        dx, dy = math.cos(a), math.sin(a)
        # |o + t d - c| = R
        fx, fy = ox - cx, oy - cy
        b = fx * dx + fy * dy
        c = fx * fx + fy * fy - R * R
        t = -b + math.sqrt(max(0.0, b * b - c))
        return ox + dx * t, oy + dy * t
    a0, a1 = math.radians(ang - width / 2), math.radians(ang + width / 2)
    pts = [(ox, oy)] + [edge(a0 + (a1 - a0) * i / 8) for i in range(9)]
    return poly(pts)


def meadow_scene(s, cx, cy, R, night=False):
    rnd = __import__("random").Random(11)
    s.circle(cx, cy, R, fill=s.lin([(0, "#ffcfa8"), (0.45, "#ffe6c0"), (1, "#fff4d8")]))
    sx, sy = cx - R * 0.45, cy - R * 0.42
    s.circle(sx, sy, R * 0.42, fill=s.rad([(0, WHITE, 0.9), (0.35, "#fff3b0", 0.6), (1, "#ffd08a", 0)]))
    s.circle(sx, sy, R * 0.16, fill=s.rad([(0, WHITE), (1, "#fff0a0")]), stroke="#ffd27a", stroke_width=3)
    for (x, y, k) in ((0.2, -0.5, 1.0), (0.55, -0.2, 0.7)):
        for dx, dy, rr in ((-0.1, 0, 0.09), (0, -0.04, 0.11), (0.11, 0, 0.08)):
            s.circle(cx + (x + dx * k) * R, cy + (y + dy * k) * R, rr * k * R, fill=WHITE, opacity=0.8)
    s.path(disc_region(cx, cy, R, hill(cy + R * 0.2, R * 0.1, R * 0.35, 1.0)), fill="#cfe8a8")
    s.path(disc_region(cx, cy, R, hill(cy + R * 0.38, R * 0.12, R * 0.28, 3.0)), fill="#a8d88a")
    s.path(disc_region(cx, cy, R, hill(cy + R * 0.58, R * 0.08, R * 0.4, 0.2)), fill="#8cc874")
    for i in range(26):
        a = rnd.uniform(0, 2 * math.pi)
        x = cx + rnd.uniform(-0.8, 0.8) * R
        y = cy + rnd.uniform(0.62, 0.9) * R
        if math.hypot(x - cx, y - cy) > R - 10:
            continue
        col = rnd.choice(("#ffffff", "#ff9ac8", "#ffe066", "#c8a8ff"))
        for j in range(5):
            b = a + j * 2 * math.pi / 5
            s.circle(x + 3.2 * math.cos(b), y + 3.2 * math.sin(b), 2.6, fill=col)
        s.circle(x, y, 2, fill="#ffb020")


def sea_scene(s, cx, cy, R):
    rnd = __import__("random").Random(12)
    s.circle(cx, cy, R, fill=s.lin([(0, "#6fd0e8"), (0.5, "#2f8fc8"), (1, "#1a4f8a")]))
    for ang, w in ((52, 9), (64, 6), (40, 5), (76, 7)):
        s.path(ray_in_disc(cx, cy, R, cx - R * 0.6, cy - R * 0.75, ang, w), fill=WHITE, opacity=0.16)
    s.path(disc_region(cx, cy, R, hill(cy + R * 0.62, R * 0.07, R * 0.3, 1.4)), fill="#e8d49a")
    s.path(disc_region(cx, cy, R, hill(cy + R * 0.72, R * 0.05, R * 0.25, 0.3)), fill="#d4bc80")
    for bx, h, col in ((-0.55, 0.45, "#3ab87a"), (-0.42, 0.32, "#2a9a6a"), (0.48, 0.4, "#3ab87a"), (0.6, 0.28, "#2a9a6a")):
        x0 = cx + bx * R
        y0 = cy + R * 0.72
        d = f"M{f(x0)},{f(y0)} C{f(x0 - 10)},{f(y0 - h * R * 0.4)} {f(x0 + 10)},{f(y0 - h * R * 0.7)} {f(x0)},{f(y0 - h * R)}"
        s.path(d, fill="none", stroke=col, stroke_width=7, stroke_linecap="round")
    # coral
    x0, y0 = cx + 0.05 * R, cy + 0.7 * R
    for dx, top in ((-14, 0.3), (0, 0.4), (14, 0.28)):
        s.path(f"M{f(x0)},{f(y0)} Q{f(x0 + dx * 0.5)},{f(y0 - top * R * 0.6)} {f(x0 + dx)},{f(y0 - top * R)}",
               fill="none", stroke="#ff7a8a", stroke_width=6, stroke_linecap="round")
    # fish
    for (fx, fy, k, col) in ((-0.15, -0.1, 1.0, "#ffb02e"), (0.3, 0.15, 0.75, "#ff7ab8"), (-0.45, 0.25, 0.6, "#ffe066")):
        x, y, L = cx + fx * R, cy + fy * R, 26 * k
        s.path(f"M{f(x - L)},{f(y)} Q{f(x)},{f(y - L * 0.65)} {f(x + L * 0.7)},{f(y)} Q{f(x)},{f(y + L * 0.65)} "
               f"{f(x - L)},{f(y)} Z", fill=col, stroke=INK, stroke_width=2.5)
        s.path(poly([(x + L * 0.6, y), (x + L * 1.1, y - L * 0.4), (x + L * 1.1, y + L * 0.4)]), fill=col,
               stroke=INK, stroke_width=2.5, stroke_linejoin="round")
        s.circle(x - L * 0.55, y - L * 0.08, 2.6 * k + 0.6, fill=INK)
    for i in range(12):
        x = cx + rnd.uniform(-0.7, 0.7) * R
        y = cy + rnd.uniform(-0.8, 0.4) * R
        r = rnd.uniform(3, 8)
        if math.hypot(x - cx, y - cy) < R - 12:
            s.circle(x, y, r, fill=WHITE, fill_opacity=0.15, stroke=WHITE, stroke_width=2, stroke_opacity=0.7)


def crescent(cx, cy, r, dx, dy, r2):
    """The moon (cx, cy, r) less the disc of radius r2 moved by (dx, dy): a crescent lit on the left."""
    d = math.hypot(dx, dy)
    a = (r * r - r2 * r2 + d * d) / (2 * d)
    h = math.sqrt(max(0.0, r * r - a * a))
    ux, uy = dx / d, dy / d
    px, py = cx + ux * a, cy + uy * a
    p1 = (px - uy * h, py + ux * h)
    p2 = (px + uy * h, py - ux * h)
    return (f"M{f(p1[0])},{f(p1[1])} A{f(r)},{f(r)} 0 1 1 {f(p2[0])},{f(p2[1])} "
            f"A{f(r2)},{f(r2)} 0 1 0 {f(p1[0])},{f(p1[1])} Z")


def night_scene(s, cx, cy, R):
    rnd = __import__("random").Random(13)
    s.circle(cx, cy, R, fill=s.lin([(0, "#1c1a4e"), (0.6, "#3a2f7a"), (1, "#7a5aa8")]))
    mx, my = cx - R * 0.42, cy - R * 0.4
    s.circle(mx, my, R * 0.36, fill=s.rad([(0, "#fff6d8", 0.5), (1, "#fff6d8", 0)]))
    s.path(crescent(mx, my, R * 0.2, R * 0.09, -R * 0.05, R * 0.17),
           fill=s.rad([(0, WHITE), (0.7, "#fff3c8"), (1, "#f0dca0")], 38, 32, 75))
    for i in range(34):
        x = cx + rnd.uniform(-0.9, 0.9) * R
        y = cy + rnd.uniform(-0.9, 0.35) * R
        if math.hypot(x - cx, y - cy) > R - 8 or math.hypot(x - mx, y - my) < R * 0.25:
            continue
        if i % 6 == 0:
            sparkle(s, x, y, rnd.uniform(5, 8), op=0.95)
        else:
            s.circle(x, y, rnd.uniform(1.5, 2.8), fill=WHITE, opacity=rnd.uniform(0.6, 1))
    s.path(disc_region(cx, cy, R, hill(cy + R * 0.45, R * 0.1, R * 0.3, 2.0)), fill="#2a2358")
    s.path(disc_region(cx, cy, R, hill(cy + R * 0.62, R * 0.08, R * 0.35, 0.6)), fill="#1c1740")
    for (wx, wy) in ((0.3, 0.58), (0.36, 0.6), (-0.5, 0.66)):
        s.rect(cx + wx * R, cy + wy * R, 5, 6, 1, fill="#ffd86a", opacity=0.9)


def padlock(s, transform=None):
    """A golden padlock in a 96 x 96 box (moved and scaled by `transform`)."""
    g = {"transform": transform} if transform else {}
    shackle = "M30,50 V36 A18,18 0 0 1 66,36 V50"
    s.path(shackle, fill="none", stroke=INK, stroke_width=17, stroke_linecap="round", **g)
    s.path(shackle, fill="none", stroke=s.lin([(0, WHITE), (1, SILVER[2])]), stroke_width=10, stroke_linecap="round",
           **g)
    body = rrect(16, 44, 64, 46, 12)
    s.path(body, fill=SHADOW, opacity=0.35, transform=(transform + " " if transform else "") + "translate(3,5)")
    s.path(body, fill=s.lin([(0, GOLD[0]), (0.45, GOLD[1]), (1, GOLD[2])]), stroke=INK, stroke_width=4.5, **g)
    s.path(rrect(22, 49, 52, 10, 5), fill=WHITE, opacity=0.4, **g)
    s.circle(48, 63, 7, fill=INK, **g)
    s.path("M48,65 L48,78", stroke=INK, stroke_width=7, stroke_linecap="round", **g)


WORLD_RIM = [("#fff3b0", "#8cc874"), ("#bff4ff", "#2f8fc8"), ("#e0c8ff", "#6a4fb0")]


def make_worlds():
    scenes = (meadow_scene, sea_scene, night_scene)
    for i, scene in enumerate(scenes):
        s = world(3.6, 3.6)
        cx = cy = 144
        s.circle(cx + 5, cy + 8, 138, fill=SHADOW, opacity=0.3)
        s.circle(cx, cy, 138, fill=s.rad([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])], 35, 28, 80), stroke=INK,
                 stroke_width=5)
        s.circle(cx, cy, 128, fill="none", stroke=GOLD[3], stroke_width=3, opacity=0.6)
        scene(s, cx, cy, 120)
        # the glass over the picture, lit from the top left
        s.circle(cx, cy, 120, fill="none", stroke=INK, stroke_width=4)
        s.path(f"M{cx - 100},{cy - 20} A104,104 0 0 1 {cx - 20},{cy - 100}", fill="none", stroke=WHITE,
               stroke_width=8, opacity=0.45, stroke_linecap="round")
        for a in range(0, 360, 30):
            x, y = cx + 133 * math.cos(math.radians(a)), cy + 133 * math.sin(math.radians(a))
            s.circle(x, y, 3.2, fill=lighten(GOLD[0], 0.5) if 120 < a < 300 else GOLD[2], opacity=0.9)
        sparkle(s, 52, 52, 16)
        put(f"world_{i + 1}", s, (3.6, 3.6))

    # world lock: a big golden padlock
    s = world(1.2, 1.2)
    padlock(s)
    put("world_lock", s, (1.2, 1.2))

    # the cover of a locked world: the picture dimmed behind glass, the padlock over it
    s = world(3.6, 3.6)
    s.circle(144, 144, 121, fill="#140f2e", opacity=0.55)
    s.path("M60,110 A92,92 0 0 1 110,60", fill="none", stroke=WHITE, stroke_width=6, opacity=0.25,
           stroke_linecap="round")
    padlock(s, "translate(72,66) scale(1.5)")
    put("world_cover", s, (3.6, 3.6))

    # world titles: ribbons in each world's colours
    looks = [(GREEN, "#ff9ac8"), (BLUE, "#ffe066"), (VIOLET, "#fff3b0")]
    for i, (col, accent) in enumerate(looks):
        s = world(4.0, 1.0)
        ribbon(s, 320, 80, col)
        for x in (24, 296):   # studs on the tails, clear of the name on the band
            s.circle(x, 57, 5.5, fill=accent, stroke=INK, stroke_width=2.5)
            s.circle(x - 1.5, 55.5, 1.8, fill=WHITE, opacity=0.8)
        put(f"world_title_{i + 1}", s, (4.0, 1.0))

    s = world(0.35, 0.35)
    s.circle(15, 15.5, 11.5, fill=SHADOW, opacity=0.3)
    s.circle(14, 14, 11, fill=s.rad([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])], 35, 30, 80), stroke=INK,
             stroke_width=2.5)
    gloss(s, 11, 10, 4, 2, op=0.8)
    put("page_dot_current", s, (0.35, 0.35))
    s = world(0.35, 0.35)
    s.circle(14, 14, 8, fill=WHITE, opacity=0.45, stroke=INK, stroke_width=2, stroke_opacity=0.6)
    put("page_dot_other", s, (0.35, 0.35))


def ribbon(s, w, h, col):
    """A ribbon banner w x h with folded tails; its middle band is left plain for a text label."""
    light, base, dark = col
    tw = w * 0.16
    for sx in (1, -1):
        def X(x):
            return x if sx > 0 else w - x
        pts = [(X(tw + 8), h * 0.3), (X(2), h * 0.3), (X(tw * 0.35), h * 0.59), (X(2), h * 0.88), (X(tw + 8), h * 0.88)]
        s.path(poly(pts), fill=SHADOW, opacity=0.3, transform="translate(2,4)")
        s.path(rounded(pts, 3), fill=s.lin([(0, base), (1, darken(dark, 0.2))]), stroke=INK, stroke_width=3.5,
               stroke_linejoin="round")
        s.path(poly([(X(tw - 8), h * 0.78), (X(tw + 8), h * 0.88), (X(tw + 8), h * 0.78)]), fill=darken(dark, 0.45),
               stroke=INK, stroke_width=2.5, stroke_linejoin="round")
    band = rrect(tw - 8, h * 0.1, w - 2 * (tw - 8), h * 0.68, h * 0.12)
    s.path(band, fill=SHADOW, opacity=0.3, transform="translate(3,5)")
    s.path(band, fill=s.lin([(0, light), (0.4, base), (1, dark)]), stroke=INK, stroke_width=3.5)
    s.path(rrect(tw - 2, h * 0.16, w - 2 * (tw - 2), h * 0.08, h * 0.04), fill=WHITE, opacity=0.35)
    s.path(f"M{f(tw)},{f(h * 0.69)} H{f(w - tw)}", stroke=GOLD[1], stroke_width=2.4, opacity=0.9,
           stroke_dasharray="6 5")


# ---------------------------------------------------------------- backgrounds

def band(fn, x0, x1, bottom, steps=96):
    """Region under the curve y = fn(x) down to `bottom`, from x0 to x1."""
    pts = [(x0 + (x1 - x0) * i / steps, fn(x0 + (x1 - x0) * i / steps)) for i in range(steps + 1)]
    return polyline(pts + [(x1, bottom), (x0, bottom)]) + " Z"


def make_backgrounds():
    import random
    W, H = 480, 800
    # 1: dawn meadow, the sun low on the upper left
    rnd = random.Random(21)
    s = world(6, 10)
    s.rect(0, 0, W, H, fill=s.lin([(0, "#ffd2b0"), (0.35, "#ffe6c8"), (0.7, "#fff2da"), (1, "#f4f0d0")]))
    s.circle(70, 90, 260, fill=s.rad([(0, WHITE, 0.85), (0.3, "#fff3c0", 0.5), (1, "#ffe0b0", 0)]))
    s.circle(70, 90, 46, fill=s.rad([(0, WHITE), (1, "#fff3b8")]), opacity=0.9)
    for (x, y, k) in ((300, 60, 1.2), (420, 170, 0.8), (150, 250, 0.9), (380, 330, 0.7), (90, 420, 0.8)):
        for dx, dy, rr in ((-30, 6, 24), (0, -6, 32), (32, 4, 22), (12, 12, 26)):
            s.circle(x + dx * k, y + dy * k, rr * k, fill="#fff9f0")
        s.circle(x - 8 * k, y - 12 * k, 14 * k, fill=WHITE)
    s.path(band(hill(560, 26, 70, 0.5), 0, W, H), fill="#e0efc0")
    s.path(band(hill(630, 30, 55, 2.2), 0, W, H), fill="#cde6a8")
    s.path(band(hill(710, 20, 80, 4.0), 0, W, H), fill="#b8dc94")
    for i in range(60):
        x, y = rnd.uniform(0, W), rnd.uniform(722, 795)
        col = rnd.choice(("#ffffff", "#ffb0d4", "#ffe27a", "#d8c0ff"))
        s.circle(x, y, rnd.uniform(2, 3.5), fill=col, opacity=0.8)
    put("bg_1", s, (6, 10))

    # 2: deep sea, light falling from the upper left
    rnd = random.Random(22)
    s = world(6, 10)
    s.rect(0, 0, W, H, fill=s.lin([(0, "#5cc0dc"), (0.3, "#3a98c8"), (0.7, "#2468a8"), (1, "#1c4a88")]))
    for x0, w in ((-40, 70), (60, 40), (150, 90), (280, 50), (360, 70)):
        s.path(poly([(x0, -10), (x0 + w, -10), (x0 + w + 320, H), (x0 + 200, H)]), fill=WHITE, opacity=0.07)
    for i in range(26):
        x, y, r = rnd.uniform(10, W - 10), rnd.uniform(40, 760), rnd.uniform(3, 11)
        s.circle(x, y, r, fill=WHITE, fill_opacity=0.1, stroke=WHITE, stroke_width=2, stroke_opacity=0.35)
    s.path(band(hill(730, 16, 60, 1.0), 0, W, H), fill="#2a6a9a")
    s.path(band(hill(760, 12, 50, 3.0), 0, W, H), fill="#3a7aa0")
    for x in (30, 70, 410, 450):
        h = rnd.uniform(80, 140)
        s.path(f"M{x},{H} C{x - 20},{f(H - h * 0.4)} {x + 20},{f(H - h * 0.7)} {x},{f(H - h)}", fill="none",
               stroke="#2f9a8a", stroke_width=9, opacity=0.6, stroke_linecap="round")
    put("bg_2", s, (6, 10))

    # 3: night sky, the moon on the upper left
    rnd = random.Random(23)
    s = world(6, 10)
    s.rect(0, 0, W, H, fill=s.lin([(0, "#1e1c50"), (0.5, "#332a70"), (0.85, "#54408a"), (1, "#6a4f98")]))
    s.circle(84, 96, 150, fill=s.rad([(0, "#fff6d8", 0.35), (1, "#fff6d8", 0)]))
    s.path(crescent(84, 96, 40, 18, -10, 34), fill=s.rad([(0, WHITE), (0.7, "#fff3c8"), (1, "#f0dca0")], 38, 32, 75))
    for i in range(110):
        x, y = rnd.uniform(0, W), rnd.uniform(0, 720) ** 1.0
        if math.hypot(x - 84, y - 96) < 60:
            continue
        if i % 9 == 0:
            sparkle(s, x, y, rnd.uniform(5, 8), op=0.75)
        else:
            s.circle(x, y, rnd.uniform(1.2, 2.4), fill=WHITE, opacity=rnd.uniform(0.35, 0.8))
    s.path(band(hill(700, 24, 70, 1.8), 0, W, H), fill="#2e2660")
    s.path(band(hill(750, 16, 60, 0.4), 0, W, H), fill="#231d4c")
    put("bg_3", s, (6, 10))


# ---------------------------------------------------------------- play screen pieces

def make_play_ui():
    # top bar: a deep violet band with a gold rim along its bottom edge
    s = world(6, 1.4)
    s.path(rrect(-30, -40, 540, 148, 30), fill=SHADOW, opacity=0.3, transform="translate(0,5)")
    s.path(rrect(-30, -40, 540, 148, 30), fill=s.lin([(0, "#5a4fa8"), (0.6, "#3a3080"), (1, "#2b2360")]))
    s.path("M0,107 H480", stroke=GOLD[1], stroke_width=3.5)
    s.path("M0,110.5 H480", stroke=INK, stroke_width=2.5)
    s.path("M0,6 H480", stroke=WHITE, stroke_width=2, opacity=0.2)
    put("top_bar", s, (6, 1.4))

    s = world(1.7, 0.5)
    plate = rrect(2, 2, 132, 36, 18)
    s.path(plate, fill="#140f2e", opacity=0.55, stroke=INK, stroke_width=2.5)
    s.path("M20,37 H116", stroke=WHITE, stroke_width=2, opacity=0.25, stroke_linecap="round")
    put("label_plate", s, (1.7, 0.5))

    # time bar: the frame sits behind the fill; its dark track is exactly the full bar
    # (0.1 x 28.2 = 2.82 by 0.18 units), 0.1 in from the left and right and 0.08 from top and bottom
    s = world(3.02, 0.34)
    s.path(rrect(1.5, 1.5, 238.6, 24.2, 12.1), fill=s.lin([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])]), stroke=INK,
           stroke_width=3)
    s.rect(8, 6.4, 225.6, 14.4, 3, fill="#1a1233", stroke=INK, stroke_width=1.5)
    s.rect(10, 8, 221.6, 3, 1.5, fill=SHADOW, opacity=0.6)
    put("time_bar_frame", s, (3.02, 0.34))

    s = Svg(0.1 * PX, 0.18 * PX, 100, 100, stretch=True)
    s.rect(0, 0, 100, 100, fill=s.lin([(0, "#28c8e8"), (0.5, "#3ad88a"), (1, "#a8ec4a")], 0, 0, 100, 0))
    s.rect(0, 12, 100, 26, fill=WHITE, opacity=0.45)
    s.rect(0, 78, 100, 22, fill="#0a5a3a", opacity=0.3)
    put("time_bar_fill", s, (0.1, 0.18))

    for pressed in (False, True):
        s = world(0.7, 0.7)
        fy, fr = round_button(s, 28, 28, 25, BLUE, pressed)
        for dx in (-6.5, 6.5):
            d = f"M{f(28 + dx)},{f(fy - 8)} V{f(fy + 8)}"
            icon_stroke(s, d, 6, rimw=3.5)
        put("pause_button_pressed" if pressed else "pause_button", s, (0.7, 0.7))


# ---------------------------------------------------------------- board frame, goal and clock (play HUD)

# The board's frame in world units: the board spans x -2.849 .. 2.849 and y -4.263 .. 3.063. At
# 480 x 800 the frame's top band runs up under the top bar (its lower edge is at y 3.6); on taller
# screens the board stands clear of the bar and the band's rounded corners show. The band carries
# the goal line, and the game draws the jewels falling in only once they are behind it.
FRAME_TOP, FRAME_BOTTOM = 3.75, -4.42
BOARD_TOP, BOARD_BOTTOM, BOARD_HALF = 3.063, -4.263, 2.849


def make_board_frame():
    w, h = 6.0, FRAME_TOP - FRAME_BOTTOM
    s = world(w, h)
    W, H = w * PX, h * PX
    ix0, ix1 = (3 - BOARD_HALF) * PX, (3 + BOARD_HALF) * PX
    iy0, iy1 = (FRAME_TOP - BOARD_TOP) * PX, (FRAME_TOP - BOARD_BOTTOM) * PX
    hole = rrect(ix0, iy0, ix1 - ix0, iy1 - iy0, 6)
    outer = (f"M0,14 Q0,0 14,0 H{f(W - 14)} Q{f(W)},0 {f(W)},14 V{f(H - 14)} Q{f(W)},{f(H)} {f(W - 14)},{f(H)} "
             f"H14 Q0,{f(H)} 0,{f(H - 14)} Z")
    s.path(outer + " " + hole, fill=s.lin([(0, "#2b2360"), (0.08, "#3a3080"), (0.5, "#3a3080"), (1, "#2b2360")]),
           fill_rule="evenodd")
    # the gold rim around the board and a light edge along the band's top
    s.path(hole, fill="none", stroke=INK, stroke_width=5)
    s.path(hole, fill="none", stroke=GOLD[1], stroke_width=2.5)
    s.path(rrect(ix0 - 5, iy0 - 5, ix1 - ix0 + 10, iy1 - iy0 + 10, 10), fill="none", stroke=WHITE, stroke_width=1.6,
           opacity=0.15)
    # the band's top edge: the gold rim of the top bar's own lower edge, so the band reads as the
    # board's header wherever it stands
    s.path(f"M14,1.75 H{f(W - 14)}", stroke=GOLD[1], stroke_width=3.5, stroke_linecap="round")
    put("board_frame", s, (w, h))


def make_hud_pieces():
    # the fill of the bar in its last ten seconds, and the classic score bar (same build as the
    # time bar's fill: it stretches cleanly in x)
    for name, stops in (("time_bar_fill_low", [(0, "#ff4f6a"), (0.5, "#ff2e4a"), (1, "#ff7a3a")]),
                        ("score_bar_fill", [(0, "#ffd64a"), (0.5, "#ffad2e"), (1, "#ff7ab8")])):
        s = Svg(0.1 * PX, 0.18 * PX, 100, 100, stretch=True)
        s.rect(0, 0, 100, 100, fill=s.lin(stops, 0, 0, 100, 0))
        s.rect(0, 12, 100, 26, fill=WHITE, opacity=0.45)
        s.rect(0, 78, 100, 22, fill="#5a0a1a", opacity=0.3)
        put(name, s, (0.1, 0.18))

    # the stopwatch at the start of the time bar, and the classic bar's target flag
    s = world(0.42, 0.42)
    c = 17.5
    s.path(rrect(c - 3.5, 1.5, 7, 5, 1.5), fill=GOLD[1], stroke=INK, stroke_width=2)
    s.circle(c + 1, c + 3, 13, fill=SHADOW, opacity=0.35)
    s.circle(c, c + 2, 13, fill=s.rad([(0, WHITE), (0.75, "#eef2fa"), (1, "#c4cce0")], 36, 30, 80), stroke=INK,
             stroke_width=2.6)
    s.path(f"M{f(c)},{f(c + 2)} L{f(c)},{f(c - 6)}", stroke=INK, stroke_width=2.4, stroke_linecap="round")
    s.path(f"M{f(c)},{f(c + 2)} L{f(c + 5)},{f(c + 4)}", stroke="#f04d66", stroke_width=2.2, stroke_linecap="round")
    put("hud_clock", s, (0.42, 0.42))

    s = world(0.42, 0.42)
    s.path("M9,31 V4", stroke=INK, stroke_width=4.5, stroke_linecap="round")
    s.path("M9,31 V4", stroke=SILVER[1], stroke_width=2, stroke_linecap="round")
    flag = "M10,5 C16,2 20,8 30,5 V19 C20,22 16,16 10,19 Z"
    s.path(flag, fill=s.lin([(0, GOLD[0]), (1, GOLD[1])]), stroke=INK, stroke_width=2.4, stroke_linejoin="round")
    put("hud_target", s, (0.42, 0.42))

    # the goal card shown under the level banner at the start: a light card, two lines of dark
    # text with a picture on the left of each (labels and pictures are laid on it by the play)
    s = world(5.2, 1.56)
    card = rrect(4, 4, 404, 114, 22)
    s.path(card, fill=SHADOW, opacity=0.35, transform="translate(3,5)")
    s.path(card, fill=s.lin([(0, "#fffdf6"), (1, "#ece2ff")]), stroke=INK, stroke_width=3.5)
    s.path(rrect(10, 10, 392, 102, 17), fill="none", stroke=WHITE, stroke_width=2, opacity=0.9)
    s.path("M70,62 H380", stroke=VIOLET[1], stroke_width=1.6, opacity=0.35, stroke_dasharray="5 5")
    put("goal_card", s, (5.2, 1.56))

    # a card of a new element, hung under the goal card: the same light card, a gold "new" tab
    # over its picture on the left (the picture, the element's name and two lines of text are laid
    # on it by the play)
    s = world(5.2, 1.22)
    card = rrect(4, 3, 404, 88, 18)
    s.path(card, fill=SHADOW, opacity=0.35, transform="translate(3,5)")
    s.path(card, fill=s.lin([(0, "#fffdf6"), (1, "#f1e9ff")]), stroke=INK, stroke_width=3.5)
    s.path(rrect(10, 9, 392, 76, 14), fill="none", stroke=WHITE, stroke_width=2, opacity=0.9)
    s.circle(48, 47, 37, fill=s.rad([(0, "#fffbe6"), (0.7, GOLD[0]), (1, GOLD[1])], 40, 35, 70), stroke=GOLD[2],
             stroke_width=2.4, opacity=0.9)
    s.path("M94,40 H392", stroke=VIOLET[1], stroke_width=1.6, opacity=0.3, stroke_dasharray="5 5")
    put("element_card", s, (5.2, 1.22))

    # a down arrow for the star's way to the bottom
    s = world(0.3, 0.36)
    d = rounded([(8, 2), (16, 2), (16, 15), (22, 15), (12, 27), (2, 15), (8, 15)], 1.5)
    s.path(d, fill="none", stroke=INK, stroke_width=4, stroke_linejoin="round")
    s.path(d, fill=s.lin([(0, WHITE), (1, GOLD[1])]))
    put("hud_arrow_down", s, (0.3, 0.36))


def panel(s, w, h, head):
    """The big card of the end, pause and catalogue screens. Its pastel header band, for a dark
    title label, is centred 56 px (0.7 units) below the top edge of the sprite."""
    light, base, dark = head
    body = rrect(6, 20, w - 14, h - 28, 36)
    s.path(body, fill=SHADOW, opacity=0.35, transform="translate(4,7)")
    s.path(body, fill=s.lin([(0, "#fffaf0"), (0.6, "#f4ecff"), (1, "#e4d8fa")]), stroke=INK, stroke_width=5)
    s.path(rrect(15, 29, w - 32, h - 46, 28), fill="none", stroke=WHITE, stroke_width=3, opacity=0.9)
    hb = rrect(24, 26, w - 50, 60, 24)
    s.path(hb, fill=SHADOW, opacity=0.25, transform="translate(3,5)")
    s.path(hb, fill=s.lin([(0, lighten(light, 0.55)), (0.6, lighten(light, 0.2)), (1, lighten(base, 0.25))]),
           stroke=INK, stroke_width=4)
    s.path(rrect(40, 32, w - 82, 10, 5), fill=WHITE, opacity=0.6)
    s.path(f"M44,78 H{w - 46}", stroke=dark, stroke_width=2.4, opacity=0.5, stroke_dasharray="7 6")
    for x in (42, w - 44):
        s.circle(x, 56, 6, fill=base, stroke=INK, stroke_width=2.5)


def make_panels():
    s = world(5, 6)
    panel(s, 400, 480, GOLD[:3])
    # the card covers the rays; let them shine on it faintly
    for j in range(12):
        a = math.radians(-90 + j * 30)
        pts = [(200, 170), (200 + 150 * math.cos(a - 0.1), 170 + 150 * math.sin(a - 0.1)),
               (200 + 150 * math.cos(a + 0.1), 170 + 150 * math.sin(a + 0.1))]
        s.path(poly(pts), fill="#ffd24a", opacity=0.12)
    # confetti, kept to the sides and the band of the stars so it never sits under a label
    rnd = __import__("random").Random(31)
    for i in range(24):
        if i < 8:
            x, y = rnd.uniform(40, 360), rnd.uniform(96, 118)
        else:
            x = rnd.choice((rnd.uniform(30, 62), rnd.uniform(338, 368)))
            y = rnd.uniform(100, 440)
        col = JEWELS[i % 7][1]
        ang = rnd.uniform(0, 180)
        s.rect(x, y, 9, 5, 1.5, fill=col, opacity=0.5, transform=f"rotate({f(ang)} {f(x)} {f(y)})")
    put("panel_win", s, (5, 6))

    s = world(5, 6)
    panel(s, 400, 480, RED)
    put("panel_lose", s, (5, 6))

    s = world(5, 6)
    panel(s, 400, 480, BLUE)
    put("panel_pause", s, (5, 6))



# ---------------------------------------------------------------- the more-games panel

# The card is 5.6 x 8.6 units; its list runs between 1.4 units below the top and 1.4 units above the
# bottom. The head and the foot are cut from the same drawing and drawn in front of the list, so
# entries scroll in under them without a seam.
CARD_W, CARD_H, CARD_CUT = 448, 688, 112


def catalogue_card(s):
    panel(s, CARD_W, CARD_H, VIOLET)
    s.path(rrect(26, CARD_CUT - 4, CARD_W - 52, CARD_H - 2 * CARD_CUT + 8, 18), fill="#ddd2f2",
           stroke=INK_SOFT, stroke_width=2.5)
    s.path(rrect(30, CARD_CUT, CARD_W - 60, 8, 4), fill=SHADOW, opacity=0.12)


def make_catalogue():
    s = world(CARD_W / PX, CARD_H / PX)
    catalogue_card(s)
    put("catalogue_panel", s, (CARD_W / PX, CARD_H / PX))
    for name, top in (("catalogue_head", 0), ("catalogue_foot", CARD_H - CARD_CUT)):
        s = world(CARD_W / PX, CARD_CUT / PX)
        s.raw(f'<g transform="translate(0,{-top})">')
        catalogue_card(s)
        s.raw("</g>")
        put(name, s, (CARD_W / PX, CARD_CUT / PX))

    # one game of the list: the icon sits in the well on the left, the title beside it
    s = world(4.7, 1.06)
    e = rrect(3, 3, 368, 76, 20)
    s.path(e, fill=SHADOW, opacity=0.25, transform="translate(2,4)")
    s.path(e, fill=s.lin([(0, WHITE), (1, "#eee6fc")]), stroke=INK, stroke_width=3)
    s.path(rrect(9, 7, 68, 68, 16), fill="#d0c4ec", stroke=INK_SOFT, stroke_width=2)
    s.path("M342,28 L354,41 L342,54", fill="none", stroke=VIOLET[1], stroke_width=6, stroke_linecap="round",
           stroke_linejoin="round")
    put("catalogue_entry", s, (4.7, 1.06))

    # the icon shown until a game's own arrives, and for good when it cannot be had: a plain tile
    # with a game pad, in the panel's quiet lilac
    s = world(1, 1)
    s.path(rrect(3, 3, 74, 74, 18), fill=s.lin([(0, "#ece6fa"), (1, "#c4b6e6")]), stroke=INK_SOFT, stroke_width=2.5)
    pad = rounded([(18, 32), (62, 32), (68, 56), (56, 60), (48, 50), (32, 50), (24, 60), (12, 56)], 7)
    s.path(pad, fill="#9c8cc8", stroke=INK_SOFT, stroke_width=2.5, stroke_linejoin="round")
    s.path("M27,36 V46 M22,41 H32", stroke=WHITE, stroke_width=3.2, stroke_linecap="round")
    for cx, cy in ((51, 38), (57, 44)):
        s.circle(cx, cy, 3.2, fill=WHITE)
    put("catalogue_icon", s, (1, 1))

    # the list's scroll thumb, stretched to its length by the game
    s = Svg(0.08 * PX, 1.0 * PX, 100, 100, stretch=True)
    s.rect(8, 2, 84, 96, 40, fill=VIOLET[1], opacity=0.75)
    put("catalogue_thumb", s, (0.08, 1.0))

    for pressed in (False, True):
        s = world(0.8, 0.8)
        fy, fr = round_button(s, 32, 32, 28, VIOLET, pressed)
        d = f"M{f(32 - 8)},{f(fy - 8)} L{f(32 + 8)},{f(fy + 8)} M{f(32 + 8)},{f(fy - 8)} L{f(32 - 8)},{f(fy + 8)}"
        icon_stroke(s, d, 5.5, rimw=3)
        put("catalogue_close" + ("_pressed" if pressed else ""), s, (0.8, 0.8))


# ---------------------------------------------------------------- buttons and icons

def icon_home(s, cx, cy, k):
    roof = f"M{f(cx - 15 * k)},{f(cy - 1 * k)} L{f(cx)},{f(cy - 15 * k)} L{f(cx + 15 * k)},{f(cy - 1 * k)}"
    house = rounded([(cx - 10 * k, cy - 4 * k), (cx + 10 * k, cy - 4 * k), (cx + 10 * k, cy + 13 * k),
                     (cx - 10 * k, cy + 13 * k)], 2.5 * k)
    icon_fill(s, house, rimw=3)
    icon_stroke(s, roof, 5.5 * k, rimw=3.5)
    s.path(rrect(cx - 3.5 * k, cy + 3 * k, 7 * k, 10 * k, 2 * k), fill=INK)


def icon_restart(s, cx, cy, k):
    """A clockwise circular arrow."""
    r = 11 * k
    d = polyline(arc_points(cx, cy, r, 40, 290, 24))
    a = math.radians(300)
    ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
    tx, ty = -math.sin(a), math.cos(a)          # the way the arrow turns
    nx, ny = math.cos(a), math.sin(a)           # outwards
    L, W = 9 * k, 8 * k
    head = rounded([(ex + tx * L, ey + ty * L), (ex - tx * 3 * k + nx * W, ey - ty * 3 * k + ny * W),
                    (ex - tx * 3 * k - nx * W, ey - ty * 3 * k - ny * W)], 1.5 * k)
    s.path(d, fill="none", stroke=INK, stroke_width=9.5 * k, stroke_linecap="round")
    s.path(head, fill=INK, stroke=INK, stroke_width=6 * k, stroke_linejoin="round")
    s.path(d, fill="none", stroke=WHITE, stroke_width=6 * k, stroke_linecap="round")
    s.path(head, fill=WHITE)


def icon_arrow(s, cx, cy, k, direction=1):
    pts = [(-14, -4), (1, -4), (1, -12), (15, 0), (1, 12), (1, 4), (-14, 4)]
    pts = [(cx + direction * x * k, cy + y * k) for x, y in pts]
    icon_fill(s, rounded(pts, 2.2 * k), rimw=3)


def icon_play(s, cx, cy, k):
    icon_fill(s, rounded([(cx - 8 * k, cy - 13 * k), (cx + 13 * k, cy), (cx - 8 * k, cy + 13 * k)], 3 * k), rimw=3)


def icon_note(s, cx, cy, k, col=WHITE):
    stem = f"M{f(cx + 7 * k)},{f(cy + 7 * k)} V{f(cy - 13 * k)} L{f(cx - 6 * k)},{f(cy - 10 * k)} V{f(cy + 10 * k)}"
    s.path(stem, fill="none", stroke=INK, stroke_width=8 * k, stroke_linejoin="round", stroke_linecap="round")
    for (x, y) in ((cx - 10 * k, cy + 10 * k), (cx + 3 * k, cy + 7 * k)):
        s.ellipse(x, y, 6.5 * k, 5 * k, fill=col, stroke=INK, stroke_width=3 * k,
                  transform=f"rotate(-20 {f(x)} {f(y)})")
    s.path(stem, fill="none", stroke=col, stroke_width=4 * k, stroke_linejoin="round", stroke_linecap="round")


def icon_speaker(s, cx, cy, k, col=WHITE):
    body = rounded([(cx - 14 * k, cy - 5 * k), (cx - 7 * k, cy - 5 * k), (cx + 2 * k, cy - 13 * k),
                    (cx + 2 * k, cy + 13 * k), (cx - 7 * k, cy + 5 * k), (cx - 14 * k, cy + 5 * k)], 2 * k)
    icon_fill(s, body, col=col, rimw=3 * k)


def slash(s, cx, cy, k):
    d = f"M{f(cx - 13 * k)},{f(cy - 13 * k)} L{f(cx + 13 * k)},{f(cy + 13 * k)}"
    s.path(d, stroke=INK, stroke_width=10 * k, stroke_linecap="round")
    s.path(d, stroke="#ff4a5a", stroke_width=5.5 * k, stroke_linecap="round")


def make_buttons():
    looks = {"btn_menu": (VIOLET, icon_home), "btn_restart": (ORANGE, icon_restart),
             "btn_next": (GREEN, icon_arrow), "btn_resume": (GREEN, icon_play)}
    for name, (col, icon) in looks.items():
        for pressed in (False, True):
            s = world(1.0, 1.0)
            fy, fr = round_button(s, 40, 40, 36, col, pressed)
            icon(s, 40, fy, 1.25)
            put(name + ("_pressed" if pressed else ""), s, (1.0, 1.0))

    s = world(1.0, 1.0)
    gold_star(s, 40, 43, 37, rimw=3.5)
    put("gold_star", s, (1.0, 1.0))
    s = world(1.0, 1.0)
    d = star_path(40, 43, 37, 0.5)
    s.path(d, fill="#140f2e", opacity=0.45, stroke=INK, stroke_width=3.5, stroke_opacity=0.7,
           stroke_linejoin="round")
    s.path(d, fill="none", stroke=WHITE, stroke_width=2, opacity=0.35, transform=about(40, 43, 0.82, 1, 1.5))
    put("star_slot", s, (1.0, 1.0))

    for name, col in (("btn_arcade", GREEN), ("btn_classic", ORANGE)):
        for held in (False, True):
            s = world(3.4, 1.0)
            fy, fh = pill(s, 4, 4, 262, 70, col, held)
            for x in (36, 234):
                sparkle(s, x, fy + fh * 0.5, 9, op=0.8 if not held else 0.45)
            put(name + ("_held" if held else ""), s, (3.4, 1.0))

    def small(name, col, draw, off=False):
        s = world(0.9, 0.9)
        fy, fr = round_button(s, 36, 36, 32, GREY if off else col)
        draw(s, 36, fy)
        if off:
            slash(s, 36, fy, 1.0)
        put(name, s, (0.9, 0.9))

    def music(s, x, y):
        icon_note(s, x, y, 1.05)

    def sound(s, x, y, waves=True):
        icon_speaker(s, x - 3, y, 1.0)
        if waves:
            for r in (7, 13):
                d = polyline(arc_points(x + 1, y, r, -45, 45, 8))
                icon_stroke(s, d, 3.5, rimw=3)

    small("btn_music_on", BLUE, music)
    small("btn_music_off", BLUE, music, off=True)
    small("btn_sound_on", BLUE, sound)
    small("btn_sound_off", BLUE, lambda s, x, y: sound(s, x, y, False), off=True)

    def more(s, x, y):
        for dx in (-7, 7):
            for dy in (-7, 7):
                icon_fill(s, rrect(x + dx - 5.5, y + dy - 5.5, 11, 11, 3), rimw=2.5)

    def rate(s, x, y):
        d = star_path(x, y + 1, 15, 0.5)
        s.path(d, fill="none", stroke=INK, stroke_width=6, stroke_linejoin="round")
        s.path(d, fill=s.lin([(0, GOLD[0]), (1, GOLD[1])]))
    small("btn_more", VIOLET, more)
    small("btn_rate", ORANGE, rate)

    s = world(0.9, 0.9)
    fy, fr = round_button(s, 36, 36, 32, BLUE)
    icon_arrow(s, 36, fy, 1.0, direction=-1)
    put("btn_back", s, (0.9, 0.9))

    # the slide-out bar's end: a tab a little taller than the bar that caps its stretched end, with
    # a grip of three ridges, the handle the bar is drawn out by
    s = world(0.6, 1.1)
    sp = rrect(4, 3, 38, 80, 15)
    s.path(sp, fill=SHADOW, opacity=0.3, transform="translate(2,3)")
    s.path(sp, fill=s.lin([(0, "#7a6fd0"), (1, "#3a3080")]), stroke=INK, stroke_width=3.5)
    s.path(rrect(9, 8, 28, 70, 10), fill="none", stroke=WHITE, stroke_width=2, opacity=0.3)
    for x in (16, 23, 30):
        s.rect(x - 1.5, 30, 3, 26, rx=1.5, fill=INK, opacity=0.7)
        s.rect(x + 1.5, 30, 1.5, 26, rx=0.75, fill=WHITE, opacity=0.35)
    put("slide_panel", s, (0.6, 1.1))

    # stretched sideways by the game (up to 20 times): everything in it runs horizontally
    s = Svg(0.3 * PX, 1.0 * PX, 100, 100, stretch=True)
    s.rect(0, 4, 100, 92, fill=s.lin([(0, "#6a5fc0"), (1, "#3a3080")]), opacity=0.9)
    s.rect(0, 4, 100, 4, fill=INK)
    s.rect(0, 92, 100, 4, fill=INK)
    s.rect(0, 10, 100, 3, fill=WHITE, opacity=0.3)
    put("slide_bar", s, (0.3, 1.0))

    # level buttons: the number is a label on the upper face, the stars sit on the lower edge
    for locked in (False, True):
        s = world(1.0, 1.0)
        col = GREY if locked else BLUE
        b = rrect(5, 4, 68, 68, 18)
        s.path(b, fill=SHADOW, opacity=0.3, transform="translate(3,5)")
        s.path(rrect(5, 8, 68, 68, 18), fill=darken(col[2], 0.25), stroke=INK, stroke_width=3)
        s.path(b, fill=s.lin([(0, col[0]), (0.45, col[1]), (1, col[2])]), stroke=INK, stroke_width=3)
        s.path(rrect(9, 8, 60, 60, 14), fill="none", stroke=WHITE, stroke_width=2, opacity=0.3)
        s.path(rrect(13, 9, 52, 14, 7), fill=WHITE, opacity=0.35)
        if locked:
            # a small padlock hung on the lower right corner, clear of the (dimmed) number
            sh = "M57,62 V57 A6,6 0 0 1 69,57 V62"
            s.path(sh, fill="none", stroke=INK, stroke_width=7.5, stroke_linecap="round")
            s.path(sh, fill="none", stroke=SILVER[1], stroke_width=3.5, stroke_linecap="round")
            body = rrect(53, 60, 20, 16, 4)
            s.path(body, fill=SHADOW, opacity=0.35, transform="translate(1.5,2.5)")
            s.path(body, fill=s.lin([(0, GOLD[0]), (1, GOLD[2])]), stroke=INK, stroke_width=2.6)
            s.circle(63, 67, 2.3, fill=INK)
            s.path("M63,68 V72", stroke=INK, stroke_width=2.4, stroke_linecap="round")
        put("level_button_locked" if locked else "level_button", s, (1.0, 1.0))

    for n in range(4):
        s = world(0.9, 0.3)
        for i, (x, y, r) in enumerate(((13, 13.5, 10), (36, 11.5, 11.5), (59, 13.5, 10))):
            if i < n:
                gold_star(s, x, y, r, rimw=2, shadow=False)
            else:
                d = star_path(x, y, r, 0.5)
                s.path(d, fill="#140f2e", opacity=0.45, stroke=INK, stroke_width=2, stroke_opacity=0.7,
                       stroke_linejoin="round")
        put(f"stars_{n}", s, (0.9, 0.3))


# ---------------------------------------------------------------- logo, splash, icon

def lodestar(s, cx, cy, r, halo=1.5):
    """The emblem: an eight-pointed compass star of gold around a blue gem; its glow and rays
    reach `halo` times the star's radius."""
    s.circle(cx, cy, r * halo, fill=s.rad([(0, "#fff3b0", 0.8), (0.45, "#ffd24a", 0.3), (1, "#ffb02e", 0)]))
    for j in range(16):
        a = math.radians(-90 + j * 22.5 + 11.25)
        ln = r * halo * (0.97 if j % 2 else 0.8)
        w = 0.05
        s.path(poly([(cx, cy), (cx + ln * math.cos(a - w), cy + ln * math.sin(a - w)),
                     (cx + ln * math.cos(a + w), cy + ln * math.sin(a + w))]), fill=WHITE, opacity=0.35)
    for layer, (rr, rin, rot, rim) in enumerate(((0.66, 0.36, -45, INK), (1.0, 0.36, -90, INK))):
        pts = star_points(4, cx, cy, r * rr, r * rin, rot)
        d = rounded(pts, r * 0.03)
        if layer == 1:
            drop_shadow(s, d, r * 0.05, r * 0.08, 0.3)
        s.path(d, fill=s.rad([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])], 38, 30, 75) if layer else
               s.lin([(0, SILVER[0]), (1, SILVER[2])]), stroke=rim, stroke_width=max(2.5, r * 0.05),
               stroke_linejoin="round")
        for i in range(0, 8, 2):
            tip = pts[i]
            for side in (pts[i - 1], pts[(i + 1) % 8]):
                ex, ey = (tip[0] + side[0]) / 2 - cx, (tip[1] + side[1]) / 2 - cy
                facing = (-ex - ey) / (math.hypot(ex, ey) or 1)
                dd = f"M{f(cx)},{f(cy)} L{f(tip[0])},{f(tip[1])} L{f(side[0])},{f(side[1])} Z"
                if facing > 0.1:
                    s.path(dd, fill=WHITE, opacity=0.35 * facing)
                elif facing < -0.1:
                    s.path(dd, fill=GOLD[3] if layer else SILVER[3], opacity=0.3 * -facing)
    gem = rounded(regular(8, cx, cy, r * 0.24, rot=-90 + 22.5), r * 0.02)
    s.path(gem, fill=s.rad([(0, "#d0e8ff"), (0.45, "#2f7df2"), (1, "#0c2766")], 35, 30, 80), stroke=INK,
           stroke_width=max(2, r * 0.04))
    gloss(s, cx - r * 0.07, cy - r * 0.09, r * 0.09, r * 0.045, op=0.8)
    sparkle(s, cx - r * 0.55, cy - r * 0.55, r * 0.2)


def make_logo_splash_icon():
    s = world(5, 2)
    lodestar(s, 200, 60, 58, halo=1.02)
    rb = rrect(30, 98, 340, 58, 29)
    s.path(rb, fill=SHADOW, opacity=0.35, transform="translate(3,5)")
    s.path(rb, fill=s.lin([(0, "#6a8cff"), (0.45, "#3a50c8"), (1, "#26308a")]), stroke=INK, stroke_width=4)
    s.path(rrect(48, 104, 304, 12, 6), fill=WHITE, opacity=0.3)
    s.path(rrect(36, 104, 328, 46, 23), fill="none", stroke=GOLD[1], stroke_width=2.5, opacity=0.9)
    for (x, y, r) in ((70, 44, 10), (330, 30, 12), (290, 80, 7), (112, 78, 7)):
        sparkle(s, x, y, r)
    put("logo", s, (5, 2))

    s = world(4, 4)
    s.circle(160, 160, 158, fill=s.rad([(0, "#fff3b0", 0.5), (0.6, "#ffd24a", 0.15), (1, "#ffb02e", 0)]))
    s.circle(165, 167, 128, fill=SHADOW, opacity=0.35)
    s.circle(160, 160, 128, fill=s.rad([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])], 35, 28, 80), stroke=INK,
             stroke_width=5)
    s.circle(160, 160, 114, fill=s.rad([(0, "#4a4aa8"), (0.6, "#2a2468"), (1, "#16123a")], 38, 32, 75), stroke=INK,
             stroke_width=4)
    rnd = __import__("random").Random(41)
    for i in range(30):
        a, rr = rnd.uniform(0, 2 * math.pi), rnd.uniform(30, 104)
        s.circle(160 + rr * math.cos(a), 160 + rr * math.sin(a), rnd.uniform(1.2, 2.4), fill=WHITE,
                 opacity=rnd.uniform(0.4, 0.9))
    lodestar(s, 160, 160, 78)
    for j in range(7):
        a = math.radians(-90 + j * 360 / 7 + 26)
        x, y = 160 + 121 * math.cos(a), 160 + 121 * math.sin(a)
        s.circle(x, y, 9, fill=s.rad([(0, JEWELS[j][0]), (0.6, JEWELS[j][1]), (1, JEWELS[j][2])], 35, 30, 80),
                 stroke=INK, stroke_width=2.5)
    s.path("M52,112 A118,118 0 0 1 112,52", fill="none", stroke=WHITE, stroke_width=7, opacity=0.5,
           stroke_linecap="round")
    put("splash_logo", s, (4, 4))

    s = world(1, 1)
    s.rect(0, 0, 80, 80, fill=WHITE)
    put("fade", s, (1, 1))

    s = world(1, 1)
    s.path(rrect(2, 2, 76, 76, 18), fill=s.lin([(0, "#4a50c0"), (0.5, "#2c2878"), (1, "#1a1448")], 0, 0, 60, 100),
           stroke=INK, stroke_width=2.5)
    s.path(rrect(5, 5, 70, 70, 15), fill="none", stroke=WHITE, stroke_width=1.6, opacity=0.25)
    lodestar(s, 40, 41, 29, halo=1.22)
    put("app_icon", s, (1, 1))


# ---------------------------------------------------------------- home menu pieces

def make_menu_pieces():
    # the emblem at the start of the home menu's slide-out bar: a round plate with the lodestar
    s = world(0.9, 0.9)
    s.circle(38, 40, 33, fill=SHADOW, opacity=0.3)
    s.circle(36, 36, 33, fill=s.rad([(0, "#4a50c0"), (0.6, "#2c2878"), (1, "#1a1448")], 38, 32, 75), stroke=INK,
             stroke_width=3)
    s.circle(36, 36, 28, fill="none", stroke=GOLD[1], stroke_width=2, opacity=0.8)
    lodestar(s, 36, 36, 22, halo=1.15)
    put("menu_emblem", s, (0.9, 0.9))

    # the band behind the two big buttons; drawn for stretching in x (the scene widens it several
    # times): it fades out at both ends and runs horizontally, so stretching shows no corners
    s = Svg(1.0 * PX, 2.9 * PX, 100, 232, stretch=True)
    ends = [(0, "#140f2e", 0), (0.18, "#140f2e", 1), (0.82, "#140f2e", 1), (1, "#140f2e", 0)]
    gold = [(0, GOLD[1], 0), (0.2, GOLD[1], 1), (0.8, GOLD[1], 1), (1, GOLD[1], 0)]
    s.rect(0, 8, 100, 216, fill=s.lin(ends, 0, 0, 100, 0), opacity=0.45)
    s.rect(0, 8, 100, 4, fill=s.lin(gold, 0, 0, 100, 0), opacity=0.85)
    s.rect(0, 220, 100, 4, fill=s.lin(gold, 0, 0, 100, 0), opacity=0.85)
    s.rect(0, 16, 100, 3, fill=s.lin([(0, WHITE, 0), (0.5, WHITE, 1), (1, WHITE, 0)], 0, 0, 100, 0), opacity=0.25)
    put("menu_card", s, (1.0, 2.9))


def make_notice_plate():
    # the plate of the short line that says what a tap did (or why it did nothing): a dark,
    # see-through pill that reads over any background
    s = world(5.4, 0.62)
    plate = rrect(3, 3, 426, 43.6, 21.8)
    s.path(plate, fill=SHADOW, opacity=0.3, transform="translate(2,3)")
    s.path(plate, fill="#140f2e", opacity=0.82, stroke=INK, stroke_width=2.5)
    s.path(rrect(7, 7, 418, 35.6, 17.8), fill="none", stroke=GOLD[1], stroke_width=1.6, opacity=0.6)
    put("notice_plate", s, (5.4, 0.62))


def thin_strokes():
    """Strokes narrower than 1.5 px at 1x (they would vanish on the reference screen)."""
    import re
    found = []
    for name in sorted(SPRITES):
        with open(os.path.join(OUT, f"{name}.svg")) as fh:
            text = fh.read()
        w = float(re.search(r'width="([\d.]+)"', text).group(1))
        h = float(re.search(r'height="([\d.]+)"', text).group(1))
        vb = [float(v) for v in re.search(r'viewBox="([^"]+)"', text).group(1).split()]
        k = min(w / vb[2], h / vb[3])
        for el in re.findall(r"<(?:path|circle|rect|ellipse)[^>]*>", text):
            sw = re.search(r'stroke-width="([\d.]+)"', el)
            if not sw:
                continue
            for m in re.finditer(r"scale\(([\d.]+)\)", el):
                k_el = float(m.group(1))
                k *= k_el
            if float(sw.group(1)) * k < 1.5 - 1e-6:
                found.append(f"{name}: {float(sw.group(1)) * k:.2f} px")
            k = min(w / vb[2], h / vb[3])
    return found


# ---------------------------------------------------------------- keys and gamepads

# What shows while the player is on the keys or a gamepad, cool white and teal so it never reads as
# the gold selection: the board's cursor, four brackets around a cell, and the focus ring of the
# menus' buttons, drawn round any button from four corners and four stretched edges.
FOCUS_R = 0.2        # the ring's corner radius, world units
FOCUS_BOX = 0.28     # the side of a corner piece: the radius and room for the strokes


FOCUS_STROKES = ((INK, 12, 0.6), (TEAL[1], 8.5, 1), (TEAL[0], 6, 1), (WHITE, 2.6, 1))


def focus_strokes(s, d, cap="round"):
    for col, w, op in FOCUS_STROKES:
        s.path(d, fill="none", stroke=col, stroke_width=w, opacity=op, stroke_linecap=cap)


def make_focus_pieces():
    s = Svg(1.1 * STEP, 1.1 * STEP, 100, 100)
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        t = f"translate({50 - 44 * sx},{50 - 44 * sy}) scale({sx},{sy})"
        s.path("M0,26 V6 A6,6 0 0 1 6,0 H26", fill="none", stroke=INK, stroke_width=11, opacity=0.55,
               stroke_linecap="round", transform=t)
        s.path("M0,26 V6 A6,6 0 0 1 6,0 H26", fill="none", stroke=TEAL[0], stroke_width=7.5,
               stroke_linecap="round", transform=t)
        s.path("M0,26 V6 A6,6 0 0 1 6,0 H26", fill="none", stroke=WHITE, stroke_width=3.5,
               stroke_linecap="round", transform=t)
    put("board_cursor", s, (1.1, 1.1))

    # The corner piece: a quarter of the ring, its centre FOCUS_R in from the piece's inner corner.
    box = FOCUS_BOX * PX
    r = FOCUS_R * PX
    s = Svg(box, box)
    focus_strokes(s, f"M{f(box - r)},{f(box)} A{f(r)},{f(r)} 0 0 1 {f(box)},{f(box - r)}", cap="butt")
    put("focus_corner", s, (FOCUS_BOX, FOCUS_BOX))
    # The edge piece: one unit of the ring's straight side, at the height the corner's arc ends.
    s = Svg(PX, box, stretch=True)
    focus_strokes(s, f"M0,{f(box - r)} H{f(PX)}", cap="butt")
    put("focus_edge", s, (1.0, FOCUS_BOX))


def main():
    os.makedirs(OUT, exist_ok=True)
    for fn in sorted(os.listdir(OUT)):
        if fn.endswith(".svg"):
            os.remove(os.path.join(OUT, fn))
    make_jewels()
    make_cells()
    make_lock_ice_select()
    make_jewel_effects()
    make_free_effects()
    make_score_pops()
    make_stars_and_sign()
    make_digits()
    make_worlds()
    make_backgrounds()
    make_play_ui()
    make_board_frame()
    make_hud_pieces()
    make_panels()
    make_catalogue()
    make_buttons()
    make_logo_splash_icon()
    make_menu_pieces()
    make_notice_plate()
    make_focus_pieces()
    with open(os.path.join(OUT, "manifest.json"), "w") as fh:   # one sprite a line
        rows = [f'  {json.dumps(n)}: {json.dumps(SPRITES[n], separators=(", ", ": "))}' for n in sorted(SPRITES)]
        fh.write('{\n "sprites": {\n' + ",\n".join(rows) + "\n }\n}\n")
    print(f"{len(SPRITES)} sprites written to {OUT}")
    for warning in thin_strokes():
        print("thin stroke:", warning)


if __name__ == "__main__":
    main()
