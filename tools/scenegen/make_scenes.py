#!/usr/bin/env python3
"""Writes the game's scene files: the start scene, the stage select menu and the two play scenes.

    python3 tools/scenegen/make_scenes.py            # writes Assets/Scenes/*.json
    python3 tools/scenegen/make_scenes.py --check    # checks, and that the files are current

Each play scene holds the five stages of its world, every stage twice: the fake view around
the origin and the true view around (300, 0, 0). Stage content is data (the tables below);
the functions after them build the rigs, the on-screen controls and the dioramas, and a set
of checks refuses to write a scene whose differences the pickers would not recognise.

Placeholder geometry only: primitives and coloured materials. Real dioramas replace the
geometry later and keep the names, tags and wiring.
"""

import argparse
import json
import math
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCENES_DIR = ROOT / "Assets" / "Scenes"

FOREST_SCENE = "F_Stage1(Test)"
SEA_SCENE = "Sea_Stage(Test)"
SELECT_SCENE = "Select(Test)"
START_SCENE = "Start"
SCENE_LIST = [START_SCENE, SELECT_SCENE, FOREST_SCENE, SEA_SCENE, "EngineDemo"]

FAKE_CENTRE = (0.0, 0.0, 0.0)
TRUE_CENTRE = (300.0, 0.0, 0.0)
RIG_RADIUS = 28.0
RIG_HEIGHT = 0.8
RIG_ROTATION = (38.66, 270.0, 0.0)  # looks at the centre from centre + (28, 22.4, 0)
CAMERA_SIZE = 10.0
MAX_REACH = 10.0  # every stage object stays this close to its centre
PICK_RAY = 100.0  # the shorter (forest) pick ray

# ---------------------------------------------------------------------------------------
# Keywords the pickers look for, per world and view: [stage][index]. They are the pickers'
# own literals, repeated here so the checks can prove every name picks what it should.
# ---------------------------------------------------------------------------------------

FOREST_FAKE_KEYS = [
    ["axe", "banana", "butterfly", "pigeon", "shovel"],
    ["open", "broom", "window", "wheat", "core"],
    ["bolt", "penguin", "helloween", "tail", "Moon"],
    ["leaf", "grass", "snake", "burned", "spider"],
    ["Cactus", "Face", "elephant", "lotus", "bread"],
]
FOREST_TRUE_KEYS = [
    ["axe", "mushroom", "butterfly", "pigeon", "shovel"],
    ["closed", "broom", "window", "Sun", "apple"],
    ["gear", "hen", "pumkin", "windmill", "sun"],
    ["leaf", "grass", "snake", "fish", "spider"],
    ["Cactus", "noface", "elephant", "lotus", "skull"],
]
SEA_FAKE_KEYS = [
    ["cloud", "swarm", "gull", "star", "Treasure"],
    ["buoy(Fake)", "lounger(Fake)", "surfingBoard(Fake)", "man-beach(Fake)", "cap-baseball(Fake)"],
    ["crate-box(Fake)", "drink-coconut(Fake)", "guitar(Fake)", "lifeBuoy(Fake)", "package-box(Fake)"],
    ["boy-beach_Rig", "icon_anchor(Fake)", "gems_Pink(Fake)", "ball-beach(Fake)", "fish_intree(Fake)"],
    ["Bluefish(Fake)", "goblet(Fake)", "khopesh(Fake)", "electric(Fake)", "Wheel(Fake)"],
]
SEA_TRUE_KEYS = [
    ["cloud", "swarm", "gull", "star", "Treasure"],
    ["buoy(True)", "lounger(True)", "surfingBoard(True)", "man-beach(True)", "cap-baseball(True)"],
    ["box-traingle(True)", "drink-coconut(True)", "guitar(True)", "lifeBuoy(True)", "package-box(True)"],
    ["boy-beach_Rig", "icon_anchor(true)", "gems_Pink(True)", "ball-beach(True)", "fish_intree(True)"],
    ["Bluefish(True)", "goblet(True)", "dagger(True)", "guidepost(True)", "wheel-wood(True)"],
]

# The pickers of each scene: (script, world whose flags it writes, tag, tables, rule).
# "every": every match of every stage and index; "first": the first match of each stage.
# The boxmove on "Main Camera" picks with the forest tables in both scenes.
PICKERS = {
    "forest": [
        ("boxmove", "forest", "Fake", FOREST_FAKE_KEYS, "every"),
        ("True_Camera", "forest", "True", FOREST_TRUE_KEYS, "first"),
    ],
    "sea": [
        ("boxmove", "forest", "Fake", FOREST_FAKE_KEYS, "every"),
        ("SeaRaycast", "sea", "Fake", SEA_FAKE_KEYS, "first"),
        ("SeaRaycast_True", "sea", "True", SEA_TRUE_KEYS, "first"),
    ],
}

# ---------------------------------------------------------------------------------------
# Materials
# ---------------------------------------------------------------------------------------

# A found object pulses between this hot orange and near white, with a light rim.
HIGHLIGHT = {"light_e": {"color": [1.0, 0.82, 0.25, 1], "emission": [1.0, 0.6, 0.1], "pulse": True}}

GLOW = {}

FOREST_MATERIALS = {
    "forest_ground": [0.36, 0.55, 0.27], "dirt": [0.52, 0.40, 0.26], "bark": [0.40, 0.27, 0.16],
    "leaves": [0.22, 0.48, 0.20], "leaves_dark": [0.15, 0.36, 0.17], "rock": [0.55, 0.55, 0.52],
    "wood": [0.62, 0.45, 0.27], "steel": [0.70, 0.72, 0.76], "steel_dark": [0.38, 0.40, 0.44],
    "blue_paint": [0.20, 0.35, 0.85], "banana_yellow": [0.98, 0.88, 0.25],
    "mushroom_red": [0.86, 0.16, 0.14], "pink": [0.96, 0.52, 0.75], "sky_blue": [0.40, 0.70, 0.98],
    "white": [0.95, 0.95, 0.93], "pigeon_grey": [0.56, 0.58, 0.64], "orange": [0.95, 0.52, 0.12],
    "wall": [0.90, 0.84, 0.70], "roof": [0.66, 0.22, 0.18], "door_dark": [0.22, 0.14, 0.08],
    "glass_dark": [0.15, 0.18, 0.28], "glass": [0.55, 0.78, 0.95], "broom_red": [0.80, 0.20, 0.25],
    "straw": [0.85, 0.74, 0.38], "wheat_gold": [0.90, 0.72, 0.22], "sunflower": [1.0, 0.80, 0.10],
    "cream": [0.95, 0.90, 0.72], "apple_red": [0.85, 0.10, 0.12], "black": [0.10, 0.10, 0.12],
    "purple": [0.50, 0.25, 0.70], "pumpkin_orange": [0.98, 0.50, 0.05], "fox_orange": [0.88, 0.42, 0.12],
    "moon_pale": [0.82, 0.85, 0.95], "sun_yellow": [1.0, 0.85, 0.20], "leaf_brown": [0.55, 0.38, 0.18],
    "dry_grass": [0.72, 0.66, 0.30], "grass_green": [0.30, 0.70, 0.25], "snake_red": [0.75, 0.18, 0.12],
    "snake_green": [0.30, 0.55, 0.20], "charcoal": [0.16, 0.14, 0.13], "fish_orange": [1.0, 0.55, 0.15],
    "pond": [0.25, 0.50, 0.75], "spider_purple": [0.42, 0.12, 0.55], "sand": [0.88, 0.78, 0.55],
    "cactus_blue": [0.30, 0.50, 0.70], "cactus_green": [0.28, 0.58, 0.30], "stone": [0.68, 0.64, 0.58],
    "stone_red": [0.75, 0.42, 0.36], "elephant_pink": [0.90, 0.62, 0.70], "elephant_grey": [0.55, 0.55, 0.58],
    "lotus_white": [0.96, 0.95, 0.98], "lotus_pink": [0.95, 0.55, 0.70], "bread_brown": [0.75, 0.50, 0.25],
    "bone": [0.92, 0.90, 0.82],
}

SEA_MATERIALS = {
    "sea_water": [0.18, 0.48, 0.78], "sea_sand": [0.93, 0.84, 0.60], "palm_bark": [0.55, 0.40, 0.24],
    "palm_leaves": [0.20, 0.62, 0.30], "rock": [0.52, 0.52, 0.55], "wood": [0.62, 0.45, 0.27],
    "cloud_dark": [0.50, 0.52, 0.58], "cloud_white": [0.97, 0.97, 0.99], "swarm_red": [0.90, 0.30, 0.25],
    "swarm_blue": [0.25, 0.45, 0.90], "gull_grey": [0.55, 0.56, 0.60], "gull_white": [0.96, 0.96, 0.96],
    "star_purple": [0.60, 0.30, 0.75], "star_orange": [0.98, 0.50, 0.20], "chest_red": [0.70, 0.15, 0.12],
    "gold": [0.95, 0.78, 0.25], "buoy_red": [0.92, 0.18, 0.15], "buoy_yellow": [0.98, 0.85, 0.15],
    "lounger_blue": [0.25, 0.45, 0.85], "lounger_white": [0.95, 0.95, 0.92], "board_pink": [0.95, 0.45, 0.70],
    "board_teal": [0.15, 0.70, 0.70], "shirt_green": [0.25, 0.65, 0.30], "shirt_red": [0.85, 0.22, 0.20],
    "cap_red": [0.85, 0.15, 0.15], "cap_blue": [0.15, 0.30, 0.85], "crate_green": [0.35, 0.60, 0.35],
    "coconut_brown": [0.45, 0.30, 0.15], "coconut_green": [0.45, 0.70, 0.25], "guitar_red": [0.80, 0.20, 0.20],
    "ring_white": [0.97, 0.97, 0.97], "ring_red": [0.90, 0.20, 0.18], "cardboard": [0.72, 0.55, 0.35],
    "cardboard_pale": [0.86, 0.74, 0.52], "surprise_pink": [1.0, 0.45, 0.80], "skin": [0.96, 0.78, 0.62],
    "hair_brown": [0.35, 0.22, 0.12], "hair_blond": [0.95, 0.82, 0.40], "shirt_yellow": [0.98, 0.85, 0.20],
    "sign_navy": [0.12, 0.18, 0.40], "sign_white": [0.92, 0.92, 0.90], "gem_magenta": [0.85, 0.15, 0.65],
    "gem_pink": [1.0, 0.55, 0.75], "ball_red": [0.95, 0.25, 0.20], "ball_blue": [0.20, 0.50, 0.95],
    "fish_orange": [1.0, 0.55, 0.15], "fish_blue": [0.20, 0.45, 0.95], "fish_violet": [0.45, 0.30, 0.85],
    "silver": [0.78, 0.80, 0.84], "blade_steel": [0.66, 0.70, 0.76], "blade_bronze": [0.70, 0.50, 0.25],
    "pole_grey": [0.45, 0.47, 0.50], "post_wood": [0.55, 0.38, 0.20], "wreck_wood": [0.40, 0.30, 0.20],
}

