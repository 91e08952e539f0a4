"""The level generator's library: the plans, the tuning, and the boards of all 297 levels, never
the same twice and each carrying out its plan. One board is built in building.py on an outline of
shapes.py; boards.py holds the board basics and model.py the difficulty model. `generate` writes
the files; `check`, `tune` and `fit` read the plans through here.

Everything here is deterministic: each level draws from its own small random generator seeded by
its number, so the same plans (and tuning) always give the same files, on any Python version.
"""

import os
import re

from boards import (COLS, LAYERS_ALLOWED, ROWS, Rng, effect_of, file_name, islands, layers_of,  # noqa: F401
                    outline, playable, read_board, symmetric, tidy, write_board)
from model import difficulty_of, estimate, expected_win, target_time  # noqa: F401
from building import PATTERNS, PlanError, build, carried_out, outline_for, pairs_of  # noqa: F401
import shapes
from shapes import SHAPES  # noqa: F401

HERE = os.path.dirname(os.path.abspath(__file__))
PLANS = os.path.join(HERE, "plans")
TUNING = os.path.join(PLANS, "tuning")
MAX_REPEATS = 8   # no outline on more boards than this


# --- plans -------------------------------------------------------------------------------------

PLACES = ("low", "high", "sides", "middle", "any", "top", "layered", "deep")
ROLES = ("peak", "relief")


class Level:
    """One planned level."""

    def __init__(self, world, number, shape, difficulty, layers, locks, ice, pattern, source, role=""):
        self.world, self.number = world, number
        self.level = (world - 1) * 99 + number
        self.name = "%d%02d" % (world, number)
        self.shape, self.difficulty = shape, difficulty
        self.layers = layers    # allowed layer counts above one
        self.locks = locks      # None: off; (count or None, place)
        self.ice = ice
        self.pattern = pattern  # None: the level's own choice
        self.source = source    # "file:line" of the plan line
        self.role = role        # "peak", "relief" or "": the win-rate band it answers to

    @property
    def hand(self):
        return self.shape.startswith("hand")

    def describe(self):
        parts = [self.shape]
        if self.layers:
            parts.append("layers=" + ",".join(str(n) for n in self.layers))
        for word, element in (("lock", self.locks), ("ice", self.ice)):
            if element:
                parts.append(word + ("" if element[0] is None else "=%d" % element[0]) + "@" + element[1])
        if self.pattern:
            parts.append("pattern=" + self.pattern)
        if self.role:
            parts.append(self.role)
        return " ".join(parts)

    def key(self):
        """What a tuned aim was measured for: the plan of the level, difficulty included."""
        return "%s d=%g" % (self.describe(), self.difficulty)


def _element(word, where):
    m = re.fullmatch(r"(lock|ice)(?:=(\d+))?(?:@(\w+))?", word)
    if not m:
        return None
    count = int(m.group(2)) if m.group(2) else None
    place = m.group(3) or ("low" if m.group(1) == "lock" else "any")
    if place not in PLACES:
        raise PlanError("%s: \"%s\": place must be one of %s" % (where, word, ", ".join(PLACES)))
    if count == 0:
        raise PlanError("%s: \"%s\": a count of none plans nothing; leave the element out" % (where, word))
    return m.group(1), (count, place)


def _levels_word(word, where):
    m = re.fullmatch(r"(\d+)(?:-(\d+))?", word)
    if not m:
        raise PlanError("%s: \"%s\" is not a level number or a stretch NN-MM" % (where, word))
    first, last = int(m.group(1)), int(m.group(2) or m.group(1))
    if not 1 <= first <= last <= 99:
        raise PlanError("%s: levels %s are outside 1-99" % (where, word))
    return first, last


