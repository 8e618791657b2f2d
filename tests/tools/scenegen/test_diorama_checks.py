"""The scene generator's diorama checks refuse what a phone player would find unfair, on the
real play scenes with one thing changed.

    python3 -m unittest discover -s tests/tools/scenegen
"""

import copy
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tools" / "scenegen"))

import make_scenes  # noqa: E402
from diorama_checks import check_busy, check_filler_names, check_keyword_size, find  # noqa: E402

TABLES = [make_scenes.FOREST_FAKE_KEYS, make_scenes.FOREST_TRUE_KEYS, make_scenes.SEA_FAKE_KEYS,
          make_scenes.SEA_TRUE_KEYS]


class DioramaChecks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scenes = {w: make_scenes.play_scene(w) for w in ("forest", "sea")}

    def test_the_game_scenes_pass(self):
        for world, scene in self.scenes.items():
            errors = []
            check_keyword_size(scene, errors)
            check_busy(scene, errors)
            check_filler_names(scene, TABLES, errors)
            self.assertEqual(errors, [], world)

    def test_a_filler_named_with_any_worlds_keyword_is_refused(self):
        # "hen" (forest 3, true view) inside a word; a sea keyword in the forest; the case counts.
        for world, name, refused in (("forest", "Kitchen Table (1F)", True), ("forest", "lifeBuoy(Fake) Stand", True),
                                     ("sea", "Axe Rack", False), ("sea", "Sunbed", True)):
            scene = copy.deepcopy(self.scenes[world])
            stage = find(scene["objects"], "Center(Fake)/Stage1(Fake)")
            filler = next(o for o in stage["children"] if not o.get("tag") and o["name"].startswith(("Oak", "Palm")))
            filler["name"] = name
            errors = []
            check_filler_names(scene, TABLES, errors)
            self.assertEqual(bool(errors), refused, (world, name, errors))

    def test_a_keyword_object_too_small_on_a_phone_is_refused(self):
        scene = copy.deepcopy(self.scenes["sea"])
        gull = find(scene["objects"], "Center(True)/Stage1(True)/seagull(True)")
        gull["scale"] = [v * 0.4 for v in gull["scale"]]
        errors = []
        check_keyword_size(scene, errors)
        self.assertEqual(len(errors), 1, errors)
        self.assertIn("seagull(True)", errors[0])

    def test_a_smaller_opening_view_shrinks_every_keyword_object(self):
        # The measure reads the scene's own camera: zoomed out to twice the size, objects halve.
        scene = copy.deepcopy(self.scenes["forest"])
        gm = next(c for c in find(scene["objects"], "GameManager")["components"] if c["type"] == "GameManager")
        gm["C_start_p"] *= 2
        errors = []
        check_keyword_size(scene, errors)
        self.assertGreater(len(errors), 10)

    def test_a_stage_with_too_few_props_is_refused(self):
        scene = copy.deepcopy(self.scenes["forest"])
        stage = find(scene["objects"], "Center(True)/Stage2(True)")
        stage["children"] = [o for o in stage["children"] if o.get("tag") or "Shadow" in o["name"]][:30]
        errors = []
        check_busy(scene, errors)
        self.assertEqual(len(errors), 1, errors)
        self.assertIn("Stage2(True)", errors[0])


if __name__ == "__main__":
    unittest.main()
