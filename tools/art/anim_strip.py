#!/usr/bin/env python3
"""Renders every clip of Resources/Animations/animations.json as a strip of frames, evaluating
the tracks the way the game does (keys interpolated linearly or by smoothstep, looping clips
wrapped, sprite switches applied for good) on a sprite the clip is meant for.

    python3 tools/art/anim_strip.py [density] [OUT_DIR]

Writes OUT_DIR/<clip>.png for each clip and OUT_DIR/all.png with all of them, names on the left.
Needs cc with the SDL2 + SDL2_image dev files and ImageMagick; python3 without extra packages.
"""
import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
SPRITES = os.path.join(ROOT, "Resources", "Sprites")
STEP_PX = 65.0
CELL_UNIT_PX = 1.98 * STEP_PX   # a cell's own unit (its scale is 1.98 x 1.945)

# which sprite shows a clip, and how many 1x pixels one unit of the animated object's parent is
SUBJECT = {
    "jewel_nudge_up": ("jewel_2", STEP_PX), "jewel_nudge_down": ("jewel_2", STEP_PX),
    "jewel_nudge_left": ("jewel_2", STEP_PX), "jewel_nudge_right": ("jewel_2", STEP_PX),
    "jewel_rest": ("jewel_2", STEP_PX), "jewel_hint": ("jewel_4", STEP_PX), "jewel_land": ("jewel_1", STEP_PX),
    **{f"jewel_break_{t}": (f"jewel_{t}", STEP_PX) for t in range(7)},
    "jewel_break_9": ("colorbomb", STEP_PX),
    "redtoblue": ("cell_layer_3", CELL_UNIT_PX), "bluetogray": ("cell_layer_2", CELL_UNIT_PX),
    "graytotranf": ("cell_layer_1", CELL_UNIT_PX), "effect_break": ("lock", CELL_UNIT_PX),
    "star_sparkle": ("star_jewel", STEP_PX), "star_spin": ("star_flying", 80.0),
    "score_rise": ("score_6", 80.0), "banner_show": ("level_banner", 80.0),
    "button_press": ("level_button", 80.0), "effect_flash": ("explosion", 80.0),
    "nomove_show": ("nomove_sign", 80.0), "select_pulse": ("select_marker", CELL_UNIT_PX),
}
FRAMES = 9


def sample(keys, t, smooth):
    if not keys:
        return None
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t <= t1:
            u = (t - t0) / (t1 - t0) if t1 > t0 else 1.0
            if smooth:
                u = u * u * (3 - 2 * u)
            return v0 + (v1 - v0) * u
    return keys[-1][1]


def pose(clip, t):
    u = math.fmod(t, clip["duration"]) if clip.get("loop") and clip["duration"] > 0 else t
    smooth = clip.get("ease") == "smooth"
    p = {"x": 0.0, "y": 0.0, "sx": 1.0, "sy": 1.0, "rotation": 0.0, "r": 1.0, "g": 1.0, "b": 1.0, "alpha": 1.0}
    for name, keys in clip.get("tracks", {}).items():
        v = sample(keys, u, smooth)
        if name == "scale":
            p["sx"] *= v
            p["sy"] *= v
        elif name == "scaleX":
            p["sx"] *= v
        elif name == "scaleY":
            p["sy"] *= v
        elif name in p:
            p[name] = v
    sprite = None
    for at, name in clip.get("sprites", []):
        if t >= at:
            sprite = name
    return p, sprite


def svg_size(name):
    import re
    with open(os.path.join(SPRITES, f"{name}.svg")) as fh:
        head = fh.read(400)
    return (float(re.search(r'\bwidth="([0-9.]+)"', head).group(1)),
            float(re.search(r'\bheight="([0-9.]+)"', head).group(1)))


