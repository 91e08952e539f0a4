"""Board outlines: which of the 63 positions have cells. Each shape is a family of outlines
drawn from the level's own generator; all are left-right symmetric but `slope` and `corner`,
and any shape can be asked for lopsided (`vase~`): its left side from one outline of the family
and its right from another, or a notch cut from one side, so that no two sides match.

A shape returns the set of cell positions before `boards.tidy` drops the cells no run reaches.
"""

from boards import COLS, ROWS, symmetric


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


def _flip(cells):
    return {(COLS - 1 - x, y) for x, y in cells}


def _columns(heights, base=None):
    """Columns of the given heights standing on the bottom row (or on `base`, per column)."""
    base = base or [0] * COLS
    return {(x, y) for x, h in enumerate(heights) for y in range(base[x], base[x] + h)}


def shape_full(rng):
    return _full()


def shape_rounded(rng):
    top = rng.pick([set(), {(0, 8)}, {(0, 8), (1, 8), (0, 7)}, {(0, 8), (0, 7)}])
    bottom = rng.pick([set(), {(0, 0)}, {(0, 0), (1, 0), (0, 1)}, {(0, 0), (1, 0)}])
    if not top and not bottom:
        top = {(0, 8)}
    return _full() - _mirror(top | bottom)


def shape_diamond(rng):
    return _rows(rng.pick([
        [3, 5, 7, 7, 7, 7, 7, 5, 3], [3, 5, 5, 7, 7, 7, 5, 5, 3], [1, 3, 5, 7, 7, 7, 5, 3, 3],
        [3, 5, 7, 7, 7, 7, 5, 3, 3], [5, 7, 7, 7, 7, 7, 7, 7, 5], [3, 3, 5, 7, 7, 7, 5, 3, 3],
        [3, 5, 7, 7, 5, 7, 7, 5, 3], [5, 5, 7, 7, 7, 7, 7, 5, 5],
    ]))


def shape_hourglass(rng):
    return _rows(rng.pick([
        [7, 7, 5, 3, 3, 3, 5, 7, 7], [7, 5, 5, 3, 3, 3, 5, 5, 7], [7, 7, 7, 5, 3, 5, 7, 7, 7],
        [5, 7, 5, 3, 3, 3, 5, 7, 5], [7, 7, 5, 5, 3, 5, 5, 7, 7], [7, 7, 7, 3, 3, 3, 7, 7, 7],
    ]))


def shape_pyramid(rng):
    return _rows(rng.pick([
        [3, 3, 5, 5, 5, 7, 7, 7, 7], [1, 3, 3, 5, 5, 5, 7, 7, 7], [3, 3, 3, 5, 5, 7, 7, 7, 7],
        [3, 5, 5, 5, 7, 7, 7, 7, 7], [1, 3, 5, 5, 7, 7, 7, 7, 7],
    ]))


def shape_tower(rng):
    return _rows(rng.pick([
        [7, 7, 7, 7, 5, 5, 5, 3, 3], [7, 7, 7, 5, 5, 5, 3, 3, 3], [7, 7, 7, 7, 7, 5, 5, 3, 3],
        [7, 7, 5, 5, 5, 5, 3, 3, 3], [7, 7, 7, 7, 5, 5, 3, 3, 3],
    ]))


def shape_vase(rng):
    return _rows(rng.pick([
        [7, 5, 5, 7, 7, 7, 7, 5, 3], [7, 7, 5, 5, 7, 7, 7, 5, 5], [5, 3, 3, 5, 7, 7, 7, 7, 5],
        [7, 5, 3, 5, 7, 7, 7, 5, 5], [5, 5, 3, 5, 7, 7, 7, 5, 3],
    ]))


def shape_arrow(rng):
    return _rows(rng.pick([
        [1, 3, 5, 7, 7, 3, 3, 3, 3], [3, 5, 7, 7, 3, 3, 3, 3, 3], [1, 3, 5, 7, 7, 5, 5, 5, 5],
        [3, 5, 7, 7, 5, 5, 5, 5, 5], [3, 5, 7, 7, 7, 5, 5, 3, 3],
    ]))


def shape_columns(rng):
    x = rng.pick([1, 2])
    top, bottom = rng.pick([(7, 1), (6, 2), (5, 0), (6, 0), (8, 2), (8, 3), (7, 3)])
    return _full() - _mirror({(x, y) for y in range(bottom, top + 1)})


def shape_split(rng):
    top, bottom = rng.pick([(7, 1), (6, 2), (7, 2), (6, 1), (8, 2), (6, 0), (5, 1)])
    return _full() - {(3, y) for y in range(bottom, top + 1)}


def shape_ring(rng):
    x0, y0, y1 = rng.pick([(2, 3, 5), (3, 2, 6), (2, 4, 4), (3, 3, 5), (2, 3, 6), (2, 2, 5), (2, 2, 6), (3, 4, 6)])
    return _full() - _mirror({(x, y) for x in range(x0, 4) for y in range(y0, y1 + 1)})


def shape_frame(rng):
    y0, y1 = rng.pick([(3, 5), (2, 6), (3, 6), (2, 5), (4, 6), (2, 4)])
    return _full() - {(x, y) for x in range(2, 5) for y in range(y0, y1 + 1)}


def shape_windows(rng):
    pattern = rng.pick([
        [(1, 2), (1, 6)], [(1, 2), (1, 3), (1, 5), (1, 6)], [(1, 6), (1, 5), (3, 2)],
        [(1, 1), (1, 4), (1, 7)], [(2, 2), (2, 6), (3, 4)], [(1, 3), (1, 5), (3, 1), (3, 7)],
        [(2, 3), (2, 5)],
    ])
    return _full() - _mirror(set(pattern))


