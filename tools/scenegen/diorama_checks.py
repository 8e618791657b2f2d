"""Checks of a play scene's dioramas, as a player meets them on a phone held sideways:

- every stage is busy: 40 to 70 props, its five differences among them;
- every keyword object measures at least KEYWORD_FLOOR_CSS_PX across at the opening view on
  an 844x390 CSS px screen (from the scene's own camera, rect and opening size), and no
  difference is a sliver;
- no filler's name holds a keyword of any picker (a filler whose name holds one would count
  as a find if it ever took a tag).
"""

from diorama_parts import MODEL_INDEX
from scene_geometry import apply, drawn_points, euler_matrix, world_boxes

PHONE_CSS = (844, 390)
KEYWORD_FLOOR_CSS_PX = 24  # the longer side of what a difference covers on screen
KEYWORD_THIN_CSS_PX = 8  # and its shorter side
PROPS_PER_STAGE = (40, 70)

IDENTITY = ([[1, 0, 0], [0, 1, 0], [0, 0, 1]], [0, 0, 0])


def find(objects, path):
    level, found = objects, None
    for name in path.split("/"):
        found = next((o for o in level if o["name"] == name), None)
        if found is None:
            return None
        level = found.get("children", [])
    return found


def component(o, kind):
    return next((c for c in o.get("components", []) if c["type"] == kind), None)


def opening_camera(scene, rig_name, camera_name):
    """(right, up, pixels per unit, viewport) of a view's camera at the opening view, in CSS px
    of the phone screen."""
    rig = find(scene["objects"], rig_name)
    camera = component(find(rig.get("children", []), camera_name), "Camera")
    gm = component(find(scene["objects"], "GameManager"), "GameManager")
    rotation = euler_matrix(rig["rotation"])
    right, up = apply(rotation, [1, 0, 0]), apply(rotation, [0, 1, 0])
    rect = camera["rect"]
    ppu = PHONE_CSS[1] * rect[3] / (2 * gm["C_start_p"])
    return right, up, ppu, rect


def screen_extent(o, m, t, right, up, ppu):
    """Width and height in CSS px of what an object's mesh covers, seen along the camera."""
    points = [[a + b for a, b in zip(apply(m, c), t)] for c in drawn_points(o)]
    xs = [sum(p[k] * right[k] for k in range(3)) * ppu for p in points]
    ys = [sum(p[k] * up[k] for k in range(3)) * ppu for p in points]
    return max(xs) - min(xs), max(ys) - min(ys)


def stage_roots(scene, view):
    return [o for o in find(scene["objects"], f"Center({view})").get("children", []) if o["name"].startswith("Stage")]


def is_prop(o):
    """A model standing on the stage (terrain, water and contact shadows are primitives)."""
    r = component(o, "MeshRenderer")
    return r is not None and r["mesh"] in MODEL_INDEX


def check_keyword_size(scene, errors, figures=None):
    """Every tagged object's size on the phone at the opening view; `figures` collects
    (name, width, height) for a report."""
    for view, rig, cam in (("Fake", "Camerabox(Fake)left", "Main Camera"),
                           ("True", "Camerabox(True)right", "Main Camera(True)")):
        right, up, ppu, _ = opening_camera(scene, rig, cam)
        for stage in stage_roots(scene, view):
            for o, m, t in world_boxes(stage, IDENTITY):
                if o.get("tag") not in ("Fake", "True"):
                    continue
                w, h = screen_extent(o, m, t, right, up, ppu)
                if figures is not None:
                    figures.append((o["name"], w, h))
                if max(w, h) < KEYWORD_FLOOR_CSS_PX or min(w, h) < KEYWORD_THIN_CSS_PX:
                    errors.append(f"{o['name']}: {w:.0f}x{h:.0f} CSS px at the opening view on an "
                                  f"{PHONE_CSS[0]}x{PHONE_CSS[1]} phone (at least {KEYWORD_FLOOR_CSS_PX} across "
                                  f"and {KEYWORD_THIN_CSS_PX} the other way)")


def check_busy(scene, errors):
    for view in ("Fake", "True"):
        for stage in stage_roots(scene, view):
            props = [o for o in stage.get("children", []) if is_prop(o)]
            lo, hi = PROPS_PER_STAGE
            if not lo <= len(props) <= hi:
                errors.append(f"{stage['name']}: {len(props)} props (a diorama has {lo} to {hi})")


def check_filler_names(scene, keyword_tables, errors):
    """No untagged stage object's name holds a keyword of any table given."""
    keywords = sorted({k for tables in keyword_tables for table in tables for k in table})
    for view in ("Fake", "True"):
        for stage in stage_roots(scene, view):
            for o, _, _ in world_boxes(stage, IDENTITY):
                if o.get("tag") in ("Fake", "True"):
                    continue
                held = [k for k in keywords if k in o["name"]]
                if held:
                    errors.append(f"{o['name']}: a filler's name holds the keyword{'s' if len(held) > 1 else ''} "
                                  + ", ".join(f'"{k}"' for k in held))