def _parse_words(words, where):
    """The elements of a plan line: (layers, locks, ice, patterns, role)."""
    layers, locks, ice, patterns, role = (), None, None, [], ""
    for word in words:
        el = _element(word, where)
        if el:
            if el[0] == "lock":
                locks = el[1]
            else:
                ice = el[1]
        elif word in ROLES:
            role = word
        elif word.startswith("layers="):
            try:
                layers = tuple(sorted(int(n) for n in word[7:].split(",")))
            except ValueError:
                raise PlanError("%s: \"%s\" is not a list of layer counts" % (where, word))
            bad = [n for n in layers if n not in LAYERS_ALLOWED or n == 1]
            if bad:
                raise PlanError("%s: layer count %d is not allowed (use 2, 3, 5, 6, 7, 8 or 9)" % (where, bad[0]))
        elif word.startswith("pattern="):
            patterns = word[8:].split("|")
            for p in patterns:
                if p not in PATTERNS:
                    raise PlanError("%s: unknown pattern \"%s\" (patterns: %s)" % (where, p, ", ".join(PATTERNS)))
        else:
            raise PlanError("%s: unknown element \"%s\"" % (where, word))
    for element, name in ((locks, "lock"), (ice, "ice")):
        if element and element[1] in ("layered", "deep") and not layers:
            raise PlanError("%s: %s@%s needs layers to sit on" % (where, name, element[1]))
    if ice and ice[1] == "deep" and max(layers) < 5:
        raise PlanError("%s: ice@deep needs layers of 5 or more" % where)
    return layers, locks, ice, patterns, role


def parse_plan(path, world):
    """Reads one world's plan. Lines: NN[-MM] SHAPE[|SHAPE...] DIFFICULTY[-DIFFICULTY] [ELEMENT...]"""
    levels = {}
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            where = "%s:%d" % (os.path.relpath(path), lineno)
            line = raw.split("#", 1)[0].split()
            if not line:
                continue
            if len(line) < 3:
                raise PlanError("%s: a line needs the levels, the shape and the difficulty" % where)
            first, last = _levels_word(line[0], where)
            shape_list = line[1].split("|")
            for s in shape_list:
                if not re.fullmatch(r"hand(:[123]\d\d)?", s) and not shapes.known(s):
                    raise PlanError("%s: unknown shape \"%s\" (shapes: hand, %s; a ~ after one makes it lopsided)"
                                    % (where, s, ", ".join(SHAPES)))
            m = re.fullmatch(r"(\d+(?:\.\d+)?)(?:-(\d+(?:\.\d+)?))?", line[2])
            if not m:
                raise PlanError("%s: \"%s\" is not a difficulty or a range D-D" % (where, line[2]))
            d0 = float(m.group(1))
            d1 = float(m.group(2) or d0)
            layers, locks, ice, patterns, role = _parse_words(line[3:], where)
            if role and last != first:
                raise PlanError("%s: a %s is one level, not a stretch" % (where, role))
            for i, n in enumerate(range(first, last + 1)):
                if n in levels:
                    raise PlanError("%s: level %d is planned twice (first at %s)" % (where, n, levels[n].source))
                t = 0.0 if last == first else i / (last - first)
                d = round(d0 + (d1 - d0) * t, 1)
                shape = shape_list[i % len(shape_list)]
                pattern = patterns[i % len(patterns)] if patterns else None
                levels[n] = Level(world, n, shape, d, layers, locks, ice, pattern, where, role)
    missing = [n for n in range(1, 100) if n not in levels]
    if missing:
        raise PlanError("%s: levels %s are not planned" % (os.path.relpath(path), ", ".join(map(str, missing[:10]))))
    return [levels[n] for n in range(1, 100)]


def read_plans(plan_dir=PLANS):
    out = []
    for world in (1, 2, 3):
        out += parse_plan(os.path.join(plan_dir, "world%d.plan" % world), world)
    return out


# --- tuning ------------------------------------------------------------------------------------
# tools/levels/tune measures each level and keeps, per level, the aim (in the model's seconds) that
# meets its plan, the attempt whose outline it was measured on (when not the generator's first
# choice), and the plan it was measured for; a line whose plan has changed is left unused.

class Tuned:
    def __init__(self, aim, attempt, key):
        self.aim, self.attempt, self.key = aim, attempt, key


def read_tuning(path=TUNING):
    """{file name: Tuned} from lines FILE AIM ATTEMPT PLAN (ATTEMPT "-": the generator's own)."""
    tuned = {}
    if not os.path.exists(path):
        return tuned
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split(None, 3)
            try:
                tuned[parts[0]] = Tuned(float(parts[1]), None if parts[2] == "-" else int(parts[2]), parts[3])
            except (IndexError, ValueError):
                raise PlanError("%s:%d: a tuning line is FILE AIM ATTEMPT PLAN" % (os.path.relpath(path), lineno))
    return tuned


