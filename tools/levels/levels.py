"""The level generator's library: the plans, the board shapes, the layer patterns and the
placement of locks and ice. `generate` writes the files; `check` reads the plans through it.

Everything here is deterministic: each level draws from its own small random generator seeded by
its number, so the same plans always give the same files, on any Python version.

Boards are 7 columns by 9 rows; (x, y) with x 0-6 from the left and y 0-8 from the bottom. A
board is a dict {(x, y): code}; positions that are missing are holes.
"""

import os
import re

COLS, ROWS = 7, 9
HERE = os.path.dirname(os.path.abspath(__file__))
PLANS = os.path.join(HERE, "plans")
HAND = os.path.join(HERE, "hand")
# A cell of four layers keeps its jewel for good (it takes the lock rule), so no layer count here
# is ever 4: not as a plain cell, nor under a lock or ice.
LAYERS_ALLOWED = (1, 2, 3, 5, 6)


# --- level numbers and files -------------------------------------------------------------------

def file_name(level):
    """Level L of the game is the file WNN: world 1-3, number 01-99 within it."""
    world, within = (level - 1) // 99 + 1, (level - 1) % 99 + 1
    return "%d%02d" % (world, within)


def write_board(board):
    """The level file text: nine lines of seven tab-separated codes, top row first."""
    lines = []
    for y in range(ROWS - 1, -1, -1):
        lines.append("\t".join(str(board.get((x, y), 0)) for x in range(COLS)))
    return "\n".join(lines) + "\n"


def read_board(text, name="level"):
    tokens = re.split(r"[\t\n]", text)
    if len(tokens) < COLS * ROWS:
        raise ValueError("%s: %d codes, 63 expected" % (name, len(tokens)))
    board = {}
    for i in range(COLS * ROWS):
        try:
            code = int(tokens[i].strip())
        except ValueError:
            raise ValueError("%s: code %d \"%s\" is not a number" % (name, i + 1, tokens[i]))
        x, y = i % COLS, ROWS - 1 - i // COLS
        if code > 0:
            board[(x, y)] = code
    return board


def layers_of(code):
    return code if code < 10 else code // 10


def effect_of(code):
    """'lock', 'ice' or None."""
    if code > 10 and code % 10 == 4:
        return "lock"
    if code > 10 and code % 10 == 5:
        return "ice"
    return None


# --- deterministic random numbers --------------------------------------------------------------

class Rng:
    """splitmix64: small, fast, and the same everywhere."""

    MASK = (1 << 64) - 1

    def __init__(self, *keys):
        h = 0xCBF29CE484222325
        for byte in "/".join(str(k) for k in keys).encode():
            h = ((h ^ byte) * 0x100000001B3) & self.MASK
        self.state = h

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & self.MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & self.MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & self.MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def unit(self):
        return self.next() / float(1 << 64)

    def pick(self, seq):
        return seq[self.below(len(seq))]


# --- shapes ------------------------------------------------------------------------------------
# Each shape returns the set of cell positions. All are symmetric left to right; variants come
# from the level's generator.

def _rows(widths):
    """Centred rows of the given widths, listed top row first."""
    cells = set()
    for i, w in enumerate(widths):
        y = ROWS - 1 - i
        start = (COLS - w) // 2
        for x in range(start, start + w):
            cells.add((x, y))
    return cells


def _full():
    return {(x, y) for x in range(COLS) for y in range(ROWS)}


def _mirror(cells):
    return cells | {(COLS - 1 - x, y) for x, y in cells}


def shape_full(rng):
    return _full()


def shape_rounded(rng):
    cut = rng.pick([
        {(0, 8)}, {(0, 0)}, {(0, 8), (0, 0)}, {(0, 8), (1, 8), (0, 7)},
        {(0, 0), (1, 0), (0, 1)}, {(0, 8), (1, 8), (0, 7), (0, 0)},
    ])
    return _full() - _mirror(cut)