def shape_cross(rng):
    arm = rng.pick([1, 2])  # half the width of the arms past the centre column
    band = rng.pick([(3, 5), (2, 6), (3, 6), (2, 5)])
    cells = {(x, y) for x in range(3 - arm, 4 + arm) for y in range(ROWS)}
    cells |= {(x, y) for x in range(COLS) for y in range(band[0], band[1] + 1)}
    return cells


def shape_arch(rng):
    w, h = rng.pick([(1, 3), (1, 2), (2, 2), (1, 4), (2, 3), (2, 4)])
    return _full() - _mirror({(x, y) for x in range(3 - w + 1, 4) for y in range(h)})


def shape_pillars(rng):
    rows = rng.pick([(2, 4, 6), (2, 6), (3, 5), (1, 4, 7), (2, 5), (3, 6), (1, 3, 5, 7)])
    return _full() - {(x, y) for x in (1, 3, 5) for y in rows}


def shape_lattice(rng):
    rows = rng.pick([(2, 4, 6), (2, 6), (1, 4, 7), (3, 5), (2, 5), (1, 3, 5, 7)])
    return _full() - _mirror({(2, y) for y in rows})


def shape_heart(rng):
    cells = _rows([6, 7, 7, 7, 7, 5, 5, 3, 1]) | {(0, 8), (1, 8), (2, 8), (4, 8), (5, 8), (6, 8)}
    cells.discard((3, 8))
    if rng.below(2):
        cells.discard((0, 8))
        cells.discard((6, 8))
    return cells


def shape_bowtie(rng):
    heights = rng.pick([[9, 7, 5, 3, 5, 7, 9], [9, 7, 5, 5, 5, 7, 9], [9, 9, 7, 5, 7, 9, 9], [9, 7, 7, 5, 7, 7, 9]])
    cells = set()
    for x, h in enumerate(heights):
        y0 = (ROWS - h) // 2
        cells |= {(x, y) for y in range(y0, y0 + h)}
    return cells


def shape_islands(rng):
    """Boards split into parts that no run joins: across by rows of holes, or side by side by a
    column of holes (jewels still fall from one part into the one below)."""
    kind = rng.below(3)
    if kind == 0:
        rows = rng.pick([(4,), (3, 6), (5,), (2, 6), (3,)])
        cells = {(x, y) for x in range(COLS) for y in range(ROWS) if y not in rows}
    elif kind == 1:
        cells = _full() - {(3, y) for y in range(ROWS)}
        cells -= rng.pick([set(), {(3, 4)}, {(x, 4) for x in range(COLS)}, {(x, 5) for x in range(COLS)}])
    else:
        rows = rng.pick([(4,), (3,), (5,)])
        cells = {(x, y) for x in range(COLS) for y in range(ROWS) if y not in rows}
        cells -= {(3, y) for y in range(rows[0] + 1, ROWS)} if rng.below(2) else {(3, y) for y in range(rows[0])}
    if rng.below(2):
        cells -= _mirror({(0, ROWS - 1), (0, 0)})
    return cells


def shape_stairs(rng):
    """Steps that climb towards both sides."""
    heights = rng.pick([[9, 8, 7, 6, 7, 8, 9], [9, 7, 7, 5, 7, 7, 9], [9, 9, 7, 7, 7, 9, 9], [9, 8, 6, 6, 6, 8, 9]])
    return _columns(heights)


def shape_slope(rng):
    """Steps that climb towards one side: lopsided by nature."""
    heights = rng.pick([[5, 6, 7, 8, 9, 9, 9], [4, 5, 6, 7, 8, 9, 9], [6, 6, 7, 7, 8, 8, 9], [5, 5, 7, 7, 9, 9, 9],
                        [3, 4, 6, 7, 8, 9, 9]])
    cells = _columns(heights)
    return _flip(cells) if rng.below(2) else cells


def shape_corner(rng):
    """A full board with a block taken out of one corner."""
    w, h = rng.pick([(2, 3), (3, 3), (3, 4), (2, 4), (3, 2)])
    top = rng.below(2)
    block = {(x, y) for x in range(COLS - w, COLS) for y in (range(ROWS - h, ROWS) if top else range(h))}
    cells = _full() - block
    return _flip(cells) if rng.below(2) else cells


SHAPES = {
    name[len("shape_"):]: fn for name, fn in sorted(globals().items()) if name.startswith("shape_")
}
LOPSIDED = "~"   # a shape name with this after it asks for the lopsided form
NOTCHES = [{(0, 8)}, {(0, 0)}, {(0, 8), (0, 7)}, {(0, 0), (1, 0)}, {(0, 4)}, {(0, 8), (1, 8)}]


def lopsided(fn, rng):
    """Left side and centre from one outline of the family, the right side from another; families
    whose outlines all match lose a notch from one side instead."""
    for _ in range(8):
        a, b = fn(rng), fn(rng)
        cells = {c for c in a if c[0] <= 3} | {c for c in b if c[0] > 3}
        if not symmetric(cells):
            break
    else:
        cells = fn(rng) - rng.pick(NOTCHES)
    return _flip(cells) if rng.below(2) else cells


def outline_of(shape, rng):
    """The cells of a planned shape ("vase", "vase~") before tidying."""
    if shape.endswith(LOPSIDED):
        return lopsided(SHAPES[shape[:-1]], rng)
    return SHAPES[shape](rng)


def known(shape):
    return shape.rstrip(LOPSIDED) in SHAPES and shape.count(LOPSIDED) <= 1
