"""The model tool's parts are closed and wound outward, and its files are valid glTF binaries.

    python3 -m unittest discover -s tests/tools/models
"""

import json
import math
import struct
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tools" / "models"))

import shapes  # noqa: E402
from glb import write_glb  # noqa: E402
from library import MODELS  # noqa: E402


def signed_volume(shape):
    """Positive for a closed surface whose faces all face outward (glTF's winding)."""
    return sum(shapes.dot(a, shapes.cross(b, c)) for a, b, c, _ in shape.tris) / 6


RED = (1, 0, 0)


class PartsAreClosedAndFaceOutward(unittest.TestCase):
    def test_volumes(self):
        cases = [
            ("box", shapes.box(1, 2, 3, RED), 6.0, 1e-9),
            ("bevelled box", shapes.bevel_box(2, 2, 2, RED, 0.5), 8 - 4 * 0.5 * 0.5 * 0.5 * 2, 1e-9),
            ("cylinder", shapes.cylinder(1, 2, RED, 64), 2 * math.pi, 0.01),
            ("cone", shapes.cone(1, 3, RED, 64), math.pi, 0.01),
            ("ellipsoid", shapes.ellipsoid(1, 2, 3, RED, 32, 64), 4 / 3 * math.pi * 6, 0.01),
            ("extruded L", shapes.extrude([(0, 0), (2, 0), (2, 1), (1, 1), (1, 3), (0, 3)], 0.5, RED), 2.0, 1e-9),
            ("tube", shapes.tube([(0, 0, 0), (0, 1, 0), (0, 2, 0.5)], 0.2, RED, 32), None, 0),
            ("thin ring", shapes.torus(0.35, 0.02, RED, 8, 3), None, 0),
            ("ring", shapes.torus(1, 0.2, RED, 48, 24), 2 * math.pi ** 2 * 0.04, 0.02),
        ]
        for name, shape, want, tolerance in cases:
            with self.subTest(name):
                v = signed_volume(shape)
                self.assertGreater(v, 0)
                if want is not None:
                    self.assertAlmostEqual(v / want, 1, delta=tolerance)

    def test_turning_moving_and_mirroring_keep_faces_outward(self):
        box = shapes.box(1, 2, 3, RED)
        for name, shape in (("turned", box.turned(30, 60, 90)), ("moved", box.moved(5, -2, 7)),
                            ("mirrored", box.mirrored_z()), ("scaled by -1", box.scaled(-1, 1, 1))):
            with self.subTest(name):
                self.assertAlmostEqual(signed_volume(shape), 6.0, places=9)

    def test_every_model_stands_on_the_ground_and_faces_mostly_outward(self):
        for name, build in sorted(MODELS.items()):
            with self.subTest(name):
                shape = build()
                (_, y0, _), _ = shape.bounds()
                self.assertAlmostEqual(y0, 0, places=6)
                # Every part is closed: a part wound inside out takes its volume off.
                self.assertGreater(signed_volume(shape), 0)


class GlbFiles(unittest.TestCase):
    def test_chunks_accessors_and_levels(self):
        tris = shapes.box(1, 1, 1, RED).tris
        data = write_glb("cube", [tris, tris[:6]])
        magic, version, length = struct.unpack_from("<4sII", data)
        self.assertEqual((magic, version, length), (b"glTF", 2, len(data)))
        json_len, json_type = struct.unpack_from("<I4s", data, 12)
        self.assertEqual(json_type, b"JSON")
        doc = json.loads(data[20:20 + json_len])
        bin_len, bin_type = struct.unpack_from("<I4s", data, 20 + json_len)
        self.assertEqual(bin_type, b"BIN\0")
        self.assertEqual(doc["buffers"][0]["byteLength"], bin_len)
        self.assertEqual([m["name"] for m in doc["meshes"]], ["cube", "cube.lod1"])
        for view in doc["bufferViews"]:
            self.assertEqual(view["byteOffset"] % 4, 0)
            self.assertLessEqual(view["byteOffset"] + view["byteLength"], bin_len)
        first = doc["meshes"][0]["primitives"][0]
        self.assertEqual(sorted(first["attributes"]), ["COLOR_0", "POSITION"])
        # A box's 12 triangles share its 8 corners (one colour): no vertex is repeated.
        self.assertEqual(doc["accessors"][first["attributes"]["POSITION"]]["count"], 8)
        self.assertEqual(doc["accessors"][first["indices"]]["count"], 36)
        # The coarser level draws from the same vertex table with its own indices, bytes here.
        second = doc["meshes"][1]["primitives"][0]
        self.assertEqual(second["attributes"], first["attributes"])
        self.assertNotEqual(second["indices"], first["indices"])
        self.assertEqual(doc["accessors"][second["indices"]]["count"], 18)
        self.assertEqual(doc["accessors"][first["indices"]]["componentType"], 5121)
        self.assertEqual(write_glb("cube", [tris, tris[:6]]), data)  # the same bytes every time


if __name__ == "__main__":
    unittest.main()