def shape_diamond(rng):
    return _rows(rng.pick([
        [3, 5, 7, 7, 7, 7, 7, 5, 3], [3, 5, 5, 7, 7, 7, 5, 5, 3], [1, 3, 5, 7, 7, 7, 5, 3, 3],
        [3, 5, 7, 7, 7, 7, 5, 3, 3], [5, 7, 7, 7, 7, 7, 7, 7, 5],
    ]))


def shape_hourglass(rng):
    return _rows(rng.pick([
        [7, 7, 5, 3, 3, 3, 5, 7, 7], [7, 5, 5, 3, 3, 3, 5, 5, 7], [7, 7, 7, 5, 3, 5, 7, 7, 7],
        [5, 7, 5, 3, 3, 3, 5, 7, 5],
    ]))


def shape_pyramid(rng):
    return _rows(rng.pick([
        [3, 3, 5, 5, 5, 7, 7, 7, 7], [1, 3, 3, 5, 5, 5, 7, 7, 7], [3, 3, 3, 5, 5, 7, 7, 7, 7],
    ]))


def shape_tower(rng):
    return _rows(rng.pick([
        [7, 7, 7, 7, 5, 5, 5, 3, 3], [7, 7, 7, 5, 5, 5, 3, 3, 3], [7, 7, 7, 7, 7, 5, 5, 3, 3],
    ]))


def shape_columns(rng):
    x = rng.pick([1, 2])
    top, bottom = rng.pick([(7, 1), (6, 2), (5, 0), (6, 0), (8, 2), (8, 3)])
    return _full() - _mirror({(x, y) for y in range(bottom, top + 1)})


def shape_split(rng):
    top, bottom = rng.pick([(7, 1), (6, 2), (7, 2), (6, 1)])
    return _full() - {(3, y) for y in range(bottom, top + 1)}


def shape_ring(rng):
    x0, y0, y1 = rng.pick([(2, 3, 5), (3, 2, 6), (2, 4, 4), (3, 3, 5), (2, 3, 6), (2, 2, 5)])
    return _full() - _mirror({(x, y) for x in range(x0, 4) for y in range(y0, y1 + 1)})


def shape_frame(rng):
    y0, y1 = rng.pick([(3, 5), (2, 6), (3, 6)])
    return _full() - {(x, y) for x in range(2, 5) for y in range(y0, y1 + 1)}


def shape_windows(rng):
    pattern = rng.pick([
        [(1, 2), (1, 6)], [(1, 2), (1, 3), (1, 5), (1, 6)], [(1, 6), (1, 5), (3, 2)],
        [(1, 1), (1, 4), (1, 7)], [(2, 2), (2, 6), (3, 4)],
    ])
    return _full() - _mirror(set(pattern))


def shape_cross(rng):
    arm = rng.pick([1, 2])  # half the width of the arms past the centre column
    band = rng.pick([(3, 5), (2, 6), (3, 6), (2, 5)])
    cells = {(x, y) for x in range(3 - arm, 4 + arm) for y in range(ROWS)}
    cells |= {(x, y) for x in range(COLS) for y in range(band[0], band[1] + 1)}
    return cells


def shape_arch(rng):
    w, h = rng.pick([(1, 3), (1, 2), (2, 2), (1, 4)])
    return _full() - _mirror({(x, y) for x in range(3 - w + 1, 4) for y in range(h)})


def shape_pillars(rng):
    rows = rng.pick([(2, 4, 6), (2, 6), (3, 5), (1, 4, 7)])
    return _full() - {(x, y) for x in (1, 3, 5) for y in rows}


def shape_lattice(rng):
    rows = rng.pick([(2, 4, 6), (2, 6), (1, 4, 7), (3, 5)])
    return _full() - _mirror({(2, y) for y in rows})


