"""Building one planned level: its outline, layers in the order of a pattern, locks and ice where
the plan puts them, more layers until the model's estimate reaches the aim; and the check that the
board carries out everything its plan names."""

import os

from boards import COLS, ROWS, Rng, effect_of, layers_of, moves_often, playable, read_board, tidy
from model import difficulty_of, estimate
import shapes

HAND = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hand")
MIN_CELLS = 20
MORE_CAP = {"lock": 0.2, "ice": 0.3}  # the most locks and ice a board gets past its plan's count, per cell


class PlanError(Exception):
    pass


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
    """Mirror units: (x, y) with (6 - x, y), or a cell alone (the centre column, or a cell whose
    mirror is a hole)."""
    units = []
    for x, y in sorted(cells):
        if x < 3:
            units.append(((x, y), (6 - x, y)) if (6 - x, y) in cells else ((x, y),))
        elif x == 3 or (6 - x, y) not in cells:
            units.append(((x, y),))
    return units


# --- locks and ice -----------------------------------------------------------------------------

# The fewest layers under an effect placed "layered" or "deep".
UNDER = {"layered": 2, "deep": 5}


def _place_key(place, rng):
    return {
        "low": lambda x, y, c: (y, rng.unit()),
        "high": lambda x, y, c: (-y, rng.unit()),
        "top": lambda x, y, c: (-y, abs(x - 3)),
        "sides": lambda x, y, c: (min(x, 6 - x), rng.unit()),
        "middle": lambda x, y, c: (abs(x - 3) + abs(y - 4), rng.unit()),
        "any": lambda x, y, c: rng.unit(),
        # over layered cells, the lowest first (a lock holds fewer cells empty there)
        "layered": lambda x, y, c: (y, rng.unit()),
        "deep": lambda x, y, c: (-layers_of(c), rng.unit()),
    }[place]


