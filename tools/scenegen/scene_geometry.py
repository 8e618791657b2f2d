"""World transforms of scene-file objects, for the generator's checks: where a stage object
stands, what its mesh covers, and where that falls on a camera's screen."""

import json
import math
import struct
from functools import lru_cache

from diorama_parts import MODEL_INDEX, ROOT


def euler_matrix(e):
    x, y, z = (math.radians(a) for a in e)
    rx = [[1, 0, 0], [0, math.cos(x), -math.sin(x)], [0, math.sin(x), math.cos(x)]]
    ry = [[math.cos(y), 0, math.sin(y)], [0, 1, 0], [-math.sin(y), 0, math.cos(y)]]
    rz = [[math.cos(z), -math.sin(z), 0], [math.sin(z), math.cos(z), 0], [0, 0, 1]]
    return matmul(ry, matmul(rx, rz))


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def world_boxes(o, parent=(None, None)):
    """(object, linear 3x3, translation) of every object, composed down the tree."""
    pm, pt = parent
    if pm is None:
        pm, pt = [[1, 0, 0], [0, 1, 0], [0, 0, 1]], [0, 0, 0]
    r = euler_matrix(o.get("rotation", [0, 0, 0]))
    s = o.get("scale", [1, 1, 1])
    local = [[r[i][j] * s[j] for j in range(3)] for i in range(3)]
    pos = o.get("position", [0, 0, 0])
    t = [a + b for a, b in zip(apply(pm, pos), pt)]
    m = matmul(pm, local)
    yield o, m, t
    for c in o.get("children", []):
        yield from world_boxes(c, (m, t))


def inverse(m):
    a, b, c = m
    det = (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]))
    cof = [[(b[1] * c[2] - b[2] * c[1]), -(a[1] * c[2] - a[2] * c[1]), (a[1] * b[2] - a[2] * b[1])],
           [-(b[0] * c[2] - b[2] * c[0]), (a[0] * c[2] - a[2] * c[0]), -(a[0] * b[2] - a[2] * b[0])],
           [(b[0] * c[1] - b[1] * c[0]), -(a[0] * c[1] - a[1] * c[0]), (a[0] * b[1] - a[1] * b[0])]]
    return [[cof[i][j] / det for j in range(3)] for i in range(3)]


def drawn_outline(o):
    """Local points bounding what an object's mesh draws: a model's box corners, a round
    primitive's rims, a box's corners."""
    r = next((c for c in o.get("components", []) if c["type"] in ("MeshRenderer", "SkinnedMeshRenderer")), None)
    if r is None:
        return None
    if r["mesh"] in ("cylinder", "cone", "sphere", "disc", "tube", "ring"):
        heights = (0,) if r["mesh"] == "disc" else (-0.5, 0.5)
        return [[0.5 * math.cos(a * math.pi / 8), y, 0.5 * math.sin(a * math.pi / 8)] for a in range(16) for y in heights]
    lo, hi = ((MODEL_INDEX[r["mesh"]]["min"], MODEL_INDEX[r["mesh"]]["max"]) if r["mesh"] in MODEL_INDEX
              else ([-0.5] * 3, [0.5] * 3))
    return [[(lo, hi)[i >> k & 1][k] for k in range(3)] for i in range(8)]


@lru_cache(maxsize=None)
def model_points(mesh):
    """The corners of a model of Assets/Models as the engine places them (glTF's Z turned
    round), or None for a primitive."""
    if mesh not in MODEL_INDEX:
        return None
    data = (ROOT / "Assets" / "Models" / f"{mesh}.glb").read_bytes()
    text_length = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + text_length])
    binary = data[20 + text_length + 8:]
    accessor = doc["accessors"][doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"]]
    offset = doc["bufferViews"][accessor["bufferView"]]["byteOffset"]
    points = struct.iter_unpack("<3f", binary[offset:offset + 12 * accessor["count"]])
    return tuple((x, y, -z) for x, y, z in points)


def drawn_points(o):
    """Local points of what an object's mesh draws: a model's own corners, else its outline."""
    r = next((c for c in o.get("components", []) if c["type"] in ("MeshRenderer", "SkinnedMeshRenderer")), None)
    if r is None:
        return None
    return model_points(r["mesh"]) or drawn_outline(o)