SKY = {"forest": [0.62, 0.80, 0.66, 1], "sea": [0.50, 0.78, 0.96, 1]}

# ---------------------------------------------------------------------------------------
# Stage tables
#
# Difference: (spot, fake part, true part) with spot (x, y, z) relative to the centre; a
# part's y of None puts it on the ground. Part: name, mesh, material(s), scale, extras.
# Decoration: a neutral object, the same in both views.
# Effect targets (the game's per-difference effects) are listed by their slot in
# GameManager.FT_image and attached to a stage and view.
# ---------------------------------------------------------------------------------------


def part(name, mesh, material, scale, rotation=(0, 0, 0), children=()):
    materials = material if isinstance(material, list) else [material]
    return {"name": name, "mesh": mesh, "materials": materials, "scale": list(scale),
            "rotation": list(rotation), "children": list(children)}


def deco(name, mesh, material, position, scale, rotation=(0, 0, 0), collider=True):
    return {"name": name, "mesh": mesh, "material": material, "position": list(position),
            "scale": list(scale), "rotation": list(rotation), "collider": collider}


def tree(label, x, z, trunk="bark", crown="leaves", crown_mesh="sphere", height=2.4):
    return [deco(f"{label} Trunk", "cylinder", trunk, (x, height / 2, z), (0.6, height, 0.6)),
            deco(f"{label} Crown", crown_mesh, crown, (x, height + 1.0, z), (2.4, 2.4, 2.4))]


def on_ground(y, scale):
    return scale[1] / 2 if y is None else y


# Faces the fake/true camera as it stands at the start (a sprite shows its -Z side).
FACING = RIG_ROTATION

FOREST_STAGES = [
    {  # 1: the woodcutter's clearing
        "ground": "forest_ground",
        "differences": [
            ((-2, None, -6), part("axe(Fake)", "box", "blue_paint", (0.5, 1.6, 0.9)),
             part("axe(True)", "box", "steel", (0.5, 1.6, 0.9))),
            ((1, None, -2.5), part("banana(Fake)", "sphere", "banana_yellow", (0.6, 0.6, 1.8)),
             part("mushroom(True)", "cone", "mushroom_red", (1.2, 1.2, 1.2))),
            ((-4, 2.5, 1), part("butterfly(Fake)", "box", "pink", (0.8, 0.1, 1.4)),
             part("butterfly(True)", "box", "sky_blue", (0.8, 0.1, 1.4))),
            ((2.5, None, 3.5), part("pigeon(Fake)", "sphere", "white", (0.8, 0.8, 0.8)),
             part("pigeon(True)", "sphere", "pigeon_grey", (1.2, 1.2, 1.2))),
            ((-1, None, 6.5), part("shovel(Fake)", "box", "orange", (0.3, 1.8, 0.6)),
             part("shovel(True)", "box", "wood", (0.3, 1.8, 0.6))),
        ],
        "decorations": tree("Oak A", -8, -4) + tree("Oak B", -7.5, 4.5, crown="leaves_dark")
        + [deco("Chopping Block", "cylinder", "wood", (4.5, 0.35, -7.5), (1.2, 0.7, 1.2)),
           deco("Mossy Rock", "sphere", "rock", (6, 0.4, 7.5), (1.4, 0.8, 1.1)),
           deco("Dirt Path", "box", "dirt", (3, 0.03, 0), (8, 0.06, 1.4), collider=False)],
    },
    {  # 2: the cottage
        "ground": "forest_ground",
        "differences": [
            ((-4.9, 1.1, 1.5), part("door-open(Fake)", "box", "door_dark", (0.2, 2.2, 1.2), (0, 35, 0)),
             part("door-closed(True)", "box", "wood", (0.2, 2.2, 1.2))),
            ((1, None, -5), part("broom(Fake)", "cylinder", "broom_red", (0.25, 2.0, 0.25)),
             part("broom(True)", "cylinder", "straw", (0.25, 2.0, 0.25))),
            ((-4.9, 2.2, -1.5), part("window(Fake)", "box", "glass_dark", (0.2, 1.0, 1.6)),
             part("window(True)", "box", "glass", (0.2, 1.0, 1.0))),
            ((-2.5, None, 6.5), part("wheat-sheaf(Fake)", "cylinder", "wheat_gold", (0.8, 1.6, 0.8)),
             part("Sunflower(True)", "cone", "sunflower", (1.1, 2.0, 1.1))),
            ((3, None, 2), part("eaten-core(Fake)", "cylinder", "cream", (0.35, 0.8, 0.35)),
             part("apple(True)", "sphere", "apple_red", (0.8, 0.8, 0.8))),
        ],
        "decorations": [
            deco("Cottage Walls", "box", "wall", (-7, 1.75, 0), (4, 3.5, 6)),
            deco("Cottage Roof", "box", "roof", (-7, 3.9, 0), (4.4, 0.8, 6.6)),
            deco("Chimney", "box", "stone", (-7.5, 4.8, 2), (0.7, 1.4, 0.7)),
            deco("Fence Rail", "box", "wood", (6.5, 0.6, 0), (0.2, 0.2, 9), collider=False),
            deco("Woodpile", "box", "bark", (5, 0.4, -7.5), (1.6, 0.8, 1.0)),
        ] + tree("Birch", -3, -8, crown="leaves_dark"),
    },
    {  # 3: the farmyard, under the moon (fake) or the sun (true)
        "ground": "forest_ground",
        "differences": [
            ((2, None, -6), part("bolt(Fake)", "cylinder", "steel", (0.4, 1.2, 0.4)),
             part("gear(True)", "cylinder", "steel_dark", (1.4, 0.3, 1.4))),
            ((-1, None, -2.5), part("penguin(Fake)", "sphere", "black", (0.8, 1.3, 0.8)),
             part("hen(True)", "sphere", "white", (0.9, 0.9, 0.9))),
            ((3, None, 1), part("helloween(Fake)", "sphere", "purple", (1.2, 1.0, 1.2)),
             part("pumkin(True)", "sphere", "pumpkin_orange", (1.2, 1.0, 1.2))),
            ((-6, None, 4), part("fox-tail(Fake)", "cone", "fox_orange", (0.8, 2.4, 0.8)),
             part("windmill(True)", "box", "white", (1.4, 4.0, 1.4))),
            ((-4, 5.5, 6), part("Moon(Fake)", "sphere", "moon_pale", (1.6, 1.6, 1.6)),
             part("sun(True)", "sphere", "sun_yellow", (1.6, 1.6, 1.6))),
        ],
        "decorations": [
            deco("Barn", "box", "roof", (-7.5, 1.5, -3), (3, 3, 4)),
            deco("Hay Bale", "cylinder", "straw", (5.5, 0.5, -8), (1.2, 1.0, 1.2)),
            deco("Water Trough", "box", "wood", (6, 0.3, 5.5), (1.0, 0.6, 2.0)),
        ] + tree("Apple Tree", -2, 8.5),
    },
    {  # 4: the burned wood by the pond
        "ground": "forest_ground",
        "differences": [
            ((1, None, -5), part("leaf(Fake)", "box", "leaf_brown", (0.7, 0.1, 1.0)),
             part("leaf(True)", "box", "leaves", (1.0, 0.1, 1.4))),
            ((3, None, -1), part("grass(Fake)", "cone", "dry_grass", (0.8, 1.0, 0.8)),
             part("grass(True)", "cone", "grass_green", (0.8, 1.4, 0.8))),
            ((-2, None, 2), part("snake(Fake)", "cylinder", "snake_red", (0.4, 0.3, 2.4)),
             part("snake(True)", "cylinder", "snake_green", (0.4, 0.3, 2.4))),
            ((0, 0.3, 5.5), part("burned-stump(Fake)", "cylinder", "charcoal", (1.0, 0.6, 1.0)),
             part("fish(True)", "sphere", "fish_orange", (0.5, 0.5, 1.2))),
            ((-4, None, -8), part("spider(Fake)", "sphere", "spider_purple", (0.7, 0.4, 0.7)),
             part("spider(True)", "sphere", "black", (0.7, 0.4, 0.7))),
        ],
        "decorations": [
            deco("Pond", "cylinder", "pond", (0, 0.03, 5.5), (3.4, 0.06, 3.4), collider=False),
            deco("Fallen Log", "cylinder", "charcoal", (-7, 0.3, 0), (0.6, 0.6, 4.0)),
            deco("Boulder", "sphere", "rock", (6, 0.6, 7), (1.6, 1.2, 1.4)),
        ] + tree("Pine", -7.5, 4.5, crown="leaves_dark", crown_mesh="cone") + tree("Scorched Pine", -7.5, -5, trunk="charcoal", crown="charcoal", crown_mesh="cone"),
    },
    {  # 5: the desert temple
        "ground": "sand",
        "differences": [
            ((2, None, -6), part("Cactus(Fake)", "cylinder", "cactus_blue", (0.6, 2.2, 0.6)),
             part("Cactus(True)", "cylinder", "cactus_green", (0.6, 2.2, 0.6))),
            ((-5, None, -2), part("Face-stone(Fake)", "box", "stone_red", (0.4, 2.0, 1.6)),
             part("noface-stone(True)", "box", "stone", (0.4, 2.0, 1.6))),
            ((1, None, 1), part("elephant(Fake)", "box", "elephant_pink", (2.2, 1.6, 1.2)),
             part("elephant(True)", "box", "elephant_grey", (2.2, 1.6, 1.2))),
            ((4, 0.25, 4.5), part("lotus(Fake)", "cone", "lotus_white", (0.9, 0.5, 0.9)),
             part("lotus(True)", "cone", "lotus_pink", (0.9, 0.5, 0.9))),
            ((-2, None, 7), part("bread(Fake)", "box", "bread_brown", (0.9, 0.5, 0.5)),
             part("skull(True)", "sphere", "bone", (0.7, 0.7, 0.7))),
        ],
        "decorations": [
            deco("Temple Steps", "box", "stone", (-7.5, 0.75, 0), (3, 1.5, 8)),
            deco("Temple Pillar", "cylinder", "stone", (-8, 3, -3), (0.8, 3, 0.8)),
            deco("Oasis Pool", "cylinder", "pond", (4, 0.03, 4.5), (2.6, 0.06, 2.6), collider=False),
            deco("Dune", "sphere", "sand", (6, 0.3, -7), (3, 0.6, 2)),
        ],
    },
]

