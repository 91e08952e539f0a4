"""Tests of the level tools: the same plans give the same files, the committed files are what the
plans give, every board is sound and carries out its plan, a broken plan names its line, and the
checker's verdicts on made-up plays."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levels  # noqa: E402
import make_worlddata  # noqa: E402
import risk  # noqa: E402

RESOURCES = os.path.join(os.path.dirname(os.path.dirname(levels.HERE)), "Resources")
MAPS = os.path.join(RESOURCES, "Maps")


class Generator(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.made = levels.generate()
        cls.boards = cls.made.boards

    def test_same_plans_give_the_same_files_as_those_committed(self):
        again = levels.generate().boards
        self.assertEqual(list(self.boards), [levels.file_name(n) for n in range(1, 298)])
        for name, board in self.boards.items():
            text = levels.write_board(board)
            self.assertEqual(text, levels.write_board(again[name]), name)
            with open(os.path.join(MAPS, name), encoding="utf-8") as f:
                self.assertEqual(f.read(), text, "%s differs from its plan: run tools/levels/generate" % name)
        # The default progress names the same files, in level order, only level 1 open.
        with open(os.path.join(RESOURCES, "WorldData"), encoding="utf-8") as f:
            self.assertEqual(f.read(), make_worlddata.text(levels.default_records(levels.read_plans())))

    def test_every_board_is_sound_and_carries_out_its_plan(self):
        self.assertEqual(self.made.missing, {})
        for name, board in self.boards.items():
            codes = set(board.values())
            self.assertFalse({4, 44, 45} & codes, name)   # four layers take the lock rule for good
            for code in codes:
                self.assertTrue(code in levels.LAYERS_ALLOWED or (code > 10 and code % 10 in (4, 5)
                                                                  and code // 10 in levels.LAYERS_ALLOWED), (name, code))
            for x in range(levels.COLS):
                self.assertNotEqual(sum(1 for c in board if c[0] == x), 1, (name, x))
            self.assertTrue(levels.playable(board), name)

    def test_the_outlines_are_many_and_some_lopsided(self):
        counts = self.made.outlines()
        self.assertGreaterEqual(len(counts), 150)
        self.assertLessEqual(max(counts.values()), levels.MAX_REPEATS)
        lopsided = sum(1 for b in self.boards.values() if not levels.symmetric(set(b)))
        self.assertGreaterEqual(lopsided, 60)


# What a player meets for the first time, from locks on: each comes on a relief level of its own,
# with a relief level after it.
def elements_of(board):
    out = set()
    for (x, y), code in board.items():
        layers, effect = levels.layers_of(code), levels.effect_of(code)
        if layers >= 5:
            out.add("%d layers" % layers)
        if effect:
            out.add(effect)
        if effect == "lock" and layers > 1:
            out.add("a lock over layers")
        if effect == "lock" and y >= levels.ROWS // 2:
            out.add("a lock high in its column")
        if effect == "ice" and layers >= 5:
            out.add("ice over deep layers")
    if len(levels.islands(set(board))) > 1:
        out.add("islands")
    return out


class TeachingOrder(unittest.TestCase):
    def test_each_element_is_first_met_alone_on_a_relief_level_with_a_relief_after_it(self):
        plans = levels.read_plans()
        boards = levels.generate(plans).boards
        first = {}
        for lv in plans:
            for e in elements_of(boards[lv.name]):
                first.setdefault(e, lv)
        self.assertEqual(set(first), {"lock", "ice", "a lock over layers", "5 layers", "6 layers", "7 layers",
                                      "8 layers", "9 layers", "a lock high in its column", "ice over deep layers",
                                      "islands"})
        self.assertEqual(first["lock"].level, 26)
        self.assertEqual(first["ice"].level, 36)
        for e, lv in first.items():
            after = plans[plans.index(lv) + 1]
            self.assertEqual((lv.role, after.role), ("relief", "relief"), e)
        self.assertEqual(len({lv.level for lv in first.values()}), len(first), "two elements first met together")


class Plans(unittest.TestCase):
    def plan_error(self, world1):
        with tempfile.TemporaryDirectory() as d:
            for w in (1, 2, 3):
                src = os.path.join(levels.PLANS, "world%d.plan" % w)
                with open(src, encoding="utf-8") as f:
                    text = f.read()
                with open(os.path.join(d, "world%d.plan" % w), "w", encoding="utf-8") as f:
                    f.write(world1 if w == 1 else text)
            with self.assertRaises(levels.PlanError) as caught:
                levels.read_plans(d)
            return str(caught.exception)

    def test_a_broken_plan_names_its_line(self):
        cases = [
            ("01-99 full 1\n05 full 2\n", "world1.plan:2", "planned twice"),
            ("01-98 full 1\n", "world1.plan", "99 are not planned"),
            ("01-99 square 1\n", "world1.plan:1", "unknown shape"),
            ("01-99 full~~ 1\n", "world1.plan:1", "unknown shape"),
            ("# c\n01-99 full 1 layers=4\n", "world1.plan:2", "layer count 4"),
            ("01-99 full hard\n", "world1.plan:1", "not a difficulty"),
            ("01-99 full 1 lock@roof\n", "world1.plan:1", "place must be"),
            ("01-99 full 1 sparkles\n", "world1.plan:1", "unknown element"),
            ("00-99 full 1\n", "world1.plan:1", "levels 00-99 are outside 1-99"),
            ("01-100 full 1\n", "world1.plan:1", "levels 01-100 are outside 1-99"),
            ("05-04 full 1\n", "world1.plan:1", "outside 1-99"),
            ("01-99 full 1 ice@deep layers=2,3\n", "world1.plan:1", "ice@deep needs layers of 5"),
            ("01-99 full 1 lock@layered\n", "world1.plan:1", "needs layers to sit on"),
            ("01-99 full 1 peak\n", "world1.plan:1", "a peak is one level"),
        ]
        for text, where, what in cases:
            message = self.plan_error(text)
            self.assertIn(where, message, text)
            self.assertIn(what, message, text)

    def test_a_board_that_lacks_what_its_plan_names_is_told(self):
        lv = levels.Level(1, 50, "full", 8, (2, 5), (2, "high"), (None, "deep"), None, "test")
        board = {(x, y): 2 for x in range(levels.COLS) for y in range(levels.ROWS)}
        board[(0, 0)] = 24   # a lock low on the board
        board[(3, 3)] = 25   # ice over two layers
        self.assertEqual(levels.carried_out(lv, board), [
            "no cell of 5 layers", "1 locks of 2 planned", "lock below the middle of the board",
            "ice not over cells of 5 layers or more"])
        board.update({(0, 0): 5, (1, 8): 24, (5, 8): 24, (3, 3): 55})
        self.assertEqual(levels.carried_out(lv, board), [])


def row(**over):
    """A made-up line of the checker's sheet: an ordinary level the bots win often enough."""
    r = {"file": "150", "planned": 8.0, "measured": 8.2, "greedy_win": 1.0, "player_win": 0.86,
         "player_win_lo": 0.76, "player_win_hi": 0.93, "player_time": 230.0, "kind": "ordinary",
         "band_lo": 0.75, "band_hi": 0.95}
    r.update(over)
    return r


