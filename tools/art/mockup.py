#!/usr/bin/env python3
"""Composes stills of the game's screens from the sprites, to judge the art together as a
player sees it. Not the game: a picture for artists. The play screen follows the play scene's
layout (board, cells of every kind, jewels with their effects, top bar, time bar, pause
button); the menus are laid out the way a phone player expects them.

    python3 tools/art/mockup.py [density] [out.png] [scene] [option]
      scene play  (option: world 1|2|3 then ,none|win|lose|pause|nomove|banner|classic|effects, e.g. "2,win")
      scene home | worlds (option: world 1|2|3) | levels
"""
import os
import random
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
SPRITES = os.path.join(ROOT, "Resources", "Sprites")
FONT = os.path.join(ROOT, "Resources", "Fonts", "game.ttf")

STEP = 0.814                      # one board step in world units
BOARD = (-0.1058, -3.856)         # world position of the board container
REST_X = -2.87                    # the board root's local x after its slide


def cell_world(x, y):
    return BOARD[0] + STEP * (REST_X + x), BOARD[1] + STEP * y


DARK = "#292e57"


def play(put, texts, option):
    bg, _, overlay = option.partition(",")
    bg = bg or "1"
    overlay = overlay or "none"
    put(f"bg_{bg}", 0, 0, 6, 10)
    rnd = random.Random(5)
    layers = {}
    for y in range(9):
        for x in range(7):
            if (x, y) in ((0, 8), (6, 8), (3, 4)):
                continue   # holes in the map
            r = rnd.random()
            layers[(x, y)] = ("cell_clear" if r < 0.25 else "cell_layer_1" if r < 0.5 else
                              "cell_layer_2" if r < 0.72 else "cell_layer_3" if r < 0.9 else
                              f"cell_layer_{rnd.randint(4, 9)}")
    layers[(0, 0)] = "cell_classic"
    if overlay == "classic":   # classic mode: every position has a plain cell
        layers = {(x, y): "cell_classic" for x in range(7) for y in range(9)}
    for (x, y), sprite in layers.items():
        cx, cy = cell_world(x, y)
        put(sprite, cx, cy, STEP * 1.02, STEP * 1.02)
    extras = {(1, 1): "bomb", (4, 2): "clock", (2, 5): "row", (5, 6): "colorbomb", (3, 8): "star",
                (6, 3): "col"}
    for (x, y) in layers:
        cx, cy = cell_world(x, y)
        kind = extras.get((x, y))
        if kind == "colorbomb":
            put("colorbomb", cx, cy, 0.65 * 1.44 * STEP, 0.65 * 1.44 * STEP)
            continue
        if kind == "star":
            put("star_jewel", cx, cy, 0.9 * STEP, 0.9 * STEP)
            continue
        put(f"jewel_{rnd.randint(0, 6)}", cx, cy, 0.9 * STEP, 0.9 * STEP)
        if kind == "bomb":   # the ring is centred on the jewel, the spark at the fuse's tip
            put("bomb_marker", cx + 0.13 * STEP, cy + 0.13 * STEP, 1.4 * STEP, 1.4 * STEP)
            put("bomb_spark", cx + 0.564 * STEP, cy + 0.564 * STEP, 0.3 * STEP, 0.3 * STEP)
        elif kind == "clock":
            put("clock", cx, cy, 1.24 * STEP, 1.24 * STEP)
            put("clock_pointer", cx, cy, 1.24 * STEP, 1.24 * STEP, rot=-60)
        elif kind in ("row", "col"):   # along the line it clears
            put("lightning_marker", cx, cy, 1.1 * STEP, 0.42 * STEP, rot=180 if kind == "row" else 90)
    for (x, y) in ((5, 1), (2, 3)):
        cx, cy = cell_world(x, y)
        put("lock", cx, cy, STEP, STEP)
    for (x, y) in ((0, 5), (6, 7)):
        cx, cy = cell_world(x, y)
        put("ice", cx, cy, STEP, STEP)
    cx, cy = cell_world(4, 5)
    put("select_marker", cx, cy, STEP, STEP)
    sx, sy = cell_world(1, 6)
    put("score_3", sx, sy + 0.3, 0.99, 0.485)
    put("score_11", sx + 0.8, sy + 0.5, 1.71, 0.658)

    put("board_frame", 0, -0.335, 6, 8.17)
    put("top_bar", 0, 4.3, 6, 1.4)
    caption, ink = "#ede6ffd9", "#ffffff"
    for (label, value, x, size) in (("Level", "27", -2.35, 0.46), ("Score", "12480", -0.55, 0.42),
                                    ("Best", "30210", 1.2, 0.34)):
        texts.append((label, x, 4.78, 0.2, caption))
        texts.append((value, x, 4.38, size, ink))
    put("hud_clock", -2.59, 3.88, 0.42, 0.42)
    put("time_bar_frame", -0.82, 3.88, 3.02, 0.34)
    full = 0.7
    put("time_bar_fill", -2.23 + 2.82 * full / 2, 3.88, 2.82 * full, 0.18)
    texts.append(("141", 1.42, 3.86, 0.36, ink))
    put("pause_button", 2.45, 3.88, 0.56, 0.56)
    put("star_jewel", -2.6, 3.36, 0.56, 0.56)
    texts.append(("Bring the star down: 8 rows", -0.45, 3.35, 0.27, ink))

    dark = DARK
    if overlay in ("win", "lose", "pause"):
        put("fade", 0, 0, 6.2, 10.2, alpha=0.55)
        panel = {"win": "panel_win", "lose": "panel_lose", "pause": "panel_pause"}[overlay]
        put(panel, 0, 0.3, 5, 6)
        title = {"win": "Level complete!", "lose": "Time's up!", "pause": "Paused"}[overlay]
        texts.append((title, 0, 2.6, 0.5, dark))
        buttons = {"win": ["menu", "restart", "next"], "lose": ["menu", "restart"],
                   "pause": ["menu", "resume", "restart"]}[overlay]
        left = -1.4 * (len(buttons) - 1) / 2
        for i, b in enumerate(buttons):
            put(f"btn_{b}", left + 1.4 * i, -1.9, 1, 1)
        if overlay == "win":
            for i, (x, y) in enumerate(((-1.2, 1.3), (0, 1.55), (1.2, 1.3))):
                put("gold_star" if i < 2 else "star_slot", x, y, 1, 1)
            texts += [("Score", 0, 0.15, 0.26, dark), ("12480", 0, -0.25, 0.5, dark),
                      ("Best", -1.1, -0.85, 0.22, dark), ("30210", -1.1, -1.15, 0.3, dark),
                      ("Time bonus", 1.1, -0.85, 0.22, dark), ("400", 1.1, -1.15, 0.3, dark)]
        elif overlay == "lose":
            texts += [("12 tiles were left to clear", 0, 1.45, 0.28, dark), ("Score", 0, 0.75, 0.26, dark),
                      ("12480", 0, 0.3, 0.5, dark), ("Best", 0, -0.4, 0.24, dark), ("30210", 0, -0.75, 0.34, dark)]
        else:
            texts.append(("Take a breath", 0, 0.5, 0.34, dark))
    elif overlay == "nomove":
        put("nomove_sign", 0, -0.4, 4.5, 1.6)
        texts.append(("No more moves!", 0, -0.45, 0.42, dark))
    elif overlay == "effects":
        bx, by = cell_world(2, 2)
        put("explosion", bx, by, 2.5, 2.5)
        _, ry = cell_world(0, 6)
        put("lightning_row", 0, ry, 6.0, 0.8)
        cx, _ = cell_world(5, 0)
        put("lightning_column", cx, 0, 0.8, 8.8)
        sx, sy = cell_world(1, 4)
        put("lightning_strike", sx, sy, 0.9, 1.6)
        fx, fy = cell_world(3, 7)
        put("star_flying", fx, fy + 0.4, 0.6, 0.6)
    elif overlay == "banner":
        put("level_banner", 0, 0.75, 3.2, 1.0)
        texts.append(("Level", 0, 0.77, 0.55, dark))
        put("digit_2", -0.27, -0.35, 0.5, 0.7)
        put("digit_7", 0.27, -0.35, 0.5, 0.7)



