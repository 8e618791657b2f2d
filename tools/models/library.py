"""The model library: every model of Assets/Models, built from the parts in shapes.py.

Each model sits on y = 0 (its base on the ground), centred on the Y axis, facing +X; sizes
are world units as placed at scale 1 (a keyword object is 1.5 to 3 units across).
"""

import math

from shapes import (arc, bevel_box, box, cone, cylinder, ellipsoid, extrude, group, revolve, torus, tube)

# One palette for the models of both worlds.
C = {
    "wood": (0.62, 0.44, 0.25), "wood_dark": (0.42, 0.28, 0.16), "bark": (0.40, 0.27, 0.16),
    "steel": (0.72, 0.75, 0.80), "steel_dark": (0.40, 0.42, 0.47), "blue": (0.22, 0.40, 0.88),
    "banana": (0.98, 0.86, 0.22), "banana_tip": (0.35, 0.25, 0.10), "mushroom_red": (0.88, 0.16, 0.14),
    "cream": (0.96, 0.92, 0.80), "white": (0.96, 0.96, 0.94), "pink": (0.97, 0.50, 0.74),
    "sky_blue": (0.30, 0.62, 0.98), "black": (0.10, 0.10, 0.12), "pigeon": (0.58, 0.60, 0.68),
    "pigeon_neck": (0.35, 0.55, 0.52), "beak": (0.95, 0.62, 0.20), "orange": (0.96, 0.52, 0.12),
    "leaves": (0.28, 0.55, 0.24), "leaves_dark": (0.18, 0.42, 0.20), "rock": (0.58, 0.57, 0.54),
    "rock_dark": (0.45, 0.44, 0.42), "grass": (0.40, 0.62, 0.30), "moss": (0.33, 0.50, 0.24),
}


MODELS = {}


def model(name):
    def register(fn):
        MODELS[name] = fn
        return fn
    return register


def on_ground(shape):
    """Stands a shape on y = 0, centred on the Y axis."""
    (x0, y0, z0), (x1, y1, z1) = shape.bounds()
    return shape.moved(-(x0 + x1) / 2, -y0, -(z0 + z1) / 2)


# ---------------------------------------------------------------- forest stage 1


def _axe(double):
    handle = cylinder(0.09, 2.0, C["wood"], 6)
    blade = [(0.0, -0.18), (0.55, -0.42), (0.62, 0.0), (0.55, 0.42), (0.0, 0.18)]
    head = extrude([(u + 0.08, v) for u, v in blade], 0.16, C["steel"], C["steel_dark"])
    parts = [handle, head.moved(0, 1.75, 0), box(0.2, 0.36, 0.22, C["steel_dark"]).moved(0, 1.75, 0)]
    if double:
        parts.append(head.mirrored_z().moved(0, 1.75, 0))
    # Leant a little, as if stuck in the ground.
    return on_ground(group(*parts).turned(x=0, z=0).turned(x=12))


@model("axe")
def axe():
    return _axe(False)


@model("axe_double")
def axe_double():
    return _axe(True)


@model("banana")
def banana():
    # A curved, tapered tube: thick in the middle, dark tips.
    pts, radii = [], []
    n = 9
    for i in range(n):
        t = i / (n - 1)
        a = math.radians(-60 + 120 * t)
        pts.append((0, 0.9 - 0.9 * math.cos(a) + 0.22, 1.0 * math.sin(a)))
        radii.append(0.06 + 0.2 * math.sin(math.pi * t) ** 0.7)
    cols = [C["banana_tip"]] + [C["banana"]] * (n - 3) + [C["banana_tip"]]
    return on_ground(tube(pts, radii, cols, 6))


@model("mushroom")
def mushroom():
    stem = revolve([(0.28, 0), (0.22, 0.7), (0.24, 0.8)], C["cream"], 8)
    cap = revolve([(0.2, 0.75), (0.95, 0.8), (0.85, 1.15), (0.55, 1.45), (0.0, 1.55)], C["mushroom_red"], 10)
    spots = group(*[ellipsoid(0.12, 0.07, 0.12, C["white"], 3, 5).moved(
        0.55 * math.cos(a), 1.32 - 0.1 * (i % 2), 0.55 * math.sin(a)) for i, a in enumerate([0.3, 1.6, 2.9, 4.2, 5.4])])
    return on_ground(group(stem, cap, spots))


def _butterfly(wing, spot, raised):
    body = ellipsoid(0.08, 0.08, 0.55, C["black"], 3, 6)
    upper = [(0.0, 0.0), (0.25, 0.75), (0.75, 0.85), (0.85, 0.45), (0.3, 0.05)]
    lower = [(0.0, 0.0), (0.25, -0.05), (0.6, -0.45), (0.35, -0.7), (0.1, -0.35)]
    wings = []
    for side in (1, -1):
        for outline, col in ((upper, wing), (lower, wing)):
            w = extrude([(v, u) for u, v in outline], 0.04, col, spot).turned(z=90)  # lies flat
            w = w.turned(x=-side * raised) if side > 0 else w.mirrored_z().turned(x=side * raised)
            wings.append(w)
    dots = group(*[ellipsoid(0.13, 0.04, 0.13, spot, 2, 5).moved(0, 0.02, 0.42 * s) for s in (1, -1)])
    antennae = group(*[tube([(0.0, 0.05, 0.0), (0.45, 0.25, 0.18 * s)], 0.02, C["black"], 3) for s in (1, -1)])
    return on_ground(group(body.turned(y=90), *wings, antennae) + (dots if raised < 30 else group()))


