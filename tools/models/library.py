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
    "wall": (0.92, 0.86, 0.72), "roof": (0.68, 0.24, 0.18), "door": (0.55, 0.35, 0.18), "doorway": (0.12, 0.08, 0.05),
    "glass": (0.55, 0.78, 0.95), "frame": (0.95, 0.95, 0.92), "flower_red": (0.92, 0.22, 0.30),
    "straw": (0.86, 0.74, 0.38), "wheat": (0.92, 0.74, 0.25), "sunflower": (1.0, 0.80, 0.10),
    "seeds": (0.38, 0.24, 0.10), "apple": (0.86, 0.12, 0.12), "apple_flesh": (0.98, 0.94, 0.78),
    "stalk": (0.35, 0.25, 0.12), "leaf": (0.30, 0.62, 0.22), "stone": (0.70, 0.66, 0.60),
    "penguin_belly": (0.97, 0.97, 0.95), "comb": (0.90, 0.15, 0.15), "pumpkin": (0.98, 0.52, 0.08),
    "pumpkin_dark": (0.85, 0.40, 0.05), "face_glow": (1.0, 0.92, 0.35), "fox": (0.90, 0.45, 0.12),
    "moon": (0.92, 0.92, 0.80), "sun": (1.0, 0.82, 0.15), "leaf_dry": (0.62, 0.40, 0.16), "grass_dry": (0.78, 0.70, 0.35),
    "grass_green": (0.30, 0.70, 0.25), "snake_red": (0.80, 0.20, 0.14), "snake_green": (0.32, 0.62, 0.22),
    "charcoal": (0.17, 0.15, 0.14), "ember": (0.85, 0.35, 0.10), "fish": (1.0, 0.55, 0.15), "spider": (0.15, 0.12, 0.16),
    "web": (0.92, 0.92, 0.95), "cactus": (0.30, 0.60, 0.32), "cactus_flower": (0.98, 0.45, 0.70),
    "sand_stone": (0.82, 0.70, 0.52), "elephant": (0.58, 0.58, 0.62), "tusk": (0.96, 0.94, 0.86),
    "lotus": (0.98, 0.70, 0.82), "lotus_pale": (1.0, 0.92, 0.95), "lily_pad": (0.25, 0.55, 0.25),
    "bread": (0.80, 0.52, 0.24), "bread_top": (0.66, 0.38, 0.15), "bone": (0.93, 0.91, 0.84),
    "barn": (0.72, 0.20, 0.16), "hay": (0.90, 0.78, 0.40), "palm": (0.25, 0.62, 0.30), "trunk": (0.58, 0.42, 0.25),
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
    body = ellipsoid(0.11, 0.11, 0.7, C["black"], 3, 6)
    upper = [(0.0, 0.0), (0.35, 1.05), (1.05, 1.2), (1.2, 0.6), (0.4, 0.05)]
    lower = [(0.0, 0.0), (0.35, -0.05), (0.85, -0.6), (0.5, -0.95), (0.12, -0.45)]
    wings = []
    for side in (1, -1):
        for outline, col in ((upper, wing), (lower, wing)):
            w = extrude([(v, u) for u, v in outline], 0.04, col, spot).turned(z=90)  # lies flat
            w = w.turned(x=-side * raised) if side > 0 else w.mirrored_z().turned(x=side * raised)
            wings.append(w)
    dots = group(*[ellipsoid(0.18, 0.05, 0.18, spot, 2, 5).moved(0.1, 0.03, 0.6 * s) for s in (1, -1)])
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


# ---------------------------------------------------------------- forest stage 2


def _door(open_):
    # Seen from the front (+X): a frame and either the closed door or a dark doorway with
    # the door swung out.
    frame = group(box(0.16, 2.3, 0.14, C["frame"]).moved(0, 0, 0.62), box(0.16, 2.3, 0.14, C["frame"]).moved(0, 0, -0.62),
                  box(0.16, 0.14, 1.38, C["frame"]).moved(0, 1.15, 0)).moved(0, 1.15, 0)
    panel = group(box(0.08, 2.1, 1.1, C["door"]), box(0.1, 0.6, 0.8, C["wood_dark"]).moved(0.01, 0.45, 0),
                  ellipsoid(0.07, 0.07, 0.07, C["steel"], 2, 5).moved(0.08, -0.05, -0.38))
    if open_:
        hole = box(0.06, 2.1, 1.1, C["doorway"]).moved(0, 1.05, 0)
        swung = panel.moved(0, 0, 0.55).turned(y=-75).moved(0.05, 1.05, 0.55)
        return group(frame, hole, swung)
    return group(frame, panel.moved(0.04, 1.05, 0))


@model("door_open")
def door_open():
    return _door(True)


@model("door_closed")
def door_closed():
    return _door(False)


def _window(flower_box):
    frame = bevel_box(0.14, 1.1, 1.3, C["frame"])
    glass = box(0.06, 0.9, 1.1, C["glass"]).moved(0.06, 0, 0)
    cross = group(box(0.1, 0.9, 0.08, C["frame"]).moved(0.08, 0, 0), box(0.1, 0.08, 1.1, C["frame"]).moved(0.08, 0, 0))
    parts = [frame, glass, cross]
    if flower_box:
        parts.append(box(0.3, 0.22, 1.3, C["wood"]).moved(0.2, -0.62, 0))
        parts += [ellipsoid(0.12, 0.12, 0.12, C["flower_red"] if k % 2 else C["sunflower"], 2, 5).moved(0.22, -0.42, z)
                  for k, z in enumerate((-0.45, -0.15, 0.15, 0.45))]
    return on_ground(group(*parts))


@model("window_flowers")
def window_flowers():
    return _window(True)


@model("window_plain")
def window_plain():
    return _window(False)


def _broom(upside_down):
    stick = cylinder(0.05, 1.6, C["wood"], 5)
    bristles = revolve([(0.08, 0), (0.32, -0.55), (0.3, -0.62), (0.0, -0.62)], C["straw"], 8)
    band = cylinder(0.1, 0.1, C["flower_red"], 6, -0.12)
    b = group(stick.moved(0, 0.02, 0), bristles, band).moved(0, 0.62, 0)
    return on_ground(b.turned(z=180) if upside_down else b)


@model("broom_up")
def broom_up():
    return _broom(True)


@model("broom")
def broom():
    return _broom(False)


@model("wheat_sheaf")
def wheat_sheaf():
    stalks = []
    for k in range(9):
        a = 2 * math.pi * k / 9
        top = (0.32 * math.cos(a), 1.45, 0.32 * math.sin(a))
        stalks.append(tube([(0.06 * math.cos(a), 0, 0.06 * math.sin(a)), (0.02 * math.cos(a), 0.6, 0.02 * math.sin(a)), top],
                           0.03, C["wheat"], 3))
        stalks.append(ellipsoid(0.07, 0.2, 0.07, C["wheat"], 3, 4).moved(top[0], top[1] + 0.15, top[2]))
    tie = cylinder(0.12, 0.08, C["wood_dark"], 6, 0.55)
    return on_ground(group(*stalks, tie))


@model("sunflower")
def sunflower():
    stem = tube([(0, 0, 0), (0, 1.0, 0), (0.05, 1.6, 0)], 0.05, C["leaf"], 4)
    leaves = group(ellipsoid(0.05, 0.12, 0.3, C["leaf"], 2, 4).moved(0, 0.7, 0.25),
                   ellipsoid(0.05, 0.12, 0.3, C["leaf"], 2, 4).moved(0, 1.0, -0.25))
    petals = [ellipsoid(0.04, 0.1, 0.22, C["sunflower"], 2, 4).moved(0, 0, 0.32).turned(x=360 * k / 12) for k in range(12)]
    head = group(cylinder(0.24, 0.1, C["seeds"], 10, -0.05).turned(z=90), *petals).moved(0.12, 1.75, 0)
    return on_ground(group(stem, leaves, head))