def _place_effects(board, kind, count, place, rng, taken):
    """Puts `count` locks or ice (in mirror pairs) where the place says, keeping the board
    playable. Returns how many were placed."""
    # High locks go one at a time: a pair of them would hold two whole columns empty at once.
    units = [(c,) for c in sorted(board)] if place in ("high", "top") else pairs_of(set(board))
    if place in UNDER:
        units = [u for u in units if all(layers_of(board[c]) >= UNDER[place] for c in u)]
    else:
        # A lock over layers, and ice over deep layers, only where the plan says so: each is an
        # element of its own, met later in the game than a lock or ice alone.
        most = 1 if kind == "lock" else UNDER["deep"] - 1
        units = [u for u in units if all(layers_of(board[c]) <= most for c in u)]
    if place in ("high", "top"):
        units = [u for u in units if u[0][1] >= ROWS // 2]
    elif kind == "lock" and place in ("low", "layered"):
        # Locks high in their column come later in the game than locks low on the board.
        units = [u for u in units if u[0][1] < ROWS // 2]
    key = _place_key(place, rng)
    # Low and high keep to the three rows they name, but spread along them.
    rows = sorted({u[0][1] for u in units}, reverse=(place == "high"))[:3] if place in ("low", "high") else None
    # Elsewhere than over layers, cells of one layer come first.
    keyed = sorted(units, key=lambda u: (place not in UNDER and layers_of(board[u[0]]) > 1,
                                         rows is not None and u[0][1] not in rows,
                                         key(u[0][0], u[0][1], board[u[0]])))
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
        if not playable(trial) or not moves_often(trial, check):
            continue
        board.update(trial)
        taken.update(unit)
        placed += len(unit)
    return placed


# --- layers ------------------------------------------------------------------------------------

def _raise_layers(board, layers, pattern, budget, skip=(), at_least=0):
    """Raises mirror pairs in pattern order until the board asks for the planned time: the first
    third of the raised pairs get the most layers, the next third the middle count, and so on.
    Every layer count planned is given at least once, and at least `at_least` pairs are raised.
    Cells in `skip` keep their code, and no cell is lowered."""
    if not layers:
        return board
    units = [u for u in pairs_of(set(board)) if not any(c in skip for c in u)]
    units.sort(key=lambda u: PATTERNS[pattern](*u[0]))
    tiers = sorted(layers, reverse=True)

    def raised(n):
        trial = dict(board)
        for i, unit in enumerate(units[:n]):
            t = tiers[min(len(tiers) - 1, i * len(tiers) // n)]
            for c in unit:
                trial[c] = max(trial[c], t)
        return trial

    fewest = min(len(units), max(len(tiers), at_least))
    best = raised(fewest) if fewest else dict(board)
    for n in range(fewest + 1, len(units) + 1):
        trial = raised(n)
        if estimate(trial) > budget:
            break
        best = trial
    # What is left of the budget goes to single steps up on the pairs that fit it, lowest tier
    # first, as long as every planned count keeps a cell.
    cells_of = {t: sum(1 for u in units for c in u if best[c] == t) for t in tiers}
    for t in sorted(tiers):
        for unit in units:
            was = best[unit[0]]
            if was >= t or (was in cells_of and cells_of[was] <= len(unit)):
                continue
            trial = dict(best)
            for c in unit:
                trial[c] = max(trial[c], t)
            if estimate(trial) <= budget:
                best = trial
                if was in cells_of:
                    cells_of[was] -= len(unit)
                cells_of[t] += len(unit)
    return best


# --- one level ---------------------------------------------------------------------------------

def read_hand(level):
    # "hand" is the hand-made board of this level; "hand:NNN" one made for another place.
    path = os.path.join(HAND, level.shape[5:] or level.name)
    with open(path, encoding="utf-8") as f:
        return read_board(f.read(), os.path.relpath(path))


def _outline(level, rng):
    return frozenset(tidy(shapes.outline_of(level.shape, rng)))


def outline_for(level, attempt=0):
    """The outline build() gives the level at this attempt, without building the rest."""
    if level.hand:
        return frozenset(read_hand(level))
    return _outline(level, Rng("lodestar", level.world, level.number, attempt))


def build(level, aim, attempt=0):
    """The board of a planned level, aimed at `aim` seconds of the model (hand-made levels are read
    from tools/levels/hand)."""
    if level.hand:
        return read_hand(level)
    rng = Rng("lodestar", level.world, level.number, attempt)
    cells = _outline(level, rng)
    # A column of one cell would win the level the moment the star is given to it: every column
    # has two cells at least (or none: the star never goes there), so bringing the star down is
    # always part of the level.
    if len(cells) < MIN_CELLS or any(sum(1 for c in cells if c[0] == x) == 1 for x in range(COLS)):
        raise PlanError("%s: level %s: the %s shape leaves too few cells or a column with one cell"
                        % (level.source, level.name, level.shape))
    board = {c: 1 for c in cells}
    pattern = level.pattern or rng.pick(sorted(PATTERNS))
    effects = []
    # Unless the plan gives a count, the higher the aim the more locks and ice, within a cap that
    # keeps enough free jewels to play with.
    steps = difficulty_of(aim)
    for kind, element, per_step, cap in (("lock", level.locks, 0.35, 0.1), ("ice", level.ice, 0.6, 0.15)):
        if element:
            count, place = element
            if count is None:
                count = max(1, min(int(len(cells) * cap), 1 + int(steps * per_step)))
                if place in ("high", "top"):
                    count = min(count, 2)  # each holds its whole column empty
            effects.append((kind, count, place))
    # Locks and ice alone go on the board of plain cells first (ice first: it leaves its column
    # open, so the moves it takes are counted before the locks hold cells empty); those that must
    # sit on layers follow a first share of the layers, on pairs raised for them; the layers then
    # fill the rest of the aim around them.
    on_layers = [e for e in effects if e[2] in UNDER]
    taken = set()
    for kind, count, place in sorted((e for e in effects if e[2] not in UNDER), key=lambda e: e[0] == "lock"):
        _place_effects(board, kind, count, place, rng, taken)
    if on_layers:
        plain = estimate(board)
        board = _raise_layers(board, level.layers, pattern, plain + (aim - plain) * 0.7, skip=taken,
                              at_least=sum(c for _, c, _ in on_layers))
        for kind, count, place in on_layers:
            _place_effects(board, kind, count, place, rng, taken)
    board = _raise_layers(board, level.layers, pattern, aim, skip=taken)
    # A board that has all the layers its plan allows and still asks for less than the aim gets
    # more of the locks and ice its plan leaves uncounted, one at a time, up to a cap.
    more = [(kind, place) for kind, element in (("lock", level.locks), ("ice", level.ice))
            if element and element[0] is None for place in [element[1]]]
    while more and estimate(board) < aim:
        grew = False
        for kind, place in more:
            have = sum(1 for c in board.values() if effect_of(c) == kind)
            cap = MORE_CAP[kind] * len(cells) if place not in ("high", "top") else 3
            if have < cap and _place_effects(board, kind, 1, place, rng, taken):
                grew = True
            if estimate(board) >= aim:
                break
        if not grew:
            break
    return board


def carried_out(level, board):
    """What the plan names and the board lacks, as short phrases (nothing when all is there)."""
    if level.hand:
        return []
    missing = []
    have = {layers_of(c) for c in board.values()}
    for n in level.layers:
        if n not in have:
            missing.append("no cell of %d layers" % n)
    for kind, element in (("lock", level.locks), ("ice", level.ice)):
        if not element:
            continue
        count, place = element
        found = [(xy, c) for xy, c in board.items() if effect_of(c) == kind]
        if count is not None and len(found) < count:
            missing.append("%d %s of %d planned" % (len(found), kind if kind == "ice" else "locks", count))
        elif not found:
            missing.append("no %s" % kind)
        if place in UNDER and any(layers_of(c) < UNDER[place] for _, c in found):
            missing.append("%s not over cells of %d layers or more" % (kind, UNDER[place]))
        if place in ("high", "top") and found and min(y for (x, y), _ in found) < ROWS // 2:
            missing.append("%s below the middle of the board" % kind)
    return missing