SEA_STAGES = [
    {  # 1: the treasure island
        "ground": "sea_water",
        "differences": [
            ((-5, 6, -5), part("cloud(Fake)", "sphere", "cloud_dark", (1.4, 1.0, 2.4)),
             part("cloud(True)", "sphere", "cloud_white", (1.4, 1.0, 2.4))),
            ((4, 0.4, -2), part("swarm(Fake)", "box", "swarm_red", (1.2, 0.5, 1.6)),
             part("swarm(True)", "box", "swarm_blue", (1.2, 0.5, 1.6))),
            ((-2, 4, 2), part("seagull(Fake)", "box", "gull_grey", (0.5, 0.15, 1.2)),
             part("seagull(True)", "box", "gull_white", (0.7, 0.2, 1.6))),
            ((2, 0.5, 5), part("sea-star(Fake)", "cylinder", "star_purple", (1.0, 0.15, 1.0)),
             part("sea-star(True)", "cylinder", "star_orange", (1.0, 0.15, 1.0))),
            ((-3.5, 0.8, 7), part("Treasure-chest(Fake)", "box", "chest_red", (1.4, 0.8, 1.0),
                                  children=[{"slot": 5, "name": "Chest Lid(Fake)"}]),
             part("Treasure-chest(True)", "box", "wood", (1.4, 0.8, 1.0),
                  children=[{"slot": 6, "name": "Chest Lid(True)"}])),
        ],
        "decorations": [
            deco("Island Sand", "cylinder", "sea_sand", (0, 0.2, 2), (12, 0.4, 14), collider=False),
            deco("Shore Rock", "sphere", "rock", (6, 0.4, 7.5), (1.6, 1.0, 1.2)),
        ] + tree("Palm A", -7.5, 1, trunk="palm_bark", crown="palm_leaves", height=3.0),
    },
    {  # 2: the beach
        "ground": "sea_sand",
        "differences": [
            ((4, 0.5, -6), part("buoy(Fake)", "sphere", "buoy_red", (1.0, 1.0, 1.0)),
             part("buoy(True)", "sphere", "buoy_yellow", (1.0, 1.0, 1.0))),
            ((0, None, -2.5), part("lounger(Fake)", "box", "lounger_blue", (1.0, 0.4, 2.4)),
             part("lounger(True)", "box", "lounger_white", (1.0, 0.4, 2.4))),
            ((-5, None, 1), part("surfingBoard(Fake)", "box", "board_pink", (0.2, 2.6, 0.8)),
             part("surfingBoard(True)", "box", "board_teal", (0.2, 2.6, 0.8))),
            ((2, None, 3.5), part("man-beach(Fake)", "cylinder", "shirt_green", (0.8, 2.0, 0.8)),
             part("man-beach(True)", "cylinder", "shirt_red", (0.8, 2.0, 0.8))),
            ((-1, None, 7), part("cap-baseball(Fake)", "sphere", "cap_red", (0.8, 0.4, 0.8)),
             part("cap-baseball(True)", "sphere", "cap_blue", (0.8, 0.4, 0.8))),
        ],
        "decorations": [
            deco("Shallow Water", "box", "sea_water", (6.5, 0.03, 0), (4, 0.06, 16), collider=False),
            deco("Sand Castle", "cone", "sea_sand", (-7.5, 0.6, -4), (1.4, 1.2, 1.4)),
            deco("Beach Rock", "sphere", "rock", (-7, 0.4, 6.5), (1.4, 0.8, 1.0)),
        ] + tree("Palm B", -8, -0.5, trunk="palm_bark", crown="palm_leaves", height=3.0),
    },
    {  # 3: the pier
        "ground": "sea_water",
        "differences": [
            ((3, 0.6, -6), part("crate-box(Fake)", "box", "wood", (1.2, 1.2, 1.2)),
             part("box-traingle(True)", "cone", "crate_green", (1.4, 1.2, 1.4))),
            ((-2, 0.55, -2.5), part("drink-coconut(Fake)", "sphere", "coconut_brown", (0.7, 0.7, 0.7)),
             part("drink-coconut(True)", "sphere", "coconut_green", (0.7, 0.7, 0.7))),
            ((1, 1.1, 1), part("guitar(Fake)", "box", "guitar_red", (0.3, 1.8, 0.7)),
             part("guitar(True)", "box", "wood", (0.3, 1.8, 0.7))),
            ((-5, 0.35, 4), part("lifeBuoy(Fake)", "cylinder", "ring_white", (1.4, 0.3, 1.4)),
             part("lifeBuoy(True)", "cylinder", "ring_red", (1.4, 0.3, 1.4))),
            ((2, 0.55, 6.5), part("package-box(Fake)", "box", "cardboard", (1.0, 0.7, 1.0),
                                  children=[{"slot": 4, "name": "Package Surprise(Fake)"}]),
             part("package-box(True)", "box", "cardboard_pale", (1.0, 0.7, 1.0))),
        ],
        "decorations": [
            deco("Pier Deck", "box", "wood", (0, 0.1, 0), (10, 0.2, 15)),
            deco("Pier Post A", "cylinder", "wreck_wood", (5.5, 0.6, -7.5), (0.5, 1.2, 0.5)),
            deco("Pier Post B", "cylinder", "wreck_wood", (5.5, 0.6, 7.5), (0.5, 1.2, 0.5)),
            deco("Boat Hull", "box", "wreck_wood", (-8, 0.4, -3), (2, 0.8, 4)),
        ],
    },
    {  # 4: the palm grove
        "ground": "sea_sand",
        "differences": [
            ((-1, 0.7, -5), part("boy-beach_Rig(Fake)", "cylinder", "shirt_yellow", (0.8, 1.4, 0.6),
                                 children=[{"slot": 2, "name": "Boy Head(Fake)"}]),
             part("boy-beach_Rig(True)", "cylinder", "shirt_green", (0.8, 1.4, 0.6),
                  children=[{"slot": 3, "name": "Boy Head(True)"}])),
            ((3, 0.7, -1.5), part("icon_anchor(Fake)", "box", "sign_navy", (0.2, 1.4, 1.0)),
             part("icon_anchor(true)", "box", "sign_white", (0.2, 1.4, 1.0))),
            ((-4, None, 2), part("gems_Pink(Fake)", "sphere", "gem_magenta", (0.6, 0.6, 0.6)),
             part("gems_Pink(True)", "sphere", "gem_pink", (0.9, 0.9, 0.9))),
            ((1, None, 4.5), part("ball-beach(Fake)", "sphere", "ball_red", (1.0, 1.0, 1.0)),
             part("ball-beach(True)", "sphere", "ball_blue", (1.0, 1.0, 1.0))),
            ((-4.3, 3.4, 6.5), part("fish_intree(Fake)", "box", "fish_orange", (0.4, 0.4, 1.0)),
             part("fish_intree(True)", "box", "fish_blue", (0.4, 0.4, 1.0))),
        ],
        "decorations": [
            deco("Tide Pool", "cylinder", "sea_water", (5, 0.03, 6), (3, 0.06, 3), collider=False),
            deco("Driftwood", "cylinder", "wreck_wood", (6, 0.2, -6), (0.4, 0.4, 3)),
        ] + tree("Palm C", -6, 6.5, trunk="palm_bark", crown="palm_leaves", height=2.4)
        + tree("Palm D", -8, -3, trunk="palm_bark", crown="palm_leaves", height=3.0),
    },
    {  # 5: the shipwreck
        "ground": "sea_sand",
        "differences": [
            ((3, 1.0, -6), part("Bluefish(Fake)", "box", "fish_violet", (0.3, 0.5, 1.2)),
             part("Bluefish(True)", "box", "fish_blue", (0.3, 0.6, 1.5))),
            ((-1, None, -2.5), part("goblet(Fake)", "cylinder", "silver", (0.5, 0.9, 0.5)),
             part("goblet(True)", "cylinder", "gold", (0.5, 0.9, 0.5))),
            ((2, None, 1), part("khopesh(Fake)", "box", "blade_bronze", (0.2, 0.15, 1.6)),
             part("dagger(True)", "box", "blade_steel", (0.2, 0.15, 1.0))),
            ((-5, None, 4), part("electric(Fake)", "cylinder", "pole_grey", (0.3, 3.0, 0.3)),
             part("guidepost(True)", "box", "post_wood", (0.3, 2.0, 0.3))),
            ((0, 0.9, 7), part("Wheel(Fake)", "cylinder", "blade_steel", (1.6, 0.3, 1.6), (0, 0, 90)),
             part("wheel-wood(True)", "cylinder", "wreck_wood", (1.6, 0.3, 1.6), (0, 0, 90))),
        ],
        "decorations": [
            deco("Wreck Hull", "box", "wreck_wood", (-7.5, 1.0, -2), (3, 2, 6)),
            deco("Wreck Mast", "cylinder", "wreck_wood", (-8, 3.5, -2), (0.4, 3.0, 0.4)),
            deco("Sea Rock", "sphere", "rock", (6, 0.5, 7), (1.6, 1.0, 1.4)),
        ],
    },
]