@model("apple")
def apple():
    body = revolve([(0.0, 0.05), (0.28, 0.0), (0.42, 0.2), (0.42, 0.45), (0.3, 0.62), (0.0, 0.55)], C["apple"], 10)
    stalk = tube([(0, 0.55, 0), (0.03, 0.78, 0)], 0.03, C["stalk"], 4)
    leaf = ellipsoid(0.04, 0.08, 0.16, C["leaf"], 2, 4).moved(0, 0.72, 0.12)
    return on_ground(group(body, stalk, leaf))


@model("apple_core")
def apple_core():
    core = revolve([(0.0, 0.0), (0.26, 0.03), (0.3, 0.12), (0.11, 0.25), (0.1, 0.42), (0.3, 0.55), (0.28, 0.66), (0.0, 0.68)],
                   [C["apple"], C["apple"], C["apple_flesh"], C["apple_flesh"], C["apple_flesh"], C["apple"], C["apple"]], 10)
    stalk = tube([(0, 0.66, 0), (0.03, 0.86, 0)], 0.03, C["stalk"], 4)
    return on_ground(group(core, stalk))


@model("cottage")
def cottage():
    walls = box(4.0, 3.5, 6.0, C["wall"]).moved(0, 1.75, 0)
    # The ridge runs towards the camera: it sees the front gable and both slopes.
    roof = extrude([(-3.3, 0.0), (3.3, 0.0), (0.0, 1.6)], 4.5, C["roof"], C["roof"]).moved(0, 3.5, 0)
    chimney = box(0.7, 1.6, 0.7, C["stone"]).moved(-0.8, 4.4, 2.0)
    return on_ground(group(walls, roof, chimney))


@model("fence")
def fence():
    posts = [box(0.16, 1.0, 0.16, C["wood"]).moved(0, 0.5, z) for z in (-4, -2, 0, 2, 4)]
    rails = [box(0.1, 0.12, 8.4, C["wood"]).moved(0, y, 0) for y in (0.4, 0.8)]
    return on_ground(group(*posts, *rails))


@model("woodpile")
def woodpile():
    logs = []
    for row, n in enumerate((3, 2, 1)):
        for k in range(n):
            z = (k - (n - 1) / 2) * 0.5
            logs.append(group(cylinder(0.24, 1.2, C["bark"], 6).turned(z=90).moved(0.6, 0, 0),
                              ).moved(-0.6, 0.24 + row * 0.42, z))
    return on_ground(group(*logs))


# ---------------------------------------------------------------- forest stage 3


@model("bolt")
def bolt():
    hexagon = [(0.42 * math.cos(math.radians(60 * k)), 0.42 * math.sin(math.radians(60 * k))) for k in range(6)]
    head = extrude(hexagon, 0.3, C["steel"], C["steel_dark"]).turned(z=90).moved(0, 1.45, 0)
    shaft = cylinder(0.16, 1.35, C["steel"], 8, 0.0)
    threads = group(*[cylinder(0.2, 0.06, C["steel_dark"], 8, 0.15 + 0.18 * k) for k in range(6)])
    return on_ground(group(head, shaft, threads))


@model("gear")
def gear():
    outline = []
    teeth = 10
    for k in range(teeth * 2):
        a0 = 2 * math.pi * k / (teeth * 2)
        a1 = 2 * math.pi * (k + 1) / (teeth * 2)
        r = 0.9 if k % 2 == 0 else 0.72
        outline += [(r * math.cos(a0), r * math.sin(a0)), (r * math.cos(a1), r * math.sin(a1))]
    wheel = extrude(outline, 0.25, C["steel_dark"], C["steel"])
    hub = cylinder(0.25, 0.32, C["steel"], 8, -0.16).turned(z=90)
    # Standing on its edge, facing the camera.
    return on_ground(group(wheel, hub).moved(0, 0.9, 0))


@model("penguin")
def penguin():
    body = revolve([(0.0, 0.0), (0.42, 0.1), (0.48, 0.5), (0.38, 0.95), (0.0, 1.1)], C["black"], 9)
    belly = ellipsoid(0.12, 0.42, 0.3, C["penguin_belly"], 3, 6).moved(0.38, 0.5, 0)
    head = ellipsoid(0.3, 0.3, 0.3, C["black"], 3, 7).moved(0, 1.25, 0)
    face = ellipsoid(0.1, 0.16, 0.2, C["penguin_belly"], 2, 5).moved(0.22, 1.26, 0)
    beak = cone(0.07, 0.25, C["beak"], 5).turned(z=-90).moved(0.26, 1.22, 0)
    wings = group(*[ellipsoid(0.06, 0.4, 0.14, C["black"], 2, 5).turned(x=-20 * s).moved(0, 0.65, 0.47 * s) for s in (1, -1)])
    feet = group(*[ellipsoid(0.2, 0.05, 0.1, C["beak"], 2, 4).moved(0.15, 0.03, 0.16 * s) for s in (1, -1)])
    return on_ground(group(body, belly, head, face, beak, wings, feet))


@model("hen")
def hen():
    body = ellipsoid(0.55, 0.45, 0.45, C["white"], 4, 8).moved(0, 0.55, 0)
    tail = cone(0.25, 0.5, C["white"], 5).turned(z=50).moved(-0.55, 0.85, 0)
    head = ellipsoid(0.2, 0.22, 0.2, C["white"], 3, 6).moved(0.42, 1.05, 0)
    comb = group(*[ellipsoid(0.06, 0.1, 0.05, C["comb"], 2, 4).moved(0.35 + 0.08 * k, 1.3, 0) for k in range(3)])
    wattle = ellipsoid(0.05, 0.08, 0.05, C["comb"], 2, 4).moved(0.55, 0.9, 0)
    beak = cone(0.06, 0.16, C["beak"], 4).turned(z=-90).moved(0.6, 1.05, 0)
    legs = group(*[cylinder(0.04, 0.2, C["beak"], 4).moved(0, 0, 0.14 * s) for s in (1, -1)])
    eyes = group(*[ellipsoid(0.04, 0.04, 0.04, C["black"], 2, 4).moved(0.52, 1.1, 0.12 * s) for s in (1, -1)])
    # Side-on to the viewer, head to the screen's right: a hen reads by its profile.
    return on_ground(group(body, tail, head, comb, wattle, beak, legs, eyes).turned(y=90))


def _pumpkin(face):
    ribs = revolve([(0.0, 0.0), (0.5, 0.05), (0.72, 0.35), (0.68, 0.7), (0.35, 0.88), (0.0, 0.85)],
                   [C["pumpkin_dark"], C["pumpkin"], C["pumpkin"], C["pumpkin"], C["pumpkin_dark"]], 10)
    stalk = tube([(0, 0.82, 0), (0.05, 1.05, 0.05)], 0.07, C["stalk"], 5)
    parts = [ribs, stalk]
    if face:
        # Carved big enough to name at a glance, lit from within.
        eye = extrude([(-0.2, 0.0), (0.2, 0.0), (0.0, 0.3)], 0.06, C["face_glow"])
        mouth = extrude([(-0.5, 0.08), (-0.25, -0.04), (0.0, 0.06), (0.25, -0.04), (0.5, 0.08), (0.25, -0.2),
                         (0.0, -0.12), (-0.25, -0.2)], 0.06, C["face_glow"])
        parts += [eye.moved(0.74, 0.5, 0.26), eye.moved(0.74, 0.5, -0.26), mouth.moved(0.76, 0.3, 0)]
    return on_ground(group(*parts))


@model("jack_o_lantern")
def jack_o_lantern():
    return _pumpkin(True)


@model("pumpkin")
def pumpkin():
    return _pumpkin(False)


@model("fox_tail")
def fox_tail():
    pts, radii = [], []
    for i in range(8):
        t = i / 7
        pts.append((0, 1.8 * t, 0.45 * math.sin(math.pi * t * 1.2)))
        radii.append(0.12 + 0.32 * math.sin(math.pi * min(t * 1.15, 1)) + (0.0 if t < 1 else 0))
    radii[-1] = 0.0
    cols = [C["fox"]] * 5 + [C["white"]] * 2
    return on_ground(tube(pts, radii, cols, 7))