def shape_arrow(rng):
    return _rows(rng.pick([
        [1, 3, 5, 7, 7, 3, 3, 3, 3], [3, 5, 7, 7, 3, 3, 3, 3, 3], [1, 3, 5, 7, 7, 5, 5, 5, 5],
        [3, 5, 7, 7, 5, 5, 5, 5, 5],
    ]))


def shape_heart(rng):
    cells = _rows([6, 7, 7, 7, 7, 5, 5, 3, 1]) | {(0, 8), (1, 8), (2, 8), (4, 8), (5, 8), (6, 8)}
    cells.discard((3, 8))
    if rng.below(2):
        cells.discard((0, 8))
        cells.discard((6, 8))
    return cells


def shape_bowtie(rng):
    heights = rng.pick([[9, 7, 5, 3, 5, 7, 9], [9, 7, 5, 5, 5, 7, 9], [9, 9, 7, 5, 7, 9, 9]])
    cells = set()
    for x, h in enumerate(heights):
        y0 = (ROWS - h) // 2
        cells |= {(x, y) for y in range(y0, y0 + h)}
    return cells


def shape_islands(rng):
    rows = rng.pick([(4,), (3, 6), (5,), (2, 6)])
    cells = {(x, y) for x in range(COLS) for y in range(ROWS) if y not in rows}
    if rng.below(2):
        cells -= _mirror({(0, ROWS - 1), (0, 0)})
    return cells


def shape_vase(rng):
    return _rows(rng.pick([
        [7, 5, 5, 7, 7, 7, 7, 5, 3], [7, 7, 5, 5, 7, 7, 7, 5, 5], [5, 3, 3, 5, 7, 7, 7, 7, 5],
    ]))


def shape_stairs(rng):
    """Steps that climb towards both sides."""
    heights = rng.pick([[9, 8, 7, 6, 7, 8, 9], [9, 7, 7, 5, 7, 7, 9], [9, 9, 7, 7, 7, 9, 9]])
    return {(x, y) for x, h in enumerate(heights) for y in range(h)}


SHAPES = {
    name[len("shape_"):]: fn for name, fn in sorted(globals().items()) if name.startswith("shape_")
}


def in_line(cells, x, y):
    """The cell lies in some row or column line of three cells."""
    for dx, dy in ((1, 0), (0, 1)):
        for start in (-2, -1, 0):
            if all((x + (start + k) * dx, y + (start + k) * dy) in cells for k in range(3)):
                return True
    return False


def tidy(cells):
    """Drops cells that no run can ever cover, until none is left."""
    cells = set(cells)
    while True:
        lone = {c for c in cells if not in_line(cells, *c)}
        if not lone:
            return cells
        cells -= lone


# --- layer patterns ----------------------------------------------------------------------------
# A pattern ranks the mirror pairs of a board: the first pairs get the most layers.

def _centre(x, y):
    return abs(x - 3) + abs(y - 4) * 0.8


PATTERNS = {
    "centre": lambda x, y: _centre(x, y),
    "rings": lambda x, y: (round(_centre(x, y)) % 2, _centre(x, y)),
    "bottom": lambda x, y: (y, abs(x - 3)),
    "top": lambda x, y: (-y, abs(x - 3)),
    "border": lambda x, y: (min(x, 6 - x, y, 8 - y), _centre(x, y)),
    "stripes": lambda x, y: (x % 2, _centre(x, y)),
    "bands": lambda x, y: (y % 2, _centre(x, y)),
    "checker": lambda x, y: ((x + y) % 2, _centre(x, y)),
    "diagonals": lambda x, y: (abs(abs(x - 3) - abs(y - 4)), _centre(x, y)),
    "corners": lambda x, y: (min(x, 6 - x) + min(y, 8 - y), _centre(x, y)),
    "middle": lambda x, y: (abs(y - 4), abs(x - 3)),
}


def pairs_of(cells):
    """Mirror units: (x, y) with (6 - x, y), or the lone centre-column cell."""
    units = []
    for x, y in sorted(cells):
        if x < 3:
            units.append(((x, y), (6 - x, y)) if (6 - x, y) in cells else ((x, y),))
        elif x == 3 or (6 - x, y) not in cells:
            units.append(((x, y),))
    return units


