"""Checks of the generated scenes' on-screen controls, run by make_scenes.py (and its --check):

- sized for a thumb: every button's drawn face, and the volume slider's knob, is at least
  44 CSS px on the smallest phone the game is made for (844x390 CSS px);
- no tap through a screen change: a control that opens a screen lies over no control of the
  screen it opens, at 16:9, 19.5:9 and 4:3, so the second tap of a double tap lands on
  nothing there (a single tap on a new screen still acts from its first frame).

Layout follows the engine's (engine/ui/Layout.cpp): canvas units of a 1080-high screen, a
control's position its offset from its anchor.
"""

import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

PHONE_CSS_HEIGHT = 390
MIN_FACE_CSS = 44
MIN_FACE_UNITS = MIN_FACE_CSS * 1080 / PHONE_CSS_HEIGHT  # 121.8 units of a 1080-high screen
SCREENS = {"16:9": (1920, 1080), "19.5:9": (2340, 1080), "4:3": (1440, 1080)}


# ---------------------------------------------------------------- images


_opaque_cache = {}


def opaque_fraction(sprite):
    """The share of an image's width and height its opaque pixels span (alpha over half):
    an icon drawn with a margin shows a smaller face than its rect."""
    if sprite in _opaque_cache:
        return _opaque_cache[sprite]
    data = (ROOT / "Assets" / sprite).read_bytes()
    at, idat = 8, b""
    width = height = 0
    while at < len(data):
        (n,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        at += 12 + n
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 6:
                raise ValueError(f"{sprite}: expected 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride, prev, k = width * 4, bytearray(width * 4), 0
    xs, ys = [], []
    for y in range(height):
        kind, line = raw[k], bytearray(raw[k + 1:k + 1 + stride])
        k += 1 + stride
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        for x in range(width):
            if line[4 * x + 3] > 128:
                xs.append(x)
                ys.append(y)
        prev = line
    fraction = ((max(xs) - min(xs) + 1) / width, (max(ys) - min(ys) + 1) / height) if xs else (0, 0)
    _opaque_cache[sprite] = fraction
    return fraction


# ---------------------------------------------------------------- layout


def component(o, kind):
    return next((c for c in o.get("components", []) if c["type"] == kind), None)


def child(o, path):
    for name in path.split("/"):
        o = next(c for c in o.get("children", []) if c["name"] == name)
    return o


def canvas_of(scene):
    return next(o for o in scene["objects"] if component(o, "Canvas"))


def layout(o, parent, scale, moved, path, out):
    """Screen rects (x0, y0, x1, y1) of `o` and everything under it, by object path."""
    rt = component(o, "RectTransform")
    rect = parent
    if rt:
        px, py, pw, ph = parent[0], parent[1], parent[2] - parent[0], parent[3] - parent[1]
        amin = (px + rt["anchorMin"][0] * pw, py + rt["anchorMin"][1] * ph)
        amax = (px + rt["anchorMax"][0] * pw, py + rt["anchorMax"][1] * ph)
        sx, sy = (o.get("scale") or [1, 1, 1])[:2]
        size = (amax[0] - amin[0] + rt["sizeDelta"][0] * scale * sx, amax[1] - amin[1] + rt["sizeDelta"][1] * scale * sy)
        pos = moved.get(path, (o.get("position") or [0, 0, 0])[:2])
        pivot = rt["pivot"]
        centre = (amin[0] + (amax[0] - amin[0]) * pivot[0] + pos[0] * scale,
                  amin[1] + (amax[1] - amin[1]) * pivot[1] + pos[1] * scale)
        x0, y0 = centre[0] - pivot[0] * size[0], centre[1] - pivot[1] * size[1]
        rect = (x0, y0, x0 + size[0], y0 + size[1])
    out[path] = rect
    for c in o.get("children", []):
        layout(c, rect, scale, moved, f"{path}/{c['name']}", out)
    return out


def acting_controls(scene, roots, screen, moved=None):
    """The rects of the buttons and sliders under `roots` (paths under the canvas) on a screen
    of `screen` pixels, whatever their active flags: any of them may show on that screen."""
    w, h = screen
    canvas = canvas_of(scene)
    rects = layout(canvas, (0, 0, w, h), h / 1080, moved or {}, "Canvas", {})
    found = {}
    for root in roots:
        top = child(canvas, root)
        stack = [(f"Canvas/{root}", top)]
        while stack:
            path, o = stack.pop()
            if component(o, "Button") or component(o, "Slider"):
                found[path] = rects[path]
            stack += [(f"{path}/{c['name']}", c) for c in o.get("children", [])]
    return found


def overlaps(a, b):
    return min(a[2], b[2]) - max(a[0], b[0]) > 0 and min(a[3], b[3]) - max(a[1], b[1]) > 0


# ---------------------------------------------------------------- checks


def check_faces(scene, errors):
    """Every button's drawn face and every slider's knob spans at least MIN_FACE_UNITS both
    ways. A button whose own face is see-through shows the icon stretched over it."""
    stack = [("", o) for o in scene["objects"]]
    while stack:
        prefix, o = stack.pop()
        path = f"{prefix}{o['name']}"
        rt = component(o, "RectTransform")
        if rt and (component(o, "Button") or component(o, "Slider")):
            w, h = rt["sizeDelta"]
            if component(o, "Slider"):
                w = h  # the knob is a square as tall as the slider
            face = component(o, "Image")
            sprite = face["sprite"] if face and face["color"][3] > 0 else ""
            if face and face["color"][3] == 0:
                icons = [component(c, "Image") for c in o.get("children", []) if component(c, "Image")]
                sprite = next((i["sprite"] for i in icons if i["sprite"]), "")
            fx, fy = opaque_fraction(sprite) if sprite else (1, 1)
            drawn = min(w * fx, h * fy)
            if drawn < MIN_FACE_UNITS - 1e-6:
                errors.append(f"{path}: its drawn face is {drawn:.0f} units across, under the "
                              f"{MIN_FACE_UNITS:.0f} of {MIN_FACE_CSS} CSS px on a {PHONE_CSS_HEIGHT}-px-high phone")
        stack += [(f"{path}/", c) for c in o.get("children", [])]


def check_no_tap_through(scenes, transitions, errors):
    """`transitions`: (scene, control path under the canvas, positions it is pressed at,
    scene opened, roots of the screen opened, positions there)."""
    for name, control, moved, opened, roots, opened_moved in transitions:
        for label, screen in SCREENS.items():
            source = layout(canvas_of(scenes[name]), (0, 0, *screen), screen[1] / 1080, moved, "Canvas", {})
            pressed = source[f"Canvas/{control}"]
            for path, r in acting_controls(scenes[opened], roots, screen, opened_moved).items():
                if overlaps(pressed, r):
                    errors.append(f"{name}: {control} opens a screen of {opened} with {path} under it "
                                  f"at {label}: a double tap would press both")
