#!/usr/bin/env python3
"""Serves a small games catalogue on the loopback address, to try the more-games panel with.

    python3 tools/catalogue/demo_catalogue.py [PORT]      (default 8765)
    lodestar --catalogue http://127.0.0.1:8765/catalogue.json

The catalogue and its icons (PNG, drawn here) are written to build/catalogue-demo/ and served from
there until the script is stopped. The games are made up; their addresses lead nowhere.
"""
import http.server
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "build", "catalogue-demo")

GAMES = [
    ("Star Garden", (236, 72, 96), "star"),
    ("Deep Dive", (48, 140, 230), "ring"),
    ("Moon Rush", (250, 196, 50), "moon"),
    ("Cafe Lune", (70, 190, 110), "ring"),
    ("Pebble Path", (150, 90, 230), "star"),
    ("Kite Country", (255, 130, 50), "moon"),
    ("Lantern Bay", (40, 190, 190), "star"),
]


def png(width, height, pixel):
    """A PNG of RGBA pixels given by pixel(x, y)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def icon(colour, shape, size=96):
    """A rounded tile in the game's colour with a light shape on it."""
    r0 = size * 0.2
    c = (size - 1) / 2

    def inside_tile(x, y):
        dx, dy = max(abs(x - c) - (c - r0), 0), max(abs(y - c) - (c - r0), 0)
        return dx * dx + dy * dy <= r0 * r0

    def on_shape(x, y):
        dx, dy = (x - c) / c, (y - c) / c
        d = math.hypot(dx, dy)
        if shape == "ring":
            return 0.32 < d < 0.55
        if shape == "moon":
            return d < 0.55 and math.hypot(dx - 0.22, dy + 0.15) > 0.45
        a = math.atan2(dy, dx) + math.pi / 2
        return d < 0.3 + 0.28 * (0.5 + 0.5 * math.cos(5 * a))

    def pixel(x, y):
        if not inside_tile(x, y):
            return (0, 0, 0, 0)
        shade = 1.15 - 0.35 * y / size
        if on_shape(x, y):
            return (255, 250, 235, 255)
        return tuple(min(255, int(v * shade)) for v in colour) + (255,)
    return png(size, size, pixel)


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 8765
    os.makedirs(OUT, exist_ok=True)
    base = f"http://127.0.0.1:{port}"
    datas = []
    for i, (title, colour, shape) in enumerate(GAMES, start=1):
        with open(os.path.join(OUT, f"icon{i}.png"), "wb") as fh:
            fh.write(icon(colour, shape))
        datas.append({"id": i, "title": title, "url": f"https://games.example/{i}",
                      "icon": f"{base}/icon{i}.png"})
    with open(os.path.join(OUT, "catalogue.json"), "w") as fh:
        json.dump({"datas": datas}, fh, indent=1)

    handler = lambda *a, **k: http.server.SimpleHTTPRequestHandler(*a, directory=OUT, **k)  # noqa: E731
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    print(f"catalogue at {base}/catalogue.json (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