@model("butterfly_pink")
def butterfly_pink():  # wings spread flat
    return _butterfly(C["pink"], C["white"], 10)


@model("butterfly_blue")
def butterfly_blue():  # wings raised
    return _butterfly(C["sky_blue"], C["black"], 55)


def _pigeon(pecking):
    body = ellipsoid(0.45, 0.42, 0.62, C["pigeon"], 4, 8).moved(0, 0.55, 0)
    tail = extrude([(-0.5, 0.6), (-1.05, 0.85), (-1.05, 0.6), (-0.5, 0.45)], 0.34, C["pigeon"], C["steel_dark"])
    wing = ellipsoid(0.12, 0.25, 0.5, C["steel_dark"], 3, 6)
    wings = group(wing.moved(0.38, 0.6, -0.1), wing.moved(-0.38, 0.6, -0.1))
    if pecking:
        neck, head_at = (0.55, 0.55, 0), (0, 0.32, -0.95)
    else:
        neck, head_at = (0.55, 0.55, 0), (0, 1.15, -0.6)
    head = ellipsoid(0.24, 0.24, 0.26, C["pigeon_neck"], 3, 7).moved(*head_at)
    d = -1 if not pecking else -1
    beak = cone(0.08, 0.25, C["beak"], 5).turned(x=-90 if not pecking else -130).moved(head_at[0], head_at[1] - 0.04, head_at[2] + 0.2 * d)
    eyes = group(*[ellipsoid(0.05, 0.05, 0.05, C["black"], 2, 4).moved(0.2 * s, head_at[1] + 0.06, head_at[2] - 0.1) for s in (1, -1)])
    legs = group(*[cylinder(0.04, 0.3, C["beak"], 4).moved(0.15 * s, 0, 0.05) for s in (1, -1)])
    # Built facing -Z (screen right, as the camera sees it); tail to +Z.
    return on_ground(group(body, tail.mirrored_z(), wings, head, beak, eyes, legs).turned(y=0))


@model("pigeon_standing")
def pigeon_standing():
    return _pigeon(False)


@model("pigeon_pecking")
def pigeon_pecking():
    return _pigeon(True)


def _shovel(pointed, blade_colour):
    handle = cylinder(0.07, 1.5, C["wood"], 6).moved(0, 0.7, 0)
    grip = box(0.14, 0.12, 0.45, C["wood_dark"]).moved(0, 2.25, 0)
    if pointed:
        blade = [(-0.32, 0.75), (0.32, 0.75), (0.32, 0.25), (0.0, 0.0), (-0.32, 0.25)]
    else:
        blade = [(-0.32, 0.75), (0.32, 0.75), (0.32, 0.0), (-0.32, 0.0)]
    head = extrude(blade, 0.07, blade_colour, C["steel_dark"])
    return on_ground(group(handle, grip, head).turned(x=-10))


@model("shovel_pointed")
def shovel_pointed():
    return _shovel(True, C["orange"])


@model("spade_square")
def spade_square():
    return _shovel(False, C["steel"])


# ---------------------------------------------------------------- forest props


@model("tree_round")
def tree_round():
    trunk = revolve([(0.32, 0), (0.22, 1.6), (0.18, 2.2)], C["bark"], 6)
    crown = group(ellipsoid(1.3, 1.1, 1.3, C["leaves"], 4, 7).moved(0, 2.9, 0),
                  ellipsoid(0.8, 0.7, 0.8, C["leaves_dark"], 3, 6).moved(0.5, 2.4, 0.7),
                  ellipsoid(0.8, 0.7, 0.8, C["leaves"], 3, 6).moved(-0.4, 3.6, -0.3))
    return on_ground(group(trunk, crown))


@model("tree_pine")
def tree_pine():
    trunk = cylinder(0.2, 0.8, C["bark"], 6)
    tiers = group(*[cone(1.3 - 0.3 * i, 1.4, C["leaves_dark"], 7, 0.6 + 0.8 * i) for i in range(3)])
    return on_ground(group(trunk, tiers))


@model("rock")
def rock():
    r = revolve([(0.0, 0), (0.9, 0.05), (0.85, 0.45), (0.5, 0.8), (0.0, 0.9)], [C["rock_dark"], C["rock"], C["rock"], C["rock"]], 7)
    return on_ground(r.scaled(1, 1, 0.8))


@model("stump")
def stump():
    wood = revolve([(0.7, 0), (0.55, 0.15), (0.55, 0.7)], C["bark"], 9)
    top = cylinder(0.5, 0.02, C["cream"], 9, 0.7)
    return on_ground(group(wood, top))


@model("bush")
def bush():
    return on_ground(group(ellipsoid(0.8, 0.55, 0.8, C["leaves"], 3, 7).moved(0, 0.4, 0),
                           ellipsoid(0.55, 0.45, 0.55, C["moss"], 3, 6).moved(0.3, 0.35, 0.6),
                           ellipsoid(0.5, 0.4, 0.5, C["leaves_dark"], 3, 6).moved(-0.2, 0.3, -0.6)))
