#!/usr/bin/env python3
"""Writes Resources/Animations/animations.json: the game's short procedural animations.

    python3 tools/art/make_animations.py [OUT_FILE]

Offsets ("x", "y") are in the units of the animated object's parent: board steps for a jewel's
"Render" child, the cell's own units for a cell's children (0.505 of them make one step) and
world units for free objects. Colour tracks ("r", "g", "b") multiply; values above 1 mean
"brighter" and are clamped by a renderer that cannot brighten.
"""
import json
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources", "Animations", "animations.json")

CLIPS = {}


def clip(name, duration, tracks, loop=False, ease="smooth", sprites=()):
    for track, keys in tracks.items():
        times = [k[0] for k in keys]
        assert times == sorted(times), f"{name}.{track}: times must ascend"
        assert all(0 <= t <= duration + 1e-9 for t in times), f"{name}.{track}: key outside the clip"
    CLIPS[name] = {"duration": duration, "loop": loop, "ease": ease, "tracks": tracks,
                   "sprites": [list(s) for s in sprites]}
    return name


def tint(r, g, b, at, back=None):
    """Colour tracks that go from white to (r, g, b) by time `at` (and back by `back`)."""
    out = {}
    for ch, v in (("r", r), ("g", g), ("b", b)):
        keys = [[0, 1], [at, v]]
        if back is not None:
            keys.append([back, 1])
        out[ch] = keys
    return out


# ---------------------------------------------------------------- jewels

NUDGE = 0.25   # board steps
clip("jewel_nudge_up", 0.2, {"y": [[0, 0], [0.1, NUDGE], [0.2, 0]]})
clip("jewel_nudge_down", 0.2, {"y": [[0, 0], [0.1, -NUDGE], [0.2, 0]]})
clip("jewel_nudge_left", 0.2, {"x": [[0, 0], [0.1, -NUDGE], [0.2, 0]]})
clip("jewel_nudge_right", 0.2, {"x": [[0, 0], [0.1, NUDGE], [0.2, 0]]})
clip("jewel_rest", 0.0, {})
clip("jewel_hint", 0.9, {
    "scale": [[0, 1], [0.45, 1.12], [0.9, 1]],
    **{ch: [[0, 1], [0.45, 1.3], [0.9, 1]] for ch in "rgb"},
}, loop=True)
# a short squash on landing; the small drop keeps the jewel's foot on the floor
clip("jewel_land", 0.15, {
    "scaleX": [[0, 1], [0.05, 1.1], [0.15, 1]],
    "scaleY": [[0, 1], [0.05, 0.85], [0.15, 1]],
    "y": [[0, 0], [0.05, -0.065], [0.15, 0]],
})