# --- difficulty model --------------------------------------------------------------------------
# How long the greedy bot takes to win a board, in seconds of play, estimated from what the board
# asks for. The numbers were fitted to the checker's measurements (20 seeds of every level): each
# shape has its own base time for a plain board, and every extra layer, lock and ice adds to it.
# Holes that leave cells only one way for runs to reach them (a column one cell wide, a row
# between holes) cost the most. Refit them when the game's rules or the bot change.

SHAPE_SECONDS = {
    "cross": 55, "full": 56, "vase": 58, "diamond": 60, "rounded": 63, "heart": 64, "arrow": 65,
    "hourglass": 67, "tower": 68, "arch": 68, "pyramid": 69, "lattice": 69, "windows": 69, "bowtie": 70,
    "stairs": 70, "pillars": 72, "frame": 74, "ring": 75, "islands": 76, "split": 95, "columns": 97,
}
EXTRA_LAYER = 0.52    # every layer beyond the first
HIGH_LAYER = 0.31     # and again for every layer beyond the third
LOCK = 0.17
LOCK_ROW = 0.09       # per cell held empty under a lock
ICE = 1.29
ONE_WAY_LAYER = 0.99  # per layer of a cell that runs reach only along its row, or only its column


def one_way(cells, x, y):
    row = any(all((x + s + k, y) in cells for k in range(3)) for s in (-2, -1, 0))
    col = any(all((x, y + s + k) in cells for k in range(3)) for s in (-2, -1, 0))
    return not (row and col)


def estimate(board, shape):
    """Seconds of play the greedy bot is expected to need for this board."""
    cells = set(board)
    total = float(SHAPE_SECONDS.get(shape, 63))  # hand-made boards are mostly open
    for (x, y), code in board.items():
        layers = layers_of(code)
        total += EXTRA_LAYER * (layers - 1) + HIGH_LAYER * max(0, layers - 3)
        eff = effect_of(code)
        if eff == "lock":
            total += LOCK + LOCK_ROW * sum(1 for yy in range(y) if (x, yy) in cells)
        elif eff == "ice":
            total += ICE
        if one_way(cells, x, y):
            total += ONE_WAY_LAYER * layers
    return total


# The plans' difficulty scale: difficulty 1 is a plain open board (about a minute), difficulty 10
# a board the greedy bot wins in a little over three minutes, and not every time.
def target_time(difficulty):
    return 45.0 + 14.0 * difficulty


def difficulty_of(seconds):
    return (seconds - 45.0) / 14.0


# --- plans -------------------------------------------------------------------------------------

class PlanError(Exception):
    pass


class Level:
    """One planned level."""

    def __init__(self, world, number, shape, difficulty, layers, locks, ice, pattern, source):
        self.world, self.number = world, number
        self.level = (world - 1) * 99 + number
        self.name = "%d%02d" % (world, number)
        self.shape, self.difficulty = shape, difficulty
        self.layers = layers    # allowed layer counts above one
        self.locks = locks      # None: off; (count or None, place)
        self.ice = ice
        self.pattern = pattern  # None: the level's own choice
        self.source = source    # "file:line" of the plan line

    def describe(self):
        parts = [self.shape]
        if self.layers:
            parts.append("layers=" + ",".join(str(n) for n in self.layers))
        for word, element in (("lock", self.locks), ("ice", self.ice)):
            if element:
                parts.append(word + ("" if element[0] is None else "=%d" % element[0]) + "@" + element[1])
        return " ".join(parts)


PLACES = ("low", "high", "sides", "middle", "any", "top")