def write_tuning(tuned, path=TUNING):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("# Written by tools/levels/tune: per level, the aim (the model's seconds) that met its plan in\n"
                "# play, the attempt of the outline it was measured on (-: the generator's own choice), and the\n"
                "# plan it was measured for. Run tools/levels/tune again after changing a plan.\n")
        for name in sorted(tuned):
            t = tuned[name]
            f.write("%s %.1f %s %s\n" % (name, t.aim, "-" if t.attempt is None else t.attempt, t.key))


def tuned_of(level, tuning):
    t = tuning.get(level.name)
    return t if t and t.key == level.key() else None


def aim_of(level, tuning):
    """The model's seconds the generator aims the level at."""
    t = tuned_of(level, tuning)
    return t.aim if t else target_time(level.difficulty)


# --- all levels --------------------------------------------------------------------------------

def default_records(plans):
    """The default progress: (Level, Name, UnLocked, Stars, HightScore) per planned level, in
    order; only level 1 is open."""
    return [(lv.level, lv.name, lv.level == 1, 0, 0) for lv in plans]


# How often an outline may already be in use for an attempt to keep it: the first attempts look
# for outlines not used yet, later ones take what they can, up to MAX_REPEATS.
def _repeats_allowed(attempt):
    return 0 if attempt < 6 else 1 if attempt < 12 else 3 if attempt < 16 else MAX_REPEATS - 1


ATTEMPTS = 20


class Generated:
    """The boards of all levels, and what each lacks of its plan."""

    def __init__(self, boards, missing, attempts):
        self.boards = boards      # {file name: board}
        self.missing = missing    # {file name: [phrase, ...]} for the levels that lack something
        self.attempts = attempts  # {file name: the attempt that gave its board}

    def outlines(self):
        counts = {}
        for board in self.boards.values():
            counts[outline(board)] = counts.get(outline(board), 0) + 1
        return counts


def generate(plans=None, tuning=None):
    """All 297 boards: never the same board twice, no outline more than MAX_REPEATS times, each
    aimed at its tuned aim (or the plan's time)."""
    plans = plans or read_plans()
    tuning = read_tuning() if tuning is None else tuning
    boards, missing, attempts, seen, used = {}, {}, {}, {}, {}
    for lv in plans:
        aim = aim_of(lv, tuning)
        # A board that would repeat an earlier one, or whose outline is in use often enough, or
        # that lacks something its plan names, draws its outline, pattern and places again.
        chosen = first = None
        tuned = tuned_of(lv, tuning)
        if tuned and tuned.attempt is not None and not lv.hand:
            # The outline the tuner measured, if it is not in use too often already.
            if used.get(outline_for(lv, tuned.attempt), 0) < MAX_REPEATS:
                board = build(lv, aim, tuned.attempt)
                if write_board(board) not in seen and not carried_out(lv, board):
                    chosen = (board, tuned.attempt)
        for attempt in range(0 if chosen is None else ATTEMPTS, 1 if lv.hand else ATTEMPTS):
            if not lv.hand and used.get(outline_for(lv, attempt), 0) > _repeats_allowed(attempt):
                continue
            board = build(lv, aim, attempt)
            if write_board(board) in seen:
                continue
            first = first or (board, attempt)
            if not carried_out(lv, board):
                chosen = (board, attempt)
                break
        chosen = chosen or first
        if chosen is None:
            raise PlanError("%s: level %s keeps repeating a board or an outline used %d times already; change its "
                            "shape" % (lv.source, lv.name, MAX_REPEATS))
        board, attempts[lv.name] = chosen
        seen[write_board(board)] = lv.name
        used[outline(board)] = used.get(outline(board), 0) + 1
        boards[lv.name] = board
        lacks = carried_out(lv, board)
        if lacks:
            missing[lv.name] = lacks
    return Generated(boards, missing, attempts)


def generate_all(plans=None, tuning=None):
    """{file name: board} for all 297 levels; fails when a level lacks what its plan names."""
    plans = plans or read_plans()
    g = generate(plans, tuning)
    if g.missing:
        where = {lv.name: lv.source for lv in plans}
        raise PlanError("; ".join("%s: level %s: %s" % (where[n], n, ", ".join(m)) for n, m in sorted(g.missing.items())))
    return g.boards