# destruction, one flavour per kind, all gone (alpha 0) well within 0.5 s
clip("jewel_break_0", 0.4, {   # ruby: pops, then spins away small
    "scale": [[0, 1], [0.08, 1.25], [0.4, 0]],
    "rotation": [[0, 0], [0.08, 0], [0.4, 90]],
    "alpha": [[0, 1], [0.25, 1], [0.4, 0]],
    **tint(1, 0.55, 0.6, 0.1),
})
clip("jewel_break_1", 0.36, {   # emerald: squashes, then shoots up thin
    "scaleX": [[0, 1], [0.08, 1.25], [0.36, 0.1]],
    "scaleY": [[0, 1], [0.08, 0.8], [0.36, 1.5]],
    "alpha": [[0, 1], [0.2, 1], [0.36, 0]],
    **tint(0.55, 1, 0.6, 0.1),
})
clip("jewel_break_2", 0.4, {   # sapphire: a half turn while shrinking
    "scale": [[0, 1], [0.1, 1.15], [0.4, 0]],
    "rotation": [[0, 0], [0.4, -180]],
    "alpha": [[0, 1], [0.25, 1], [0.4, 0]],
    **tint(0.55, 0.7, 1, 0.1),
})
clip("jewel_break_3", 0.36, {   # topaz: gathers, then bursts wide
    "scale": [[0, 1], [0.07, 0.85], [0.36, 1.7]],
    "alpha": [[0, 1], [0.1, 1], [0.36, 0]],
    **tint(1, 0.85, 0.4, 0.1),
})
clip("jewel_break_4", 0.42, {   # amethyst: wobbles, then shrinks
    "rotation": [[0, 0], [0.06, -20], [0.12, 20], [0.18, -12], [0.24, 0]],
    "scale": [[0, 1], [0.2, 1.15], [0.42, 0]],
    "alpha": [[0, 1], [0.3, 1], [0.42, 0]],
    **tint(0.8, 0.5, 1, 0.12),
})
clip("jewel_break_5", 0.4, {   # aquamarine: floats up like a bubble
    "y": [[0, 0], [0.4, 0.35]],
    "scale": [[0, 1], [0.1, 1.2], [0.4, 0.5]],
    "alpha": [[0, 1], [0.15, 1], [0.4, 0]],
    **tint(0.5, 1, 1, 0.1),
})
clip("jewel_break_6", 0.42, {   # rose quartz: two heartbeats, then gone
    "scale": [[0, 1], [0.07, 1.2], [0.14, 1.0], [0.21, 1.25], [0.42, 0]],
    "alpha": [[0, 1], [0.3, 1], [0.42, 0]],
    **tint(1, 0.6, 0.8, 0.1),
})
clip("jewel_break_9", 0.45, {   # colour bomb: a full turn, swelling as it fades
    "rotation": [[0, 0], [0.45, 360]],
    "scale": [[0, 1], [0.1, 0.8], [0.45, 1.7]],
    "alpha": [[0, 1], [0.2, 1], [0.45, 0]],
}, ease="linear")

# ---------------------------------------------------------------- cells (played by name)

def layer_clip(name, to_sprite, dim=0.55):
    clip(name, 0.3, {
        "scale": [[0, 1], [0.08, 1.12], [0.3, 1]],
        "alpha": [[0, 1], [0.08, dim], [0.18, 1]],
    }, sprites=[(0.08, to_sprite)])


layer_clip("redtoblue", "cell_layer_2")
layer_clip("bluetogray", "cell_layer_1")
layer_clip("graytotranf", "cell_clear", dim=0.35)

# lock and ice break (children of the cell: x is in cell units, 0.03 of them ~ 0.06 steps)
clip("effect_break", 0.5, {
    "x": [[0, 0], [0.04, 0.03], [0.08, -0.03], [0.12, 0.025], [0.16, -0.02], [0.2, 0]],
    "rotation": [[0, 0], [0.04, -6], [0.08, 6], [0.12, -4], [0.16, 3], [0.2, 0]],
    "scale": [[0, 1], [0.2, 1.05], [0.5, 1.5]],
    "alpha": [[0, 1], [0.2, 1], [0.5, 0]],
})

# ---------------------------------------------------------------- stars, pop-ups, banners

