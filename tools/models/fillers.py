"""Filler props: the everyday things a diorama is busy with (a picnic, a stall, a garden, a
camp), in the library's style and palette. None of them is an answer: each stands the same
in both views, so its look only has to read and to sit among the keyword models.

Registered into library.MODELS when imported (make_models.py imports this module).
"""

import math

from library import C, S, model, on_ground
from shapes import box, cone, cylinder, ellipsoid, extrude, group, revolve, torus, tube

F = {
    "wicker": (0.78, 0.60, 0.34), "wicker_dark": (0.60, 0.44, 0.22), "cloth_red": (0.86, 0.26, 0.24),
    "cloth_white": (0.97, 0.95, 0.90), "cloth_blue": (0.30, 0.50, 0.85), "cloth_yellow": (0.98, 0.82, 0.30),
    "hoop": (0.32, 0.32, 0.36), "lamp": (1.0, 0.90, 0.55), "cabbage": (0.52, 0.75, 0.38),
    "cabbage_dark": (0.36, 0.60, 0.28), "skep": (0.88, 0.70, 0.32), "reed": (0.45, 0.58, 0.28),
    "cattail": (0.45, 0.28, 0.14), "pad": (0.30, 0.58, 0.30), "tent": (0.90, 0.55, 0.25),
    "tent_side": (0.75, 0.42, 0.18), "flame": (1.0, 0.62, 0.15), "flame_core": (1.0, 0.88, 0.35),
    "clay": (0.78, 0.45, 0.28), "clay_dark": (0.62, 0.34, 0.20), "crab": (0.92, 0.36, 0.22),
    "weed": (0.22, 0.55, 0.35), "coral": (0.98, 0.50, 0.55), "coral_orange": (0.98, 0.62, 0.30),
    "towel_teal": (0.20, 0.72, 0.70), "lighthouse_red": (0.85, 0.22, 0.20), "hut": (0.86, 0.78, 0.58),
    "thatch": (0.80, 0.66, 0.36), "bottle": (0.40, 0.72, 0.55), "rope": (0.85, 0.74, 0.50),
    "kayak": (0.98, 0.70, 0.15), "tulip_red": (0.92, 0.22, 0.30), "tulip_yellow": (0.98, 0.84, 0.20),
    "tulip_white": (0.97, 0.96, 0.92), "stem": (0.30, 0.55, 0.25),
}


# ---------------------------------------------------------------- garden and farm


@model("flower_patch")
def flower_patch():
    parts = []
    spots = [(0.0, 0.0, F["tulip_red"]), (0.35, 0.3, F["tulip_yellow"]), (-0.3, 0.35, F["tulip_white"]),
             (0.3, -0.35, F["tulip_red"]), (-0.35, -0.25, F["tulip_yellow"])]
    for k, (x, z, colour) in enumerate(spots):
        h = 0.55 + 0.12 * (k % 3)
        parts.append(cylinder(0.03, h, F["stem"], 4).moved(x, 0, z))
        parts.append(revolve([(0.0, h - 0.05), (0.16, h + 0.05), (0.14, h + 0.22), (0.0, h + 0.18)], colour, 5).moved(x, 0, z))
    parts.append(ellipsoid(0.6, 0.12, 0.6, C["leaves"], 2, 7).moved(0, 0.06, 0))
    return on_ground(group(*parts))


@model("cabbage")
def cabbage():
    return on_ground(group(ellipsoid(0.42, 0.34, 0.42, F["cabbage"], 3, 7).moved(0, 0.32, 0),
                           *[ellipsoid(0.34, 0.12, 0.22, F["cabbage_dark"], 2, 5).turned(y=a).moved(
                               0.3 * math.cos(math.radians(a)), 0.14, -0.3 * math.sin(math.radians(a)))
                             for a in (0, 120, 240)]))


@model("scarecrow")
def scarecrow():
    post = cylinder(0.07, 2.4, C["wood_dark"], 5)
    arms = box(0.1, 0.1, 1.8, C["wood_dark"]).moved(0, 1.75, 0)
    shirt = box(0.35, 0.8, 0.7, F["cloth_blue"]).moved(0, 1.5, 0)
    sleeves = box(0.22, 0.22, 1.6, F["cloth_blue"]).moved(0, 1.78, 0)
    head = ellipsoid(0.26, 0.28, 0.26, C["straw"], 3, 6).moved(0, 2.25, 0)
    hat = group(cylinder(0.42, 0.04, C["wood"], 8, 2.42), cone(0.24, 0.4, C["wood"], 7, 2.44))
    return on_ground(group(post, arms, shirt, sleeves, head, hat))


