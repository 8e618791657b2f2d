"""The sea world's five dioramas: for each stage its sand, sea, five differences and the
props around them, and the game's per-difference effect targets of the sea stages.

A difference is (spot, fake part, true part), the spot (x, y, z) on the stage plan; a height
of None stands the part on the ground.
"""

from diorama_parts import deco, model, prop

SEA_STAGES = [
    {  # 1: the treasure island
        "ground": "sea_sand", "side": "island_side", "sea": "sea_deep",
        "differences": [
            ((-5, 6, -5), model("cloud(Fake)", "rain_cloud", material="sky_glow"),
             model("cloud(True)", "cloud", material="sky_glow")),
            ((4, 0.3, -2), model("swarm(Fake)", "fish_school_5"), model("swarm(True)", "fish_school_3")),
            ((-2, 4, 2), model("seagull(Fake)", "gull_gliding"), model("seagull(True)", "gull_wings_up")),
            ((2, None, 5), model("sea-star(Fake)", "starfish_6"), model("sea-star(True)", "starfish_5")),
            ((-3.5, None, 7), model("Treasure-chest(Fake)", "chest_banded", children=[{"slot": 5, "name": "Chest Lid(Fake)"}]),
             model("Treasure-chest(True)", "chest_plain", children=[{"slot": 6, "name": "Chest Lid(True)"}])),
        ],
        "decorations": [
            deco("Lagoon", "cylinder", "shallows", (4, 0.02, -2), (3.2, 0.03, 3.2), collider=False),
            prop("Palm A", "palm", -7.5, 1, 1.1), prop("Palm B", "palm", -6.5, -6, 0.9, 120),
            prop("Shore Rock", "rock", 6, 7.5, 1.1), prop("Shells", "shells", 6.5, 2),
            prop("Sand Castle", "sand_castle", 2, -7.5, 0.9),
        ],
    },
    {  # 2: the beach
        "ground": "sea_sand", "side": "island_side", "sea": "sea_deep",
        "differences": [
            ((5, 0.02, -6), model("buoy(Fake)", "buoy_ball"), model("buoy(True)", "buoy_cone")),
            ((0, None, -2.5), model("lounger(Fake)", "lounger_flat"), model("lounger(True)", "lounger_raised")),
            ((-5, None, 1), model("surfingBoard(Fake)", "surfboard_pointed"), model("surfingBoard(True)", "surfboard_round")),
            ((2, None, 3.5), model("man-beach(Fake)", "man_sunglasses"), model("man-beach(True)", "man")),
            ((-1, None, 7), model("cap-baseball(Fake)", "cap_forward"), model("cap-baseball(True)", "cap_backward")),
        ],
        "decorations": [
            deco("Shallow Water", "cylinder", "shallows", (5.5, 0.015, -5.5), (4.4, 0.03, 4.4), collider=False),
            prop("Parasol", "parasol", -1.5, -4.5, 1.0, collider=False),
            prop("Sand Castle", "sand_castle", -7.5, -4), prop("Beach Rock", "rock", -7, 6.5, 0.9),
            prop("Palm", "palm", -8, -0.5, 1.1), prop("Beach Shells", "shells", 5, 6),
        ],
    },
    {  # 3: the pier
        "ground": "sea_sand", "side": "island_side", "sea": "sea_deep",
        "differences": [
            ((3, 0.56, -6), model("crate-box(Fake)", "crate"), model("box-traingle(True)", "triangle_box")),
            ((-2, 0.56, -2.5), model("drink-coconut(Fake)", "coconut_drink"),
             model("drink-coconut(True)", "coconut_drink_umbrella")),
            ((1, 0.56, 1), model("guitar(Fake)", "guitar_electric"), model("guitar(True)", "guitar_acoustic")),
            ((-5.5, None, 4), model("lifeBuoy(Fake)", "life_ring_banded"), model("lifeBuoy(True)", "life_ring_rope")),
            ((2, 0.56, 6), model("package-box(Fake)", "package_open", children=[{"slot": 4, "name": "Package Surprise(Fake)"}]),
             model("package-box(True)", "package_taped")),
        ],
        "decorations": [
            prop("Pier Deck", "pier", -0.5, 0, collider=False, shadow=False),
            prop("Pier Post A", "post", 5.5, -7.5), prop("Pier Post B", "post", 5.5, 7.5),
            prop("Boat Hull", "rowing_boat", -8.5, -3, 0.9),
        ],
    },
    {  # 4: the palm grove
        "ground": "sea_sand", "side": "island_side", "sea": "sea_deep",
        "differences": [
            ((-1, None, -5), model("boy-beach_Rig(Fake)", "boy_bucket", children=[{"slot": 2, "name": "Boy Head(Fake)"}]),
             model("boy-beach_Rig(True)", "boy", children=[{"slot": 3, "name": "Boy Head(True)"}])),
            ((3, None, -1.5), model("icon_anchor(Fake)", "sign_anchor_round"), model("icon_anchor(true)", "sign_anchor_square")),
            ((-4, None, 2), model("gems_Pink(Fake)", "gem_single"), model("gems_Pink(True)", "gem_cluster")),
            ((1, None, 4.5), model("ball-beach(Fake)", "beach_ball"), model("ball-beach(True)", "beach_ball_flat")),
            ((-4.3, 2.1, 6.5), model("fish_intree(Fake)", "fish_hanging"), model("fish_intree(True)", "fish_lying")),
        ],
        "decorations": [
            deco("Tide Pool", "cylinder", "shallows", (5, 0.02, 6), (3, 0.03, 3), collider=False),
            prop("Driftwood", "driftwood", 6, -6),
            prop("Palm C", "palm", -6, 6.5, 1.1, 200), prop("Palm D", "palm", -8, -3, 1.0),
            prop("Grove Rock", "rock", 7, 2, 0.8),
        ],
    },
    {  # 5: the shipwreck
        "ground": "sea_sand", "side": "island_side", "sea": "sea_deep",
        "differences": [
            ((3, 0.25, -6), model("Bluefish(Fake)", "fish_round"), model("Bluefish(True)", "fish_long")),
            ((-1, None, -2.5), model("goblet(Fake)", "goblet_tall"), model("goblet(True)", "goblet_short")),
            ((2, None, 1), model("khopesh(Fake)", "khopesh"), model("dagger(True)", "dagger")),
            ((-5, None, 4), model("electric(Fake)", "power_pole"), model("guidepost(True)", "signpost")),
            ((0, None, 7), model("Wheel(Fake)", "tyre"), model("wheel-wood(True)", "cart_wheel")),
        ],
        "decorations": [
            prop("Wreck Hull", "wreck", -7.5, -2, 1.0, shadow=False),
            deco("Rock Pool", "cylinder", "shallows", (3, 0.02, -6), (3, 0.03, 3), collider=False),
            prop("Sea Rock", "rock", 6, 7, 1.2), prop("Wreck Chest", "chest_plain", 6, -2, 0.8, 30),
            prop("Wreck Shells", "shells", 4, 4),
        ],
    },
]