@model("windmill")
def windmill():
    tower = revolve([(0.9, 0), (0.6, 3.2), (0.0, 4.0)], [C["white"], C["roof"]], 8)
    door = box(0.1, 0.7, 0.45, C["door"]).moved(0.85, 0.35, 0)
    blade = group(box(0.06, 1.9, 0.14, C["wood"]).moved(0, 1.0, 0), box(0.05, 1.6, 0.42, C["frame"]).moved(0.02, 1.15, 0.2))
    sails = group(*[blade.turned(x=45 + 90 * k) for k in range(4)]).moved(0.75, 3.2, 0)
    hub = ellipsoid(0.15, 0.15, 0.15, C["wood_dark"], 2, 5).moved(0.8, 3.2, 0)
    return on_ground(group(tower, door, sails, hub))


@model("moon")
def moon():
    outline = arc(0, 0, 1.0, -110, 110, 10)
    inner = arc(0.45, 0, 0.8, 105, -105, 8)
    pts = [(-p[2], p[1]) for p in outline] + [(-p[2], p[1]) for p in inner]
    return on_ground(extrude(pts, 0.35, C["moon"], C["moon"]))


@model("sun")
def sun():
    disc = cylinder(0.75, 0.3, C["sun"], 12, -0.15).turned(z=90)
    rays = [cone(0.16, 0.45, C["orange"], 4, 0.85).turned(x=360 * k / 10) for k in range(10)]
    return on_ground(group(disc, *rays))


@model("barn")
def barn():
    walls = box(3.0, 2.6, 4.0, C["barn"]).moved(0, 1.3, 0)
    roof = extrude([(-2.2, 0.0), (2.2, 0.0), (0.0, 1.4)], 3.3, C["wood_dark"]).moved(0, 2.6, 0)
    doors = group(box(0.06, 1.8, 1.6, C["white"]).moved(1.52, 0.9, 0), box(0.08, 1.6, 1.4, C["barn"]).moved(1.53, 0.9, 0))
    return on_ground(group(walls, roof, doors))


@model("hay_bale")
def hay_bale():
    return on_ground(cylinder(0.6, 1.0, C["hay"], 10).turned(x=90))


@model("trough")
def trough():
    return on_ground(group(box(1.0, 0.5, 2.0, C["wood"]).moved(0, 0.25, 0), box(0.8, 0.05, 1.8, C["glass"]).moved(0, 0.5, 0)))


# ---------------------------------------------------------------- forest stage 4


def _leaf(colour, curl):
    outline = [(0.0, -0.7), (0.3, -0.4), (0.38, 0.0), (0.3, 0.4), (0.0, 0.75), (-0.3, 0.4), (-0.38, 0.0), (-0.3, -0.4)]
    blade = extrude(outline, 0.04, colour)
    vein = box(0.06, 1.3, 0.04, C["stalk"]).moved(0.02, 0, 0)
    stem = tube([(0, -0.7, 0), (0, -0.95, 0.05)], 0.03, C["stalk"], 3)
    leaf = group(blade, vein, stem).turned(z=90 - curl).turned(y=30)
    return on_ground(leaf.moved(0, 0.1, 0))


@model("leaf_dry")
def leaf_dry():
    return _leaf(C["leaf_dry"], 55)


@model("leaf_green")
def leaf_green():
    return _leaf(C["leaf"], 80)


def _grass(height, colour, blades):
    parts = []
    for k in range(blades):
        a = 2 * math.pi * k / blades
        lean = 0.25 + 0.1 * (k % 3)
        parts.append(tube([(0.12 * math.cos(a), 0, 0.12 * math.sin(a)),
                           (lean * math.cos(a), height * (0.8 + 0.1 * (k % 3)), lean * math.sin(a))],
                          [0.07, 0.0], colour, 3))
    return on_ground(group(*parts))


@model("grass_dry")
def grass_dry():
    return _grass(0.7, C["grass_dry"], 7)


@model("grass_tall")
def grass_tall():
    return _grass(1.6, C["grass_green"], 11)


def _snake(colour, coiled):
    pts = []
    if coiled:
        for i in range(22):
            a = i * 0.55
            r = 0.75 - 0.028 * i
            pts.append((r * math.cos(a), 0.12 + 0.02 * i, r * math.sin(a)))
        head_at = pts[-1]
    else:
        for i in range(14):
            t = i / 13
            pts.append((0.35 * math.sin(t * 3 * math.pi), 0.12, 1.3 - 2.6 * t))
        head_at = pts[-1]
    radii = [0.13] * (len(pts) - 1) + [0.06]
    body = tube(pts, radii, colour, 5)
    head = ellipsoid(0.2, 0.14, 0.24, colour, 3, 6).moved(head_at[0], head_at[1] + 0.12 if coiled else 0.14, head_at[2])
    eyes = group(*[ellipsoid(0.04, 0.04, 0.04, C["black"], 2, 4).moved(head_at[0] + 0.12 * s, head_at[1] + 0.2, head_at[2])
                   for s in (1, -1)])
    return on_ground(group(body, head, eyes))


@model("snake_coiled")
def snake_coiled():
    return _snake(C["snake_red"], True)


@model("snake_stretched")
def snake_stretched():
    return _snake(C["snake_green"], False)


@model("burned_stump")
def burned_stump():
    wood = revolve([(0.6, 0), (0.48, 0.2), (0.45, 0.55), (0.3, 0.75), (0.0, 0.7)], [C["charcoal"]] * 3 + [C["ember"]], 8)
    return on_ground(wood)


@model("fish_jumping")
def fish_jumping():
    body = ellipsoid(0.22, 0.3, 0.6, C["fish"], 4, 7)
    tail = extrude([(0.0, 0.0), (0.45, 0.3), (0.45, -0.3)], 0.06, C["fish"]).turned(y=90).moved(0, 0, 0.55)
    eye = group(*[ellipsoid(0.05, 0.05, 0.05, C["black"], 2, 4).moved(0.18 * s, 0.08, -0.38) for s in (1, -1)])
    fin = extrude([(0.0, 0.0), (0.25, 0.28), (0.35, 0.0)], 0.04, C["pumpkin_dark"]).turned(y=90).moved(0, 0.22, -0.05)
    splash = torus(0.55, 0.06, C["web"], 10, 4).moved(0, 0.0, 0)
    return on_ground(group(group(body, tail, eye, fin).turned(x=-35).moved(0, 0.65, 0), splash))


def _spider(web):
    body = ellipsoid(0.32, 0.26, 0.4, C["spider"], 3, 7).moved(0, 0.45, 0.15)
    head = ellipsoid(0.2, 0.18, 0.2, C["spider"], 3, 6).moved(0, 0.42, -0.35)
    eyes = group(*[ellipsoid(0.05, 0.05, 0.05, C["flower_red"], 2, 4).moved(0.1 * s, 0.5, -0.52) for s in (1, -1)])
    legs = []
    for side in (1, -1):
        for k in range(4):
            z = -0.3 + 0.2 * k
            legs.append(tube([(0.15 * side, 0.42, z), (0.55 * side, 0.7, z + (k - 1.5) * 0.15),
                              (0.85 * side, 0.0, z + (k - 1.5) * 0.35)], 0.04, C["spider"], 3))
    parts = [body, head, eyes] + legs
    if web:
        threads = [tube([(-0.5, 0.0, 0.0), (-0.5, 1.9 * math.sin(math.radians(a)) + 0.0 * 0, 0.0)], 0.01, C["web"], 3)
                   for a in ()]
        spokes = [tube([(-0.45, 1.1, 0.0), (-0.45, 1.1 + 1.0 * math.sin(math.radians(a)), 1.0 * math.cos(math.radians(a)))],
                       0.025, C["web"], 3) for a in range(0, 360, 45)]
        rings = [torus(r, 0.02, C["web"], 8, 3).turned(z=90).moved(-0.45, 1.1, 0) for r in (0.35, 0.7, 1.0)]
        posts = [cylinder(0.06, 2.2, C["wood_dark"], 5).moved(-0.45, 0, s * 1.05) for s in (1, -1)]
        parts += threads + spokes + rings + posts
    return on_ground(group(*parts))