@model("wheelbarrow")
def wheelbarrow():
    tray = revolve([(0.0, 0.45), (0.55, 0.45), (0.7, 0.85), (0.0, 0.85)], C["steel_dark"], 4, phase=0.5).scaled(1.2, 1, 0.8)
    wheel = torus(0.26, 0.08, S["rubber"], 10, 4).turned(z=90).moved(0.75, 0.3, 0)
    handles = group(*[tube([(-0.3, 0.6, 0.3 * s), (-1.2, 0.7, 0.35 * s)], 0.04, C["wood"], 4) for s in (1, -1)])
    legs = group(*[cylinder(0.04, 0.45, C["wood"], 4).moved(-0.4, 0, 0.3 * s) for s in (1, -1)])
    return on_ground(group(tray, wheel, handles, legs))


@model("sack")
def sack():
    body = revolve([(0.0, 0.0), (0.42, 0.05), (0.48, 0.45), (0.34, 0.8), (0.16, 0.92)], F["cloth_white"], 8)
    tie = torus(0.14, 0.04, C["straw"], 7, 3).moved(0, 0.9, 0)
    tuft = cone(0.16, 0.22, C["wheat"], 6, 0.92)
    return on_ground(group(body.scaled(1, 1, 0.85), tie, tuft))


@model("beehive")
def beehive():
    rings = group(*[torus(0.5 - 0.08 * k, 0.12, F["skep"] if k % 2 else F["wicker"], 10, 4).moved(0, 0.12 + 0.2 * k, 0)
                    for k in range(5)])
    top = ellipsoid(0.2, 0.14, 0.2, F["skep"], 2, 6).moved(0, 1.05, 0)
    door = box(0.06, 0.14, 0.18, C["black"]).moved(0.5, 0.14, 0)
    stand = cylinder(0.6, 0.06, C["wood_dark"], 8)
    return on_ground(group(stand, rings.moved(0, 0.06, 0), top, door))


@model("birdhouse")
def birdhouse():
    pole = cylinder(0.06, 1.6, C["wood_dark"], 5)
    house = box(0.5, 0.5, 0.5, C["wall"]).moved(0, 1.85, 0)
    roof = extrude([(-0.38, 2.05), (0.38, 2.05), (0.0, 2.4)], 0.62, C["roof"])
    hole = cylinder(0.08, 0.02, C["doorway"], 6).turned(z=90).moved(0.26, 1.9, 0)
    return on_ground(group(pole, house, roof, hole))


@model("well")
def well():
    ring = revolve([(0.7, 0.0), (0.75, 0.8), (0.55, 0.8), (0.5, 0.1)], [C["stone"], C["rock"], C["rock_dark"]], 10)
    water = cylinder(0.52, 0.02, F["cloth_blue"], 10, 0.5)
    posts = group(*[box(0.1, 1.6, 0.1, C["wood_dark"]).moved(0, 1.4, 0.65 * s) for s in (1, -1)])
    roof = extrude([(-0.95, 2.1), (0.95, 2.1), (0.0, 2.7)], 1.3, C["roof"], C["wood_dark"])
    bar = cylinder(0.05, 1.3, C["wood"], 5).turned(x=90).moved(0, 1.8, 0.65)
    return on_ground(group(ring, water, posts, roof, bar))


@model("fence_short")
def fence_short():
    posts = [box(0.14, 1.0, 0.14, C["wood_dark"]).moved(0, 0.5, z) for z in (-1.2, 0.0, 1.2)]
    rails = [box(0.06, 0.1, 2.6, C["wood"]).moved(0.06, y, 0) for y in (0.4, 0.78)]
    return on_ground(group(*posts, *rails))


@model("mailbox")
def mailbox():
    post = cylinder(0.06, 1.0, C["wood_dark"], 5)
    body = group(box(0.7, 0.34, 0.36, F["cloth_red"]).moved(0, 1.17, 0),
                 cylinder(0.18, 0.7, F["cloth_red"], 8).turned(z=90).moved(0.35, 1.34, 0))
    flag = box(0.04, 0.3, 0.06, F["tulip_yellow"]).moved(-0.1, 1.45, 0.2)
    return on_ground(group(post, body, flag))


# ---------------------------------------------------------------- picnic, stall, workbench


@model("basket")
def basket():
    body = revolve([(0.0, 0.0), (0.42, 0.02), (0.5, 0.42), (0.46, 0.45)], [F["wicker_dark"], F["wicker"], F["wicker"]], 9)
    handle = torus(0.42, 0.04, F["wicker_dark"], 10, 3).turned(x=90).moved(0, 0.45, 0).scaled(1, 1, 1)
    cloth = ellipsoid(0.4, 0.08, 0.4, F["cloth_red"], 2, 7).moved(0, 0.44, 0)
    return on_ground(group(body, handle, cloth))


