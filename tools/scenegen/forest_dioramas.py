"""The forest world's five dioramas: for each stage its ground, its five differences (the
fake and the true view's object on one spot) and the props around them, and the game's
per-difference effect targets that belong to a forest stage.

A difference is (spot, fake part, true part), the spot (x, y, z) on the stage plan; a height
of None stands the part on the ground.
"""

from diorama_parts import deco, model, prop

FOREST_STAGES = [
    {  # 1: the woodcutter's clearing
        "ground": "meadow",
        "differences": [
            ((-2, None, -6), model("axe(Fake)", "axe_double"), model("axe(True)", "axe")),
            ((1, None, -2.5), model("banana(Fake)", "banana"), model("mushroom(True)", "mushroom")),
            ((-4, 2.5, 1), model("butterfly(Fake)", "butterfly_pink"), model("butterfly(True)", "butterfly_blue")),
            ((2.5, None, 3.5), model("pigeon(Fake)", "pigeon_pecking"), model("pigeon(True)", "pigeon_standing")),
            ((-1, None, 6.5), model("shovel(Fake)", "shovel_pointed"), model("shovel(True)", "spade_square")),
        ],
        "decorations": [
            prop("Oak A", "tree_round", -7.5, -4, 1.3), prop("Oak B", "tree_round", -7.5, 4.5, 1.1, 40),
            prop("Pine", "tree_pine", -8.5, 0.5, 1.4),
            prop("Chopping Block", "stump", 4.5, -7.5), prop("Mossy Rock", "rock", 6, 7.5, 1.2),
            prop("Bush A", "bush", 5.5, 1.5), prop("Bush B", "bush", -4.5, 8.5, 0.9, 70),
            prop("Log Stump", "stump", 7.5, -3, 0.8),
        ],
    },
    {  # 2: the cottage
        "ground": "meadow",
        "differences": [
            ((-4.95, None, 1.5), model("door-open(Fake)", "door_open"), model("door-closed(True)", "door_closed")),
            ((1, None, -5), model("broom(Fake)", "broom_up"), model("broom(True)", "broom")),
            ((-4.95, 1.7, -1.5), model("window(Fake)", "window_flowers"), model("window(True)", "window_plain")),
            ((-2.5, None, 6.5), model("wheat-sheaf(Fake)", "wheat_sheaf"), model("Sunflower(True)", "sunflower")),
            ((3, None, 2), model("eaten-core(Fake)", "apple_core"), model("apple(True)", "apple")),
        ],
        "decorations": [
            prop("Cottage", "cottage", -7, 0, collider=False, shadow=False),
            prop("Fence", "fence", 7.5, 0, collider=False, shadow=False),
            prop("Woodpile", "woodpile", 5, -7.5),
            prop("Birch", "tree_round", -3, -8.5, 1.1), prop("Garden Bush", "bush", 4, 7.5, 0.9),
            prop("Garden Rock", "rock", -6, 7.5, 0.8),
        ],
    },
    {  # 3: the farmyard, under the moon (fake) or the sun (true)
        "ground": "meadow",
        "differences": [
            ((2, None, -6), model("bolt(Fake)", "bolt"), model("gear(True)", "gear")),
            ((-1, None, -2.5), model("penguin(Fake)", "penguin"), model("hen(True)", "hen", 1.3)),
            ((3, None, 1), model("helloween(Fake)", "jack_o_lantern"), model("pumkin(True)", "pumpkin")),
            ((-6, None, 4), model("fox-tail(Fake)", "fox_tail"), model("windmill(True)", "windmill", 0.8)),
            ((-4, 5.5, 6), model("Moon(Fake)", "moon", material="sky_glow"), model("sun(True)", "sun", material="sky_glow")),
        ],
        "decorations": [
            prop("Barn", "barn", -7, -3.5, shadow=False),
            prop("Hay Bale", "hay_bale", 5.5, -8), prop("Water Trough", "trough", 6, 5.5, turn=0),
            prop("Apple Tree", "tree_round", -1, 8.8), prop("Farm Bush", "bush", 7.5, -1.5, 0.8),
        ],
    },
    {  # 4: the burned wood by the pond
        "ground": "meadow",
        "differences": [
            ((1, None, -5), model("leaf(Fake)", "leaf_dry"), model("leaf(True)", "leaf_green")),
            ((3, None, -1), model("grass(Fake)", "grass_dry"), model("grass(True)", "grass_tall")),
            ((-2, None, 2), model("snake(Fake)", "snake_coiled"), model("snake(True)", "snake_stretched")),
            ((0, None, 5.5), model("burned-stump(Fake)", "burned_stump"), model("fish(True)", "fish_jumping")),
            ((-4, None, -8), model("spider(Fake)", "spider_web"), model("spider(True)", "spider")),
        ],
        "decorations": [
            deco("Pond", "cylinder", "pond", (0, 0.02, 5.5), (3.4, 0.03, 3.4), collider=False),
            prop("Fallen Log", "log", -7, 0), prop("Boulder", "rock", 6, 7, 1.3),
            prop("Pine", "tree_pine", -7.5, 4.5, 1.2), prop("Scorched Pine", "tree_burnt", -7.5, -4.5, 1.2),
            prop("Scorched Pine B", "tree_burnt", 6.5, -5.5, 1.0, 90),
        ],
    },
    {  # 5: the desert temple
        "ground": "sand",
        "side": "stone",
        "differences": [
            ((2, None, -6), model("Cactus(Fake)", "cactus_flower"), model("Cactus(True)", "cactus")),
            ((-5, None, -2), model("Face-stone(Fake)", "stone_face"), model("noface-stone(True)", "stone_plain")),
            ((1, None, 1), model("elephant(Fake)", "elephant_trunk_up"), model("elephant(True)", "elephant")),
            ((4, 0.04, 4.5), model("lotus(Fake)", "lotus_open"), model("lotus(True)", "lotus_bud")),
            ((-2, None, 7), model("bread(Fake)", "bread"), model("skull(True)", "skull")),
        ],
        "decorations": [
            prop("Temple Steps", "temple_steps", -8.5, 0, shadow=False),
            prop("Temple Pillar", "column", -8, -5.5), prop("Temple Pillar B", "column", -8, 5.5),
            deco("Oasis Pool", "cylinder", "pond", (4, 0.02, 4.5), (2.6, 0.03, 2.6), collider=False),
            prop("Oasis Palm", "palm", 7, 2, 0.9),
            prop("Desert Rock", "rock", 6, -7, 1.1), prop("Desert Rock B", "rock", 7.5, -5, 0.6, 50),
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
