#!/usr/bin/env python3
"""Writes the game's scene files: the start scene, the stage select menu and the two play scenes.

    python3 tools/scenegen/make_scenes.py            # writes Assets/Scenes/*.json
    python3 tools/scenegen/make_scenes.py --check    # checks, and that the files are current

Each play scene holds the five stages of its world, every stage twice: the fake view around
the origin and the true view around (300, 0, 0). Stage content is data (forest_dioramas.py
and sea_dioramas.py); the functions here build the rigs, the on-screen controls and the
dioramas, and a set of checks refuses to write a scene whose differences the pickers would not recognise.

Props are models of Assets/Models (tools/models makes them, with models.json giving each
one's bounding box, which fits its collider); terrain and water are primitives in each
world's palette. Stage plans are laid out on a 10-unit plan and spread by SPREAD to fill
the island.
"""

import argparse
import json
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from diorama_parts import (ISLAND_RADIUS, MAX_REACH, MODEL_INDEX, MODEL_SCALE, SPREAD,  # noqa: E402,F401
                           on_ground, spread)
from diorama_checks import check_busy, check_filler_names, check_keyword_size  # noqa: E402
from scene_geometry import apply, drawn_outline, euler_matrix, inverse, world_boxes  # noqa: E402
from forest_dioramas import FOREST_EFFECT_TARGETS, FOREST_STAGES  # noqa: E402
from hint_parts import hint_control, hint_objects  # noqa: E402
from sea_dioramas import SEA_EFFECT_TARGETS, SEA_STAGES  # noqa: E402
import backdrop_checks  # noqa: E402
import control_checks  # noqa: E402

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
# The views start zoomed in and the intro zooms them out at 2.3 a second for 4 s: starting
# here they reach the opening size (GameManager.C_start_p) just before play starts. The
# views stand between the control bars, about three quarters of the screen's height: at 20
# a unit is about 20 pixels on a 1080-pixel screen and the island spans three quarters of a
# view on 16:9, and still fits whole on 4:3.
OPENING_SIZE = 20
CAMERA_SIZE = 10.9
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
    "bone": [0.92, 0.90, 0.82], "island_side": [0.45, 0.34, 0.22], "meadow": [0.47, 0.64, 0.35],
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
    "island_side": [0.80, 0.68, 0.46], "sea_deep": [0.14, 0.44, 0.68], "shallows": [0.30, 0.78, 0.80],
}

SKY = {"forest": [0.72, 0.85, 0.80, 1], "sea": [0.62, 0.85, 0.97, 1]}
# The sun's strength and a hemisphere ambient: faces that look up take the sky's colour,
# faces that look down the ground's, so no side of a prop falls to black at any sun angle.
LIGHT = {
    "forest": {"sun": 0.5, "sky": [0.82, 0.84, 0.82], "ground": [0.48, 0.46, 0.42]},
    "sea": {"sun": 0.55, "sky": [0.76, 0.78, 0.80], "ground": [0.50, 0.47, 0.42]},
}

# ---------------------------------------------------------------------------------------
# Stage tables: forest_dioramas.py and sea_dioramas.py, built of diorama_parts.py.
# Effect targets (the game's per-difference effects) are listed there by their slot in
# GameManager.FT_image and attached to a stage and view.
# ---------------------------------------------------------------------------------------


def model_collider(mesh):
    """A box collider fitting a model's bounding box."""
    b = MODEL_INDEX[mesh]
    return {"type": "BoxCollider", "center": vec([(lo + hi) / 2 for lo, hi in zip(b["min"], b["max"])]),
            "size": vec([hi - lo for lo, hi in zip(b["min"], b["max"])])}


def collider_for(p):
    return model_collider(p["mesh"]) if p.get("model") else box_collider()


