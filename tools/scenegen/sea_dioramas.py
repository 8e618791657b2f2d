"""The sea world's five dioramas: for each stage its sand, sea, five differences and the
props around them, and the game's per-difference effect targets of the sea stages.

A difference is (spot, fake part, true part), the spot (x, y, z) on the stage plan; a height
of None stands the part on the ground. On the plan +x comes towards the opening camera
(the bottom of the view) and +z runs to the view's right: tall props stand at the back, so
nothing hides a difference. Differences are sized so the smallest still measures the floor
of diorama_checks.py on a phone, with less to spare as the stages go on.
"""

from diorama_parts import deco, model, prop, props

# The anchor signs' size: each sign's emblem panel is placed and sized with it.
ANCHOR_SIGN = 1.2

SEA_STAGES = [
    {  # 1: the treasure island: a pirates' camp, the lagoon, rock pools and the buried chest
        "ground": "sea_sand", "side": "island_side", "sea": "sea_deep",
        "differences": [
            ((-5, 6.4, -5), model("cloud(Fake)", "rain_cloud", 1.1, material="sky_glow"),
             model("cloud(True)", "cloud", 1.1, material="sky_glow")),
            ((4, 0.3, -2), model("swarm(Fake)", "fish_school_5", 2), model("swarm(True)", "fish_school_3", 2)),
            ((-2, 4.4, 2.4), model("seagull(Fake)", "gull_gliding", 1.5, (0, 90, 0)),
             model("seagull(True)", "gull_wings_up", 1.5, (0, 90, 0))),
            ((2.4, None, 5.2), model("sea-star(Fake)", "starfish_6", 2.1), model("sea-star(True)", "starfish_5", 2.1)),
            ((-3.6, None, 7.0), model("Treasure-chest(Fake)", "chest_banded", 1.7, children=[{"slot": 5, "name": "Chest Lid(Fake)"}]),
             model("Treasure-chest(True)", "chest_plain", 1.7, children=[{"slot": 6, "name": "Chest Lid(True)"}])),
        ],
        "decorations": [
            deco("Lagoon", "cylinder", "shallows", (4, 0.02, -2), (4.0, 0.03, 4.0), collider=False),
            # the palms at the back
            *props("Palm", "palm", [(-7.6, 1.0), (-6.6, -5.8, 120), (-8.2, -2.4, 60), (-6.0, 5.2, 200)], 1.1),
            # the pirates' camp
            prop("Camp Tent", "tent", -4.0, -2.0, 1.1, 20), prop("Campfire", "campfire", -1.4, -3.2, 1.0),
            *props("Rum Barrel", "barrel", [(-3.4, -6.8), (-1.8, -7.6, 40)], 1.0),
            prop("Camp Cannon", "cannon", 0.4, -6.4, 1.0, -30), prop("Message Bottle", "bottle", 0.8, -4.0, 1.0, 40),
            prop("Camp Rope", "rope_coil", -2.6, 0.2, 1.0), prop("Camp Torch", "tiki_torch", -5.6, 0.4, 1.0),
            prop("Camp Torch B", "tiki_torch", -5.4, -4.0, 1.0),
            # the lagoon's edge
            *props("Lagoon Rock", "rock", [(6.6, -3.4), (2.0, -4.8, 60)], 0.8),
            *props("Lagoon Weed", "seaweed", [(5.8, -0.4), (1.4, -9.0, 90)], 1.0),
            prop("Lagoon Crab", "crab", 1.6, 0.2, 1.0, 30),
            # the rock pools by the beach
            *props("Pool Rock", "rock", [(4.4, 3.2), (5.8, 6.4, 80), (1.0, 7.8, 160)], 0.9),
            *props("Pool Crab", "crab", [(4.2, 7.6), (6.4, 2.0, -40)], 1.0),
            *props("Pool Shells", "shells", [(0.4, 4.0), (3.2, 9.0, 60), (7.6, 4.8, 120)], 1.0),
            prop("Pool Coral", "coral", 2.2, 2.4, 1.0),
            # the digging spot
            prop("Dig Spade Bucket", "bucket", -1.6, 8.2, 1.0), prop("Sand Castle", "sand_castle", -5.6, 8.0, 0.9),
            prop("Dig Mound", "pebbles", -1.0, 5.6, 1.1), prop("Dig Lantern", "lantern", -5.8, 2.8, 1.0),
            prop("Camp Sack", "sack", -3.2, 4.0, 1.0),
            # the shore
            *props("Shore Rock", "rock", [(8.0, -0.4), (6.8, 6.6, 40)], 1.0),
            prop("Driftwood", "driftwood", 6.7, -5.6, 1.0), prop("Shore Bottle", "bottle", 8.6, 2.4, 1.0, 120),
            prop("Shore Shells", "shells", 4.8, -7.6, 1.0),
        ],
    },
    {  # 2: the beach: sunbathers' towels, the surf shack, the swimmers' buoys
        "ground": "sea_sand", "side": "island_side", "sea": "sea_deep",
        "differences": [
            ((5.2, 0.02, -6.2), model("buoy(Fake)", "buoy_ball", 1.7), model("buoy(True)", "buoy_cone", 1.7)),
            ((0, None, -2.6), model("lounger(Fake)", "lounger_flat", 1.4), model("lounger(True)", "lounger_raised", 1.4)),
            ((-5, None, 1.2), model("surfingBoard(Fake)", "surfboard_pointed", 1.45),
             model("surfingBoard(True)", "surfboard_round", 1.45)),
            ((2.2, None, 3.6), model("man-beach(Fake)", "man_sunglasses", 1.5), model("man-beach(True)", "man", 1.5)),
            ((-1, None, 7.2), model("cap-baseball(Fake)", "cap_forward", 2.9), model("cap-baseball(True)", "cap_backward", 2.9)),
        ],
        "decorations": [
            deco("Shallow Water", "cylinder", "shallows", (5.8, 0.015, -5.6), (5.0, 0.03, 5.0), collider=False),
            # the surf shack at the back
            prop("Surf Shack", "beach_hut", -6.4, -2.6, 1.1), prop("Shack Board", "surfboard_round", -5.0, -5.8, 1.0),
            prop("Shack Kayak", "kayak", -2.6, -6.6, 1.0), prop("Shack Barrel", "barrel", -4.2, -0.6, 1.0),
            prop("Shack Cooler", "cooler", -3.4, 2.6, 1.0), prop("Shack Torch", "tiki_torch", -7.4, 1.2, 1.0),
            *props("Palm", "palm", [(-7.7, 4.0), (-5.8, 6.5, 100), (-7.0, -5.2, 200)], 1.0),
            # the sunbathers
            *props("Parasol", "parasol", [(-1.6, -4.6), (1.0, 1.2, 40), (-2.4, 5.0, 80)], 1.0, collider=False),
            *props("Towel", "beach_towel", [(1.4, -4.4), (3.4, 0.4, 90), (-0.8, 3.8, 20)], 1.2, shadow=False),
            *props("Beach Bag", "basket", [(2.6, -2.4), (0.4, 5.4)], 1.0),
            *props("Drinks Cooler", "cooler", [(-1.4, 0.4), (4.4, 2.2, 40)], 1.0),
            prop("Lotion Bottle", "bottle", 2.8, -5.6, 1.0, 60),
            # the sand-castle contest
            *props("Sand Castle", "sand_castle", [(4.4, 6.2), (6.4, 4.0, 60)], 0.9),
            *props("Castle Bucket", "bucket", [(5.6, 7.4), (3.2, 7.8)], 1.0),
            prop("Castle Shells", "shells", 7.4, 6.0, 1.0),
            # the water's edge
            *props("Swim Buoy", "buoy_ball", [(7.2, -3.6), (3.2, -8.0)], 1.2),
            prop("Edge Crab", "crab", 7.6, 0.8, 1.0, 20), prop("Edge Rock", "rock", 8.2, -5.0, 0.8),
            *props("Beach Shells", "shells", [(5.4, 0.6), (-4.2, 8.4, 90)], 1.0),
            prop("Lost Bottle", "bottle", 6.2, 2.2, 1.0, 200), prop("Beach Rock", "rock", -6.4, 5.2, 0.8),
            prop("Kite Torch", "tiki_torch", 0.8, 8.8, 1.0), prop("Lookout", "lighthouse", -8.4, 0.8, 0.8),
            prop("Beach Crab", "crab", 6.6, -1.6, 1.0, 60), prop("Kelp", "seaweed", 8.2, 2.8, 1.0),
        ],
    },
    {  # 3: the dock and boardwalk: cargo on the pier, the beach bar, the boats
        "ground": "sea_sand", "side": "island_side", "sea": "sea_deep",
        "differences": [
            ((3, 0.56, -6), model("crate-box(Fake)", "crate", 1.4), model("box-traingle(True)", "triangle_box", 1.4)),
            ((-2, 0.56, -2.6), model("drink-coconut(Fake)", "coconut_drink", 2.3),
             model("drink-coconut(True)", "coconut_drink_umbrella", 2.3)),
            ((1, 0.56, 1.2), model("guitar(Fake)", "guitar_electric", 1.25), model("guitar(True)", "guitar_acoustic", 1.25)),
            ((-5.6, None, 4.2), model("lifeBuoy(Fake)", "life_ring_banded", 1.6), model("lifeBuoy(True)", "life_ring_rope", 1.6)),
            ((2.2, 0.56, 6.2), model("package-box(Fake)", "package_open", 2, children=[{"slot": 4, "name": "Package Surprise(Fake)"}]),
             model("package-box(True)", "package_taped", 2)),
        ],
        "decorations": [
            prop("Pier Deck", "pier", -0.5, 0, 1.0, collider=False, shadow=False),
            # the lighthouse and the harbour wall at the back
            prop("Lighthouse", "lighthouse", -8.2, -3.6, 1.0), prop("Harbour Rock", "rock", -8.0, 1.4, 1.0),
            prop("Harbour Lantern", "lantern", -6.0, -6.4, 1.0), prop("Harbour Rope", "rope_coil", -7.2, 3.6, 1.0),
            # cargo on the deck
            *props("Cargo Barrel", "barrel", [(0.8, -7.4), (-1.6, -6.2, 40)], 1.0, y=0.56),
            *props("Deck Rope", "rope_coil", [(2.4, -3.4), (-3.6, 6.2)], 1.0, y=0.56),
            prop("Deck Sack", "sack", -2.8, -5.0, 1.0, y=0.56), prop("Deck Cooler", "cooler", 3.4, -1.2, 1.0, y=0.56),
            # the beach bar on the boardwalk
            prop("Beach Bar", "stall", -3.2, 0.2, 1.0), prop("Bar Stool", "stump", -0.8, 3.0, 0.7, y=0.56),
            prop("Bar Bottle", "bottle", 0.4, -1.0, 1.0, 30, y=0.56), prop("Bar Basket", "basket", -1.2, 4.8, 1.0, y=0.56),
            # the musician's corner
            prop("Amp Crate", "crate", 3.6, 3.0, 0.8, 20, y=0.56), prop("Band Stool", "stump", 0.0, 6.8, 0.7, y=0.56),
            # mooring
            *props("Bollard", "bollard", [(4.2, -4.4), (4.2, 4.6), (-4.4, -6.6)], 1.0, y=0.56),
            prop("Pier Post A", "post", 5.6, -7.4, 1.0), prop("Pier Post B", "post", 5.6, 7.4, 1.0),
            prop("Boat Hull", "rowing_boat", 7.4, 0.4, 0.9, 20), prop("Pier Kayak", "kayak", 8.0, -4.4, 0.9, 10),
            prop("Mooring Buoy", "buoy_ball", 7.6, 4.8, 1.0),
            # the shore either side
            *props("Shore Rock", "rock", [(-5.4, 8.4), (6.0, 8.0, 40)], 0.8),
            *props("Shore Weed", "seaweed", [(-7.0, 6.2), (7.2, -6.2)], 1.0),
            prop("Shore Crab", "crab", -4.4, 2.6, 1.0), prop("Shore Shells", "shells", -7.6, -1.2, 1.0),
            prop("Dock Torch", "tiki_torch", -2.2, 9.2, 1.0), prop("Net Crate", "crate", -5.8, -3.4, 0.8, 30),
            *props("Fish Basket", "basket", [(1.8, -4.8), (-2.6, 8.2)], 1.0, y=0.56),
            prop("Harbour Bottle", "bottle", -6.2, 7.8, 1.0, 70),
        ],
    },
    {  # 4: the cove: a family's beach camp in the palm grove, tide pools, the rocks
        "ground": "sea_sand", "side": "island_side", "sea": "sea_deep",
        "differences": [
            ((-1, None, -5.2), model("boy-beach_Rig(Fake)", "boy_bucket", 1.95, children=[{"slot": 2, "name": "Boy Head(Fake)"}]),
             model("boy-beach_Rig(True)", "boy", 1.95, children=[{"slot": 3, "name": "Boy Head(True)"}])),
            ((3, None, -1.5), model("icon_anchor(Fake)", "sign_anchor_round", ANCHOR_SIGN),
             model("icon_anchor(true)", "sign_anchor_square", ANCHOR_SIGN)),
            ((-4, None, 2.2), model("gems_Pink(Fake)", "gem_single", 1.8), model("gems_Pink(True)", "gem_cluster", 1.8)),
            ((1.2, None, 4.6), model("ball-beach(Fake)", "beach_ball", 1.8), model("ball-beach(True)", "beach_ball_flat", 1.8)),
            ((-4.3, 2.1, 6.5), model("fish_intree(Fake)", "fish_hanging", 2.3), model("fish_intree(True)", "fish_lying", 2.3)),
        ],
        "decorations": [
            deco("Tide Pool", "cylinder", "shallows", (5.2, 0.02, 6.0), (3.6, 0.03, 3.6), collider=False),
            deco("Tide Pool B", "cylinder", "shallows", (6.0, 0.02, -4.0), (2.8, 0.03, 2.8), collider=False),
            # the palm grove at the back
            prop("Palm C", "palm", -5.8, 6.0, 1.1, 200), prop("Palm D", "palm", -7.8, -3.0, 1.0),
            *props("Grove Palm", "palm", [(-7.6, 2.0, 60), (-5.4, -7.0, 140)], 0.9),
            # the family's camp
            prop("Family Tent", "tent", -4.8, -2.4, 1.0, -20), prop("Camp Cooler", "cooler", -2.4, -1.6, 1.0),
            prop("Camp Towel", "beach_towel", -1.6, 0.8, 1.2, 80, shadow=False),
            prop("Camp Parasol", "parasol", 0.6, 8.0, 1.0, collider=False),
            prop("Camp Basket", "basket", 0.2, -2.6, 1.0), prop("Camp Fire", "campfire", -6.2, 0.0, 0.9),
            prop("Sand Bucket", "bucket", 0.6, -6.6, 1.0), prop("Sand Castle", "sand_castle", 2.2, -4.4, 0.9),
            # the tide pools
            *props("Pool Crab", "crab", [(4.4, 4.2), (6.1, 7.1, 60), (7.2, -2.6, 120)], 1.0),
            *props("Pool Coral", "coral", [(6.2, 5.2), (5.4, -5.4, 90)], 1.0),
            *props("Pool Weed", "seaweed", [(4.2, 7.6), (6.6, -4.6)], 1.0),
            *props("Pool Shells", "shells", [(3.4, 5.8), (3.8, 8.8, 60), (7.8, 2.0, 120)], 1.0),
            # the rocks of the cove
            *props("Cove Rock", "rock", [(-3.4, 8.6), (1.4, 8.8, 40), (8.4, -0.4, 80), (4.8, -8.2, 120)], 1.0),
            prop("Driftwood", "driftwood", 5.6, 1.0, 1.0), prop("Cove Kayak", "kayak", 2.8, -7.3, 0.8, -20),
            prop("Cove Lantern", "lantern", -1.6, 6.4, 1.0), prop("Cove Bottle", "bottle", 3.2, 2.4, 1.0, 80),
            prop("Cove Pebbles", "pebbles", -0.8, 2.6, 1.0), prop("Cove Torch", "tiki_torch", -3.8, -5.6, 1.0),
            prop("Cove Rope", "rope_coil", 2.0, 0.6, 1.0), prop("Grove Barrel", "barrel", -6.8, 4.0, 1.0),
            prop("Picnic Sack", "sack", -0.6, -1.6, 1.0),
        ],
    },
    {  # 5: the wreck: the broken ship, its cargo strewn on the sand, a salvage camp
        "ground": "sea_sand", "side": "island_side", "sea": "sea_deep",
        "differences": [
            ((3, 0.25, -6), model("Bluefish(Fake)", "fish_round", 2.05), model("Bluefish(True)", "fish_long", 1.55)),
            ((-1, None, -2.6), model("goblet(Fake)", "goblet_tall", 1.8), model("goblet(True)", "goblet_short", 1.8)),
            ((2, None, 1), model("khopesh(Fake)", "khopesh", 0.95), model("dagger(True)", "dagger", 1.65)),
            ((-5, None, 4.2), model("electric(Fake)", "power_pole", 0.85), model("guidepost(True)", "signpost", 1.1)),
            ((0, None, 7), model("Wheel(Fake)", "tyre", 1.2), model("wheel-wood(True)", "cart_wheel", 1.25)),
        ],
        "decorations": [
            prop("Wreck Hull", "wreck", -7.4, -2.0, 1.0, shadow=False),
            deco("Rock Pool", "cylinder", "shallows", (3, 0.02, -6), (3.4, 0.03, 3.4), collider=False),
            # the wreck's cargo
            *props("Cargo Barrel", "barrel", [(-4.4, -5.6), (-3.4, -7.2, 40), (-4.0, 0.6, 80)], 1.0),
            *props("Cargo Chest", "chest_plain", [(-2.6, -4.8, 30), (-3.0, 2.4, 200)], 1.0),
            *props("Wreck Cannon", "cannon", [(-4.8, -3.2, -20), (-1.8, 0.2, 160)], 1.0),
            prop("Spilt Urn", "urn", -1.6, -6.4, 1.0), prop("Wreck Rope", "rope_coil", -5.6, 2.4, 1.0),
            prop("Wreck Bottle", "bottle", 0.2, -4.4, 1.0, 30),
            # the salvage camp
            prop("Salvage Tent", "tent", -2.8, 7.2, 1.0, 30), prop("Salvage Fire", "campfire", 2.6, 4.6, 1.0),
            prop("Salvage Crate", "crate", 4.2, 6.6, 0.8, 20), prop("Salvage Lantern", "lantern", -3.2, 4.8, 1.0),
            prop("Salvage Sack", "sack", 3.8, 2.8, 1.0), prop("Salvage Bucket", "bucket", 0.8, 4.2, 1.0),
            # the rock pool and the shore
            *props("Pool Coral", "coral", [(4.8, -4.4), (1.6, -7.6, 90)], 1.0),
            *props("Pool Crab", "crab", [(4.6, -7.8), (5.8, -2.2, 60)], 1.0),
            *props("Pool Weed", "seaweed", [(1.2, -5.4), (6.6, -5.8, 90)], 1.0),
            *props("Sea Rock", "rock", [(6.4, 7.0), (7.8, 1.4, 40), (-6.2, 7.2, 80)], 1.0),
            *props("Wreck Shells", "shells", [(5.6, 4.2), (2.8, -2.2, 60), (7.4, -4.6, 120)], 1.0),
            prop("Driftwood", "driftwood", 6.4, -0.6, 1.0), prop("Shore Pebbles", "pebbles", 3.0, 8.8, 1.0),
            prop("Beach Torch", "tiki_torch", -0.6, 9.4, 1.0), prop("Cove Kayak", "kayak", 8.0, 4.0, 0.8, 10),
            prop("Wreck Palm", "palm", -7.4, 5.0, 0.9, 60), prop("Wreck Lantern", "lantern", -5.8, -6.6, 1.0),
            prop("Mast Post", "post", -1.0, -8.8, 1.0), prop("Shore Crab", "crab", 7.0, 5.4, 1.0, 30),
        ],
    },
]

# The effect targets: slot -> (stage, view, object). Children of differences are named in
# the stage tables; free-standing ones are here.
SEA_EFFECT_TARGETS = {
    # A panel behind each anchor sign, showing round it as a frame.
    0: (4, "Fake", {"name": "Anchor Emblem(Fake)", "kind": "sprite", "position": (3 - 0.05 * ANCHOR_SIGN, 1.45 * ANCHOR_SIGN, -1.5),
                    "size": (1.2 * ANCHOR_SIGN, 1.2 * ANCHOR_SIGN), "color": [0.9, 0.9, 0.95, 1], "visible": True}),
    1: (4, "True", {"name": "Anchor Emblem(True)", "kind": "sprite", "position": (3 - 0.05 * ANCHOR_SIGN, 1.45 * ANCHOR_SIGN, -1.5),
                    "size": (1.2 * ANCHOR_SIGN, 1.2 * ANCHOR_SIGN), "color": [0.12, 0.18, 0.40, 1], "visible": True}),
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