SEA_EFFECT_TARGETS = {
    # A panel behind each anchor sign, showing round it as a frame.
    0: (4, "Fake", {"name": "Anchor Emblem(Fake)", "kind": "sprite", "position": (2.95, 1.45, -1.5),
                    "size": (1.2, 1.2), "color": [0.9, 0.9, 0.95, 1], "visible": True}),
    1: (4, "True", {"name": "Anchor Emblem(True)", "kind": "sprite", "position": (2.95, 1.45, -1.5),
                    "size": (1.2, 1.2), "color": [0.12, 0.18, 0.40, 1], "visible": True}),
    # Children of differences (position and scale local to their parent).
    # (Models' units: the parent's scale applies.)
    2: {"kind": "skinned", "position": (0, 1.32, 0), "scale": (0.44, 0.46, 0.44),
        "mesh": "sphere", "materials": ["skin", "hair_brown"]},
    3: {"kind": "skinned", "position": (0, 1.32, 0), "scale": (0.44, 0.46, 0.44),
        "mesh": "sphere", "materials": ["skin", "hair_blond"]},
    4: {"kind": "mesh", "position": (0, 0.95, 0), "scale": (0.5, 0.6, 0.5), "mesh": "sphere",
        "materials": ["surprise_pink"], "visible": False},
    5: {"kind": "mesh", "position": (0, 0.8, 0), "scale": (1, 1, 1), "mesh": "chest_lid", "materials": ["model"]},
    6: {"kind": "mesh", "position": (0, 0.8, 0), "scale": (1, 1, 1), "mesh": "chest_lid", "materials": ["model"]},
}