def main():
    density = float(sys.argv[1]) if len(sys.argv) > 1 else 2.0
    out_dir = sys.argv[2] if len(sys.argv) > 2 else "anim-strips"
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(ROOT, "Resources", "Animations", "animations.json")) as fh:
        clips = json.load(fh)["clips"]
    work = tempfile.mkdtemp()
    tool = os.path.join(work, "svgrender")
    subprocess.run(["cc", "-O2", "-o", tool, os.path.join(HERE, "svgrender.c"), "-lSDL2", "-lSDL2_image"], check=True)

    needed = {SUBJECT.get(n, ("jewel_0", STEP_PX))[0] for n in clips}
    needed |= {s for c in clips.values() for _, s in c.get("sprites", [])}
    jobs = []
    for name in sorted(needed):
        w, h = svg_size(name)
        jobs.append(f"{round(w * density)} {round(h * density)} {os.path.join(SPRITES, name + '.svg')} "
                    f"{os.path.join(work, name + '.png')}")
    subprocess.run([tool], input="\n".join(jobs) + "\n", text=True, check=True)

    checker = os.path.join(work, "checker.png")
    subprocess.run(["convert", "-size", "16x16", "pattern:checkerboard", "-fill", "#8a90a8", "-opaque", "white",
                    "-fill", "#6c7290", "-opaque", "black", checker], check=True)
    strips = []
    for cname, clip in clips.items():
        base, unit_px = SUBJECT.get(cname, ("jewel_0", STEP_PX))
        w, h = svg_size(base)
        tw, th = round(w * density * 1.9), round(h * density * 1.9)
        n = FRAMES if clip["duration"] > 0 else 1
        frames = []
        for i in range(n):
            t = clip["duration"] * i / (n - 1) if n > 1 else 0.0
            p, switched = pose(clip, t)
            sprite = switched or base
            sw, sh = svg_size(sprite)
            fw = max(1, round(sw * density * abs(p["sx"])))
            fh_ = max(1, round(sh * density * abs(p["sy"])))
            dx = round(p["x"] * unit_px * density)
            dy = round(-p["y"] * unit_px * density)
            frame = os.path.join(work, f"{cname}_{i}.png")
            cmd = ["convert", "-size", f"{tw}x{th}", "tile:" + checker, "(",
                   os.path.join(work, sprite + ".png"), "-resize", f"{fw}x{fh_}!", "-background", "none",
                   "-rotate", f"{-p['rotation']:.2f}"]
            for ch, key in (("R", "r"), ("G", "g"), ("B", "b"), ("A", "alpha")):
                if abs(p[key] - 1) > 1e-6:
                    cmd += ["-channel", ch, "-evaluate", "multiply", f"{max(0.0, p[key]):.3f}"]
            cmd += ["+channel", ")", "-gravity", "center", "-geometry", f"{dx:+d}{dy:+d}", "-composite",
                    "-gravity", "NorthWest", "-fill", "white", "-pointsize", str(int(8 + 2 * density)),
                    "-annotate", "+3+2", f"{t:.2f}s", frame]
            subprocess.run(cmd, check=True)
            frames.append(frame)
        strip = os.path.join(out_dir, f"{cname}.png")
        subprocess.run(["convert", *frames, "-bordercolor", "#303650", "-border", "2", "+append", strip], check=True)
        strips.append((cname, strip))

    rows = []
    for cname, strip in strips:
        row = os.path.join(work, f"row_{cname}.png")
        subprocess.run(["convert", strip, "-background", "#303650", "-fill", "white", "-gravity", "West",
                        "-pointsize", str(int(10 + 2 * density)), "-splice", f"{int(150 * density / 2 + 40)}x0",
                        "-annotate", "+6+0", cname, row], check=True)
        rows.append(row)
    subprocess.run(["convert", *rows, "-background", "#303650", "-gravity", "West", "-append",
                    os.path.join(out_dir, "all.png")], check=True)
    subprocess.run(["rm", "-rf", work])
    print(os.path.join(out_dir, "all.png"))


if __name__ == "__main__":
    main()