@model("picnic_blanket")
def picnic_blanket():
    squares = []
    n, size = 4, 0.55
    for i in range(n):
        for j in range(n):
            colour = F["cloth_red"] if (i + j) % 2 else F["cloth_white"]
            squares.append(box(size, 0.03, size, colour).moved((i - 1.5) * size, 0.015, (j - 1.5) * size))
    return on_ground(group(*squares))


@model("bench")
def bench():
    seat = box(0.5, 0.08, 2.0, C["wood"]).moved(0, 0.5, 0)
    back = box(0.08, 0.4, 2.0, C["wood"]).moved(-0.24, 0.85, 0)
    legs = [box(0.45, 0.5, 0.1, C["wood_dark"]).moved(0, 0.25, z) for z in (-0.85, 0.85)]
    return on_ground(group(seat, back, *legs))


@model("table")
def table():
    top = box(1.1, 0.08, 1.8, C["wood"]).moved(0, 0.8, 0)
    legs = [box(0.08, 0.8, 0.08, C["wood_dark"]).moved(x, 0.4, z) for x in (-0.45, 0.45) for z in (-0.8, 0.8)]
    return on_ground(group(top, *legs))


@model("stall")
def stall():
    counter = box(1.0, 0.9, 2.4, C["wood"]).moved(0, 0.45, 0)
    posts = [box(0.08, 2.2, 0.08, C["wood_dark"]).moved(x, 1.1, z) for x in (-0.45, 0.45) for z in (-1.15, 1.15)]
    awning = group(*[box(1.3, 0.06, 0.4, F["cloth_red"] if k % 2 else F["cloth_white"]).moved(0.1, 2.2, -1.0 + 0.4 * k)
                     for k in range(6)]).turned(z=-12)
    fruit = group(*[ellipsoid(0.14, 0.14, 0.14, c, 2, 5).moved(0.2, 0.98, z)
                    for z, c in ((-0.8, C["apple"]), (-0.5, F["tulip_yellow"]), (0.5, C["orange"]), (0.8, C["apple"]))])
    return on_ground(group(counter, *posts, awning, fruit))


@model("barrel")
def barrel():
    body = revolve([(0.0, 0.0), (0.4, 0.0), (0.48, 0.5), (0.4, 1.0), (0.0, 1.0)], C["wood"], 10)
    hoops = group(*[torus(r, 0.03, F["hoop"], 10, 3).moved(0, y, 0) for r, y in ((0.43, 0.18), (0.43, 0.82))])
    return on_ground(group(body, hoops))


@model("bucket")
def bucket():
    body = revolve([(0.0, 0.0), (0.28, 0.0), (0.36, 0.55), (0.32, 0.55), (0.0, 0.08)], [C["steel"], C["steel"], C["steel_dark"], C["steel_dark"]], 9)
    handle = torus(0.34, 0.02, C["steel_dark"], 9, 3).turned(x=90).moved(0, 0.55, 0)
    return on_ground(group(body, handle))


@model("lantern")
def lantern():
    post = cylinder(0.07, 2.0, C["black"], 5)
    arm = box(0.5, 0.06, 0.06, C["black"]).moved(0.22, 1.95, 0)
    lamp = group(box(0.26, 0.3, 0.26, F["lamp"]).moved(0.45, 1.7, 0), cone(0.22, 0.16, C["black"], 4, 1.85).moved(0.45, 0, 0))
    return on_ground(group(post, arm, lamp))


# ---------------------------------------------------------------- camp


@model("tent")
def tent():
    body = extrude([(-1.1, 0.0), (1.1, 0.0), (0.0, 1.6)], 2.2, F["tent"], F["tent_side"]).turned(y=90)
    door = extrude([(-0.35, 0.0), (0.35, 0.0), (0.0, 0.9)], 0.04, C["doorway"]).moved(1.11, 0, 0)
    return on_ground(group(body, door))


@model("campfire")
def campfire():
    stones = group(*[ellipsoid(0.16, 0.12, 0.16, C["rock"] if k % 2 else C["rock_dark"], 2, 5).moved(
        0.55 * math.cos(k * math.pi / 4), 0.08, 0.55 * math.sin(k * math.pi / 4)) for k in range(8)])
    logs = group(*[cylinder(0.07, 0.8, C["bark"], 5).turned(x=70).turned(y=a).moved(0, 0.05, 0) for a in (0, 120, 240)])
    flame = group(cone(0.3, 0.75, F["flame"], 6, 0.05), cone(0.16, 0.5, F["flame_core"], 5, 0.08))
    return on_ground(group(stones, logs, flame))