clip("star_sparkle", 1.6, {
    "rotation": [[0, -8], [0.8, 8], [1.6, -8]],
    "scale": [[0, 1], [0.4, 1.1], [0.8, 1], [1.2, 1.1], [1.6, 1]],
}, loop=True)
clip("star_spin", 0.8, {
    "rotation": [[0, 0], [0.8, -360]],
    "scale": [[0, 1], [0.2, 1.12], [0.4, 1], [0.6, 1.12], [0.8, 1]],
}, loop=True, ease="linear")
clip("score_rise", 0.5, {
    "y": [[0, 0], [0.5, 0.6]],
    "scale": [[0, 0.4], [0.08, 1.3], [0.16, 1.0]],
    "alpha": [[0, 1], [0.3, 1], [0.5, 0]],
})
clip("banner_show", 2.0, {
    "scale": [[0, 0.3], [0.25, 1.15], [0.4, 1], [1.6, 1], [2.0, 1.2]],
    "y": [[0, -0.3], [0.3, 0], [1.6, 0], [2.0, 0.2]],
    "alpha": [[0, 0], [0.15, 1], [1.6, 1], [2.0, 0]],
})
clip("goal_card_show", 3.4, {
    "scale": [[0, 0.3], [0.3, 1.08], [0.45, 1], [3.0, 1], [3.4, 0.9]],
    "y": [[0, -0.3], [0.35, 0], [3.0, 0]],
    "alpha": [[0, 0], [0.2, 1], [3.0, 1], [3.4, 0]],
})
# the goal card with the cards of new elements stays for reading, and its cards come in after it
clip("element_card_show", 6.0, {
    "scale": [[0, 0.3], [0.3, 1.08], [0.45, 1], [5.6, 1], [6.0, 0.9]],
    "y": [[0, -0.3], [0.35, 0], [5.6, 0]],
    "alpha": [[0, 0], [0.2, 1], [5.6, 1], [6.0, 0]],
})
# an earned star on the win screen drops onto its place and settles with a small bounce
clip("star_land", 0.45, {
    "scale": [[0, 2.4], [0.22, 0.88], [0.32, 1.08], [0.45, 1]],
    "rotation": [[0, -40], [0.22, 6], [0.45, 0]],
    "alpha": [[0, 0], [0.12, 1]],
})
# the win and lose panels pop open
clip("panel_open", 0.3, {
    "scale": [[0, 0.8], [0.18, 1.04], [0.3, 1]],
    "alpha": [[0, 0], [0.12, 1]],
})
clip("button_press", 0.15, {"scale": [[0, 1], [0.07, 0.85], [0.15, 1]]})
clip("effect_flash", 0.45, {
    "scale": [[0, 0.7], [0.07, 1.08], [0.15, 1], [0.45, 1.05]],
    "alpha": [[0, 0.2], [0.05, 1], [0.2, 1], [0.45, 0]],
})
clip("nomove_show", 2.5, {
    "scale": [[0, 0.2], [0.25, 1.12], [0.4, 1], [2.1, 1], [2.5, 0.9]],
    "alpha": [[0, 0], [0.15, 1], [2.1, 1], [2.5, 0]],
})
clip("select_pulse", 1.0, {
    "scale": [[0, 1], [0.5, 1.06], [1.0, 1]],
    "alpha": [[0, 1], [0.5, 0.7], [1.0, 1]],
}, loop=True)

# ---------------------------------------------------------------- special jewels at rest

clip("bomb_idle", 1.1, {   # the ring swells a little, like something about to go
    "scale": [[0, 1], [0.55, 1.05], [1.1, 1]],
    **{ch: [[0, 1], [0.55, 1.15], [1.1, 1]] for ch in "rg"},
}, loop=True)
clip("bomb_spark", 0.36, {   # the fuse burns: the spark flickers and turns
    "scale": [[0, 1], [0.09, 1.35], [0.18, 0.8], [0.27, 1.2], [0.36, 1]],
    "rotation": [[0, 0], [0.18, 40], [0.36, 0]],
    "alpha": [[0, 1], [0.09, 0.75], [0.18, 1]],
}, loop=True, ease="linear")
clip("lightning_idle", 0.7, {   # the bolt crackles along its line
    "scaleX": [[0, 1], [0.1, 1.1], [0.2, 0.96], [0.35, 1], [0.7, 1]],
    "alpha": [[0, 1], [0.1, 0.7], [0.2, 1], [0.45, 0.85], [0.55, 1], [0.7, 1]],
}, loop=True, ease="linear")
clip("clock_sweep", 3.0, {"rotation": [[0, 0], [3.0, -360]]}, loop=True, ease="linear")
clip("colorbomb_spin", 6.0, {"rotation": [[0, 0], [6.0, 360]]}, loop=True, ease="linear")

# ---------------------------------------------------------------- the play's top bar

clip("bar_warning", 0.5, {   # the last ten seconds: the bar and the seconds throb
    "scaleY": [[0, 1], [0.12, 1.35], [0.5, 1]],
    **{ch: [[0, 1], [0.12, v], [0.5, 1]] for ch, v in (("r", 1.0), ("g", 0.7), ("b", 0.7))},
}, loop=True)
clip("bar_frame_warning", 0.5, {   # and the bar's frame flushes red in time with them
    **{ch: [[0, 1], [0.12, v], [0.5, 1]] for ch, v in (("r", 1.0), ("g", 0.45), ("b", 0.45))},
}, loop=True)

# ---------------------------------------------------------------- home menu