def contact_shadow(name, mesh, position, scale, layer=0):
    """A soft dark disc under a model, a little wider than its foot print. Discs that overlap
    stand on layers a little apart, so neither view's depth test picks between them by chance."""
    b = MODEL_INDEX[mesh]
    width = max(b["max"][0] - b["min"][0], b["max"][2] - b["min"][2]) * scale * 1.15
    return obj(name, position=(position[0], 0.017 + 0.004 * (layer % 6), position[2]), scale=(width, 1, width),
               components=[mesh_renderer("disc", ["shadow"])])


# Faces the fake/true camera as it stands at the start (a sprite shows its -Z side).
FACING = RIG_ROTATION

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
    # Models show their own colours; a shadow is a soft dark disc.
    table["model"] = {"color": [1, 1, 1, 1], "emission": [0, 0, 0]}
    table["shadow"] = {"color": [0.05, 0.08, 0.05, 0.3], "emission": [0, 0, 0]}
    table["sky_glow"] = {"color": [1, 1, 1, 1], "emission": [0.45, 0.42, 0.3]}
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
# Open a little above the middle: its Yes lies clear of the stage buttons of the menu it
# opens, so a second tap of a double tap lands on no button there.
HOME_OPEN = (0, 120)
# A button a thumb can find: 44 CSS px on a 390-px-high phone is 122 units of a 1080-high screen.
TEXT_BUTTON_HEIGHT = 132
HOME_CLOSED = (0, 1000)  # above the screen
VOLUME_PANEL_SIZE = (800, 460)
VOLUME_SLIDER_Y = 20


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
                   button("Home Confirm Button", "Yes", (0.5, 0), (-190, 24), (300, TEXT_BUTTON_HEIGHT),
                          color=(0.80, 0.93, 0.80, 1), click=[call("Homeback_btn")], font=48),
                   button("Home Cancel Button", "No", (0.5, 0), (190, 24), (300, TEXT_BUTTON_HEIGHT),
                          color=(0.96, 0.85, 0.80, 1), click=[call("NoHomeback_btn")], font=48),
               ])
    # The volume panel: the backdrop with its close button is Audiomanager's `btn`; the slider
    # is its own object above it, since Audiomanager shows and hides the two one by one.
    volume = obj("Volume Panel", active=False,
                 components=[rect((0.5, 0.5), VOLUME_PANEL_SIZE), image(WHITE, True, "panel")],
                 children=[
                     text("Volume Panel Title", "Volume", 48, rt=rect((0.5, 1), (600, 90)), position=(0, -24)),
                     obj("Volume Quiet Icon", position=(-340, VOLUME_SLIDER_Y), components=[
                         rect((0.5, 0.5), (60, 60)), image(WHITE, False, "sound_off")]),
                     obj("Volume Loud Icon", position=(340, VOLUME_SLIDER_Y), components=[
                         rect((0.5, 0.5), (60, 60)), image(WHITE, False, "sound_on")]),
                     button("Volume Close Button", "Close", (0.5, 0), (0, 24), (260, TEXT_BUTTON_HEIGHT),
                            color=(0.86, 0.90, 0.95, 1), click=[call("volumeOff", "Audiomanager", "Audiomanager")],
                            font=40),
                 ])
    # The knob is as tall as the slider: a thumb's size; the track is half of it.
    slider = obj("Volume Slider", active=False, position=(0, VOLUME_SLIDER_Y),
                 components=[rect((0.5, 0.5), (520, TEXT_BUTTON_HEIGHT)),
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
        *bars, counter, markers(world), reset, speed, hud, sound,
        hint_control(icon_button, call, (12 + 2 * (ICON_SIZE + 16), top)),
        panel_out, panel_hidden, panel, *slots,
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
    x, y, z = spread(spot)
    y = on_ground(y, p)
    children = []
    for child in p["children"]:
        children.append(effect_target(effects[child["slot"]], child["name"]))
        ft_image[child["slot"]] = child["name"]
    scale = p["scale"] if p.get("model") else [v * SPREAD for v in p["scale"]]
    return obj(p["name"], position=(x, y, z), rotation=p["rotation"], scale=scale, tag=view,
               components=[collider_for(p), mesh_renderer(p["mesh"], p["materials"])], children=children)


def stage_root(world, number, stage, view, effects, ft_image):
    suffix = view_suffix(view)
    d = 2 * ISLAND_RADIUS
    ground = obj(f"Ground ({number}{suffix})", position=(0, -0.2, 0), scale=(d, 0.4, d),
                 components=[box_collider(), mesh_renderer("cylinder", [stage["ground"]])])
    # The island's side under its top, and for an island in the sea the sea around it. Each
    # shows only what the ground above does not hide, so no view pixel is drawn twice under
    # it: the side is an open tube (its top lies under the ground), the sea a ring round the
    # island, and in the sea the side stops just under the water, which hides the rest from
    # the views' height (the sea's rim lies further out than a ray from the side's foot meets
    # the water).
    side_bottom = -1.2 if stage.get("sea") else -2.8
    terrain = [obj(f"Island Side ({number}{suffix})", position=(0, (-0.4 + side_bottom) / 2, 0),
                   scale=(d * 0.97, -0.4 - side_bottom, d * 0.97),
                   components=[mesh_renderer("tube", [stage.get("side", "island_side")])])]
    if stage.get("sea"):
        terrain.append(obj(f"Sea ({number}{suffix})", position=(0, -1.0, 0), scale=(d * 1.22, 0.2, d * 1.22),
                           components=[mesh_renderer("ring", [stage["sea"]])]))
    decorations, shadows = [], []
    for dec in stage["decorations"]:
        collider = ([model_collider(dec["mesh"]) if dec.get("model") else box_collider()] if dec["collider"] else [])
        position = spread(dec["position"])
        size = dec["scale"] if dec.get("model") else [v * SPREAD for v in dec["scale"]]
        decorations.append(obj(f"{dec['name']} ({number}{suffix})", position=position, rotation=dec["rotation"],
                               scale=size, components=collider + [mesh_renderer(dec["mesh"], [dec["material"]])]))
        if dec.get("model") and dec.get("shadow"):
            shadows.append(contact_shadow(f"{dec['name']} Shadow ({number}{suffix})", dec["mesh"], position, dec["scale"][0],
                                          len(shadows)))
    differences = []
    for i, (spot, fake, true) in enumerate(stage["differences"]):
        p = fake if view == "Fake" else true
        differences.append(difference_object(spot, p, view, effects, ft_image))
        if p.get("model") and (spot[1] or 0) < 2:
            # The same disc in both views: a shadow must not give a difference away.
            other = true if view == "Fake" else fake
            widest = max((q for q in (p, other) if q.get("model")),
                         key=lambda q: max(MODEL_INDEX[q["mesh"]]["max"][0] - MODEL_INDEX[q["mesh"]]["min"][0],
                                           MODEL_INDEX[q["mesh"]]["max"][2] - MODEL_INDEX[q["mesh"]]["min"][2]) * q["scale"][0])
            at = spread(spot)
            shadows.append(contact_shadow(f"Spot {i + 1} Shadow ({number}{suffix})", widest["mesh"],
                                          at, widest["scale"][0] * (0.6 if (at[1] or 0) > 1 else 1), len(shadows)))
    extras = []
    for slot, entry in effects.items():
        if isinstance(entry, tuple) and entry[0] == number and entry[1] == view:
            t = entry[2]
            extras.append(effect_target(dict(t, position=spread(t["position"]), size=[v * SPREAD for v in t["size"]]),
                                        t["name"]))
            ft_image[slot] = entry[2]["name"]
    return obj(f"Stage{number}({view})", active=False,
               children=[ground] + terrain + shadows + decorations + differences + extras)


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
        # One per pan camera, each rescaled by its own camera after a tap: a ring that spreads
        # and fades within the effect's 0.9 s.
        obj("TapEffect", scale=(5, 5, 5), components=[glow_sprite("ripple", [1, 1, 1, 0.9], (0.8, 0.8)),
                                                       {"type": "SpriteFade", "lifetime": 0.9, "grow": 2.2}]),
        obj("TapEffect(True)", scale=(5, 5, 5), components=[glow_sprite("ripple", [1, 1, 1, 0.9], (0.8, 0.8)),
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
          "move_posi": wiring["move_posi"], "FT_count": wiring["FT_count"], "C_start_p": OPENING_SIZE}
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

    def pan(cam_path, effect):
        c = {"type": "boxmove", "light_e": "light_e", "cube": {"template": effect}, "mainCamera": cam_path}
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

    # No Zoom script here: it acts on the main camera alone and clamps it every frame, which
    # would take the fake view out of step with the true one. PinchZoom zooms both rigs.
    main_camera = obj("Main Camera", tag="MainCamera", components=[camera(0), pan(fake_cam, "TapEffect")])
    true_camera = obj("Main Camera(True)", components=[camera(0.5), pan(true_cam, "TapEffect(True)"), true_picker])

    lm = {"type": "LightManager"}
    lm.update(marker_lists(world))
    light_rotation = (50, -30, 0)
    objects = [
        obj("GameManager", components=gm_components),
        obj("FT_lightManager", components=[lm]),
        obj("Pinch Zoom", components=[{"type": "PinchZoom"}]),
        obj("Find Feedback", components=[{"type": "FindFeedback"}]),
        *sound_objects(),
        obj("Directional Light", position=(0, 20, 0), rotation=light_rotation, components=[
            {"type": "Light", "color": [1, 0.96, 0.9] if forest else [1, 0.98, 0.95],
             "intensity": LIGHT[world]["sun"], "ambient": LIGHT[world]["sky"],
             "groundAmbient": LIGHT[world]["ground"]}]),
        obj("Center(Fake)", position=FAKE_CENTRE, children=fake_roots + ambient_particles("Fake")),
        obj("Center(True)", position=TRUE_CENTRE, children=true_roots + ambient_particles("True")),
        rig("Camerabox(Fake)left", FAKE_CENTRE, {"name": "Main Camera", "centre": "Center(Fake)", "object": main_camera}),
        rig("Camerabox(True)right", TRUE_CENTRE,
            {"name": "Main Camera(True)", "centre": "Center(True)", "object": true_camera}),
        ui,
        *hint_objects(obj, world, stages),
    ]
    colours = FOREST_MATERIALS if forest else SEA_MATERIALS
    return {"name": name, "materials": material_table(colours), "objects": objects, "templates": templates()}


# The menu's colours: the camera's background shows the open world around the cards.
MENU_SKY = [0.93, 0.90, 0.82, 1]
MENU_FOREST = [0.36, 0.62, 0.34, 1]
MENU_SEA = [0.22, 0.52, 0.86, 1]
CARD = (0.99, 0.97, 0.92, 1)  # opaque: a card never lets the one below show through
CARD_SIZE = (1380, 800)  # fits a 4:3 screen, clear of the music switch
# Where the menu's screens put their buttons (offsets from the card's middle). A button that
# opens a screen lies over no button of that screen, so the second tap of a double tap
# lands on nothing: the world cards sit above the stage buttons they open, Start below the
# world cards, each Back clear of the other (control_checks.py checks it).
WORLD_Y = 40
STAGE_ROW_Y = -220
STAGE_BUTTON = (200, 200)
START_Y = -250
BACK_SIZE = (260, TEXT_BUTTON_HEIGHT)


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
        b = button(f"{key} Stage {k} Button", "", (0.5, 0.5), (-520 + (k - 1) * 260, STAGE_ROW_Y), STAGE_BUTTON,
                   click=[menu_call(op)], icon=face)
        b["children"] = [text(f"{key} Stage {k} Button Label", str(k), 110, INK, rt=rect((0.5, 0.5), (200, 130)),
                              position=(0, 22))]
        b["children"].append(obj(f"{key} Badge {k}", active=False, position=(0, -122), components=[
            rect((0.5, 0.5), (192, 64)), image(WHITE, False, "badge_clear")],
            children=[text(f"{key} Badge {k} Label", "CLEAR", 34, BADGE_INK, rt=rect((0.5, 0.5), (130, 56)),
                           position=(16, 0))]))
        buttons.append(b)
    all_clear = obj(f"{key} All Clear Badge", active=False, position=(0, 60), components=[
        rect((0.5, 0.5), (640, 90)), image(WHITE, False, "badge_all_clear")],
        children=[text(f"{key} All Clear Label", "All five cleared!", 46, BADGE_INK)])
    back = button(f"{key} Back Button", "Back", (0, 1), (40, -40), BACK_SIZE,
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
        button("Start Button", "Start", (0.5, 0.5), (0, START_Y), (420, 150), color=(0.85, 0.95, 0.85, 1),
               click=[menu_call("stage_select_Set")], font=60),
    ])
    # The stage select screen: its title and the way back; the world choice is a layer of
    # its own, hidden while a world's list is open.
    stage_select = menu_card("Stage Select", [
        title("Stage Select Title", "Choose a world"),
        # Bottom left: clear of the stage lists' Back (top left), which opens this screen.
        button("Select Back Button", "Back", (0, 0), (40, 40), BACK_SIZE, color=(0.9, 0.9, 0.9, 1),
               click=[menu_call("Smenu_Set")], font=40),
    ], active=False)
    world_choice = obj("World Choice", active=False, components=[rect((0.5, 0.5), (1200, 400))], children=[
        button("Forest Button", "Forest", (0.5, 0.5), (-300, WORLD_Y), (500, 300), icon="world_forest",
               click=[menu_call("Forest_Set")], font=72),
        button("Sea Button", "Sea", (0.5, 0.5), (300, WORLD_Y), (500, 300), icon="world_sea",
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

def collider_of(o):
    return next((c for c in o.get("components", []) if c["type"] == "BoxCollider"), None)


def collider_centre(o, m, t):
    c = collider_of(o)
    return [a + b for a, b in zip(apply(m, c["center"]), t)]


def ray_box(origin, direction, m, t, collider):
    """Entry distance of a ray into an object's box collider, or None."""
    inv = inverse(m)
    o = apply(inv, [a - b for a, b in zip(origin, t)])
    o = [a - b for a, b in zip(o, collider["center"])]
    d = apply(inv, direction)
    near, far = -math.inf, math.inf
    for k in range(3):
        half = collider["size"][k] / 2
        if abs(d[k]) < 1e-12:
            if abs(o[k]) > half:
                return None
            continue
        t1, t2 = (-half - o[k]) / d[k], (half - o[k]) / d[k]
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
                if o["name"].startswith(("Island Side", "Sea (")):
                    continue
                reach = math.dist((t[0], t[2]), (centre[0], centre[2]))
                if reach > MAX_REACH:
                    errors.append(f"{o['name']}: {reach:.1f} units from its centre (at most {MAX_REACH})")
                # Nothing drawn pokes past the island's edge.
                outline = drawn_outline(o)
                if outline:
                    far = max(math.dist((w[0], w[2]), (centre[0], centre[2]))
                              for w in ([a + b for a, b in zip(apply(m, c), t)] for c in outline))
                    if far > ISLAND_RADIUS + 1e-6:
                        errors.append(f"{o['name']}: reaches {far:.1f} units out, past the island's edge ({ISLAND_RADIUS})")
                if o.get("tag") not in ("Fake", "True"):
                    continue
                spots.setdefault((own[o["name"]][1], own[o["name"]][2]), []).append((o["name"], t))
                # The tap a test makes: through the collider's centre along the camera's forward.
                aim = collider_centre(o, m, t)
                along = sum((a - b) * f for a, b, f in zip(aim, camera, forward))
                origin = [a - f * along for a, f in zip(aim, forward)]
                hits = sorted((d, h["name"]) for h, hm, ht in colliders
                              if (d := ray_box(origin, forward, hm, ht, collider_of(h))) is not None)
                if not hits or hits[0][1] != o["name"]:
                    errors.append(f"{o['name']}: a tap on it hits {hits[0][1] if hits else 'nothing'} first")
                elif hits[0][0] > PICK_RAY:
                    errors.append(f"{o['name']}: {hits[0][0]:.1f} units from its camera (ray {PICK_RAY})")
    # The two objects of a difference stand on the same spot (their heights may differ).
    for key, pair in spots.items():
        (a, pa), (b, pb) = pair
        rel_a = [x - c for x, c in zip(pa, FAKE_CENTRE)]
        rel_b = [x - c for x, c in zip(pb, TRUE_CENTRE)]
        if abs(rel_a[0] - rel_b[0]) > 1e-6 or abs(rel_a[2] - rel_b[2]) > 1e-6 or abs(rel_a[1] - rel_b[1]) > SPREAD:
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


def screen_changes():
    """Each control that opens a screen, where it is pressed, and the screen it opens: the
    scene, the roots under its canvas that show, and where moving panels stand then."""
    play_roots = ["Reset Button", "Speed Switch", "Play HUD", "Sound Button", "Panel Hidden Tab", "Control Panel"]
    panel_shown = {"Canvas/Control Panel": PANEL_SHOWN}
    home_open = {"Canvas/Home Panel": HOME_OPEN}
    changes = []
    for world, key, scene in (("forest", "Forest", FOREST_SCENE), ("sea", "Sea", SEA_SCENE)):
        stage_list = [f"{key} Stage List", "Music Switch"]
        changes.append((scene, "Home Panel/Home Confirm Button", home_open, SELECT_SCENE, stage_list, {}))
        changes.append((SELECT_SCENE, f"World Choice/{key} Button", {}, SELECT_SCENE, stage_list, {}))
        for k in range(1, 6):
            changes.append((SELECT_SCENE, f"{key} Stage List/{key} Stage {k} Button", {}, scene, play_roots, panel_shown))
        changes.append((SELECT_SCENE, f"{key} Stage List/{key} Back Button", {}, SELECT_SCENE,
                        ["Stage Select", "World Choice", "Music Switch"], {}))
    changes.append((SELECT_SCENE, "Start Menu/Start Button", {}, SELECT_SCENE,
                    ["Stage Select", "World Choice", "Music Switch"], {}))
    # Back to the start menu leaves the world choice showing.
    changes.append((SELECT_SCENE, "Stage Select/Select Back Button", {}, SELECT_SCENE,
                    ["Start Menu", "World Choice", "Music Switch"], {}))
    return changes


def check_scene(scene, world):
    errors = []
    control_checks.check_faces(scene, errors)
    check_unique_names(scene, errors)
    check_references(scene, errors)
    check_contrast(scene, errors)
    if world:
        check_picks(scene, world, errors)
        check_geometry(scene, world, errors)
        for centre in ("Center(Fake)", "Center(True)"):
            for stage in resolve(scene, centre)["children"]:
                if stage["name"].startswith("Stage"):
                    backdrop_checks.check_backdrops(stage, RIG_HEIGHT, errors)
        check_counterparts(scene, world, errors)
        check_keyword_size(scene, errors)
        check_busy(scene, errors)
        check_filler_names(scene, [FOREST_FAKE_KEYS, FOREST_TRUE_KEYS, SEA_FAKE_KEYS, SEA_TRUE_KEYS], errors)
    if errors:
        raise SceneError("\n".join(errors))


# ---------------------------------------------------------------------------------------


def render(data):
    # Written without spaces or line breaks: the files ship with the game, and people read a
    # scene through this generator's tables or `spotfake dump`, not the file itself.
    return json.dumps(data, separators=(",", ":"), ensure_ascii=False) + "\n"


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
    errors = []
    control_checks.check_no_tap_through({scene["name"]: scene for scene, _ in scenes}, screen_changes(), errors)
    if errors:
        failed = True
        print("\n".join(errors), file=sys.stderr)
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