# The effect targets: slot -> (stage, view, object). Children of differences are named in
# the stage tables; free-standing ones are here.
FOREST_EFFECT_TARGETS = {
    0: (3, "Fake", {"name": "Night Halo(Fake)", "kind": "sprite", "position": (-4.78, 4.88, 6),
                    "size": (3.2, 3.2), "color": [0.75, 0.80, 1.0, 0.8], "visible": True}),
    1: (3, "True", {"name": "Day Halo(True)", "kind": "sprite", "position": (-4.78, 4.88, 6),
                    "size": (3.2, 3.2), "color": [1.0, 0.95, 0.6, 0.8], "visible": True}),
    2: (4, "Fake", {"name": "Hidden Foliage(Fake)", "kind": "sprite", "position": (1, 1.4, -5),
                    "size": (1.4, 1.4), "color": [0.35, 0.65, 0.25, 1], "visible": False}),
    # The game reveals only slot 2 when the leaf is found: the true view shows its sprite
    # from the start, the fake view's appears once found, and both turn orange.
    3: (4, "True", {"name": "Foliage Sprite(True)", "kind": "sprite", "position": (1, 1.4, -5),
                    "size": (1.4, 1.4), "color": [0.35, 0.65, 0.25, 1], "visible": True}),
}
SEA_EFFECT_TARGETS = {
    0: (4, "Fake", {"name": "Anchor Emblem(Fake)", "kind": "sprite", "position": (3.2, 0.9, -1.5),
                    "size": (0.7, 0.7), "color": [0.9, 0.9, 0.95, 1], "visible": True}),
    1: (4, "True", {"name": "Anchor Emblem(True)", "kind": "sprite", "position": (3.2, 0.9, -1.5),
                    "size": (0.7, 0.7), "color": [0.12, 0.18, 0.40, 1], "visible": True}),
    # Children of differences (position and scale local to their parent).
    2: {"kind": "skinned", "position": (0, 0.85, 0), "scale": (0.9, 0.55, 1.1),
        "mesh": "sphere", "materials": ["skin", "hair_brown"]},
    3: {"kind": "skinned", "position": (0, 0.85, 0), "scale": (0.9, 0.55, 1.1),
        "mesh": "sphere", "materials": ["skin", "hair_blond"]},
    4: {"kind": "mesh", "position": (0, 1.0, 0), "scale": (0.6, 0.8, 0.6), "mesh": "sphere",
        "materials": ["surprise_pink"], "visible": False},
    5: {"kind": "mesh", "position": (0, 0.62, 0), "scale": (1.04, 0.45, 1.04), "mesh": "box",
        "materials": ["gold"]},
    6: {"kind": "mesh", "position": (0, 0.62, 0), "scale": (1.04, 0.45, 1.04), "mesh": "box",
        "materials": ["gold"]},
}

# ---------------------------------------------------------------------------------------
# Object and component helpers
# ---------------------------------------------------------------------------------------


def num(v):
    v = round(float(v), 4)
    return int(v) if v == int(v) else v


def vec(v):
    return [num(x) for x in v]


def obj(name, position=None, rotation=None, scale=None, components=(), children=(), tag=None,
        active=True):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position is not None and any(position):
        o["position"] = vec(list(position) + [0] * (3 - len(position)))  # controls give (x, y)
    if rotation is not None and any(rotation):
        o["rotation"] = vec(rotation)
    if scale is not None and list(scale) != [1, 1, 1]:
        o["scale"] = vec(scale)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def mesh_renderer(mesh, materials, enabled=True, skinned=False):
    c = {"type": "SkinnedMeshRenderer" if skinned else "MeshRenderer", "mesh": mesh, "materials": materials}
    if not enabled:
        c["enabled"] = False
    return c


def box_collider():
    # Every primitive fills the unit cube of its object, so the collider is that cube.
    return {"type": "BoxCollider", "center": [0, 0, 0], "size": [1, 1, 1]}


def sprite(color, size, enabled=True):
    c = {"type": "SpriteRenderer", "color": vec(color), "size": vec(size), "sprite": ""}
    if not enabled:
        c["enabled"] = False
    return c


def audio_source(clip, volume=1.0, loop=False, play_on_awake=False):
    return {"type": "AudioSource", "clip": clip, "volume": num(volume), "loop": loop, "playOnAwake": play_on_awake}


def call(op, target="GameManager", component="GameManager"):
    return {"target": target, "component": component, "op": op}


def material_table(colours):
    table = dict(HIGHLIGHT)
    table.update(GLOW)
    for name, rgb in colours.items():
        table[name] = {"color": vec(list(rgb) + [1]), "emission": [0, 0, 0]}
    return table


# ---------------------------------------------------------------------------------------
# On-screen controls. Canvas units of a 1920x1080 screen; a control's position is its
# offset from its anchor.
# ---------------------------------------------------------------------------------------


def rect(anchor=(0.5, 0.5), size=(100, 100), pivot=None, anchor_max=None):
    return {"type": "RectTransform", "anchorMin": vec(anchor), "anchorMax": vec(anchor_max or anchor),
            "pivot": vec(pivot or anchor), "sizeDelta": vec(size)}


def stretch():
    return rect((0, 0), (0, 0), (0.5, 0.5), (1, 1))


# The play screen, in canvas units of a 1080-high screen (the width is 1440 on 4:3, 1920 on
# 16:9 and 2340 on 19.5:9). Controls live in a top bar and a bottom bar; the two views share
# the band between them, split by a divider, so no control ever covers a diorama.
INK = (0.09, 0.12, 0.16, 1)         # text on light faces
BADGE_INK = (0.29, 0.10, 0.02, 1)   # text on the gold badges and banner
WHITE = (1, 1, 1, 1)
BAR = (0.14, 0.19, 0.24, 1)         # the bars and the divider: dark slate
ICON_SIZE = 132                     # touch targets: 48 dp is 132 px on a 1080-high phone at 2.75x
BAR_HEIGHT = 144
DIVIDER = 20                        # wider than the views' gap on every screen shape
VIEW_GAP = 0.004                    # each view stops this fraction of the width short of the middle
VIEW_BOTTOM = BAR_HEIGHT / 1080
VIEW_HEIGHT = 1 - 2 * BAR_HEIGHT / 1080

PANEL_ANCHOR = (0.5, 0)
PANEL_SIZE = (5 * ICON_SIZE + 6 * 14, BAR_HEIGHT - 8)
PANEL_SHOWN = (0, 4)
PANEL_HIDDEN = (0, -150)    # below the screen
# The clear banner rides on the control panel, this far above it: off screen while the panel
# is shown or hidden, and in the middle of the screen when the clear slides the panel down.
BANNER_RISE = 1300
BANNER_SIZE = (768, 192)
PANEL_CLEAR = (0, 600 - BANNER_RISE - PANEL_SIZE[1] / 2)
HOME_SIZE = (900, 480)
HOME_OPEN = (0, 0)
HOME_CLOSED = (0, 1000)  # above the screen


def image(color, raycast=True, sprite=""):
    return {"type": "Image", "color": vec(color), "raycastTarget": raycast,
            "sprite": f"Images/{sprite}.png" if sprite else ""}


def text(name, words, size=40, color=INK, rt=None, position=None):
    return obj(name, position=position, components=[rt or stretch(),
               {"type": "Text", "text": words, "fontSize": size, "alignment": "center",
                "color": vec(color)}])


def button(name, label, anchor, position, size, color=(0.98, 0.96, 0.9, 0.95), click=(), down=(),
           up=(), active=True, font=36, icon=None, ink=INK):
    """A button: a face (an icon image, or a plain colour) and, when it has words, a label."""
    b = {"type": "Button"}
    if click:
        b["onClick"] = list(click)
    if down:
        b["onPointerDown"] = list(down)
    if up:
        b["onPointerUp"] = list(up)
    face = image(WHITE, True, icon) if icon else image(color)
    children = [text(f"{name} Label", label, font, ink)] if label else []
    return obj(name, position=position, active=active, components=[rect(anchor, size), face, b],
               children=children)


def icon_button(name, icon, anchor, position, click=(), down=(), up=(), active=True):
    return button(name, "", anchor, position, (ICON_SIZE, ICON_SIZE), click=click, down=down, up=up,
                  active=active, icon=icon)


def placeholder(name, anchor, position, size):
    """An empty rect whose world position a tween moves a control to."""
    return obj(name, position=position, components=[rect(anchor, size)])




def markers(world):
    """The found markers: a dim star slot per difference in the top bar, and one group of five
    gold stars per stage that light up over the slots."""
    step = 60
    row = []
    for i in range(5):
        row.append(obj(f"Marker Slot {i + 1}", position=(30 + i * step, 0),
                       components=[rect((0, 0.5), (52, 52), (0.5, 0.5)), image(WHITE, False, "marker_slot")]))
    groups = []
    for s in range(1, 6):
        stars = []
        for i in range(5):
            stars.append(obj(f"Marker {s}-{i + 1}", position=(30 + i * step, 0), active=False,
                             components=[rect((0, 0.5), (56, 56), (0.5, 0.5)),
                                         image(WHITE, False, "marker_star"),
                                         # A marker lights up on a find: its chime plays then.
                                         audio_source("chime", play_on_awake=True)]))
        groups.append(obj(f"Stage{s} Markers", components=[stretch()], children=stars))
    return obj("Markers", position=(40, -BAR_HEIGHT / 2), components=[rect((0.5, 1), (5 * step, 70), (0, 0.5))],
               children=row + groups)