clip("logo_float", 4.0, {"y": [[0, 0], [2.0, 0.08], [4.0, 0]]}, loop=True)
clip("logo_shine", 0.6, {
    "scale": [[0, 1], [0.2, 1.06], [0.6, 1]],
    **{ch: [[0, 1], [0.2, 1.25], [0.6, 1]] for ch in "rgb"},
})

# ---------------------------------------------------------------- menus

# a locked world or level that was tapped shakes its head (offsets in its parent's units)
clip("locked_shake", 0.32, {
    "x": [[0, 0], [0.05, 0.09], [0.11, -0.09], [0.17, 0.06], [0.23, -0.04], [0.32, 0]],
    "rotation": [[0, 0], [0.05, -3], [0.11, 3], [0.17, -2], [0.32, 0]],
})

# ---------------------------------------------------------------- keys and gamepads

clip("focus_pulse", 1.2, {"alpha": [[0, 1], [0.6, 0.75], [1.2, 1]]}, loop=True)
clip("cursor_pulse", 1.0, {"scale": [[0, 1], [0.5, 1.05], [1.0, 1]]}, loop=True)

CONTROLLERS = {
    "jewel": {
        "states": {"10": "jewel_nudge_up", "11": "jewel_nudge_down", "12": "jewel_nudge_left",
                   "13": "jewel_nudge_right", "100": "jewel_rest", "101": "jewel_hint", "103": "jewel_land",
                   **{str(t): f"jewel_break_{t}" for t in (0, 1, 2, 3, 4, 5, 6, 9)}},
        "default": None,
        "initial": {"state": 100},
    },
    "cell_effect_break": {"states": {}, "default": "effect_break"},
    "star_visual": {"states": {}, "default": "star_sparkle"},
    "star_flying": {"states": {}, "default": "star_spin"},
    "score_pop": {"states": {}, "default": "score_rise"},
    "level_banner": {"states": {}, "default": "banner_show"},
    "goal_card": {"states": {}, "default": "goal_card_show"},
    "element_card": {"states": {}, "default": "element_card_show"},
    "button_press": {"states": {}, "default": "button_press"},
    "star_arrive": {"states": {}, "default": "star_land"},
    "panel_open": {"states": {}, "default": "panel_open"},
    "effect_burst": {"states": {}, "default": "effect_flash"},
    "nomove_sign": {"states": {}, "default": "nomove_show"},
    "select_marker": {"states": {}, "default": "select_pulse"},
    "bomb_idle": {"states": {}, "default": "bomb_idle"},
    "bomb_spark": {"states": {}, "default": "bomb_spark"},
    "lightning_idle": {"states": {}, "default": "lightning_idle"},
    "clock_sweep": {"states": {}, "default": "clock_sweep"},
    "colorbomb_idle": {"states": {}, "default": "colorbomb_spin"},
    "bar_warning": {"states": {}, "default": "bar_warning"},
    "bar_frame_warning": {"states": {}, "default": "bar_frame_warning"},
    "focus_ring": {"states": {}, "default": "focus_pulse"},
    "board_cursor": {"states": {}, "default": "cursor_pulse"},
    # the home menu's logo floats; state 1 makes it shine once
    "home_logo": {"states": {"0": "logo_float", "1": "logo_shine"}, "default": "logo_float"},
}


def main():
    for name, ctl in CONTROLLERS.items():
        for c in list(ctl["states"].values()) + [ctl["default"]]:
            assert c is None or c in CLIPS, f"controller {name} names a missing clip {c}"
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    # one clip or controller a line: short enough to read, easy to diff
    def block(key, items, last):
        rows = [f'  {json.dumps(n)}: {json.dumps(v, separators=(", ", ": "))}' for n, v in items.items()]
        return f'  "{key}": {{\n  ' + ",\n  ".join(rows) + "\n  }" + ("" if last else ",") + "\n"
    with open(OUT, "w") as fh:
        fh.write("{\n" + block("clips", CLIPS, False) + block("controllers", CONTROLLERS, True) + "}\n")
    json.load(open(OUT))
    print(f"{len(CLIPS)} clips, {len(CONTROLLERS)} controllers written to {OUT}")


if __name__ == "__main__":
    main()
