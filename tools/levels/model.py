"""The difficulty model: how long the player bot (--autoplay=player) needs for a board, and how
often it wins in the 200 seconds of the time bar.

The estimate is a sum over what the board asks for: a base for the outline (boards split into parts
no run joins, and cells that runs reach only one way, take longest), every layer beyond the first,
deep layers again, locks and the cells they hold empty, ice. `tools/levels/fit` fits the numbers to the
checker's plays (the player bot's median time of play per level); refit them when the game's
rules or the bot change. The estimate only orders the boards and guides the generator's first aim:
`tools/levels/tune` measures each level and keeps the aim that meets its plan.
"""

import math

from boards import effect_of, islands, layers_of, one_way

TIME = 200.0      # every level's time bar


# name: (what it counts, seconds each). Fitted by tools/levels/fit.
WEIGHTS = {
    "base": 122.5,
    "cells": -0.645,
    "one_way": 1.2,        # cells that runs reach only along their row, or only along their column
    "extra": 0.272,        # every layer beyond the first
    "deep": 0.388,         # every layer beyond the third
    "one_way_extra": 0.632,  # every layer beyond the first of a cell reached one way
    "locks": 0.598,
    "lock_rows": 0.275,    # cells a lock holds empty
    "ice": 0.826,
    "islands": 16.1,       # parts of the board that no run joins, beyond the first
}


_OUTLINES = {}  # outline: (cells reached one way, islands); the generator asks about each many times


def _outline_facts(cells):
    facts = _OUTLINES.get(cells)
    if facts is None:
        facts = ({c for c in cells if one_way(cells, *c)}, len(islands(cells)))
        _OUTLINES[cells] = facts
    return facts


def features(board):
    """What the estimate counts on a board."""
    cells = frozenset(board)
    single, parts = _outline_facts(cells)
    f = dict.fromkeys(WEIGHTS, 0.0)
    f["base"] = 1.0
    f["cells"] = len(cells)
    f["islands"] = parts - 1
    for (x, y), code in board.items():
        layers = layers_of(code)
        f["extra"] += layers - 1
        f["deep"] += max(0, layers - 3)
        if (x, y) in single:
            f["one_way"] += 1
            f["one_way_extra"] += layers - 1
        e = effect_of(code)
        if e == "lock":
            f["locks"] += 1
            f["lock_rows"] += sum(1 for yy in range(y) if (x, yy) in cells)
        elif e == "ice":
            f["ice"] += 1
    return f


def estimate(board):
    """Seconds of play the player bot is expected to need for this board (its median)."""
    f = features(board)
    return sum(WEIGHTS[k] * f[k] for k in WEIGHTS)


# The plans' difficulty scale: the player bot's median time of play. Difficulty 1 is a plain open
# board (about a minute); from 7 on a level takes more than the bar's 200 seconds, and only the
# clock jewels (22 seconds more each, and a long play finds several) save some of the plays.
def target_time(difficulty):
    return 40.0 + 24.0 * difficulty


def difficulty_of(seconds):
    return (seconds - 40.0) / 24.0


# How often the player bot should win a level of a planned difficulty: half the plays at WIN_HALF
# seconds of the scale, fewer the longer. It is what the tuner aims the levels that can be lost at;
# tools/levels/fit prints the curve the checker's plays show, to compare.
WIN_HALF = 272.0
WIN_WIDTH = 21.0


def expected_win(difficulty):
    """How often the player bot wins a board whose median time of play is the plan's."""
    return 1.0 / (1.0 + math.exp((target_time(difficulty) - WIN_HALF) / WIN_WIDTH))