@model("spider_web")
def spider_web():
    return _spider(True)


@model("spider")
def spider():
    return _spider(False)


@model("log")
def log():
    return on_ground(group(cylinder(0.35, 3.6, C["charcoal"], 7).turned(x=90), cylinder(0.36, 0.02, C["ember"], 7).turned(x=90).moved(0, 0, -1.8)))


@model("tree_burnt")
def tree_burnt():
    trunk = revolve([(0.3, 0), (0.15, 2.6), (0.0, 3.0)], C["charcoal"], 6)
    branches = group(tube([(0, 1.6, 0), (0.0, 2.2, 0.6)], 0.07, C["charcoal"], 4),
                     tube([(0, 2.0, 0), (0.0, 2.5, -0.5)], 0.06, C["charcoal"], 4))
    return on_ground(group(trunk, branches))


# ---------------------------------------------------------------- forest stage 5


def _cactus(flower):
    trunk = revolve([(0.3, 0), (0.32, 1.6), (0.22, 2.1), (0.0, 2.2)], C["cactus"], 8)
    arms = group(tube([(0, 0.8, 0.25), (0, 0.85, 0.6), (0, 1.5, 0.62)], 0.15, C["cactus"], 6),
                 tube([(0, 1.1, -0.25), (0, 1.15, -0.55), (0, 1.7, -0.57)], 0.13, C["cactus"], 6))
    parts = [trunk, arms]
    if flower:
        parts += [ellipsoid(0.12, 0.1, 0.3, C["cactus_flower"], 2, 4).moved(0, 0, 0.2).turned(y=72 * k).moved(0, 2.22, 0)
                  for k in range(5)]
        parts.append(ellipsoid(0.12, 0.1, 0.12, C["sunflower"], 2, 4).moved(0, 2.3, 0))
    return on_ground(group(*parts))


@model("cactus_flower")
def cactus_flower():
    return _cactus(True)


@model("cactus")
def cactus():
    return _cactus(False)


def _standing_stone(face):
    stone = revolve([(0.0, 0.0), (0.8, 0.0), (0.72, 1.6), (0.5, 2.05), (0.0, 2.15)], C["sand_stone"], 6).scaled(0.5, 1, 1)
    parts = [stone]
    if face:
        eye = box(0.1, 0.26, 0.3, C["black"])
        parts += [eye.moved(0.4, 1.42, 0.26), eye.moved(0.4, 1.42, -0.26), box(0.1, 0.5, 0.2, C["rock_dark"]).moved(0.42, 1.05, 0),
                  box(0.1, 0.18, 0.75, C["black"]).moved(0.4, 0.62, 0)]
    return on_ground(group(*parts))


@model("stone_face")
def stone_face():
    return _standing_stone(True)


@model("stone_plain")
def stone_plain():
    return _standing_stone(False)


def _elephant(trunk_up):
    body = ellipsoid(0.75, 0.62, 1.0, C["elephant"], 4, 8).moved(0, 1.05, 0)
    legs = group(*[cylinder(0.2, 0.7, C["elephant"], 6).moved(0.35 * sx, 0, 0.55 * sz) for sx in (1, -1) for sz in (1, -1)])
    head = ellipsoid(0.48, 0.48, 0.45, C["elephant"], 3, 7).moved(0, 1.45, -1.05)
    ears = group(*[ellipsoid(0.08, 0.42, 0.34, C["elephant"], 2, 6).moved(0.45 * s, 1.5, -0.95) for s in (1, -1)])
    if trunk_up:  # raised high over its head, trumpeting
        path = [(0, 1.45, -1.4), (0, 1.75, -1.7), (0, 2.25, -1.75), (0, 2.6, -1.55), (0, 2.7, -1.3)]
    else:
        path = [(0, 1.35, -1.4), (0, 1.0, -1.6), (0, 0.55, -1.62), (0, 0.3, -1.5)]
    trunk = tube(path, [0.16, 0.13, 0.11, 0.09, 0.08][:len(path)], C["elephant"], 6)
    tusks = group(*[tube([(0.2 * s, 1.2, -1.35), (0.22 * s, 1.0, -1.6), (0.2 * s, 1.1, -1.75)], 0.05, C["tusk"], 4) for s in (1, -1)])
    eyes = group(*[ellipsoid(0.05, 0.05, 0.05, C["black"], 2, 4).moved(0.32 * s, 1.6, -1.38) for s in (1, -1)])
    tail = tube([(0, 1.2, 1.0), (0, 0.7, 1.15)], 0.04, C["elephant"], 3)
    return on_ground(group(body, legs, head, ears, trunk, tusks, eyes, tail))


@model("elephant_trunk_up")
def elephant_trunk_up():
    return _elephant(True)


@model("elephant")
def elephant():
    return _elephant(False)


def _lotus(open_):
    pad = cylinder(0.75, 0.04, C["lily_pad"], 10)
    petals = []
    if open_:
        for ring, (n, tilt, length, col) in enumerate(((8, 70, 0.45, C["lotus_pale"]), (6, 40, 0.38, C["lotus"]))):
            for k in range(n):
                petal = ellipsoid(0.05, 0.3 * length / 0.45, 0.15, col, 2, 5).moved(0, 0.3 * length / 0.45, 0)
                petals.append(petal.turned(z=-tilt).turned(y=360 * k / n + ring * 20).moved(0, 0.08, 0))
    else:
        for k in range(5):
            petal = ellipsoid(0.05, 0.4, 0.16, C["lotus"], 2, 5).moved(0, 0.38, 0)
            petals.append(petal.turned(z=-12).turned(y=72 * k).moved(0, 0.05, 0))
    return on_ground(group(pad, *petals))


@model("lotus_open")
def lotus_open():
    return _lotus(True)


@model("lotus_bud")
def lotus_bud():
    return _lotus(False)


@model("bread")
def bread():
    loaf = revolve([(0.0, 0.0), (0.5, 0.0), (0.55, 0.18), (0.45, 0.42), (0.0, 0.5)], [C["bread"], C["bread"], C["bread_top"], C["bread_top"]], 10).scaled(1, 1, 1.6)
    cuts = group(*[box(0.9, 0.05, 0.1, C["apple_flesh"]).turned(y=70).moved(0, 0.47, z) for z in (-0.35, 0.0, 0.35)])
    return on_ground(group(loaf, cuts))


@model("skull")
def skull():
    cranium = ellipsoid(0.5, 0.48, 0.56, C["bone"], 4, 8).moved(0, 0.62, 0)
    jaw = box(0.6, 0.28, 0.7, C["bone"]).moved(0.05, 0.2, 0)
    eyes = group(*[ellipsoid(0.06, 0.13, 0.13, C["black"], 2, 5).moved(0.46, 0.58, 0.2 * s) for s in (1, -1)])
    nose = extrude([(-0.06, 0.0), (0.06, 0.0), (0.0, 0.12)], 0.06, C["black"]).moved(0.48, 0.38, 0)
    teeth = group(*[box(0.06, 0.1, 0.08, C["white"]).moved(0.36, 0.3, 0.1 * k - 0.2) for k in range(5)])
    return on_ground(group(cranium, jaw, eyes, nose, teeth))


@model("column")
def column():
    return on_ground(group(box(1.0, 0.3, 1.0, C["sand_stone"]), cylinder(0.35, 3.4, C["sand_stone"], 8, 0.15),
                           box(1.0, 0.3, 1.0, C["sand_stone"]).moved(0, 3.6, 0)))