def _element(word, where):
    m = re.fullmatch(r"(lock|ice)(?:=(\d+))?(?:@(\w+))?", word)
    if not m:
        return None
    count = int(m.group(2)) if m.group(2) else None
    place = m.group(3) or ("low" if m.group(1) == "lock" else "any")
    if place not in PLACES:
        raise PlanError("%s: \"%s\": place must be one of %s" % (where, word, ", ".join(PLACES)))
    return m.group(1), (count, place)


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
            m = re.fullmatch(r"(\d+)(?:-(\d+))?", line[0])
            if not m:
                raise PlanError("%s: \"%s\" is not a level number or a stretch NN-MM" % (where, line[0]))
            first = int(m.group(1))
            last = int(m.group(2) or first)
            if not 1 <= first <= last <= 99:
                raise PlanError("%s: levels %s are outside 1-99" % (where, line[0]))
            shapes = line[1].split("|")
            for s in shapes:
                if not re.fullmatch(r"hand(:[123]\d\d)?", s) and s not in SHAPES:
                    raise PlanError("%s: unknown shape \"%s\" (shapes: hand, %s)" % (where, s, ", ".join(SHAPES)))
            m = re.fullmatch(r"(\d+(?:\.\d+)?)(?:-(\d+(?:\.\d+)?))?", line[2])
            if not m:
                raise PlanError("%s: \"%s\" is not a difficulty or a range D-D" % (where, line[2]))
            d0 = float(m.group(1))
            d1 = float(m.group(2) or d0)
            layers, locks, ice, patterns = (), None, None, []
            for word in line[3:]:
                el = _element(word, where)
                if el:
                    if el[0] == "lock":
                        locks = el[1]
                    else:
                        ice = el[1]
                elif word.startswith("layers="):
                    try:
                        layers = tuple(sorted(int(n) for n in word[7:].split(",")))
                    except ValueError:
                        raise PlanError("%s: \"%s\" is not a list of layer counts" % (where, word))
                    bad = [n for n in layers if n not in LAYERS_ALLOWED or n == 1]
                    if bad:
                        raise PlanError("%s: layer count %d is not allowed (use 2, 3, 5 or 6)" % (where, bad[0]))
                elif word.startswith("pattern="):
                    patterns = word[8:].split("|")
                    for p in patterns:
                        if p not in PATTERNS:
                            raise PlanError("%s: unknown pattern \"%s\" (patterns: %s)" % (where, p, ", ".join(PATTERNS)))
                else:
                    raise PlanError("%s: unknown element \"%s\"" % (where, word))
            for i, n in enumerate(range(first, last + 1)):
                if n in levels:
                    raise PlanError("%s: level %d is planned twice (first at %s)" % (where, n, levels[n].source))
                t = 0.0 if last == first else i / (last - first)
                d = round(d0 + (d1 - d0) * t, 1)
                shape = shapes[i % len(shapes)]
                pattern = patterns[i % len(patterns)] if patterns else None
                levels[n] = Level(world, n, shape, d, layers, locks, ice, pattern, where)
    missing = [n for n in range(1, 100) if n not in levels]
    if missing:
        raise PlanError("%s: levels %s are not planned" % (os.path.relpath(path), ", ".join(map(str, missing[:10]))))
    return [levels[n] for n in range(1, 100)]


def read_plans(plan_dir=PLANS):
    out = []
    for world in (1, 2, 3):
        out += parse_plan(os.path.join(plan_dir, "world%d.plan" % world), world)
    return out


# --- building one level ------------------------------------------------------------------------

def _plain(board, c):
    return c in board and effect_of(board[c]) is None


def _lock_free_line(board, x, y):
    """(x, y) lies in a line of three cells without locks: ice breaks in time, so runs can use it."""
    def usable(c):
        return c in board and effect_of(board[c]) != "lock"
    for dx, dy in ((1, 0), (0, 1)):
        for s in (-2, -1, 0):
            if all(usable((x + (s + k) * dx, y + (s + k) * dy)) for k in range(3)):
                return True
    return False


