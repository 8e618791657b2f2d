"""The pieces a diorama is made of: props (neutral models, the same in both views), the
models and primitives of a difference, and groups of props laid out together.

Stage plans are laid out on a 10-unit plan and spread by SPREAD to fill the island; models
grow with the plan. models.json (tools/models) gives each model's bounding box.
"""

import json
import math
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
MODEL_INDEX = json.loads((ROOT / "Assets" / "Models" / "models.json").read_text(encoding="utf-8"))

SPREAD = 1.8  # stage plans to the island
MODEL_SCALE = SPREAD  # models and primitives are sized on the plan and grow with it
ISLAND_RADIUS = 19.5  # about four fifths of a view's width at the opening size on 16:9
MAX_REACH = ISLAND_RADIUS - 1.0  # every stage object's foot stays this close to its centre


def part(name, mesh, material, scale, rotation=(0, 0, 0), children=()):
    materials = material if isinstance(material, list) else [material]
    return {"name": name, "mesh": mesh, "materials": materials, "scale": list(scale),
            "rotation": list(rotation), "children": list(children)}


def model(name, mesh, scale=1.0, rotation=(0, 0, 0), children=(), material="model"):
    """A difference drawn by a model of Assets/Models, in its own colours ("sky_glow": lit
    from within, for the sun, the moon and clouds)."""
    if mesh not in MODEL_INDEX:
        raise SystemExit(f"make_scenes: {name}: no model \"{mesh}\" in Assets/Models (run tools/models/make_models.py)")
    return {"name": name, "mesh": mesh, "materials": [material], "scale": [scale * MODEL_SCALE] * 3,
            "rotation": list(rotation), "children": list(children), "model": True}


# Small things (a bucket, a jar, a flower) are drawn a size up, as the keyword objects are, so
# that on a phone neither stands out from the other by size.
SMALL_PROP = 1.6  # model units: the longest side below which a prop counts as small
SMALL_PROP_SCALE = 1.4


def prop(name, mesh, x, z, scale=1.0, turn=0, y=0.0, collider=True, shadow=True):
    """A neutral model, the same in both views, standing on the ground at (x, z)."""
    if mesh not in MODEL_INDEX:
        raise SystemExit(f"make_scenes: {name}: no model \"{mesh}\" in Assets/Models (run tools/models/make_models.py)")
    b = MODEL_INDEX[mesh]
    if max(hi - lo for lo, hi in zip(b["min"], b["max"])) < SMALL_PROP:
        scale *= SMALL_PROP_SCALE
    scale *= MODEL_SCALE
    d = deco(name, mesh, "model", (x, y, z), (scale, scale, scale), (0, turn, 0), collider)
    d["model"] = True
    d["shadow"] = shadow
    return d


def props(label, mesh, spots, scale=1.0, **extras):
    """Several of one neutral model: "label 1", "label 2", ... at spots (x, z) or (x, z, turn)."""
    out = []
    for k, spot in enumerate(spots, 1):
        x, z, turn = (tuple(spot) + (0,))[:3]
        out.append(prop(f"{label} {k}" if len(spots) > 1 else label, mesh, x, z, scale, turn, **extras))
    return out


def deco(name, mesh, material, position, scale, rotation=(0, 0, 0), collider=True):
    return {"name": name, "mesh": mesh, "material": material, "position": list(position),
            "scale": list(scale), "rotation": list(rotation), "collider": collider}


def tree(label, x, z, trunk="bark", crown="leaves", crown_mesh="sphere", height=2.4):
    return [deco(f"{label} Trunk", "cylinder", trunk, (x, height / 2, z), (0.6, height, 0.6)),
            deco(f"{label} Crown", crown_mesh, crown, (x, height + 1.0, z), (2.4, 2.4, 2.4))]


def on_ground(y, p):
    """A part's height: given, or standing on the ground (a model's origin is its foot)."""
    if y is not None:
        return y
    return 0 if p.get("model") else p["scale"][1] / 2 * SPREAD


def spread(position):
    """A plan position on the island (a height of None stays None)."""
    return tuple(None if v is None else v * SPREAD for v in position)