@model("temple_steps")
def temple_steps():
    return on_ground(group(*[box(3.0 - 0.6 * k, 0.5, 8.0 - 1.0 * k, C["sand_stone"]).moved(-0.3 * k, 0.25 + 0.5 * k, 0)
                             for k in range(3)]))


@model("palm")
def palm():
    pts = [(0.1 * math.sin(t * 1.5), 3.0 * t, 0.35 * t * t) for t in [i / 5 for i in range(6)]]
    trunk = tube(pts, [0.22, 0.2, 0.18, 0.16, 0.15, 0.14], C["trunk"], 6)
    top = pts[-1]
    fronds = []
    for k in range(6):
        a = 360 * k / 6
        frond = tube([(0, 0, 0), (0.7, 0.15, 0), (1.4, -0.35, 0)], [0.18, 0.14, 0.02], C["palm"], 3).scaled(1, 0.6, 1)
        fronds.append(frond.turned(y=a).moved(*top))
    nuts = group(*[ellipsoid(0.12, 0.12, 0.12, C["wood_dark"], 2, 5).moved(top[0] + 0.15 * math.cos(k * 2.1), top[1] - 0.15, top[2] + 0.15 * math.sin(k * 2.1)) for k in range(3)])
    return on_ground(group(trunk, *fronds, nuts))


# ---------------------------------------------------------------- the sea world

S = {
    "cloud": (0.98, 0.98, 1.0), "rain_cloud": (0.45, 0.48, 0.55), "rain": (0.35, 0.55, 0.95),
    "red": (0.92, 0.22, 0.18), "blue": (0.22, 0.45, 0.92), "gull": (0.62, 0.64, 0.68), "gull_white": (0.98, 0.98, 0.98),
    "star_purple": (0.62, 0.30, 0.78), "star_orange": (0.98, 0.52, 0.20), "chest_red": (0.72, 0.16, 0.12),
    "gold": (0.98, 0.80, 0.25), "iron": (0.30, 0.30, 0.34), "yellow": (0.98, 0.85, 0.15), "teal": (0.15, 0.70, 0.70),
    "pink": (0.96, 0.45, 0.70), "skin": (0.96, 0.78, 0.62), "shirt_green": (0.25, 0.65, 0.30), "shirt_red": (0.85, 0.22, 0.20),
    "shorts": (0.25, 0.35, 0.65), "hair": (0.35, 0.22, 0.12), "navy": (0.12, 0.18, 0.40), "green": (0.35, 0.62, 0.35),
    "coconut": (0.45, 0.30, 0.15), "coconut_green": (0.45, 0.70, 0.25), "cardboard": (0.74, 0.56, 0.35),
    "tape": (0.90, 0.82, 0.55), "magenta": (0.88, 0.15, 0.66), "gem_pink": (1.0, 0.58, 0.78), "silver": (0.80, 0.82, 0.86),
    "bronze": (0.76, 0.52, 0.25), "rubber": (0.18, 0.18, 0.20), "wreck": (0.45, 0.33, 0.22), "violet": (0.50, 0.32, 0.85),
    "sand": (0.93, 0.84, 0.60), "shell": (0.98, 0.88, 0.85), "cream": (0.98, 0.95, 0.86),
}


def _cloud(rain):
    colour = S["rain_cloud"] if rain else S["cloud"]
    puffs = [(0, 0.0, 0, 0.75), (0, 0.15, 0.75, 0.6), (0, 0.1, -0.7, 0.55), (0, 0.45, 0.2, 0.55), (-0.2, 0.2, 0.0, 0.6)]
    parts = [ellipsoid(r, r * 0.8, r, colour, 3, 7).moved(x, y, z) for x, y, z, r in puffs]
    if rain:
        parts += [tube([(0.2, -0.5, z), (0.25, -1.1, z + 0.08)], 0.04, S["rain"], 3) for z in (-0.6, -0.2, 0.2, 0.6)]
    return on_ground(group(*parts))


@model("rain_cloud")
def rain_cloud():
    return _cloud(True)


@model("cloud")
def cloud():
    return _cloud(False)


def fish_shape(colour, length=1.0, height=0.5, fin=None):
    """A fish side-on to the viewer, nose to screen-right (-Z)."""
    fin = fin or colour
    body = ellipsoid(0.16 * length, height / 2, length / 2, colour, 3, 7)
    tail = extrude([(0.0, 0.0), (0.3, 0.22), (0.3, -0.22)], 0.05, fin).turned(y=90).moved(0, 0, length * 0.42)
    eyes = group(*[ellipsoid(0.04, 0.04, 0.04, C["black"], 2, 4).moved(0.12 * length * s, height * 0.1, -length * 0.3)
                   for s in (1, -1)])
    top = extrude([(0.0, 0.0), (0.2, 0.16), (0.3, 0.0)], 0.03, fin).turned(y=90).moved(0, height * 0.42, 0.05)
    return group(body, tail, eyes, top)


def _school(colour, count):
    spots = [(0, 0.3, 0), (0, 0.0, 0.55), (0, 0.55, 0.6), (0, 0.05, -0.6), (0, 0.6, -0.55)][:count]
    return on_ground(group(*[fish_shape(colour, 0.7, 0.32).moved(x, y, z) for x, y, z in spots]))


@model("fish_school_5")
def fish_school_5():
    return _school(S["red"], 5)


@model("fish_school_3")
def fish_school_3():
    return _school(S["blue"], 3)


def _gull(colour, wings_up):
    body = ellipsoid(0.2, 0.2, 0.5, colour, 3, 7)
    head = ellipsoid(0.15, 0.15, 0.15, colour, 2, 6).moved(0, 0.12, -0.45)
    beak = cone(0.05, 0.18, S["yellow"], 4).turned(x=-90).moved(0, 0.1, -0.58)
    tail = extrude([(0.0, 0.0), (0.3, 0.1), (0.3, -0.1)], 0.2, colour).turned(y=90).moved(0, 0, 0.45)
    wing = extrude([(0.0, -0.2), (0.0, 0.2), (0.9, 0.05), (1.1, -0.2)], 0.04, colour, C["steel_dark"])
    tip = extrude([(0.9, 0.05), (1.1, -0.2), (0.85, -0.15)], 0.05, C["black"])
    angle = 35 if wings_up else 0
    halves = []
    for side in (1, -1):
        w = group(wing, tip).turned(y=-90)  # spans +X: out of the page towards the viewer
        w = w.turned(z=angle)
        if side < 0:
            w = w.transformed(((-1, 0, 0), (0, 1, 0), (0, 0, 1)))
        halves.append(w.moved(0.1 * side, 0.05, 0))
    return on_ground(group(body, head, beak, tail, *halves))


@model("gull_gliding")
def gull_gliding():
    return _gull(S["gull"], False)


@model("gull_wings_up")
def gull_wings_up():
    return _gull(S["gull_white"], True)


def _starfish(colour, arms):
    outline = []
    for k in range(arms * 2):
        a = math.pi * k / arms + math.pi / 2
        r = 0.75 if k % 2 == 0 else 0.28
        outline.append((r * math.cos(a), r * math.sin(a)))
    star = extrude(outline, 0.16, colour).turned(z=90)
    bumps = group(*[ellipsoid(0.06, 0.05, 0.06, C["white"], 2, 4).moved(0.4 * math.sin(math.pi * 2 * k / arms), 0.09,
                                                                        0.4 * math.cos(math.pi * 2 * k / arms)) for k in range(arms)])
    return on_ground(group(star, bumps))


@model("starfish_6")
def starfish_6():
    return _starfish(S["star_purple"], 6)


@model("starfish_5")
def starfish_5():
    return _starfish(S["star_orange"], 5)


