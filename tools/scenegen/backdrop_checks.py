"""Checks that a stage's backdrops, drawn only where they show, leave no gap from the views:

- the island's side (an open tube) stands right under the ground and no wider, so the ground
  covers its open top;
- in the sea, the ring's hole lies inside the side's outline even at the side's coarsest level
  of detail, and the side stops under the water where the water hides its foot: a ray from
  the views' height through the foot meets the water inside the sea's rim.
"""

import math

# engine/render/Mesh.cpp: the "ring" primitive's hole, as a share of its diameter, and the
# fewest segments a round primitive is drawn with.
RING_HOLE = 0.7
COARSEST_SEGMENTS = 8


def cylinder_extent(o):
    """(radius, bottom, top) of a round primitive, from the object's position and scale."""
    s = o.get("scale", [1, 1, 1])
    y = o.get("position", [0, 0, 0])[1]
    return s[0] / 2, y - s[1] / 2, y + s[1] / 2


def mesh_of(o):
    return next(c["mesh"] for c in o["components"] if c["type"] == "MeshRenderer")


def check_backdrops(stage, rig_height, errors):
    """`stage`: a stage root; `rig_height`: the views' height over the island per unit out."""
    parts = {o["name"].split(" (")[0]: o for o in stage["children"]}
    ground, side, sea = parts.get("Ground"), parts.get("Island Side"), parts.get("Sea")
    if ground is None or side is None:
        errors.append(f"{stage['name']}: no ground or island side")
        return
    rg, gb, _ = cylinder_extent(ground)
    rs, sb, st = cylinder_extent(side)
    # The ground, the larger, is drawn at the side's level of detail or a finer one, so an
    # outline no wider than the ground's lies within it.
    if mesh_of(side) == "tube" and (abs(st - gb) > 1e-6 or rs > rg):
        errors.append(f"{side['name']}: its open top is not under the ground")
    if sea is None or mesh_of(sea) != "ring":
        return
    ro, wb, wt = cylinder_extent(sea)
    if ro * RING_HOLE > rs * math.cos(math.pi / COARSEST_SEGMENTS):
        errors.append(f"{sea['name']}: its hole reaches past the island's side")
    if sb > wb:
        errors.append(f"{side['name']}: stops above the water's bottom ({sb:.2f} > {wb:.2f})")
    elif rs + (wt - sb) / rig_height > ro * math.cos(math.pi / COARSEST_SEGMENTS):
        errors.append(f"{side['name']}: its foot shows past the sea's rim")