def playable(board):
    """Every lock and ice has a neighbour that runs can clear, and every cell still lies in a
    line of three without locks (ice breaks in time, a lock only next to a run)."""
    for (x, y), code in board.items():
        e = effect_of(code)
        if e is None:
            if not _lock_free_line(board, x, y):
                return False
            continue
        near = [(x - 1, y), (x + 1, y), (x, y + 1)] + ([(x, y - 1)] if e == "ice" else [])
        if not any(_plain(board, c) and _lock_free_line(board, *c) for c in near):
            return False
        if e == "lock" and any(effect_of(board.get((x, y + d), 0)) == "lock" for d in (-1, 1)):
            return False
    return True


def _first_fill(board):
    """The positions the first fill gives a jewel: each column from the top down to its first lock."""
    out = []
    for x in range(COLS):
        for y in range(ROWS - 1, -1, -1):
            if (x, y) in board:
                out.append((x, y))
                if effect_of(board[(x, y)]) == "lock":
                    break
    return out


def move_share(board, rng, fills=60):
    """The share of random first fills that leave the player a move (the game fills again until
    one does, but a board that rarely has one keeps reshuffling in play too)."""
    filled = _first_fill(board)
    free = {c for c in filled if effect_of(board[c]) is None}
    pairs = [(a, (a[0] + dx, a[1] + dy)) for a in free for dx, dy in ((1, 0), (0, 1))
             if (a[0] + dx, a[1] + dy) in free]

    def run_at(t, x, y):
        for dx, dy in ((1, 0), (0, 1)):
            n = 1
            for sgn in (1, -1):
                k = 1
                while t.get((x + sgn * k * dx, y + sgn * k * dy)) == t[(x, y)]:
                    n += 1
                    k += 1
            if n >= 3:
                return True
        return False

    good = 0
    for _ in range(fills):
        t = {c: rng.below(6) for c in free}
        for a, b in pairs:
            if t[a] == t[b]:
                continue
            t[a], t[b] = t[b], t[a]
            hit = run_at(t, *a) or run_at(t, *b)
            t[a], t[b] = t[b], t[a]
            if hit:
                good += 1
                break
    return good / fills


MIN_MOVE_SHARE = 0.9


def _place_key(place, rng):
    return {
        "low": lambda x, y: (y, rng.unit()),
        "high": lambda x, y: (-y, rng.unit()),
        "top": lambda x, y: (-y, abs(x - 3)),
        "sides": lambda x, y: (min(x, 6 - x), rng.unit()),
        "middle": lambda x, y: (abs(x - 3) + abs(y - 4), rng.unit()),
        "any": lambda x, y: rng.unit(),
    }[place]


def _place_effects(board, kind, count, place, rng, taken):
    """Puts `count` locks or ice (in mirror pairs) where the place says, keeping the board
    playable. Returns how many were placed."""
    units = pairs_of(set(board))
    key = _place_key(place, rng)
    keyed = sorted(units, key=lambda u: key(*u[0]))
    if place in ("low", "high"):
        # Keep to the rows the place names, but spread along them.
        rows = sorted({u[0][1] for u in keyed}, reverse=(place == "high"))[:3]
        keyed = [u for u in keyed if u[0][1] in rows] + [u for u in keyed if u[0][1] not in rows]
    placed = 0
    check = Rng("moves", rng.next())
    for unit in keyed:
        if placed >= count:
            break
        if any(c in taken for c in unit) or len(unit) + placed > count + 1:
            continue
        trial = dict(board)
        for c in unit:
            trial[c] = trial[c] * 10 + (4 if kind == "lock" else 5)
        if not playable(trial) or move_share(trial, check) < MIN_MOVE_SHARE:
            continue
        board.update(trial)
        taken.update(unit)
        placed += len(unit)
    return placed


