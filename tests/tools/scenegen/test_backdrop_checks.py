"""The scene generator's backdrop checks refuse a stage whose cut backdrops could let the sky
show through, on the real play scenes with one thing changed.

    python3 -m unittest discover -s tests/tools/scenegen
"""

import copy
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tools" / "scenegen"))

import make_scenes  # noqa: E402
from backdrop_checks import check_backdrops  # noqa: E402
from diorama_checks import find  # noqa: E402


def part(stage, name):
    return next(o for o in stage["children"] if o["name"].startswith(name))


def set_side(stage, top, bottom):
    side = part(stage, "Island Side")
    side["position"][1] = (top + bottom) / 2
    side["scale"][1] = top - bottom


class BackdropChecks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scenes = {w: make_scenes.play_scene(w) for w in ("forest", "sea")}

    def errors(self, world, change=None):
        scene = copy.deepcopy(self.scenes[world])
        stage = find(scene["objects"], "Center(True)/Stage3(True)")
        if change:
            change(stage)
        errors = []
        check_backdrops(stage, make_scenes.RIG_HEIGHT, errors)
        return errors

    def test_the_game_scenes_pass(self):
        for world, scene in self.scenes.items():
            for centre in ("Center(Fake)", "Center(True)"):
                for n in range(1, 6):
                    errors = []
                    check_backdrops(find(scene["objects"], f"{centre}/Stage{n}{centre[6:]}"), make_scenes.RIG_HEIGHT,
                                    errors)
                    self.assertEqual(errors, [], f"{world} {centre} stage {n}")

    def test_a_gap_the_views_could_see_is_refused(self):
        cases = [
            # (world, what changes, the error's words)
            ("forest", lambda s: set_side(s, -0.5, -2.8), "open top is not under the ground"),
            ("forest", lambda s: part(s, "Island Side")["scale"].__setitem__(0, 40), "open top is not under the ground"),
            ("sea", lambda s: part(s, "Sea")["scale"].__setitem__(0, 56), "hole reaches past the island's side"),
            ("sea", lambda s: set_side(s, -0.4, -1.05), "stops above the water's bottom"),
            ("sea", lambda s: (set_side(s, -0.4, -8), part(s, "Sea")["scale"].__setitem__(0, 44)),
             "foot shows past the sea's rim"),
            ("sea", lambda s: s["children"].remove(part(s, "Island Side")), "no ground or island side"),
        ]
        for world, change, words in cases:
            with self.subTest(words=words):
                errors = self.errors(world, change)
                self.assertTrue(any(words in e for e in errors), errors)


if __name__ == "__main__":
    unittest.main()