def home(put, texts, option):
    put("bg_3", 0, 0, 6, 10)
    put("logo", 0, 2.9, 5, 2)
    texts.append(("Lodestar", 0, 2.35, 0.62, "#ffffff"))
    for name, y, word in (("btn_arcade", 0.3, "Arcade"), ("btn_classic_held", -1.0, "Classic")):
        put(name, 0, y, 3.4, 1.0)
        texts.append((word, 0, y + (0.0 if name.endswith("held") else 0.05), 0.42, "#ffffff"))
    for i, name in enumerate(("btn_music_on", "btn_sound_off", "btn_more", "btn_rate")):
        put(name, -1.65 + 1.1 * i, -3.3, 0.9, 0.9)
    put("slide_bar", 0, -4.45, 6.0, 1.0)
    put("slide_panel", 2.7, -4.45, 0.6, 1.1)


def worlds(put, texts, option):
    k = option or "1"
    put(f"bg_{k}", 0, 0, 6, 10)
    put("btn_back", -2.4, 4.35, 0.9, 0.9)
    put(f"world_title_{k}", 0, 3.1, 4, 1)
    texts.append((["Dawn Meadow", "Deep Sea", "Night Sky"][int(k) - 1], 0, 3.15, 0.36, "#ffffff"))
    put(f"world_{k}", 0, 0.4, 3.6, 3.6)
    if k != "1":
        put("world_lock", 0, 0.4, 1.2, 1.2)
    texts.append(("42 / 99", 0, -1.8, 0.36, "#ffffff"))
    for i in range(3):
        put("page_dot_current" if str(i + 1) == k else "page_dot_other", -0.5 + 0.5 * i, -2.6, 0.35, 0.35)


