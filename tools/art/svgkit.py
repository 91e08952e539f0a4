"""Small helpers for writing the game's SVG sprites.

Everything here stays inside what the game's rasteriser draws: paths and basic shapes, strokes,
opacity attributes, transforms, dash arrays and linear/radial gradients written in % (relative to
the shape's box). Colours are always #rrggbb; transparency goes into the opacity attributes.
Gradients are written before the shapes that use them.
"""
import math


def f(v):
    """A number written short: at most two decimals, no trailing zeros."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def hex2rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def rgb2hex(rgb):
    return "#" + "".join(f"{max(0, min(255, round(v))):02x}" for v in rgb)


def mix(a, b, t):
    """Colour a moved towards b by t (0..1)."""
    ra, rb = hex2rgb(a), hex2rgb(b)
    return rgb2hex([x + (y - x) * t for x, y in zip(ra, rb)])


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#000000", t)


class Svg:
    """One SVG document. `w`, `h` are its size in pixels at 1x (the size it is drawn on the
    reference screen); `vw`, `vh` the drawing units of the viewBox. With stretch=True the drawing
    is stretched to the box (for sprites whose parent scales them back to square)."""

    def __init__(self, w, h, vw=None, vh=None, stretch=False):
        self.w, self.h = w, h
        self.vw = vw if vw is not None else w
        self.vh = vh if vh is not None else h
        self.stretch = stretch
        self.defs = []
        self.body = []
        self.n = 0

    def _id(self):
        self.n += 1
        return f"g{self.n}"

    @staticmethod
    def _stops(stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = s[2] if len(s) > 2 else 1
            extra = "" if op == 1 else f' stop-opacity="{f(op)}"'
            out.append(f'<stop offset="{f(off)}" stop-color="{col}"{extra}/>')
        return "".join(out)

    def lin(self, stops, x1=0, y1=0, x2=0, y2=100, user=False):
        """Linear gradient; coordinates in % of the shape's box (or user units with user=True)."""
        gid = self._id()
        if user:
            co = f'x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" gradientUnits="userSpaceOnUse"'
        else:
            co = f'x1="{f(x1)}%" y1="{f(y1)}%" x2="{f(x2)}%" y2="{f(y2)}%"'
        self.defs.append(f'<linearGradient id="{gid}" {co}>{self._stops(stops)}</linearGradient>')
        return f"url(#{gid})"

    def rad(self, stops, cx=50, cy=50, r=50, user=False):
        """Radial gradient; centre and radius in % of the shape's box (or user units)."""
        gid = self._id()
        if user:
            co = f'cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" gradientUnits="userSpaceOnUse"'
        else:
            co = f'cx="{f(cx)}%" cy="{f(cy)}%" r="{f(r)}%"'
        self.defs.append(f'<radialGradient id="{gid}" {co}>{self._stops(stops)}</radialGradient>')
        return f"url(#{gid})"

    def add(self, tag, **attrs):
        self.body.append(element(tag, **attrs))

    def raw(self, text):
        self.body.append(text)

    def path(self, d, **attrs):
        self.add("path", d=d, **attrs)

    def circle(self, cx, cy, r, **attrs):
        self.add("circle", cx=cx, cy=cy, r=r, **attrs)

    def ellipse(self, cx, cy, rx, ry, **attrs):
        self.add("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, **attrs)

    def rect(self, x, y, w, h, rx=0, **attrs):
        if rx:
            attrs["rx"] = rx
        self.add("rect", x=x, y=y, width=w, height=h, **attrs)

    def text(self):
        par = ' preserveAspectRatio="none"' if self.stretch else ""
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{f(self.w)}" height="{f(self.h)}" '
                f'viewBox="0 0 {f(self.vw)} {f(self.vh)}"{par}>\n'
                + (f"<defs>{''.join(self.defs)}</defs>\n" if self.defs else "")
                + "\n".join(self.body) + "\n</svg>\n")


def element(tag, **attrs):
    parts = []
    for k, v in attrs.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        parts.append(f'{k}="{f(v) if isinstance(v, (int, float)) else v}"')
    return f"<{tag} {' '.join(parts)}/>"


# ---------------------------------------------------------------- geometry

def regular(n, cx, cy, r, rot=-90, sx=1.0, sy=1.0):
    """Vertices of a regular polygon; rot is the angle of the first vertex in degrees
    (-90 = straight up, SVG y grows downwards)."""
    return [(cx + sx * r * math.cos(math.radians(rot + 360 * i / n)),
             cy + sy * r * math.sin(math.radians(rot + 360 * i / n))) for i in range(n)]


def star_points(n, cx, cy, r_out, r_in, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def scale_points(pts, cx, cy, k, dx=0.0, dy=0.0):
    return [(cx + (x - cx) * k + dx, cy + (y - cy) * k + dy) for x, y in pts]


def poly(pts):
    return "M" + " L".join(f"{f(x)},{f(y)}" for x, y in pts) + " Z"


def rounded(pts, r):
    """Closed polygon with its corners rounded by quadratic curves of about radius r."""
    n = len(pts)
    segs = []
    for i in range(n):
        px, py = pts[i - 1]
        vx, vy = pts[i]
        nx, ny = pts[(i + 1) % n]
        d1 = math.hypot(px - vx, py - vy)
        d2 = math.hypot(nx - vx, ny - vy)
        k1 = min(r / d1, 0.5) if d1 else 0
        k2 = min(r / d2, 0.5) if d2 else 0
        a = (vx + (px - vx) * k1, vy + (py - vy) * k1)
        b = (vx + (nx - vx) * k2, vy + (ny - vy) * k2)
        segs.append((a, (vx, vy), b))
    d = f"M{f(segs[0][0][0])},{f(segs[0][0][1])}"
    for i, (a, v, b) in enumerate(segs):
        if i:
            d += f" L{f(a[0])},{f(a[1])}"
        d += f" Q{f(v[0])},{f(v[1])} {f(b[0])},{f(b[1])}"
    return d + " Z"


def rrect(x, y, w, h, r):
    """Rounded rectangle as a path (so it can be transformed and reused like any path)."""
    r = min(r, w / 2, h / 2)
    return (f"M{f(x + r)},{f(y)} H{f(x + w - r)} A{f(r)},{f(r)} 0 0 1 {f(x + w)},{f(y + r)} "
            f"V{f(y + h - r)} A{f(r)},{f(r)} 0 0 1 {f(x + w - r)},{f(y + h)} H{f(x + r)} "
            f"A{f(r)},{f(r)} 0 0 1 {f(x)},{f(y + h - r)} V{f(y + r)} A{f(r)},{f(r)} 0 0 1 {f(x + r)},{f(y)} Z")


def circle_path(cx, cy, r):
    return (f"M{f(cx - r)},{f(cy)} A{f(r)},{f(r)} 0 1 1 {f(cx + r)},{f(cy)} "
            f"A{f(r)},{f(r)} 0 1 1 {f(cx - r)},{f(cy)} Z")


def about(cx, cy, k, dx=0.0, dy=0.0):
    """Transform that scales by k about (cx, cy), then moves by (dx, dy)."""
    return f"translate({f(cx + dx)},{f(cy + dy)}) scale({f(k)}) translate({f(-cx)},{f(-cy)})"


def arc_points(cx, cy, r, a0, a1, steps):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def polyline(pts):
    return "M" + " L".join(f"{f(x)},{f(y)}" for x, y in pts)