def marker_lists(world):
    prefix = "light_F" if world == "forest" else "light_S"
    lists = {}
    for s in range(1, 6):
        key = prefix if s == 1 else f"{prefix}{s}"
        lists[key] = [f"Canvas/Markers/Stage{s} Markers/Marker {s}-{i + 1}" for i in range(5)]
    return lists


def view_rects():
    """The fake (left) and true (right) cameras' viewports: equal, between the bars."""
    width = 0.5 - VIEW_GAP
    return ([0, VIEW_BOTTOM, width, VIEW_HEIGHT], [0.5 + VIEW_GAP, VIEW_BOTTOM, width, VIEW_HEIGHT])


def canvas(world):
    """Every on-screen control of a play scene, and the GameManager arrays that name them."""
    slot = lambda k: (-PANEL_SIZE[0] / 2 + 14 + ICON_SIZE / 2 + k * (ICON_SIZE + 14), 0)
    hold = lambda name, icon, k, on, up: icon_button(name, icon, (0.5, 0.5), slot(k), down=[call(on)], up=[call(up)])
    banner = obj("Clear Banner", position=(0, BANNER_RISE),
                 components=[rect((0.5, 0.5), BANNER_SIZE), image(WHITE, False, "clear_banner")],
                 children=[text("Clear Banner Label", "Stage clear!", 64, BADGE_INK,
                                rt=rect((0.5, 0.5), (520, 100)), position=(0, 10))])
    panel = obj("Control Panel", position=PANEL_HIDDEN,
                components=[rect(PANEL_ANCHOR, PANEL_SIZE), image((1, 1, 1, 0), True)],
                children=[
                    hold("ZoomIn Button", "zoom_in", 0, "ZoomInBtn_On", "ZoomInBtn_up"),
                    hold("ZoomOut Button", "zoom_out", 1, "ZoomOutBtn_On", "ZoomOutBtn_up"),
                    hold("RotateLeft Button", "turn_left", 2, "L_roop_On", "L_roop_up"),
                    hold("RotateRight Button", "turn_right", 3, "R_roop_On", "R_roop_up"),
                    icon_button("Hide Panel Button", "hide", (0.5, 0.5), slot(4), click=[call("Hide_btn")]),
                    banner,
                ])
    # Shown while the panel is out: nothing to see (the panel is its own sign); shown while
    # it is hidden: the button that brings it back, where the panel was.
    panel_out = obj("Panel Out Tab", position=(0, 4),
                    components=[rect((0.5, 0), (ICON_SIZE, ICON_SIZE)), image((1, 1, 1, 0), False)])
    panel_hidden = obj("Panel Hidden Tab", position=(0, 8), active=False,
                       components=[rect((0.5, 0), (ICON_SIZE, ICON_SIZE)), image((1, 1, 1, 0), False)],
                       children=[icon_button("Show Panel Button", "show", (0.5, 0.5), (0, 0),
                                             click=[call("Hideback_btn")])])
    top = -BAR_HEIGHT / 2
    hud = obj("Play HUD", position=(12, top), active=False,
              components=[rect((0, 1), (ICON_SIZE, ICON_SIZE), (0, 0.5)), image((1, 1, 1, 0), False)],
              children=[icon_button("Home Open Button", "home", (0.5, 0.5), (0, 0),
                                    click=[call("Homebackopen_btn")])])
    sound = icon_button("Sound Button", "", (0, 1), (12 + ICON_SIZE + 16, top),
                        click=[call("volumeOn", "Audiomanager", "Audiomanager")])
    sound["components"][0]["pivot"] = [0, 0.5]
    sound["components"][1] = image((1, 1, 1, 0), True)
    sound["children"] = [
        obj("Sound On Icon", components=[stretch(), image(WHITE, False, "sound_on")]),
        obj("Sound Off Icon", active=False, components=[stretch(), image(WHITE, False, "sound_off")]),
    ]
    reset = icon_button("Reset Button", "reset", (1, 1), (-12, top), click=[call("Reset")])
    reset["components"][0]["pivot"] = [1, 0.5]
    speed = obj("Speed Switch", position=(-12 - ICON_SIZE - 16, top),
                components=[rect((1, 1), (ICON_SIZE, ICON_SIZE), (1, 0.5))], children=[
        obj("Speed x1 Indicator", components=[stretch(), image((1, 1, 1, 0), False)],
            children=[icon_button("Speed Fast Button", "speed_x1", (0.5, 0.5), (0, 0),
                                  click=[call("Camera_Speed_half")])]),
        obj("Speed x2 Indicator", active=False, components=[stretch(), image((1, 1, 1, 0), False)],
            children=[icon_button("Speed Normal Button", "speed_x2", (0.5, 0.5), (0, 0),
                                  click=[call("Camera_Speed_one")])]),
    ])
    home = obj("Home Panel", position=HOME_CLOSED,
               components=[rect((0.5, 0.5), HOME_SIZE), image(WHITE, True, "panel")],
               children=[
                   text("Home Panel Question", "Back to the stage select?", 48,
                        rt=rect((0.5, 1), (800, 120)), position=(0, -70)),
                   button("Home Confirm Button", "Yes", (0.5, 0), (-190, 60), (300, 120),
                          color=(0.80, 0.93, 0.80, 1), click=[call("Homeback_btn")], font=48),
                   button("Home Cancel Button", "No", (0.5, 0), (190, 60), (300, 120),
                          color=(0.96, 0.85, 0.80, 1), click=[call("NoHomeback_btn")], font=48),
               ])
    # The volume panel: the backdrop with its close button is Audiomanager's `btn`; the slider
    # is its own object above it, since Audiomanager shows and hides the two one by one.
    volume = obj("Volume Panel", active=False,
                 components=[rect((0.5, 0.5), (760, 340)), image(WHITE, True, "panel")],
                 children=[
                     text("Volume Panel Title", "Volume", 48, rt=rect((0.5, 1), (600, 90)), position=(0, -24)),
                     obj("Volume Quiet Icon", position=(-320, 10), components=[
                         rect((0.5, 0.5), (60, 60)), image(WHITE, False, "sound_off")]),
                     obj("Volume Loud Icon", position=(320, 10), components=[
                         rect((0.5, 0.5), (60, 60)), image(WHITE, False, "sound_on")]),
                     button("Volume Close Button", "Close", (0.5, 0), (0, 28), (240, 96),
                            color=(0.86, 0.90, 0.95, 1), click=[call("volumeOff", "Audiomanager", "Audiomanager")],
                            font=40),
                 ])
    slider = obj("Volume Slider", active=False, position=(0, 10),
                 components=[rect((0.5, 0.5), (520, 64)),
                             {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.4,
                              "fillColor": [0.96, 0.62, 0.16, 1], "trackColor": [0.14, 0.19, 0.24, 0.9]}])
    start_fade = obj("Start fade", components=[stretch(), image((1, 1, 1, 0.8), False),
                                              {"type": "UI_manager", "fadeDuration": 4}])
    whiteout = obj("Clear_whiteout_image", components=[
        stretch(), image((1, 1, 1, 0), False),
        {"type": "Whiteout", "enabled": False, "fadeDuration": 3,
         "sound_slider": "Canvas/Volume Slider"}])
    # The counter carries the bar's own colour behind it, so it reads the same wherever it sits.
    counter = obj("Count Text", position=(-110, top), components=[
        rect((0.5, 1), (220, 110), (0.5, 0.5)), image(BAR, False),
        {"type": "Text", "text": "0/5", "fontSize": 80, "alignment": "center", "color": [1, 1, 1, 1]}])
    bars = [
        obj("Top Bar", components=[rect((0, 1), (0, BAR_HEIGHT), (0.5, 1), (1, 1)), image(BAR, True, "")]),
        obj("Bottom Bar", components=[rect((0, 0), (0, BAR_HEIGHT), (0.5, 0), (1, 0)), image(BAR, True, "")]),
        obj("View Divider", components=[rect((0.5, 0), (DIVIDER, -2 * BAR_HEIGHT), (0.5, 0.5), (0.5, 1)),
                                        image(BAR, False, "")]),
    ]
    slots = [
        placeholder("Panel Hidden Position", PANEL_ANCHOR, PANEL_HIDDEN, PANEL_SIZE),
        placeholder("Panel Shown Position", PANEL_ANCHOR, PANEL_SHOWN, PANEL_SIZE),
        placeholder("Home Open Position", (0.5, 0.5), HOME_OPEN, HOME_SIZE),
        placeholder("Home Closed Position", (0.5, 0.5), HOME_CLOSED, HOME_SIZE),
        placeholder("Panel Clear Position", PANEL_ANCHOR, PANEL_CLEAR, PANEL_SIZE),
    ]
    root = obj("Canvas", components=[{"type": "Canvas"}], children=[
        *bars, counter, markers(world), reset, speed, hud, sound, panel_out, panel_hidden, panel, *slots,
        home, volume, slider, start_fade, whiteout])
    p = "Canvas/Control Panel/"
    wiring = {
        "btns": [p + "ZoomIn Button", p + "ZoomOut Button", p + "RotateRight Button",
                 p + "RotateLeft Button", p + "Hide Panel Button", "Canvas/Control Panel",
                 "Canvas/Reset Button"],
        "images": ["Canvas/Panel Out Tab", "Canvas/Panel Hidden Tab", "Canvas/Play HUD",
                   "Canvas/Home Panel", "Canvas/Speed Switch/Speed x1 Indicator",
                   "Canvas/Speed Switch/Speed x2 Indicator"],
        "move_posi": ["Canvas/" + s["name"] for s in slots],
        "FT_count": "Canvas/Count Text",
        "intro_hidden": ["Canvas/Play HUD/Home Open Button", "Canvas/Speed Switch"],
    }
    return root, wiring


# ---------------------------------------------------------------------------------------
# Dioramas
# ---------------------------------------------------------------------------------------


# Effect-target sprites drawn with an image of ours; the rest stay plain quads.
SPRITE_IMAGES = {"Night Halo(Fake)": "Images/moon.png", "Day Halo(True)": "Images/sun.png"}


