"""The forest world's five dioramas: for each stage its ground, its five differences (the
fake and the true view's object on one spot) and the props around them, and the game's
per-difference effect targets that belong to a forest stage.

A difference is (spot, fake part, true part), the spot (x, y, z) on the stage plan; a height
of None stands the part on the ground. On the plan +x comes towards the opening camera
(the bottom of the view) and +z runs to the view's right: tall props stand at the back, so
nothing hides a difference. Differences are sized so the smallest still measures the floor
of diorama_checks.py on a phone, with less to spare as the stages go on.
"""

from diorama_parts import deco, model, prop, props

FOREST_STAGES = [
    {  # 1: the woodcutter's clearing: his chopping corner, a picnic, a flower meadow and a vegetable patch
        "ground": "meadow",
        "differences": [
            ((-2, None, -6), model("axe(Fake)", "axe_double", 1.8), model("axe(True)", "axe", 1.8)),
            ((2.2, None, -1.6), model("banana(Fake)", "banana", 1.45), model("mushroom(True)", "mushroom", 1.5)),
            ((-3.6, 2.6, 1.6), model("butterfly(Fake)", "butterfly_pink", 1.15), model("butterfly(True)", "butterfly_blue", 1.4)),
            ((3.2, None, 4.2), model("pigeon(Fake)", "pigeon_pecking", 1.65), model("pigeon(True)", "pigeon_standing", 1.9)),
            ((-1.2, None, 6.6), model("shovel(Fake)", "shovel_pointed", 1.75), model("shovel(True)", "spade_square", 1.7)),
        ],
        "decorations": [
            # the wood behind
            prop("Oak A", "tree_round", -8.2, -2.5, 1.2), prop("Oak B", "tree_round", -7.6, 4.6, 1.1, 40),
            prop("Pine A", "tree_pine", -8.6, 1.2, 1.3), prop("Pine B", "tree_pine", -6.8, -5.4, 1.1),
            prop("Pine C", "tree_pine", -4.6, 7.5, 1.0, 20),
            *props("Hedge", "bush", [(-1.0, 3.4, 70), (-3.2, -8.8, 30)], 1.0),
            # the woodcutter's corner
            prop("Chopping Block", "stump", -2.2, -7.6, 1.1), prop("Woodpile", "woodpile", -4.2, -5.4, 1.2),
            prop("Sawn Logs", "woodpile", 0.8, -7.4, 0.9, 90), prop("Water Barrel", "barrel", -3.8, -3.2, 1.0),
            prop("Sawing Table", "table", -0.2, -4.6, 1.0, 90), prop("Wood Sack", "sack", 1.6, -5.2, 1.0),
            # the picnic
            prop("Picnic Blanket", "picnic_blanket", 2.4, -0.6, 1.2, shadow=False),
            prop("Picnic Basket", "basket", 3.0, 0.4, 1.1), prop("Lemonade", "bottle", 1.6, 0.2, 1.2, 30),
            prop("Picnic Bench", "bench", 4.4, -2.8, 1.0),
            # the flower meadow
            *props("Tulips", "flower_patch", [(-4.8, 0.6), (-2.6, 2.4, 60), (-5.0, 2.6, 120), (-2.4, -0.4, 200),
                                               (-1.0, 1.2, 90)], 1.1),
            prop("Beehive", "beehive", -4.6, -1.4, 1.0),
            # the vegetable patch
            *props("Cabbage", "cabbage", [(-3.2, 4.6), (-3.2, 6.2, 40), (-3.2, 7.8, 80), (-4.6, 4.6, 120),
                                          (-4.6, 7.8, 200)], 1.0),
            prop("Garden Fence", "fence_short", -6.2, 6.2, 1.2), prop("Scarecrow", "scarecrow", -1.8, 9.2, 0.9),
            prop("Wheelbarrow", "wheelbarrow", 0.8, 8.2, 1.0, 30), prop("Garden Bucket", "bucket", 0.6, 5.6, 1.1),
            # the bird table by the path
            prop("Birdhouse", "birdhouse", 4.4, 6.2, 1.0), prop("Path Pebbles", "pebbles", 5.2, 3.2, 1.2),
            prop("Garden Bench", "bench", 6.4, 5.0, 1.0, 20),
            # open ground at the front
            prop("Mossy Rock", "rock", 6.8, -4.6, 1.1), prop("Front Bush", "bush", 7.0, 1.0, 0.9),
            prop("Toadstool", "mushroom", 5.6, -6.8, 0.8), prop("Meadow Flowers", "flower_patch", 8.0, -1.6, 1.0),
            prop("Old Stump", "stump", 8.2, 3.2, 0.8), prop("Field Stone", "rock", 2.6, 9.2, 0.7, 50),
        ],
    },
    {  # 2: the cottage garden: the house, the washing-day yard, the orchard and the market stall
        "ground": "meadow",
        "differences": [
            ((-4.95, None, 1.6), model("door-open(Fake)", "door_open", 0.95), model("door-closed(True)", "door_closed", 1.1)),
            ((0.4, None, -4.6), model("broom(Fake)", "broom_up", 1.3), model("broom(True)", "broom", 1.3)),
            ((-4.95, 0.9, -1.6), model("window(Fake)", "window_flowers", 1.6), model("window(True)", "window_plain", 1.6)),
            ((-1.4, None, 6.4), model("wheat-sheaf(Fake)", "wheat_sheaf", 1.5), model("Sunflower(True)", "sunflower", 1.45)),
            ((3.4, None, 1.8), model("eaten-core(Fake)", "apple_core", 2.5), model("apple(True)", "apple", 2.5)),
        ],
        "decorations": [
            prop("Cottage", "cottage", -7.25, 0, 1.15, collider=False, shadow=False),
            # the yard by the door
            prop("Rain Barrel", "barrel", -4.0, 4.6, 1.1), prop("Wash Bucket", "bucket", -2.8, 3.4, 1.2),
            prop("Letterbox", "mailbox", -3.2, -4.8, 1.2), prop("Door Lantern", "lantern", -4.6, -4.0, 1.0),
            *props("Doorstep Pot", "urn", [(-3.6, -0.2), (-3.6, 3.0)], 0.8),
            # the woodshed corner
            prop("Woodpile", "woodpile", -1.8, -7.4, 1.2), prop("Chopping Stump", "stump", 0.2, -6.8, 1.0),
            prop("Kindling Sack", "sack", 1.8, -6.0, 1.0), prop("Yard Wheelbarrow", "wheelbarrow", -0.6, -2.6, 1.0, -30),
            # the orchard
            *props("Apple Tree", "tree_round", [(-5.1, -7.2), (-7.0, 5.4, 60), (-4.5, 7.7, 130)], 1.0),
            prop("Orchard Ladder Table", "table", 1.6, 3.8, 1.0), prop("Fruit Basket", "basket", 1.8, 4.2, 1.0),
            *props("Windfall Basket", "basket", [(4.8, 3.2), (2.6, 0.2)], 1.0),
            *props("Squash", "pumpkin", [(3.0, -1.0), (1.6, 0.0, 70)], 1.5),
            # the market stall at the gate
            prop("Market Stall", "stall", 4.6, -3.2, 1.1, 180), prop("Stall Crate Barrel", "barrel", 6.4, -5.6, 1.0),
            prop("Stall Sack", "sack", 6.6, -1.2, 1.0),
            # the flower border and the field edge
            *props("Border Tulips", "flower_patch", [(-2.4, 1.2), (-2.4, -2.2, 90), (0.8, 1.6, 180), (0.8, 7.8, 40),
                                                      (-3.0, 7.6, 150)], 1.1),
            *props("Garden Fence", "fence_short", [(7.4, 2.4), (6.9, 5.4)], 1.2),
            *props("Cabbage Row", "cabbage", [(3.2, 6.6), (4.6, 6.6, 60), (6.0, 6.6, 120), (3.2, 8.0, 30),
                                              (4.6, 8.0, 90)], 1.0),
            prop("Gate Rock", "rock", 8.0, -3.4, 0.9), prop("Bird Box", "birdhouse", -1.2, 3.6, 1.0),
            prop("Garden Bench", "bench", 8.2, 0.4, 1.0, 10), prop("Hedge", "bush", -6.4, -4.6, 1.0),
            prop("Hedge B", "bush", -7.6, 4.2, 0.9, 60), prop("Step Pebbles", "pebbles", -2.0, 0.0, 1.0),
        ],
    },
    {  # 3: the farmyard at harvest, under the moon (fake) or the sun (true)
        "ground": "meadow",
        "differences": [
            ((2.2, None, -6.4), model("bolt(Fake)", "bolt", 1.3), model("gear(True)", "gear", 1.15)),
            ((-0.6, None, -2.6), model("penguin(Fake)", "penguin", 1.45), model("hen(True)", "hen", 1.25)),
            ((3.2, None, 1.4), model("helloween(Fake)", "jack_o_lantern", 1.8), model("pumkin(True)", "pumpkin", 1.8)),
            ((-6, None, 4.6), model("fox-tail(Fake)", "fox_tail", 1.55), model("windmill(True)", "windmill", 1.0)),
            ((-4, 6.0, 6.6), model("Moon(Fake)", "moon", 1.35, material="sky_glow"), model("sun(True)", "sun", 0.95, material="sky_glow")),
        ],
        "decorations": [
            prop("Barn", "barn", -6.7, -3.4, 1.2, shadow=False),
            # the hen run by the barn
            *props("Run Fence", "fence_short", [(-2.4, -4.6, 90), (1.2, -4.6, 90)], 1.2),
            prop("Feed Sack", "sack", -3.0, -1.4, 1.0), prop("Hen Coop Box", "birdhouse", -4.2, -0.2, 1.0),
            prop("Water Trough", "trough", 1.0, -1.2, 1.0),
            # the workbench by the barn door
            prop("Workbench", "table", -3.8, -7.2, 1.1, 90), prop("Oil Barrel", "barrel", 0.6, -8.2, 1.0),
            prop("Tool Bucket", "bucket", 0.4, -6.0, 1.1), prop("Cart Wheel Post", "post", 3.8, -8.0, 1.0),
            # the pumpkin field
            *props("Field Pumpkin", "pumpkin", [(1.6, 3.8), (4.8, 4.4, 120), (5.0, -1.6, 200)], 1.2),
            prop("Harvest Cart", "wheelbarrow", 6.6, -2.4, 1.1, -20),
            # the hay and the grain
            *props("Hay Bale", "hay_bale", [(5.6, -6.0), (7.2, -4.6, 30), (4.2, -4.2, 60)], 1.2),
            prop("Grain Sack", "sack", 2.0, -3.6, 1.0),
            # the cornfield with its scarecrow
            *props("Corn Sheaf", "wheat_sheaf", [(-2.6, 3.6), (-1.2, 4.8, 40), (-2.6, 6.0, 80), (-1.2, 7.2, 120),
                                                   (0.2, 6.0, 160)], 1.2),
            prop("Field Scarecrow", "scarecrow", -3.8, 2.0, 1.1),
            # the farm's edge
            *props("Farm Tree", "tree_round", [(-8.2, 2.4), (-7.0, 5.7, 50)], 1.0),
            prop("Farm Pine", "tree_pine", -4.4, 7.8, 0.9), prop("Field Fence", "fence_short", 2.6, 8.3, 1.2),
            *props("Farm Bush", "bush", [(7.8, 3.8), (8.2, -0.2, 40)], 0.9),
            prop("Milk Churn", "urn", 1.0, 1.2, 0.9), prop("Yard Lantern", "lantern", -1.0, 0.6, 1.0),
            prop("Yard Stone", "rock", 5.6, 6.4, 0.9), prop("Farm Flowers", "flower_patch", 3.6, 5.6, 1.0),
            prop("Farm Beehive", "beehive", 0.4, 9.4, 0.9), prop("Barrow Pebbles", "pebbles", 7.2, 6.2, 1.0),
        ],
    },
    {  # 4: the swamp by the burned wood: a pond, reeds, old stumps, a fisher's camp
        "ground": "meadow",
        "differences": [
            ((1.2, None, -5.2), model("leaf(Fake)", "leaf_dry", 1.4), model("leaf(True)", "leaf_green", 1.5)),
            ((3.2, None, -1.2), model("grass(Fake)", "grass_dry", 2.55), model("grass(True)", "grass_tall", 1.4)),
            ((-2.2, None, 2.0), model("snake(Fake)", "snake_coiled", 1.6), model("snake(True)", "snake_stretched", 1.1)),
            ((0.6, None, 5.6), model("burned-stump(Fake)", "burned_stump", 1.9), model("fish(True)", "fish_jumping", 1.4)),
            ((-4.2, None, -7.6), model("spider(Fake)", "spider_web", 0.9), model("spider(True)", "spider", 1.3)),
        ],
        "decorations": [
            deco("Pond", "cylinder", "pond", (0.6, 0.02, 5.6), (4.4, 0.03, 4.4), collider=False),
            # the pond: lily pads and reeds round the fish
            *props("Lily Pad", "lily_pad", [(1.8, 4.2), (-0.8, 6.4, 60), (2.0, 7.0, 120), (-0.6, 4.4, 200)], 1.0,
                   collider=False),
            *props("Reed Bed", "reeds", [(-1.8, 7.6), (3.0, 3.6, 40), (2.8, 8.0, 80), (-1.6, 3.6, 120)], 1.1),
            # the burned wood at the back
            *props("Scorched Pine", "tree_burnt", [(-7.6, -4.2), (-6.4, -0.6, 90), (-8.2, 2.6, 40), (-1.8, -8.6, 70)], 1.3),
            *props("Charred Stump", "stump", [(-5.2, -5.2), (-4.2, 4.6, 60)], 0.9),
            prop("Fallen Stump", "stump", -5.8, 5.6, 0.9), prop("Swamp Pine", "tree_pine", -6.6, 5.5, 1.1),
            prop("Old Oak", "tree_round", -5.2, -7.0, 1.0),
            # the fisher's camp
            prop("Camp Tent", "tent", 5.4, -6.2, 1.0, 20), prop("Campfire", "campfire", 4.6, -3.8, 1.1),
            prop("Camp Stool", "stump", 6.8, -3.0, 0.7), prop("Camp Bucket", "bucket", 3.0, -6.8, 1.1),
            prop("Camp Lantern", "lantern", 2.0, -8.4, 1.0), prop("Camp Sack", "sack", 6.4, -1.0, 1.0),
            # swamp ground between
            *props("Swamp Stone", "rock", [(-2.8, -3.2), (7.4, 3.2, 60), (4.6, 8.0, 120)], 0.8),
            *props("Swamp Toadstool", "mushroom", [(-3.4, -1.2), (-0.6, -7.6, 90), (5.0, 1.6, 40)], 0.8),
            *props("Bog Bush", "bush", [(-4.6, 0.6), (8.0, -0.8, 50)], 0.9),
            *props("Marsh Pebbles", "pebbles", [(0.2, -2.4), (6.2, 5.6, 70)], 1.1),
            prop("Swamp Reeds", "reeds", -2.0, -5.6, 1.0), prop("Boardwalk Post", "post", 4.2, 4.0, 1.0),
            prop("Boardwalk Post B", "post", 4.2, 6.8, 1.0), prop("Rotten Barrel", "barrel", -1.4, 9.0, 1.0),
        ],
    },
    {  # 5: the desert ruin: the temple steps, fallen columns, an oasis and a caravan's stop
        "ground": "sand",
        "side": "stone",
        "differences": [
            ((2.2, None, -6.4), model("Cactus(Fake)", "cactus_flower", 1), model("Cactus(True)", "cactus", 1.1)),
            ((-5.0, None, -2.2), model("Face-stone(Fake)", "stone_face", 1.15), model("noface-stone(True)", "stone_plain", 1.15)),
            ((1.0, None, 1.2), model("elephant(Fake)", "elephant_trunk_up", 1.0), model("elephant(True)", "elephant", 1.0)),
            ((4.4, 0.04, 5.2), model("lotus(Fake)", "lotus_open", 1.55), model("lotus(True)", "lotus_bud", 1.55)),
            ((-2.2, None, 7.0), model("bread(Fake)", "bread", 1.3), model("skull(True)", "skull", 1.9)),
        ],
        "decorations": [
            prop("Temple Steps", "temple_steps", -8.4, 0, 1.0, shadow=False),
            *props("Temple Pillar", "column", [(-7.6, -5.6), (-7.6, 5.6)], 1.0),
            *props("Fallen Pillar", "broken_column", [(-4.6, -6.0), (-5.2, 3.4, 200), (-2.2, -8.2, 90)], 1.0),
            prop("Temple Obelisk", "obelisk", -8.6, -3.6, 0.9), prop("Ruin Obelisk", "obelisk", -8.6, 3.6, 0.9),
            # the oasis
            deco("Oasis Pool", "cylinder", "pond", (4.4, 0.02, 5.2), (3.6, 0.03, 3.6), collider=False),
            *props("Oasis Palm", "palm", [(6.8, 2.4), (2.2, 7.8, 120)], 0.9),
            *props("Oasis Reeds", "reeds", [(3.0, 3.8), (6.0, 7.0, 60)], 1.0),
            prop("Oasis Lily", "lily_pad", 5.4, 4.4, 0.9, collider=False),
            # the caravan's stop
            prop("Caravan Tent", "tent", 4.8, -3.6, 1.1, -20), prop("Caravan Fire", "campfire", 2.4, -2.6, 1.0),
            *props("Caravan Jar", "urn", [(5.6, -6.2), (6.6, -5.4, 60), (3.6, -7.4, 120)], 1.0),
            *props("Caravan Sack", "sack", [(7.4, -2.0), (6.8, -0.6, 40)], 1.0),
            prop("Caravan Barrel", "barrel", 0.6, -4.4, 1.0), prop("Caravan Basket", "basket", 0.0, -0.8, 1.0),
            # the market under the pillars
            prop("Spice Stall", "stall", -2.2, 3.8, 1.0), prop("Spice Jar", "urn", -0.4, 4.6, 0.8),
            prop("Stall Basket", "basket", -0.6, 6.0, 0.9),
            # the desert around
            *props("Desert Rock", "rock", [(5.8, -7.5), (8.2, -4.4, 50), (0.2, 9.6, 100), (8.6, 1.0, 150)], 1.0),
            *props("Prickly Pear", "cactus", [(-3.2, -4.0), (7.8, 4.8, 60), (-5.4, 8.0, 120)], 1.0),
            *props("Desert Pebbles", "pebbles", [(3.6, -0.4), (-3.4, 1.0, 60), (1.4, -8.8, 120)], 1.1),
            prop("Temple Lantern", "lantern", -5.6, 0.8, 1.0), prop("Ruin Urn", "urn", -6.0, -4.0, 0.9),
        ],
    },
]