def _chest(colour, banded):
    body = box(1.0, 0.8, 1.4, colour).moved(0, 0.4, 0)
    parts = [body]
    if banded:
        parts += [box(1.04, 0.82, 0.12, S["iron"]).moved(0, 0.41, z) for z in (-0.5, 0.5)]
        parts.append(box(0.08, 0.25, 0.2, S["gold"]).moved(0.52, 0.65, 0))
    return on_ground(group(*parts))


@model("chest_banded")
def chest_banded():
    return _chest(S["chest_red"], True)


@model("chest_plain")
def chest_plain():
    return _chest(C["wood"], False)


@model("chest_lid")
def chest_lid():
    # The lid alone, its foot at the chest's top: lit when the chest is found.
    lid = revolve([(0.0, -0.7), (0.5, -0.7), (0.5, 0.7), (0.0, 0.7)], S["gold"], 8).turned(x=90)
    return on_ground(group(box(1.04, 0.12, 1.44, S["gold"]), lid.scaled(1, 0.6, 1).moved(0, 0.06, 0)))


@model("sand_castle")
def sand_castle():
    towers = [revolve([(0.3, 0), (0.26, 0.8), (0.34, 0.85), (0.34, 1.0), (0.0, 1.0)], S["sand"], 7).moved(0.5 * math.cos(a), 0, 0.5 * math.sin(a))
              for a in (0.5, 2.6, 4.7)]
    keep = revolve([(0.45, 0), (0.4, 1.2), (0.0, 1.7)], S["sand"], 7)
    flag = group(cylinder(0.02, 0.5, C["wood"], 3, 1.6), box(0.02, 0.18, 0.28, S["red"]).moved(0, 1.98, -0.14))
    return on_ground(group(keep, flag, *towers))


@model("shells")
def shells():
    return on_ground(group(*[revolve([(0.0, 0.0), (0.2, 0.02), (0.0, 0.22)], S["shell"], 6).moved(x, 0, z)
                             for x, z in ((0, 0), (0.4, 0.3), (-0.3, 0.45))]))


# ---------------------------------------------------------------- sea stage 2


@model("buoy_ball")
def buoy_ball():
    ball = revolve([(0.0, 0.0), (0.45, 0.12), (0.55, 0.5), (0.45, 0.88), (0.0, 1.0)], [S["red"], C["white"], S["red"], C["white"]], 10)
    flag = group(cylinder(0.03, 0.7, C["steel_dark"], 4, 0.95), box(0.02, 0.25, 0.35, S["yellow"]).moved(0, 1.5, -0.18))
    return on_ground(group(ball, flag))


@model("buoy_cone")
def buoy_cone():
    base = revolve([(0.5, 0), (0.55, 0.25), (0.0, 0.3)], S["yellow"], 10)
    cone_top = revolve([(0.38, 0.25), (0.0, 1.4)], [S["yellow"]], 8)
    band = cylinder(0.3, 0.15, C["black"], 8, 0.6)
    return on_ground(group(base, cone_top, band))


def _lounger(colour, back_up):
    frame = [box(0.06, 0.35, 0.06, C["steel"]).moved(0.4 * sx, 0.17, 1.0 * sz) for sx in (1, -1) for sz in (1, -1)]
    seat = box(0.9, 0.1, 1.4, colour).moved(0, 0.4, 0.3)
    back = box(0.9, 0.1, 0.9, colour).moved(0, 0, -0.45)
    back = back.turned(x=55 if back_up else 0).moved(0, 0.4 + (0.35 if back_up else 0), -0.42 + (0.15 if back_up else 0))
    stripes = [box(0.92, 0.11, 0.12, C["white"]).moved(0, 0.4, z) for z in (0.0, 0.5)]
    return on_ground(group(*frame, seat, back, *stripes))


@model("lounger_flat")
def lounger_flat():
    return _lounger(S["blue"], False)


@model("lounger_raised")
def lounger_raised():
    return _lounger(C["white"], True)


def _surfboard(colour, pointed):
    if pointed:
        outline = [(0.0, 0.0), (0.3, 0.2), (0.38, 1.0), (0.25, 2.0), (0.0, 2.6), (-0.25, 2.0), (-0.38, 1.0), (-0.3, 0.2)]
    else:
        outline = [(0.0, 0.0), (0.32, 0.1), (0.4, 0.8), (0.38, 1.9), (0.25, 2.45), (0.0, 2.6), (-0.25, 2.45), (-0.38, 1.9),
                   (-0.4, 0.8), (-0.32, 0.1)]
    board = extrude(outline, 0.1, colour, C["white"])
    stripe = box(0.12, 2.0, 0.08, C["white"]).moved(0.01, 1.2, 0)
    return on_ground(group(board, stripe).turned(z=8))


@model("surfboard_pointed")
def surfboard_pointed():
    return _surfboard(S["pink"], True)


@model("surfboard_round")
def surfboard_round():
    return _surfboard(S["teal"], False)


def person(shirt, height=2.0, extra=()):
    """A standing figure facing the viewer, `height` tall including the head."""
    s = height / 2.0
    legs = group(*[cylinder(0.13, 0.75, S["skin"], 5).moved(0, 0, 0.16 * k) for k in (1, -1)])
    shorts = box(0.4, 0.3, 0.6, S["shorts"]).moved(0, 0.8, 0)
    torso = revolve([(0.28, 0.0), (0.32, 0.5), (0.2, 0.62)], shirt, 7).scaled(0.8, 1, 1).moved(0, 0.9, 0)
    arms = group(*[tube([(0, 1.45, 0.33 * k), (0.05, 1.1, 0.4 * k), (0.1, 0.8, 0.4 * k)], 0.08, [shirt, S["skin"]], 4) for k in (1, -1)])
    head = ellipsoid(0.22, 0.25, 0.22, S["skin"], 3, 7).moved(0, 1.75, 0)
    hair = ellipsoid(0.24, 0.14, 0.24, S["hair"], 2, 7).moved(-0.02, 1.88, 0)
    return group(legs, shorts, torso, arms, head, hair, *extra).scaled(s)


@model("man_sunglasses")
def man_sunglasses():
    glasses = box(0.06, 0.08, 0.36, C["black"]).moved(0.2, 1.78, 0)
    return on_ground(person(S["shirt_green"], 2.0, [glasses]))


@model("man")
def man():
    return on_ground(person(S["shirt_red"], 2.0))


def _cap(colour, backwards):
    dome = revolve([(0.42, 0.0), (0.4, 0.18), (0.25, 0.36), (0.0, 0.42)], colour, 9)
    peak = extrude([(-0.3, 0.0), (0.3, 0.0), (0.2, 0.42), (-0.2, 0.42)], 0.05, colour).turned(z=-90).moved(0.3, 0.03, 0)
    button = ellipsoid(0.06, 0.04, 0.06, C["white"], 2, 4).moved(0, 0.42, 0)
    if backwards:
        peak = peak.transformed(((-1, 0, 0), (0, 1, 0), (0, 0, 1)))
    return on_ground(group(dome, peak, button))


@model("cap_forward")
def cap_forward():
    return _cap(S["red"], False)


@model("cap_backward")
def cap_backward():
    return _cap(S["blue"], True)


@model("parasol")
def parasol():
    pole = cylinder(0.04, 2.2, C["white"], 4)
    canopy = revolve([(1.2, 1.9), (0.0, 2.35)], [S["red"]], 8)
    stripes = revolve([(1.22, 1.89), (0.6, 2.13)], [C["white"]], 8, phase=0.5).scaled(1, 1, 1)
    return on_ground(group(pole, canopy, stripes.moved(0, 0.01, 0)))


# ---------------------------------------------------------------- sea stage 3


@model("crate")
def crate():
    body = box(1.2, 1.2, 1.2, C["wood"]).moved(0, 0.6, 0)
    slats = [box(1.24, 0.12, 1.24, C["wood_dark"]).moved(0, y, 0) for y in (0.08, 1.12)]
    cross = [box(0.06, 1.5, 0.14, C["wood_dark"]).turned(x=45 * k).moved(0.61, 0.6, 0) for k in (1, -1)]
    return on_ground(group(body, *slats, *cross))