def view_suffix(view):
    return "F" if view == "Fake" else "T"


def effect_target(target, name):
    kind = target["kind"]
    if kind == "sprite":
        comp = sprite(target["color"], target["size"], target.get("visible", True))
        comp["sprite"] = SPRITE_IMAGES.get(name, "")
        return obj(name, position=target["position"], rotation=FACING, components=[comp])
    comp = mesh_renderer(target["mesh"], target["materials"], target.get("visible", True), skinned=(kind == "skinned"))
    return obj(name, position=target["position"], scale=target["scale"], components=[comp])


def difference_object(spot, p, view, effects, ft_image):
    x, y, z = spot
    y = on_ground(y, p["scale"])
    children = []
    for child in p["children"]:
        children.append(effect_target(effects[child["slot"]], child["name"]))
        ft_image[child["slot"]] = child["name"]
    return obj(p["name"], position=(x, y, z), rotation=p["rotation"], scale=p["scale"], tag=view,
               components=[box_collider(), mesh_renderer(p["mesh"], p["materials"])], children=children)


def stage_root(world, number, stage, view, effects, ft_image):
    suffix = view_suffix(view)
    ground = obj(f"Ground ({number}{suffix})", position=(0, -0.2, 0), scale=(20, 0.4, 20),
                 components=[box_collider(), mesh_renderer("cylinder", [stage["ground"]])])
    decorations = []
    for d in stage["decorations"]:
        comps = ([box_collider()] if d["collider"] else []) + [mesh_renderer(d["mesh"], [d["material"]])]
        decorations.append(obj(f"{d['name']} ({number}{suffix})", position=d["position"], rotation=d["rotation"],
                               scale=d["scale"], components=comps))
    differences = []
    for spot, fake, true in stage["differences"]:
        differences.append(difference_object(spot, fake if view == "Fake" else true, view, effects, ft_image))
    extras = []
    for slot, entry in effects.items():
        if isinstance(entry, tuple) and entry[0] == number and entry[1] == view:
            extras.append(effect_target(entry[2], entry[2]["name"]))
            ft_image[slot] = entry[2]["name"]
    return obj(f"Stage{number}({view})", active=False, children=[ground] + decorations + differences + extras)


def ambient_particles(view):
    # High over the island's far rim, where nothing can be tapped, and rising out of the view:
    # soft glows that fade, so their drift never reads as a difference between the views.
    spots = [(-8, 9, -8), (-2, 10, -11), (6, 9.5, -9)]
    return [obj(f"Light Particle {i + 1} ({view_suffix(view)})", position=p, scale=(0.3, 0.3, 0.3),
                components=particle_components()) for i, p in enumerate(spots)]


def particle_components():
    return [glow_sprite("glow", [1, 0.98, 0.88, 0.85], (5, 5)),
            {"type": "Rigidbody", "mass": 10, "drag": 1, "useGravity": False},
            {"type": "Lightmove", "minForce": 10, "maxForce": 20, "acceleration": 5},
            {"type": "SpriteFade", "lifetime": 6, "grow": 1}]


def glow_sprite(picture, color, size):
    """A soft image that always faces the camera: light, not an object."""
    return {"type": "SpriteRenderer", "color": vec(color), "size": vec(size), "sprite": f"Images/{picture}.png",
            "faceCamera": True}


def templates():
    return [
        # A tap: a ring that spreads and fades within the effect's 0.9 s.
        obj("TapEffect", scale=(5, 5, 5), components=[glow_sprite("ripple", [1, 1, 1, 0.9], (0.8, 0.8)),
                                                       {"type": "SpriteFade", "lifetime": 0.9, "grow": 2.2}]),
        obj("LightParticle", scale=(0.3, 0.3, 0.3), components=particle_components()),
    ]


def stage_arrays(world, prefix):
    return {(prefix if s == 1 else f"{prefix}{s}"): [f"Center(Fake)/Stage{s}(Fake)", f"Center(True)/Stage{s}(True)"]
            for s in range(1, 6)}


def counterparts(stages, field, target_view):
    """field1..5 (or field, field2..5): per stage, the other view's object of each difference."""
    arrays = {}
    for s, stage in enumerate(stages, start=1):
        key = field(s)
        names = []
        for _, fake, true in stage["differences"]:
            p = fake if target_view == "Fake" else true
            names.append(f"Center({target_view})/Stage{s}({target_view})/{p['name']}")
        arrays[key] = names
    return arrays


def sound_objects():
    """The play scene's music, its volume settings and the clear jingle."""
    groups = {("F1_se" if s == 1 else f"F{s}_se"): [f"Canvas/Markers/Stage{s} Markers/Marker {s}-{i + 1}"
                                                   for i in range(5)] for s in range(1, 6)}
    manager = {"type": "Audiomanager", "bgm": ["Play Music"], "se": ["GameManager"], **groups,
               "btn": "Canvas/Volume Panel",
               "S_images": ["Canvas/Sound Button/Sound On Icon", "Canvas/Sound Button/Sound Off Icon"],
               "slider": "Canvas/Volume Slider", "maxVolume": 0.4}
    return [
        obj("Audiomanager", components=[manager]),
        obj("Play Music", components=[audio_source("play_music", 0.4, loop=True, play_on_awake=True)]),
        obj("Clear Jingle", components=[audio_source("jingle"),
                                        {"type": "ClearJingle", "volumeSlider": "Canvas/Volume Slider"}]),
    ]


def play_scene(world):
    forest = world == "forest"
    name = FOREST_SCENE if forest else SEA_SCENE
    stages = FOREST_STAGES if forest else SEA_STAGES
    effects = FOREST_EFFECT_TARGETS if forest else SEA_EFFECT_TARGETS
    ft_image = {}
    fake_roots = [stage_root(world, n, st, "Fake", effects, ft_image) for n, st in enumerate(stages, 1)]
    true_roots = [stage_root(world, n, st, "True", effects, ft_image) for n, st in enumerate(stages, 1)]
    ui, wiring = canvas(world)

    # Full paths to the effect targets, in slot order.
    paths = {}
    for roots, view in ((fake_roots, "Fake"), (true_roots, "True")):
        for root in roots:
            for path, o in walk(root, f"Center({view})"):
                paths[o["name"]] = path
    ft_paths = [paths[ft_image[i]] for i in range(len(ft_image))]

    fake_cam = "Camerabox(Fake)left/Main Camera"
    true_cam = "Camerabox(True)right/Main Camera(True)"

    gm = {"type": "GameManager", "cameras": [fake_cam, true_cam], "btns": wiring["btns"],
          "images": wiring["images"], "FT_image": ft_paths, "light_e": "light_e",
          "move_posi": wiring["move_posi"], "FT_count": wiring["FT_count"], "C_start_p": 25}
    sm = {"type": "StageManager", "btn": wiring["intro_hidden"], "stage": [False] * 6}
    if forest:
        sm["light_G"] = "Directional Light"
        sm.update(stage_arrays(world, "F_stage"))
    else:
        sm.update(stage_arrays(world, "S_stage"))
    gm_components = [gm, sm, audio_source("click")]

    t_forest = counterparts(stages, lambda s: f"T_forest{s}", "True") if forest else {}
    if not forest:
        sea = {"type": "SeaRaycast", "light_e": "light_e"}
        sea.update(counterparts(stages, lambda s: "T_sea" if s == 1 else f"T_sea{s}", "True"))
        gm_components.append(sea)

    def camera(rect_x):
        viewport = view_rects()[0 if rect_x == 0 else 1]
        return {"type": "Camera", "orthographicSize": CAMERA_SIZE, "rect": vec(viewport),
                "backgroundColor": SKY[world], "depth": 0 if rect_x == 0 else 1, "nearClipPlane": 0.3,
                "farClipPlane": 1000}

    def pan(cam_path):
        c = {"type": "boxmove", "light_e": "light_e", "cube": {"template": "TapEffect"}, "mainCamera": cam_path}
        c.update(t_forest)
        return c

    true_picker = ({"type": "True_Camera", "T_camera": true_cam, "light_e": "light_e",
                    **counterparts(stages, lambda s: f"F_forest{s}", "Fake")} if forest else
                   {"type": "SeaRaycast_True", "T_camera": true_cam, "light_e": "light_e",
                    **counterparts(stages, lambda s: "F_sea" if s == 1 else f"F_sea{s}", "Fake")})

    def rig(name, centre, cam):
        start = (centre[0] + RIG_RADIUS, centre[1] + RIG_RADIUS * RIG_HEIGHT, centre[2])
        return obj(name, position=start, rotation=RIG_ROTATION, components=[
            {"type": "spin1", "target": f"{name}/{cam['name']}", "centerPoint": cam["centre"],
             "initialPosition": vec(start), "radius": RIG_RADIUS, "speed": 10, "height": RIG_HEIGHT,
             "rotationSpeed": 30}], children=[cam["object"]])

    # Mouse wheel and pinch zoom act on the main camera, the fake view's.
    main_camera = obj("Main Camera", tag="MainCamera",
                      components=[camera(0), pan(fake_cam), {"type": "Zoom", "T_camera": fake_cam}])
    true_camera = obj("Main Camera(True)", components=[camera(0.5), pan(true_cam), true_picker])

    lm = {"type": "LightManager"}
    lm.update(marker_lists(world))
    light_rotation = (50, -30, 0)
    objects = [
        obj("GameManager", components=gm_components),
        obj("FT_lightManager", components=[lm]),
        *sound_objects(),
        obj("Directional Light", position=(0, 20, 0), rotation=light_rotation, components=[
            {"type": "Light", "color": [1, 0.96, 0.9] if forest else [1, 0.98, 0.95],
             "intensity": 1.0, "ambient": [0.38, 0.40, 0.38] if forest else [0.40, 0.42, 0.48]}]),
        obj("Center(Fake)", position=FAKE_CENTRE, children=fake_roots + ambient_particles("Fake")),
        obj("Center(True)", position=TRUE_CENTRE, children=true_roots + ambient_particles("True")),
        rig("Camerabox(Fake)left", FAKE_CENTRE, {"name": "Main Camera", "centre": "Center(Fake)", "object": main_camera}),
        rig("Camerabox(True)right", TRUE_CENTRE,
            {"name": "Main Camera(True)", "centre": "Center(True)", "object": true_camera}),
        ui,
    ]
    colours = FOREST_MATERIALS if forest else SEA_MATERIALS
    return {"name": name, "materials": material_table(colours), "objects": objects, "templates": templates()}