# ---------------------------------------------------------------- swamp and desert


@model("reeds")
def reeds():
    parts = []
    for k in range(6):
        a = k * 2.4
        x, z = 0.3 * math.cos(a), 0.3 * math.sin(a)
        h = 1.1 + 0.25 * (k % 3)
        parts.append(tube([(x, 0, z), (x * 1.3, h, z * 1.3)], 0.03, F["reed"], 4))
        if k % 2 == 0:
            parts.append(cylinder(0.07, 0.3, F["cattail"], 5, h - 0.1).moved(x * 1.3, 0, z * 1.3))
    return on_ground(group(*parts))


@model("lily_pad")
def lily_pad():
    pad = cylinder(0.5, 0.03, F["pad"], 9)
    bloom = revolve([(0.0, 0.02), (0.14, 0.06), (0.1, 0.2), (0.0, 0.16)], F["tulip_white"], 5).moved(0.15, 0, 0.1)
    return on_ground(group(pad, bloom))


@model("urn")
def urn():
    body = revolve([(0.0, 0.0), (0.25, 0.0), (0.48, 0.45), (0.3, 0.9), (0.2, 1.0), (0.28, 1.1), (0.0, 1.1)],
                   [F["clay"], F["clay"], F["clay"], F["clay_dark"], F["clay_dark"], F["clay_dark"]], 9)
    band = torus(0.45, 0.03, F["clay_dark"], 9, 3).moved(0, 0.5, 0)
    return on_ground(group(body, band))


@model("broken_column")
def broken_column():
    stub = group(cylinder(0.5, 0.2, C["sand_stone"], 8), cylinder(0.38, 1.2, C["stone"], 8, 0.2))
    drum = cylinder(0.38, 0.9, C["stone"], 8).turned(x=90).moved(0, 0.38, 1.0)
    return on_ground(group(stub, drum))


@model("obelisk")
def obelisk():
    shaft = revolve([(0.42, 0.0), (0.28, 2.6), (0.0, 3.0)], [C["sand_stone"], C["stone"]], 4, phase=0.5)
    base = box(1.0, 0.25, 1.0, C["rock"]).moved(0, 0.12, 0)
    return on_ground(group(base, shaft.moved(0, 0.25, 0)))


@model("pebbles")
def pebbles():
    return on_ground(group(*[ellipsoid(0.22 - 0.03 * k, 0.14, 0.2, C["rock"] if k % 2 else C["stone"], 2, 5).moved(
        0.4 * math.cos(k * 1.7), 0.1, 0.4 * math.sin(k * 1.7)) for k in range(5)]))


# ---------------------------------------------------------------- beach, dock and wreck


@model("beach_towel")
def beach_towel():
    stripes = [box(1.8, 0.03, 0.22, (F["towel_teal"], F["cloth_white"], F["cloth_yellow"])[k % 3]).moved(0, 0.015, -0.44 + 0.22 * k)
               for k in range(5)]
    return on_ground(group(*stripes))


@model("cooler")
def cooler():
    body = box(0.6, 0.5, 0.9, F["cloth_blue"]).moved(0, 0.25, 0)
    lid = box(0.64, 0.1, 0.94, F["cloth_white"]).moved(0, 0.55, 0)
    handle = box(0.1, 0.06, 0.5, F["cloth_white"]).moved(0, 0.63, 0)
    return on_ground(group(body, lid, handle))


@model("rope_coil")
def rope_coil():
    return on_ground(group(*[torus(0.42 - 0.05 * k, 0.07, F["rope"], 10, 4).moved(0, 0.07 + 0.1 * k, 0) for k in range(4)]))


@model("crab")
def crab():
    body = ellipsoid(0.36, 0.16, 0.46, F["crab"], 3, 7).moved(0, 0.22, 0)
    eyes = group(*[cylinder(0.03, 0.14, C["black"], 4, 0.3).moved(0.22, 0, 0.1 * s) for s in (1, -1)])
    claws = group(*[ellipsoid(0.14, 0.1, 0.1, F["crab"], 2, 5).moved(0.42, 0.22, 0.4 * s) for s in (1, -1)])
    legs = group(*[tube([(0, 0.2, 0.3 * s), (-0.1 * k, 0.02, 0.7 * s)], 0.03, F["crab"], 3) for s in (1, -1) for k in (-1, 1, 3)])
    return on_ground(group(body, eyes, claws, legs))