@model("triangle_box")
def triangle_box():
    prism = extrude([(-0.7, 0.0), (0.7, 0.0), (0.0, 1.2)], 1.2, S["green"], C["leaves_dark"])
    return on_ground(prism)


def _coconut_drink(shell, umbrella):
    nut = ellipsoid(0.38, 0.34, 0.38, shell, 4, 8).moved(0, 0.34, 0)
    top = cylinder(0.22, 0.02, S["cream"], 8, 0.62)
    straw = tube([(0, 0.6, 0.05), (0, 1.05, 0.05), (0.0, 1.15, -0.12)], 0.03, [S["red"], S["red"]], 4)
    parts = [nut, top, straw]
    if umbrella:
        parts += [tube([(0, 0.6, -0.1), (0.0, 1.1, -0.25)], 0.015, C["wood"], 3),
                  revolve([(0.3, 0.0), (0.0, 0.14)], S["pink"], 6).moved(0, 1.08, -0.26)]
    return on_ground(group(*parts))


@model("coconut_drink")
def coconut_drink():
    return _coconut_drink(S["coconut"], False)


@model("coconut_drink_umbrella")
def coconut_drink_umbrella():
    return _coconut_drink(S["coconut_green"], True)


def _guitar(electric):
    if electric:
        body = extrude([(-0.45, 0.0), (0.35, 0.05), (0.5, 0.35), (0.3, 0.55), (0.45, 0.95), (0.1, 0.8), (-0.3, 0.75), (-0.5, 0.4)],
                       0.12, S["red"], C["black"])
        extras = [box(0.05, 0.1, 0.5, C["white"]).moved(0.07, 0.3, 0), box(0.05, 0.1, 0.5, C["white"]).moved(0.07, 0.5, 0)]
    else:
        body = group(ellipsoid(0.08, 0.38, 0.45, C["wood"], 3, 8).moved(0, 0.38, 0),
                     ellipsoid(0.08, 0.3, 0.35, C["wood"], 3, 8).moved(0, 0.82, 0))
        extras = [cylinder(0.12, 0.02, C["black"], 8, 0.0).turned(z=90).moved(0.08, 0.6, 0)]
    neck = box(0.06, 1.0, 0.12, C["wood_dark"]).moved(0.02, 1.4, 0)
    head = box(0.07, 0.25, 0.2, C["black"]).moved(0.02, 2.0, 0)
    strings = box(0.02, 1.6, 0.06, C["steel"]).moved(0.1, 1.15, 0)
    return on_ground(group(body, neck, head, strings, *extras).turned(z=12))


@model("guitar_electric")
def guitar_electric():
    return _guitar(True)


@model("guitar_acoustic")
def guitar_acoustic():
    return _guitar(False)


def _life_ring(colours, rope):
    ring = torus(0.6, 0.2, None, 16, 6, colours)
    parts = [ring.turned(z=90).moved(0, 0.82, 0)]
    if rope:
        parts += [torus(0.82, 0.03, C["straw"], 12, 3).turned(z=90).moved(0, 0.82, 0)]
    stand = box(0.1, 0.1, 0.1, C["wood_dark"]).moved(-0.2, 0.05, 0)
    return on_ground(group(*parts, stand))


@model("life_ring_banded")
def life_ring_banded():
    return _life_ring([C["white"], C["white"], S["red"], S["red"]], False)


@model("life_ring_rope")
def life_ring_rope():
    return _life_ring([S["red"], S["red"], S["red"], C["white"]], True)


def _package(open_):
    body = box(1.0, 0.7, 1.0, S["cardboard"]).moved(0, 0.35, 0)
    if open_:
        flaps = [box(0.04, 0.5, 1.0, S["cardboard"]).turned(z=-30).moved(0.6, 0.85, 0),
                 box(0.04, 0.5, 1.0, S["cardboard"]).turned(z=30).moved(-0.6, 0.85, 0)]
        inside = box(0.9, 0.02, 0.9, C["wood_dark"]).moved(0, 0.69, 0)
        return on_ground(group(body, inside, *flaps))
    tape = box(0.2, 0.02, 1.02, S["tape"]).moved(0, 0.71, 0)
    side = box(0.02, 0.3, 0.2, S["tape"]).moved(0.51, 0.55, 0)
    return on_ground(group(body, tape, side))


@model("package_open")
def package_open():
    return _package(True)


@model("package_taped")
def package_taped():
    return _package(False)


@model("pier")
def pier():
    deck = [box(9.0, 0.12, 0.9, C["wood"] if k % 2 else C["wood_dark"]).moved(0, 0.5, -6.3 + k * 0.95) for k in range(14)]
    posts = [cylinder(0.15, 0.7, S["wreck"], 5).moved(x, 0, z) for x in (-4, 0, 4) for z in (-6.3, 0, 6.0)]
    return on_ground(group(*deck, *posts))


@model("post")
def post():
    return on_ground(group(cylinder(0.25, 1.2, S["wreck"], 6), torus(0.26, 0.05, C["straw"], 8, 3).moved(0, 0.9, 0)))


@model("rowing_boat")
def rowing_boat():
    hull = revolve([(0.0, 0.0), (0.6, 0.1), (0.8, 0.6), (0.0, 0.6)], [S["wreck"], C["wood"], C["wood"]], 10).scaled(1, 1, 2.4)
    seat = box(1.4, 0.08, 0.3, C["wood_dark"]).moved(0, 0.45, 0)
    return on_ground(group(hull, seat))


# ---------------------------------------------------------------- sea stage 4


@model("boy_bucket")
def boy_bucket():
    bucket = group(revolve([(0.12, 0.0), (0.17, 0.25), (0.0, 0.25)], S["red"], 6), tube([(0, 0.25, 0.15), (0, 0.4, 0), (0, 0.25, -0.15)], 0.02, C["black"], 3))
    return on_ground(group(body_only(S["yellow"]), bucket.moved(0.1, 0.25, 0.5)))


@model("boy")
def boy():
    return on_ground(body_only(S["shirt_green"]))


def body_only(shirt):
    """A child's body without its head (the head is its own object, coloured apart)."""
    legs = group(*[cylinder(0.1, 0.5, S["skin"], 5).moved(0, 0, 0.12 * k) for k in (1, -1)])
    shorts = box(0.34, 0.22, 0.46, S["shorts"]).moved(0, 0.55, 0)
    torso = revolve([(0.24, 0.0), (0.26, 0.42), (0.12, 0.5)], shirt, 7).scaled(0.8, 1, 1).moved(0, 0.62, 0)
    arms = group(*[tube([(0, 1.05, 0.27 * k), (0.05, 0.8, 0.33 * k), (0.1, 0.55, 0.33 * k)], 0.07, [shirt, S["skin"]], 4) for k in (1, -1)])
    return group(legs, shorts, torso, arms)


def _anchor_sign(board, emblem, round_):
    post = cylinder(0.07, 1.0, C["wood"], 5)
    if round_:
        sign = cylinder(0.55, 0.08, board, 10, -0.04).turned(z=90).moved(0, 1.45, 0)
    else:
        sign = bevel_box(0.08, 1.0, 1.0, board, 0.12).moved(0, 1.45, 0)
    shank = box(0.04, 0.55, 0.08, emblem).moved(0.06, 1.45, 0)
    bar = box(0.04, 0.06, 0.35, emblem).moved(0.06, 1.62, 0)
    arms = tube([(0.06, 1.3, 0.28), (0.06, 1.2, 0.12), (0.06, 1.18, 0.0), (0.06, 1.2, -0.12), (0.06, 1.3, -0.28)], 0.03, emblem, 3)
    return on_ground(group(post, sign, shank, bar, arms))


@model("sign_anchor_round")
def sign_anchor_round():
    return _anchor_sign(S["navy"], C["white"], True)


@model("sign_anchor_square")
def sign_anchor_square():
    return _anchor_sign(C["white"], S["navy"], False)