# The effect targets: slot -> (stage, view, object). Children of differences are named in
# the stage tables; free-standing ones are here.
FOREST_EFFECT_TARGETS = {
    0: (3, "Fake", {"name": "Night Halo(Fake)", "kind": "sprite", "position": (-4.78, 4.88, 6),
                    "size": (3.2, 3.2), "color": [0.75, 0.80, 1.0, 0.3], "visible": True}),
    1: (3, "True", {"name": "Day Halo(True)", "kind": "sprite", "position": (-4.78, 4.88, 6),
                    "size": (3.2, 3.2), "color": [1.0, 0.95, 0.6, 0.3], "visible": True}),
    2: (4, "Fake", {"name": "Hidden Foliage(Fake)", "kind": "sprite", "position": (1, 1.4, -5),
                    "size": (1.4, 1.4), "color": [0.35, 0.65, 0.25, 0.45], "visible": False}),
    # The game reveals only slot 2 when the leaf is found: the true view shows its sprite
    # from the start, the fake view's appears once found, and both turn orange.
    3: (4, "True", {"name": "Foliage Sprite(True)", "kind": "sprite", "position": (1, 1.4, -5),
                    "size": (1.4, 1.4), "color": [0.35, 0.65, 0.25, 0.45], "visible": True}),
}
