"""Tests of the level generator: the same plans give the same files, the committed files are what
the plans give, every board is sound, and a broken plan names its line."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levels  # noqa: E402
import make_worlddata  # noqa: E402

RESOURCES = os.path.join(os.path.dirname(os.path.dirname(levels.HERE)), "Resources")
MAPS = os.path.join(RESOURCES, "Maps")


class Generator(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.boards = levels.generate_all()

    def test_same_plans_give_the_same_files_as_those_committed(self):
        again = levels.generate_all()
        self.assertEqual(list(self.boards), [levels.file_name(n) for n in range(1, 298)])
        for name, board in self.boards.items():
            text = levels.write_board(board)
            self.assertEqual(text, levels.write_board(again[name]), name)
            with open(os.path.join(MAPS, name), encoding="utf-8") as f:
                self.assertEqual(f.read(), text, "%s differs from its plan: run tools/levels/generate" % name)
        # The default progress names the same files, in level order, only level 1 open.
        with open(os.path.join(RESOURCES, "WorldData"), encoding="utf-8") as f:
            self.assertEqual(f.read(), make_worlddata.text(levels.default_records(levels.read_plans())))

    def test_every_board_is_sound(self):
        for name, board in self.boards.items():
            codes = set(board.values())
            self.assertFalse({4, 44, 45} & codes, name)   # four layers take the lock rule for good
            for code in codes:
                self.assertTrue(code in levels.LAYERS_ALLOWED or (code > 10 and code % 10 in (4, 5)
                                                                  and code // 10 in levels.LAYERS_ALLOWED), (name, code))
            for x in range(levels.COLS):
                self.assertGreaterEqual(sum(1 for c in board if c[0] == x), 2, (name, x))
            self.assertTrue(levels.playable(board), name)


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
            ("# c\n01-99 full 1 layers=4\n", "world1.plan:2", "layer count 4"),
            ("01-99 full hard\n", "world1.plan:1", "not a difficulty"),
            ("01-99 full 1 lock@roof\n", "world1.plan:1", "place must be"),
            ("01-99 full 1 sparkles\n", "world1.plan:1", "unknown element"),
        ]
        for text, where, what in cases:
            message = self.plan_error(text)
            self.assertIn(where, message)
            self.assertIn(what, message)


if __name__ == "__main__":
    unittest.main()