# The menu's colours: the camera's background shows the open world around the cards.
MENU_SKY = [0.93, 0.90, 0.82, 1]
MENU_FOREST = [0.36, 0.62, 0.34, 1]
MENU_SEA = [0.22, 0.52, 0.86, 1]
CARD = (0.99, 0.97, 0.92, 1)  # opaque: a card never lets the one below show through
CARD_SIZE = (1380, 800)  # fits a 4:3 screen, clear of the music switch


def start_scene():
    """The first scene: connects attribution, keeps the services object, opens the menu."""
    cam = obj("Main Camera", tag="MainCamera", position=(0, 1, -10), components=[
        {"type": "Camera", "orthographicSize": 5, "rect": [0, 0, 1, 1], "backgroundColor": MENU_SKY,
         "depth": 0, "nearClipPlane": 0.3, "farClipPlane": 1000}])
    # On an object of its own, so it unloads with this scene: an app resume in mid-stage
    # must not reload the menu.
    attribution = obj("AttributionConnector", components=[{"type": "AttributionConnector"}])
    services = obj("Services", components=[{"type": "DontDestroySingleObject"}, {"type": "AnalyticsBootstrap"}])
    return {"name": START_SCENE, "materials": {}, "objects": [cam, attribution, services], "templates": []}


def menu_card(name, children, active=True, color=CARD):
    return obj(name, active=active, components=[rect((0.5, 0.5), CARD_SIZE), image(color, True)],
               children=children)


def title(name, words, y=-70, size=80):
    return text(name, words, size, rt=rect((0.5, 1), (1300, 130)), position=(0, y))


def menu_call(op):
    return call(op, "BtnManager", "BtnManager")


def stage_list(world, label, ops, back_op, tint):
    """A world's five stage buttons, a clear badge on each, and the all-clear badge."""
    key = "Forest" if world == "forest" else "Sea"
    buttons = []
    face = "stage_forest" if world == "forest" else "stage_sea"
    for k, op in enumerate(ops, start=1):
        b = button(f"{key} Stage {k} Button", "", (0.5, 0.5), (-520 + (k - 1) * 260, -20), (220, 220),
                   click=[menu_call(op)], icon=face)
        b["children"] = [text(f"{key} Stage {k} Button Label", str(k), 110, INK, rt=rect((0.5, 0.5), (200, 130)),
                              position=(0, 22))]
        b["children"].append(obj(f"{key} Badge {k}", active=False, position=(0, -122), components=[
            rect((0.5, 0.5), (192, 64)), image(WHITE, False, "badge_clear")],
            children=[text(f"{key} Badge {k} Label", "CLEAR", 34, BADGE_INK, rt=rect((0.5, 0.5), (130, 56)),
                           position=(16, 0))]))
        buttons.append(b)
    all_clear = obj(f"{key} All Clear Badge", active=False, position=(0, -300), components=[
        rect((0.5, 0.5), (640, 90)), image(WHITE, False, "badge_all_clear")],
        children=[text(f"{key} All Clear Label", "All five cleared!", 46, BADGE_INK)])
    back = button(f"{key} Back Button", "Back", (0, 1), (40, -40), (240, 100),
                  color=(0.9, 0.9, 0.9, 1), click=[menu_call(back_op)], font=40)
    return menu_card(f"{key} Stage List", [title(f"{key} Title", label), *buttons, all_clear, back], active=False)


def select_scene():
    cam = obj("Main Camera", tag="MainCamera", position=(0, 1, -10), components=[
        {"type": "Camera", "orthographicSize": 5, "rect": [0, 0, 1, 1], "backgroundColor": MENU_SKY,
         "depth": 0, "nearClipPlane": 0.3, "farClipPlane": 1000}])
    start_menu = menu_card("Start Menu", [
        title("Start Title", "Spot the Fake", -150, 120),
        text("Start Subtitle", "Two views, five differences. Tap what is fake.", 44,
             rt=rect((0.5, 1), (1300, 80)), position=(0, -300)),
        button("Start Button", "Start", (0.5, 0.5), (0, -170), (420, 150), color=(0.85, 0.95, 0.85, 1),
               click=[menu_call("stage_select_Set")], font=60),
    ])
    # The stage select screen: its title and the way back; the world choice is a layer of
    # its own, hidden while a world's list is open.
    stage_select = menu_card("Stage Select", [
        title("Stage Select Title", "Choose a world"),
        button("Select Back Button", "Back", (0, 1), (40, -40), (240, 100), color=(0.9, 0.9, 0.9, 1),
               click=[menu_call("Smenu_Set")], font=40),
    ], active=False)
    world_choice = obj("World Choice", active=False, components=[rect((0.5, 0.5), (1200, 400))], children=[
        button("Forest Button", "Forest", (0.5, 0.5), (-300, -20), (500, 300), icon="world_forest",
               click=[menu_call("Forest_Set")], font=72),
        button("Sea Button", "Sea", (0.5, 0.5), (300, -20), (500, 300), icon="world_sea",
               click=[menu_call("Sea_Set")], font=72),
    ])
    forest = stage_list("forest", "Forest", ["F1_btn", "F2_btn", "F3_btn", "F4_btn", "F5_btn"], "Ftoselect_btn",
                        (0.80, 0.92, 0.78, 1))
    sea = stage_list("sea", "Sea", ["Sea_btn", "Sea2_btn", "Sea3_btn", "Sea4_btn", "Sea5_btn"], "Seato_select_btn",
                     (0.78, 0.88, 0.98, 1))
    # The music switch, always on screen: element 0 shows while the music is off.
    music = obj("Music Switch", position=(-24, -24), components=[rect((1, 1), (ICON_SIZE, ICON_SIZE))], children=[
        icon_button("Music Off Icon", "music_off", (0.5, 0.5), (0, 0),
                    click=[call("BGM_on", "GameManager", "HomeAudio")], active=False),
        icon_button("Music On Icon", "music_on", (0.5, 0.5), (0, 0),
                    click=[call("BGM_off", "GameManager", "HomeAudio")]),
    ])
    ui = obj("Canvas", components=[{"type": "Canvas"}],
             children=[start_menu, stage_select, world_choice, forest, sea, music])

    def badges(key):
        base = f"Canvas/{key} Stage List"
        return [f"{base}/{key} Title"] + [f"{base}/{key} Stage {k} Button/{key} Badge {k}" for k in range(1, 6)] + \
            [f"{base}/{key} All Clear Badge"]

    btn_manager = {"type": "BtnManager", "f_clear": [False] * 6, "sea_clear": [False] * 6,
                   "camera": "Main Camera", "backgroundColor": MENU_SEA, "foregroundColor": MENU_FOREST,
                   "fclear_I": badges("Forest"), "sclear_I": badges("Sea"),
                   "menu": ["Canvas/Start Menu", "Canvas/Stage Select", "Canvas/World Choice"],
                   "sample": ["Canvas/Forest Stage List", "Canvas/Sea Stage List"],
                   "texts": ["Canvas/Forest Stage List/Forest Title", "Canvas/Sea Stage List/Sea Title"]}
    home_audio = {"type": "HomeAudio", "btn": ["Canvas/Music Switch/Music Off Icon",
                                               "Canvas/Music Switch/Music On Icon"]}
    objects = [
        cam,
        obj("GameManager", components=[home_audio, audio_source("menu_music", 0.4, loop=True, play_on_awake=True)]),
        # The click has a source of its own, so it still sounds while the music is off.
        obj("BtnManager", components=[btn_manager, audio_source("click")]),
        ui,
    ]
    return {"name": SELECT_SCENE, "materials": {}, "objects": objects, "templates": []}


# ---------------------------------------------------------------------------------------
# Checks
# ---------------------------------------------------------------------------------------


class SceneError(Exception):
    pass


def walk(o, prefix=""):
    path = f"{prefix}/{o['name']}" if prefix else o["name"]
    yield path, o
    for c in o.get("children", []):
        yield from walk(c, path)


def matches(name, tables, rule):
    found = set()
    for s, table in enumerate(tables, start=1):
        for i, key in enumerate(table):
            if key in name:
                found.add((s, i))
                if rule == "first":
                    break
    return found


def own_difference(world, stages):
    """name -> (tag, stage, index, spot) of every difference object."""
    own = {}
    for s, stage in enumerate(stages, start=1):
        for i, (spot, fake, true) in enumerate(stage["differences"]):
            own[fake["name"]] = ("Fake", s, i, spot)
            own[true["name"]] = ("True", s, i, spot)
    return own


def check_picks(scene, world, errors):
    stages = FOREST_STAGES if world == "forest" else SEA_STAGES
    own = own_difference(world, stages)
    tagged = [(p, o) for root in scene["objects"] for p, o in walk(root) if o.get("tag") in ("Fake", "True")]
    if len(tagged) != 50:
        errors.append(f"{scene['name']}: expected 50 tagged objects, found {len(tagged)}")
    for path, o in tagged:
        name, tag = o["name"], o["tag"]
        if name not in own:
            errors.append(f"{path}: tagged {tag} but is no difference")
            continue
        want_tag, s, i, _ = own[name]
        if tag != want_tag:
            errors.append(f"{path}: tag {tag}, expected {want_tag}")
        got = set()
        for picker, picker_world, picker_tag, tables, rule in PICKERS[world]:
            if picker_tag != tag:
                continue
            got |= {(picker, picker_world, st, ix) for st, ix in matches(name, tables, rule)}
        pairs = {(w, st, ix) for _, w, st, ix in got}
        if pairs != {(world, s, i)}:
            errors.append(f"{path}: picks {sorted(got)}, expected only {world} stage {s} index {i}")
        types = [c["type"] for c in o.get("components", [])]
        if "BoxCollider" not in types or "MeshRenderer" not in types:
            errors.append(f"{path}: a difference needs a BoxCollider and a MeshRenderer")