def levels(put, texts, option):
    put("bg_1", 0, 0, 6, 10)
    put("btn_back", -2.4, 4.35, 0.9, 0.9)
    for i in range(20):
        x, y = -2.0 + (i % 5) * 1.0, 2.7 - (i // 5) * 1.45
        locked = i >= 13
        put("level_button_locked" if locked else "level_button", x, y, 1, 1)
        if not locked:
            texts.append((str(i + 1), x, y + 0.08, 0.42, "#ffffff"))
            put(f"stars_{[3, 2, 3, 1, 0][i % 5] if i < 12 else 0}", x, y - 0.5, 0.9, 0.3)
    for i in range(5):
        put("page_dot_current" if i == 0 else "page_dot_other", -1.0 + 0.5 * i, -3.6, 0.35, 0.35)


def main():
    d = float(sys.argv[1]) if len(sys.argv) > 1 else 1.0
    out = sys.argv[2] if len(sys.argv) > 2 else "mockup.png"
    scene = sys.argv[3] if len(sys.argv) > 3 else "play"
    option = sys.argv[4] if len(sys.argv) > 4 else ""
    ppu = 80 * d
    W, H = round(6 * ppu), round(10 * ppu)
    work = tempfile.mkdtemp()
    tool = os.path.join(work, "svgrender")
    subprocess.run(["cc", "-O2", "-o", tool, os.path.join(HERE, "svgrender.c"), "-lSDL2", "-lSDL2_image"], check=True)

    items = []   # (sprite, world x, world y, world w, world h, rotation, alpha), back to front
    texts = []   # (text, world x, world y, size, colour)

    def put(sprite, x, y, w, h, rot=0.0, alpha=1.0):
        items.append((sprite, x, y, w, h, rot, alpha))

    {"play": play, "home": home, "worlds": worlds, "levels": levels}[scene](put, texts, option)

    # rasterise each sprite once per drawn size, then composite back to front
    jobs, done = [], {}
    for sprite, x, y, w, h, rot, alpha in items:
        pw, ph = max(1, round(w * ppu)), max(1, round(h * ppu))
        key = (sprite, pw, ph)
        if key not in done:
            done[key] = os.path.join(work, f"{sprite}_{pw}x{ph}.png")
            jobs.append(f"{pw} {ph} {os.path.join(SPRITES, sprite + '.svg')} {done[key]}")
    subprocess.run([tool], input="\n".join(jobs) + "\n", text=True, check=True)
    cmd = ["convert", "-size", f"{W}x{H}", "xc:black"]
    for sprite, x, y, w, h, rot, alpha in items:
        pw, ph = max(1, round(w * ppu)), max(1, round(h * ppu))
        sub = ["(", done[(sprite, pw, ph)], "-resize", f"{pw}x{ph}!", "-background", "none"]
        if rot:
            sub += ["-rotate", f"{-rot}"]
        if sprite == "fade":
            sub += ["-fill", "black", "-colorize", "100"]
        if alpha != 1:
            sub += ["-channel", "A", "-evaluate", "multiply", str(alpha), "+channel"]
        sub += [")"]
        cx, cy = (x + 3) * ppu, (5 - y) * ppu
        cmd += sub + ["-gravity", "center", "-geometry", f"{round(cx - W / 2):+d}{round(cy - H / 2):+d}",
                      "-composite"]
    for text, x, y, size, colour in texts:
        cx, cy = (x + 3) * ppu, (5 - y) * ppu
        cmd += ["-font", FONT, "-pointsize", f"{size * ppu * 0.8:.1f}", "-fill", colour, "-gravity", "center",
                "-annotate", f"{round(cx - W / 2):+d}{round(cy - H / 2):+d}", text]
    cmd.append(out)
    subprocess.run(cmd, check=True)
    subprocess.run(["rm", "-rf", work])
    print(out)


if __name__ == "__main__":
    main()
