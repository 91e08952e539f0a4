"""Boards as the level tools see them: level files, cell codes, the generator's random numbers, and
what makes a board sound (every cell reachable by runs, every lock breakable, a move on most
first fills).

Boards are 7 columns by 9 rows; (x, y) with x 0-6 from the left and y 0-8 from the bottom. A
board is a dict {(x, y): code}; positions that are missing are holes.
"""

import re

COLS, ROWS = 7, 9
# A cell of four layers keeps its jewel for good (it takes the lock rule), so no layer count here
# is ever 4: not as a plain cell, nor under a lock or ice.
LAYERS_ALLOWED = (1, 2, 3, 5, 6, 7, 8, 9)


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


def outline(board):
    """The board's outline: which positions have cells, whatever they hold."""
    return frozenset(board)


def symmetric(cells):
    return all((COLS - 1 - x, y) in cells for x, y in cells)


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


# --- reach -------------------------------------------------------------------------------------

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


def one_way(cells, x, y):
    """Runs reach the cell only along its row, or only along its column."""
    row = any(all((x + s + k, y) in cells for k in range(3)) for s in (-2, -1, 0))
    col = any(all((x, y + s + k) in cells for k in range(3)) for s in (-2, -1, 0))
    return not (row and col)


def islands(cells):
    """The groups of cells that runs join: cells side by side in a row or a column."""
    left, groups = set(cells), []
    while left:
        todo, group = [left.pop()], set()
        while todo:
            x, y = todo.pop()
            group.add((x, y))
            for c in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if c in left:
                    left.discard(c)
                    todo.append(c)
        groups.append(group)
    return groups


# --- soundness ---------------------------------------------------------------------------------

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


MIN_MOVE_SHARE = 0.9
FILLS = 60


def moves_often(board, rng):
    """At least MIN_MOVE_SHARE of FILLS random first fills leave the player a move (the game fills
    again until one does, but a board that rarely has one keeps reshuffling in play too)."""
    filled = _first_fill(board)
    free = [c for c in filled if effect_of(board[c]) is None]
    free_set = set(free)
    pairs = [(a, (a[0] + dx, a[1] + dy)) for a in free for dx, dy in ((1, 0), (0, 1))
             if (a[0] + dx, a[1] + dy) in free_set]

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

    allowed = int(round(FILLS * (1 - MIN_MOVE_SHARE)))  # fills without a move that may be met
    misses = 0
    for _ in range(FILLS):
        t = {c: rng.below(6) for c in free}
        hit = False
        for a, b in pairs:
            if t[a] == t[b]:
                continue
            t[a], t[b] = t[b], t[a]
            hit = run_at(t, *a) or run_at(t, *b)
            t[a], t[b] = t[b], t[a]
            if hit:
                break
        if not hit:
            misses += 1
            if misses > allowed:
                return False
    return True