def gem(colour, size=1.0):
    g = revolve([(0.0, 0.0), (0.4, 0.35), (0.3, 0.5), (0.0, 0.5)], colour, 6).scaled(size)
    return g


@model("gem_single")
def gem_single():
    return on_ground(gem(S["magenta"], 1.6))


@model("gem_cluster")
def gem_cluster():
    return on_ground(group(gem(S["gem_pink"], 1.6), gem(S["gem_pink"], 1.1).turned(x=25).moved(0, 0, 0.7),
                           gem(S["magenta"], 1.0).turned(x=-20).moved(0.1, 0, -0.65)))


def _beach_ball(colours, squashed):
    ball = revolve([(math.sin(math.pi * i / 6), -math.cos(math.pi * i / 6)) for i in range(7)], colours[0], 8)
    # Coloured gores: each face coloured by its angle around the axis.
    tris = []
    for a, b, c, _ in ball.tris:
        ang = math.atan2((a[2] + b[2] + c[2]) / 3, (a[0] + b[0] + c[0]) / 3)
        tris.append((a, b, c, colours[int((ang + math.pi) / (2 * math.pi) * len(colours)) % len(colours)]))
    from shapes import Shape
    ball = Shape(tris).scaled(0.55, 0.55 * (0.55 if squashed else 1), 0.55 * (1.15 if squashed else 1))
    return on_ground(ball.turned(z=20))


@model("beach_ball")
def beach_ball():
    return _beach_ball([S["red"], C["white"], S["yellow"], C["white"], S["blue"], C["white"]], False)


@model("beach_ball_flat")
def beach_ball_flat():
    return _beach_ball([S["blue"], S["yellow"]], True)


@model("fish_hanging")
def fish_hanging():
    return on_ground(group(fish_shape(C["fish"], 1.0, 0.45).turned(x=90), tube([(0, 0.5, 0), (0, 0.9, 0)], 0.02, C["straw"], 3)))


@model("fish_lying")
def fish_lying():
    return on_ground(fish_shape(S["blue"], 1.0, 0.45))


@model("driftwood")
def driftwood():
    return on_ground(tube([(0, 0.2, -1.5), (0.1, 0.22, -0.4), (-0.1, 0.2, 0.6), (0, 0.25, 1.5)], [0.2, 0.22, 0.2, 0.15], S["wreck"], 6))


# ---------------------------------------------------------------- sea stage 5


@model("fish_round")
def fish_round():
    return on_ground(group(fish_shape(S["violet"], 1.0, 0.85), *[box(0.34, 0.85, 0.06, C["white"]).moved(0, 0, z) for z in (-0.1, 0.15)]))


@model("fish_long")
def fish_long():
    return on_ground(fish_shape(S["blue"], 1.5, 0.55, S["teal"]))


def _goblet(colour, tall):
    stem = 0.7 if tall else 0.3
    g = revolve([(0.35, 0.0), (0.06, 0.06), (0.06, stem), (0.35, stem + 0.1), (0.4, stem + 0.5), (0.34, stem + 0.52),
                 (0.0, stem + 0.2)], colour, 10)
    parts = [g]
    if tall:
        parts += [ellipsoid(0.06, 0.06, 0.06, S["red"], 2, 4).moved(0.38 * math.cos(a), stem + 0.32, 0.38 * math.sin(a)) for a in (0.0, 2.1, 4.2)]
    return on_ground(group(*parts))


@model("goblet_tall")
def goblet_tall():
    return _goblet(S["silver"], True)


@model("goblet_short")
def goblet_short():
    return _goblet(S["gold"], False)


@model("khopesh")
def khopesh():
    outline = [(-0.06, 0.0), (0.06, 0.0), (0.06, 0.7), (0.5, 0.85), (0.75, 1.2), (0.65, 1.6), (0.4, 1.75), (0.5, 1.45),
               (0.5, 1.15), (0.3, 0.95), (-0.06, 0.85)]
    sword = extrude(outline, 0.05, S["bronze"], C["wood_dark"])
    grip = box(0.1, 0.6, 0.14, C["wood_dark"]).moved(0, -0.3, 0)
    guard = box(0.12, 0.08, 0.4, S["gold"]).moved(0, 0.0, 0)
    return on_ground(group(sword, grip, guard).turned(x=-90))


@model("dagger")
def dagger():
    blade = extrude([(-0.12, 0.0), (0.12, 0.0), (0.08, 0.8), (0.0, 1.0), (-0.08, 0.8)], 0.04, C["steel"], C["steel_dark"])
    grip = box(0.1, 0.4, 0.12, C["wood_dark"]).moved(0, -0.2, 0)
    guard = box(0.12, 0.07, 0.45, S["gold"])
    pommel = ellipsoid(0.08, 0.08, 0.08, S["gold"], 2, 5).moved(0, -0.42, 0)
    return on_ground(group(blade, grip, guard, pommel).turned(x=-90))


@model("power_pole")
def power_pole():
    pole = cylinder(0.1, 3.2, C["steel_dark"], 6)
    arm = box(0.12, 0.12, 1.4, C["steel_dark"]).moved(0, 2.9, 0)
    insulators = [cylinder(0.06, 0.18, C["white"], 5, 2.96).moved(0, 0, z) for z in (-0.6, 0, 0.6)]
    bolt = extrude([(0.0, 0.3), (0.16, 0.3), (0.05, 0.12), (0.18, 0.12), (-0.05, -0.25), (0.02, 0.04), (-0.12, 0.04)],
                   0.04, S["yellow"]).moved(0.12, 1.6, 0)
    return on_ground(group(pole, arm, *insulators, bolt))


@model("signpost")
def signpost():
    pole = cylinder(0.08, 2.2, C["wood"], 5)
    right = extrude([(0.0, -0.15), (0.8, -0.15), (1.0, 0.0), (0.8, 0.15), (0.0, 0.15)], 0.06, C["wood"], C["wood_dark"]).moved(0.09, 1.8, 0)
    left = extrude([(0.0, -0.15), (-0.8, -0.15), (-1.0, 0.0), (-0.8, 0.15), (0.0, 0.15)], 0.06, C["wood_dark"]).moved(0.09, 1.35, 0)
    return on_ground(group(pole, right, left))


@model("tyre")
def tyre():
    tread = torus(0.6, 0.22, S["rubber"], 14, 6)
    hub = cylinder(0.42, 0.2, C["steel"], 10, -0.1)
    nuts = [cylinder(0.05, 0.06, C["steel_dark"], 4, 0.1).moved(0.2 * math.cos(a), 0, 0.2 * math.sin(a)) for a in (0.0, 1.57, 3.14, 4.71)]
    return on_ground(group(tread, hub, *nuts).turned(z=90))


@model("cart_wheel")
def cart_wheel():
    rim = torus(0.7, 0.07, C["wood"], 14, 4)
    spokes = [tube([(0, 0, 0), (0.68 * math.cos(math.radians(a)), 0, 0.68 * math.sin(math.radians(a)))], 0.04, C["wood_dark"], 3)
              for a in range(0, 360, 45)]
    hub = cylinder(0.14, 0.24, C["wood_dark"], 6, -0.12)
    return on_ground(group(rim, hub, *spokes).turned(z=90))


@model("wreck")
def wreck():
    hull = revolve([(0.0, 0.0), (0.9, 0.3), (1.3, 1.4), (0.0, 1.4)], [S["wreck"], C["wood"], C["wood"]], 9).scaled(1, 1, 2.6)
    broken = box(2.4, 0.3, 0.8, C["wood_dark"]).turned(x=25).moved(0, 1.3, 2.6)
    mast = group(cylinder(0.14, 3.6, S["wreck"], 5), box(0.1, 0.1, 1.8, S["wreck"]).moved(0, 3.0, 0)).turned(x=12).moved(0, 1.0, -0.5)
    return on_ground(group(hull, broken, mast))