def _raise_layers(board, layers, pattern, shape, budget, skip=()):
    """Raises mirror pairs in pattern order until the board asks for the planned time: the first
    third of the raised pairs get the most layers, the next third the middle count, and so on.
    Cells in `skip` keep their code, and no cell is lowered."""
    if not layers:
        return board
    units = [u for u in pairs_of(set(board)) if not any(c in skip for c in u)]
    units.sort(key=lambda u: PATTERNS[pattern](*u[0]))
    tiers = sorted(layers, reverse=True)
    best = dict(board)
    for n in range(1, len(units) + 1):
        trial = dict(board)
        for i, unit in enumerate(units[:n]):
            t = tiers[min(len(tiers) - 1, i * len(tiers) // n)]
            for c in unit:
                trial[c] = max(trial[c], t)
        if estimate(trial, shape) > budget:
            break
        best = trial
    # What is left of the budget goes to single layers on the next pairs that fit it.
    for unit in units:
        trial = dict(best)
        for c in unit:
            trial[c] = max(trial[c], tiers[-1])
        if trial != best and estimate(trial, shape) <= budget:
            best = trial
    return best


def build(level, attempt=0):
    """The board of a planned level (hand-made levels are read from tools/levels/hand)."""
    if level.shape.startswith("hand"):
        # "hand" is the hand-made board of this level; "hand:NNN" one made for another place.
        path = os.path.join(HAND, level.shape[5:] or level.name)
        with open(path, encoding="utf-8") as f:
            return read_board(f.read(), os.path.relpath(path))
    rng = Rng("lodestar", level.world, level.number, attempt)
    cells = tidy(SHAPES[level.shape](rng))
    # A column of one cell would win the level the moment the star is given to it: every column
    # has two cells at least, so bringing the star down is always part of the level.
    if len(cells) < 20 or any(sum(1 for c in cells if c[0] == x) < 2 for x in range(COLS)):
        raise PlanError("%s: level %s: the %s shape leaves too few cells or a column with fewer than two"
                        % (level.source, level.name, level.shape))
    board = {c: 1 for c in cells}
    target = target_time(level.difficulty)
    pattern = level.pattern or rng.pick(sorted(PATTERNS))
    effects = []
    # Unless the plan gives a count, the harder the level the more locks and ice, within a cap
    # that keeps enough free jewels to play with.
    for kind, element, per_step, cap in (("lock", level.locks, 0.5, 0.1), ("ice", level.ice, 1.0, 0.2)):
        if element:
            count, place = element
            if count is None:
                count = min(int(len(cells) * cap), 2 + int(level.difficulty * per_step))
            effects.append((kind, count, place))
    # Layers first, so that locks and ice sit over some of them; then the effects, and more layers
    # on the cells without effects fill the rest of the planned time.
    plain = estimate(board, level.shape)
    board = _raise_layers(board, level.layers, pattern, level.shape,
                          plain + (target - plain) * (0.7 if effects else 1.0))
    taken = set()
    for kind, count, place in effects:
        _place_effects(board, kind, count, place, rng, taken)
    if effects and estimate(board, level.shape) < target:
        board = _raise_layers(board, level.layers, pattern, level.shape, target, skip=taken)
    return board


def default_records(plans):
    """The default progress: (Level, Name, UnLocked, Stars, HightScore) per planned level, in
    order; only level 1 is open."""
    return [(lv.level, lv.name, lv.level == 1, 0, 0) for lv in plans]


def generate_all(plans=None, allow_repeats=False):
    """{file name: board} for all 297 levels; boards are never the same twice."""
    plans = plans or read_plans()
    out, seen = {}, {}
    for lv in plans:
        # A board that would repeat an earlier one draws its shape and pattern again.
        for attempt in range(20):
            board = build(lv, attempt)
            key = write_board(board)
            if key not in seen or allow_repeats:
                break
        else:
            raise PlanError("%s: level %s keeps repeating the board of level %s; change its shape or pattern"
                            % (lv.source, lv.name, seen[key]))
        seen[key] = lv.name
        out[lv.name] = board
    return out
