#!/usr/bin/env python3
"""Prints the jobs for svgrender: "W H IN.svg OUT.png GROUP" for every sprite of the manifest,
W x H being the sprite's width and height attributes (its 1x size) times the density.
svgrender reads the first four fields; GROUP (the size class) lays out the contact sheet."""
import json
import os
import re
import sys

sprites_dir, density, out_dir = sys.argv[1], float(sys.argv[2]), sys.argv[3]
with open(os.path.join(sprites_dir, "manifest.json")) as fh:
    manifest = json.load(fh)["sprites"]
def natural(name):
    return [int(p) if p.isdigit() else p for p in re.split(r"(\d+)", name)]


for name in sorted(manifest, key=natural):
    path = os.path.join(sprites_dir, manifest[name]["file"])
    with open(path) as fh:
        head = fh.read(400)
    w = float(re.search(r'\bwidth="([0-9.]+)"', head).group(1))
    h = float(re.search(r'\bheight="([0-9.]+)"', head).group(1))
    big = max(w, h)
    group = ("a" if big <= 66 else "b" if big <= 130 else "c" if w >= 2.5 * h else "d" if big <= 300
             else "e")
    print(max(1, round(w * density)), max(1, round(h * density)), path,
          os.path.join(out_dir, name + ".png"), group)