def check_unique_names(scene, errors):
    seen = {}
    for section in ("objects", "templates"):
        for root in scene[section]:
            for path, o in walk(root):
                if o["name"] in seen:
                    errors.append(f"{scene['name']}: the name \"{o['name']}\" is used twice ({seen[o['name']]}, {path})")
                seen[o["name"]] = path


def resolve(scene, path):
    parts = path.split("/")
    level = scene["objects"]
    found = None
    for p in parts:
        found = next((o for o in level if o["name"] == p), None)
        if found is None:
            return None
        level = found.get("children", [])
    return found


def check_references(scene, errors):
    """Every path written into a field names an object of the scene."""
    def visit(value, where):
        if isinstance(value, str) and "/" in value and not value.startswith("synth:"):
            if resolve(scene, value) is None:
                errors.append(f"{where}: no object at \"{value}\"")
        elif isinstance(value, list):
            for k, v in enumerate(value):
                visit(v, f"{where}[{k}]")
        elif isinstance(value, dict):
            for k, v in value.items():
                visit(v, f"{where}.{k}")
    for root in scene["objects"]:
        for path, o in walk(root):
            for c in o.get("components", []):
                for k, v in c.items():
                    if k == "sprite":
                        # An image of Assets/, not an object.
                        if v and not (ROOT / "Assets" / v).is_file():
                            errors.append(f"{path}:{c['type']}.sprite: no image Assets/{v}")
                    elif k not in ("type", "text"):
                        visit(v, f"{path}:{c['type']}.{k}")


# Geometry: world transforms, to keep stage objects near their centre and every
# difference tappable from its camera's starting place.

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


def ray_box(origin, direction, m, t):
    """Entry distance of a ray into the unit collider box of an object, or None."""
    inv = inverse(m)
    o = apply(inv, [a - b for a, b in zip(origin, t)])
    d = apply(inv, direction)
    near, far = -math.inf, math.inf
    for k in range(3):
        if abs(d[k]) < 1e-12:
            if abs(o[k]) > 0.5:
                return None
            continue
        t1, t2 = (-0.5 - o[k]) / d[k], (0.5 - o[k]) / d[k]
        near, far = max(near, min(t1, t2)), min(far, max(t1, t2))
    if near > far or far < 0:
        return None
    return max(near, 0)


def check_geometry(scene, world, errors):
    stages = FOREST_STAGES if world == "forest" else SEA_STAGES
    own = own_difference(world, stages)
    forward = apply(euler_matrix(RIG_ROTATION), [0, 0, 1])
    spots = {}
    for centre_name, centre in (("Center(Fake)", FAKE_CENTRE), ("Center(True)", TRUE_CENTRE)):
        root = resolve(scene, centre_name)
        camera = [centre[0] + RIG_RADIUS, centre[1] + RIG_RADIUS * RIG_HEIGHT, centre[2]]
        for stage in root["children"]:
            boxes = list(world_boxes(stage, ([[1, 0, 0], [0, 1, 0], [0, 0, 1]], list(centre))))
            colliders = [(o, m, t) for o, m, t in boxes if any(c["type"] == "BoxCollider" for c in o.get("components", []))]
            for o, m, t in boxes:
                if o is stage or o["name"].startswith("Ground"):
                    continue
                reach = math.dist(t, centre)
                if reach > MAX_REACH:
                    errors.append(f"{o['name']}: {reach:.1f} units from its centre (at most {MAX_REACH})")
                if o.get("tag") not in ("Fake", "True"):
                    continue
                spots.setdefault((own[o["name"]][1], own[o["name"]][2]), []).append((o["name"], t))
                # The tap a test makes: through the collider's centre along the camera's forward.
                along = sum((a - b) * f for a, b, f in zip(t, camera, forward))
                origin = [a - f * along for a, f in zip(t, forward)]
                hits = sorted((d, h["name"]) for h, hm, ht in colliders
                              if (d := ray_box(origin, forward, hm, ht)) is not None)
                if not hits or hits[0][1] != o["name"]:
                    errors.append(f"{o['name']}: a tap on it hits {hits[0][1] if hits else 'nothing'} first")
                elif hits[0][0] > PICK_RAY:
                    errors.append(f"{o['name']}: {hits[0][0]:.1f} units from its camera (ray {PICK_RAY})")
    # The two objects of a difference stand on the same spot (their heights may differ).
    for key, pair in spots.items():
        (a, pa), (b, pb) = pair
        rel_a = [x - c for x, c in zip(pa, FAKE_CENTRE)]
        rel_b = [x - c for x, c in zip(pb, TRUE_CENTRE)]
        if abs(rel_a[0] - rel_b[0]) > 1e-6 or abs(rel_a[2] - rel_b[2]) > 1e-6 or abs(rel_a[1] - rel_b[1]) > 1:
            errors.append(f"{a} and {b}: not at the same place in their dioramas")


def check_counterparts(scene, world, errors):
    stages = FOREST_STAGES if world == "forest" else SEA_STAGES
    comps = {c["type"]: c for root in scene["objects"] for _, o in walk(root) for c in o.get("components", [])
             if c["type"] in ("True_Camera", "SeaRaycast", "SeaRaycast_True")}
    main = resolve(scene, "Camerabox(Fake)left/Main Camera")["components"][1]
    sets = ([("boxmove", main, "T_forest{}", "True"), ("True_Camera", comps.get("True_Camera"), "F_forest{}", "Fake")]
            if world == "forest" else
            [("SeaRaycast", comps.get("SeaRaycast"), "T_sea{}", "True"),
             ("SeaRaycast_True", comps.get("SeaRaycast_True"), "F_sea{}", "Fake")])
    for picker, comp, pattern, view in sets:
        for s, stage in enumerate(stages, start=1):
            field = pattern.format(s)
            if world == "sea" and s == 1:
                field = pattern.format("")
            got = comp.get(field, [])
            for i, (_, fake, true) in enumerate(stage["differences"]):
                want = (fake if view == "Fake" else true)["name"]
                if i >= len(got) or not got[i].endswith("/" + want):
                    errors.append(f"{picker}.{field}[{i}]: expected {want}")


# What lies behind a text drawn on one of our images: the colour of the image's face.
IMAGE_FACES = {
    "Images/panel.png": (1.0, 0.973, 0.918), "Images/stage_forest.png": (0.863, 0.937, 0.847),
    "Images/stage_sea.png": (0.839, 0.918, 0.973), "Images/world_forest.png": (0.863, 0.937, 0.847),
    "Images/world_sea.png": (0.839, 0.918, 0.973), "Images/badge_clear.png": (1.0, 0.788, 0.235),
    "Images/badge_all_clear.png": (1.0, 0.788, 0.235), "Images/clear_banner.png": (1.0, 0.788, 0.235),
}


def luminance(rgb):
    def channel(c):
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def check_contrast(scene, errors):
    """Every text reads at 4.5:1 or more against the face it sits on (the nearest opaque image
    above it, else the camera's sky)."""
    sky = [c["backgroundColor"] for root in scene["objects"] for _, o in walk(root)
           for c in o.get("components", []) if c["type"] == "Camera"]
    for root in scene["objects"]:
        for path, o in walk(root):
            for c in o.get("components", []):
                if c["type"] != "Text" or not c["text"].strip():
                    continue
                behind = None
                parts = path.split("/")
                for k in range(len(parts), 0, -1):
                    above = resolve(scene, "/".join(parts[:k]))
                    face = next((i for i in above.get("components", []) if i["type"] == "Image"), None)
                    if face and face["color"][3] >= 0.9:
                        base = IMAGE_FACES.get(face["sprite"], (1, 1, 1)) if face["sprite"] else (1, 1, 1)
                        behind = [base[i] * face["color"][i] for i in range(3)]
                        break
                if behind is None and sky:
                    behind = sky[0][:3]
                if behind is not None and contrast(c["color"], behind) < 4.5:
                    errors.append(f"{path}: text contrast {contrast(c['color'], behind):.2f}:1 is below 4.5:1")


def check_scene(scene, world):
    errors = []
    check_unique_names(scene, errors)
    check_references(scene, errors)
    check_contrast(scene, errors)
    if world:
        check_picks(scene, world, errors)
        check_geometry(scene, world, errors)
        check_counterparts(scene, world, errors)
    if errors:
        raise SceneError("\n".join(errors))


# ---------------------------------------------------------------------------------------


def render(data):
    return json.dumps(data, indent=1, ensure_ascii=False) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="check the scenes and that the committed files are current; write nothing")
    args = parser.parse_args()
    scenes = [(start_scene(), None), (select_scene(), None), (play_scene("forest"), "forest"),
              (play_scene("sea"), "sea")]
    failed = False
    for scene, world in scenes:
        try:
            check_scene(scene, world)
        except SceneError as e:
            failed = True
            print(f"{scene['name']}:\n{e}", file=sys.stderr)
    if failed:
        return 1
    files = {SCENES_DIR / f"{scene['name']}.json": render(scene) for scene, _ in scenes}
    files[SCENES_DIR / "scenes.json"] = render({"scenes": SCENE_LIST})
    if args.check:
        # The committed files must be what this generator writes.
        stale = [p.name for p, text in files.items() if not p.exists() or p.read_text(encoding="utf-8") != text]
        for name in stale:
            print(f"{name}: differs from the generator's output (run make_scenes.py)", file=sys.stderr)
        return 1 if stale else 0
    SCENES_DIR.mkdir(parents=True, exist_ok=True)
    for path, text in files.items():
        path.write_text(text, encoding="utf-8")
    print(f"wrote {len(files) - 1} scenes and scenes.json to {SCENES_DIR.relative_to(ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