def plays(n, won=True, stuck=False):
    return [{"won": won, "stuck": stuck}] * n


class Verdicts(unittest.TestCase):
    SEEDS = {"hint": 20, "greedy": 20, "player": 50}

    def verdicts(self, r, p=None):
        p = p or {"greedy": plays(20), "player": plays(50)}
        return risk.verdicts(r, p, ["greedy", "player"], self.SEEDS, 72000)

    def test_the_checkers_verdicts(self):
        cases = [
            ("a level inside its band passes", row(), None, []),
            ("the greedy bot never wins it", row(greedy_win=0), None, ["the greedy bot never wins it"]),
            ("a play neither wins nor loses", row(),
             {"greedy": plays(19) + plays(1, won=False, stuck=True), "player": plays(50)},
             ["1 plays neither won nor lost"]),
            ("too hard for its band, interval and all", row(player_win=0.5, player_win_lo=0.39, player_win_hi=0.61),
             None, ["outside the ordinary band 75-95%"]),
            ("a peak won too often", row(kind="peak", band_lo=0.35, band_hi=0.6, player_win=0.8, player_win_lo=0.69,
                                         player_win_hi=0.88), None, ["outside the peak band 35-60%"]),
            ("an interval that reaches into the band passes", row(player_win=0.68, player_win_lo=0.56,
                                                                  player_win_hi=0.78), None, []),
            ("always won: the interval still reaches 95%", row(player_win=1.0, player_win_lo=0.949, player_win_hi=1.0),
             None, []),
        ]
        for what, r, p, expected in cases:
            got = self.verdicts(r, p)
            self.assertEqual(len(got), len(expected), (what, got))
            for message, part in zip(got, expected):
                self.assertIn(part, message, what)
                self.assertTrue(message.startswith("150: "), what)

    def test_a_level_far_from_its_plan_is_a_warning(self):
        self.assertIsNone(risk.far_from_plan(row(), 2.0))
        self.assertIn("far from its plan 8.0", risk.far_from_plan(row(measured=10.5), 2.0))
        self.assertEqual(self.verdicts(row(measured=10.5)), [])

    def test_the_interval_and_the_bands(self):
        lo, hi = risk.wilson(43, 50)
        self.assertAlmostEqual(lo, 0.761, places=3)   # worked by hand: centre 0.8415, half width 0.0808
        self.assertAlmostEqual(hi, 0.922, places=3)
        self.assertEqual(risk.wilson(0, 0), (0.0, 1.0))
        self.assertLess(risk.wilson(50, 50)[0], 0.95)   # fifty wins of fifty do not prove 95%
        self.assertEqual(risk.band(12, 1, "peak"), (0.95, 1.0))     # levels 1-20 are won nearly always
        self.assertEqual(risk.band(150, 2, "peak"), (0.5, 0.7))
        self.assertEqual(risk.band(250, 3, "peak"), (0.35, 0.6))
        self.assertEqual(risk.band(60, 1, "peak"), (0.0, 0.7))
        self.assertEqual(risk.band(60, 1, "relief"), (0.95, 1.0))
        self.assertEqual(risk.band(60, 1, ""), (0.75, 0.95))


if __name__ == "__main__":
    unittest.main()
