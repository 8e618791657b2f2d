"""The hint of a play scene: its control in the top bar, the two rings it pulses (one per
view) and the Hint behaviour that names every stage's differences in both views."""

HINT_RING_COLOUR = [1.0, 0.86, 0.30, 0.9]


def hint_control(icon_button, call, position):
    """The top bar's hint control: a bulb, left of the counter, after the sound button."""
    b = icon_button("Hint Button", "hint", (0, 1), position, click=[call("Show", "Hint", "Hint")])
    b["components"][0]["pivot"] = [0, 0.5]
    return b


def hint_objects(obj, world, stages):
    """The Hint behaviour's object and its rings: soft rings that face the camera, hidden
    until a hint is asked for."""
    rings = [obj(f"Hint Ring {side}", scale=(1, 1, 1), components=[
        {"type": "SpriteRenderer", "enabled": False, "color": HINT_RING_COLOUR, "size": [1, 1],
         "sprite": "Images/ripple.png", "faceCamera": True}]) for side in ("Left", "Right")]
    objects = {view: [f"Center({view})/Stage{s}({view})/{(fake if view == 'Fake' else true)['name']}"
                      for s, stage in enumerate(stages, 1) for _, fake, true in stage["differences"]]
               for view in ("Fake", "True")}
    hint = obj("Hint", components=[{
        "type": "Hint", "button": "Canvas/Hint Button", "rings": [f"Hint Ring {s}" for s in ("Left", "Right")],
        "fakeObjects": objects["Fake"], "trueObjects": objects["True"], "sea": world == "sea",
        "idleSeconds": 30, "ringSeconds": 2}])
    return [hint] + rings