@model("seaweed")
def seaweed():
    parts = []
    for k in range(4):
        x, z = 0.2 * math.cos(k * 1.6), 0.2 * math.sin(k * 1.6)
        pts = [(x + 0.12 * math.sin(t * 3 + k), t * (1.0 + 0.15 * k), z) for t in (0.0, 0.35, 0.7, 1.0)]
        parts.append(tube(pts, [0.08, 0.07, 0.05, 0.02], F["weed"], 4))
    return on_ground(group(*parts))


@model("coral")
def coral():
    parts = [cylinder(0.12, 0.5, F["coral"], 5)]
    for k in range(5):
        a = k * 72
        tip = (0.45 * math.cos(math.radians(a)), 0.9 + 0.15 * (k % 2), 0.45 * math.sin(math.radians(a)))
        parts.append(tube([(0, 0.4, 0), tip], [0.09, 0.05], F["coral"] if k % 2 else F["coral_orange"], 4))
    return on_ground(group(*parts))


@model("lighthouse")
def lighthouse():
    bands = group(*[cylinder(0.7 - 0.06 * k, 0.6, F["lighthouse_red"] if k % 2 == 0 else F["cloth_white"], 9, 0.6 * k) for k in range(5)])
    lamp = group(cylinder(0.42, 0.4, F["lamp"], 8, 3.0), cone(0.55, 0.5, F["lighthouse_red"], 8, 3.4))
    base = cylinder(0.95, 0.2, C["rock"], 9)
    return on_ground(group(base, bands.moved(0, 0.2, 0), lamp.moved(0, 0.2, 0)))


@model("beach_hut")
def beach_hut():
    walls = box(1.6, 1.4, 1.8, F["hut"]).moved(0, 0.7, 0)
    roof = extrude([(-1.2, 1.35), (1.2, 1.35), (0.0, 2.3)], 2.0, F["thatch"], C["wood_dark"])
    door = box(0.04, 0.9, 0.55, C["door"]).moved(0.81, 0.45, 0)
    return on_ground(group(walls, roof, door))


@model("bollard")
def bollard():
    return on_ground(group(cylinder(0.22, 0.6, C["black"], 7), cylinder(0.3, 0.1, C["black"], 7, 0.6),
                           torus(0.24, 0.05, F["rope"], 8, 3).moved(0, 0.4, 0)))


@model("kayak")
def kayak():
    hull = revolve([(0.0, -1.4), (0.3, -0.6), (0.34, 0.0), (0.3, 0.6), (0.0, 1.4)], F["kayak"], 7).turned(x=90).scaled(1, 0.5, 1)
    seat = cylinder(0.18, 0.1, C["black"], 7, 0.1)
    paddle = group(cylinder(0.03, 1.8, C["black"], 4).turned(x=90).moved(0.1, 0.3, 0),
                   *[box(0.04, 0.05, 0.3, F["kayak"]).moved(0.1, 0.3, 0.9 * s) for s in (1, -1)])
    return on_ground(group(hull.moved(0, 0.17, 0), seat, paddle))


@model("bottle")
def bottle():
    glass = revolve([(0.0, 0.0), (0.16, 0.0), (0.16, 0.45), (0.06, 0.6), (0.06, 0.72), (0.0, 0.72)], F["bottle"], 7)
    cork = cylinder(0.05, 0.08, C["wood"], 5, 0.72)
    return on_ground(group(glass, cork).turned(x=80))


@model("cannon")
def cannon():
    barrel = revolve([(0.0, 0.0), (0.26, 0.0), (0.2, 1.5), (0.24, 1.55), (0.0, 1.55)], S["iron"], 8).turned(z=-80).moved(-0.6, 0.45, 0)
    carriage = box(1.1, 0.35, 0.6, C["wood_dark"]).moved(-0.1, 0.25, 0)
    wheels = group(*[cylinder(0.22, 0.08, C["wood"], 8).turned(x=90).moved(x, 0.22, 0.34 * s) for x in (-0.45, 0.3) for s in (1, -1)])
    return on_ground(group(barrel, carriage, wheels))


@model("tiki_torch")
def tiki_torch():
    pole = cylinder(0.05, 1.8, C["wood"], 5)
    cup = revolve([(0.06, 1.7), (0.16, 1.95), (0.0, 1.95)], F["wicker"], 6)
    flame = cone(0.12, 0.3, F["flame"], 5, 1.95)
    return on_ground(group(pole, cup, flame))


# The filler models, in the order they are defined (the model sheet shows them so).
FILLER_MODELS = [name for name, fn in __import__("library").MODELS.items() if fn.__module__ == __name__]
