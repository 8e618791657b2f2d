#!/usr/bin/env python3
"""Checks that every stage is fair: the fake and the true view differ in the five differences
and nowhere else, and each difference shows enough of itself on a phone.

    python3 tools/fairness/check_fairness.py [--spotfake build/spotfake] [--stages forest:1,sea:3]
                                             [--out docs/fairness.md] [--jobs 4]

For every stage it renders the play screen with `spotfake shot` at the opening view on an
844x390 CSS px phone at pixel ratio 3 (2532x1170), and at a few orbit angles, both views from
cameras in step. It compares the two views pixel by pixel and projects each difference's
objects (both views' versions, their parts and the effects that belong to them) through the
cameras the run dumps, so every differing pixel is either inside one difference's region or
a fault. It fails when a difference shows fewer than AREA_FLOOR_CSS_PX2 differing pixels at
the opening view, or when pixels differ outside the five regions. It prints, per stage, each
difference's area on screen and its contrast with its surroundings; --out writes the same
tables as Markdown.

The drifting light particles are left out of the scenes it renders (they float high over the
rim and each view's drift is its own); nothing is found and nothing tapped, so no highlight
or ripple shows. Needs numpy and PIL (Debian's python3-numpy and python3-pil).
"""

import argparse
import json
import math
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import numpy as np
from PIL import Image

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "scenegen"))

import make_scenes  # noqa: E402
from scene_geometry import apply, drawn_points, euler_matrix, world_boxes  # noqa: E402

PHONE = (2532, 1170)  # 844x390 CSS px at pixel ratio 3
PIXEL_RATIO = 3
ORBIT_SCREEN = (1266, 585)  # the orbit angles are checked at half the phone's pixels
# The opening view, then orbits: (key, seconds held) after the intro.
ANGLES = [("opening", None), ("orbit right", ("D", 0.6)), ("orbit left", ("A", 1.2))]
INTRO = 4.5

CHANGED = 24  # a pixel differs when a channel moves by more than this (of 255)
MARGIN_PX = 8  # a region reaches this far (screen pixels) past what its objects cover
AREA_FLOOR_CSS_PX2 = 100  # each difference, at the opening view: a 10x10 CSS px patch
# Nothing else may differ: in any 16x16 tile outside the regions, at most this many pixels
# (edges that land a pixel apart in the two views, far apart in the world).
TILE = 16
STRAY_PER_TILE = 6
RING_PX = 12  # the surroundings a difference's contrast is taken against
EDGE_PX = 2  # each view's outermost columns and rows meet the divider or the screen's edge


def stage_list(text):
    out = []
    for item in text.split(","):
        world, n = item.split(":")
        out.append((world, int(n)))
    return out


def assets_without_particles(tmp):
    """A copy of the game's assets whose play scenes have no ambient light particles."""
    assets = Path(tmp) / "Assets"
    (assets / "Scenes").mkdir(parents=True)
    for sub in ("Models", "Images", "Sounds", "Fonts"):
        if (ROOT / "Assets" / sub).exists():
            (assets / sub).symlink_to(ROOT / "Assets" / sub)
    for f in (ROOT / "Assets" / "Scenes").glob("*.json"):
        scene = json.loads(f.read_text(encoding="utf-8"))
        if scene.get("name") in (make_scenes.FOREST_SCENE, make_scenes.SEA_SCENE):
            for root in scene["objects"]:
                if root["name"].startswith("Center("):
                    root["children"] = [c for c in root["children"] if not c["name"].startswith("Light Particle")]
        (assets / "Scenes" / f.name).write_text(json.dumps(scene), encoding="utf-8")
    return assets


def render(spotfake, assets, world, n, angle, screen, tmp):
    label = f"{world}{n}-{angle[0].replace(' ', '-')}"
    script = Path(tmp) / f"{label}.txt"
    dump = Path(tmp) / f"{label}.json"
    png = Path(tmp) / f"{label}.png"
    lines = [f"wait {INTRO}"]
    if angle[1]:
        lines.append(f"key {angle[1][0]} {angle[1][1]}")
    lines += ["frames 2", f"dump {dump}"]
    script.write_text("\n".join(lines) + "\n")
    subprocess.run([spotfake, "shot", str(png), "--assets", str(assets), "--stage", f"{world}:{n}",
                    "--script", str(script), "--screen", f"{screen[0]}x{screen[1]}",
                    "--data-dir", str(Path(tmp) / f"{label}-data")],
                   check=True, stdout=subprocess.DEVNULL)
    return np.asarray(Image.open(png).convert("RGB")).astype(np.int16), json.loads(dump.read_text())


class View:
    """A camera as the dump has it: projects world points to pixel rows and columns of its
    own viewport crop."""

    def __init__(self, dump, rig, camera, screen):
        objects = {o["path"]: o for o in dump["objects"]}
        rig_t = objects[rig]["components"][0]["fields"]
        cam = objects[f"{rig}/{camera}"]
        fields = next(c["fields"] for c in cam["components"] if c["type"] == "Camera")
        rotation = euler_matrix(rig_t["localRotation"])
        self.right, self.up = apply(rotation, [1, 0, 0]), apply(rotation, [0, 1, 0])
        self.origin = cam["position"]
        w, h = screen
        x, y, rw, rh = fields["rect"]
        self.col0, self.width = round(x * w), round(rw * w)
        self.row0, self.height = round(h - (y + rh) * h), round(rh * h)
        self.ppu = self.height / (2 * fields["orthographicSize"])

    def crop(self, image):
        return image[self.row0:self.row0 + self.height, self.col0:self.col0 + self.width]

    def pixel(self, p):
        d = [a - b for a, b in zip(p, self.origin)]
        u = sum(a * b for a, b in zip(d, self.right)) * self.ppu
        v = sum(a * b for a, b in zip(d, self.up)) * self.ppu
        return self.height / 2 - v, self.width / 2 + u  # row, column


def difference_parts(scene, world, n):
    """Per difference index: the world-space points of what it draws in each view."""
    stages = make_scenes.FOREST_STAGES if world == "forest" else make_scenes.SEA_STAGES
    stage = stages[n - 1]
    parts = {i: {"Fake": [], "True": []} for i in range(5)}
    spots = [make_scenes.spread(spot) for spot, _, _ in stage["differences"]]
    for view, centre in (("Fake", make_scenes.FAKE_CENTRE), ("True", make_scenes.TRUE_CENTRE)):
        root = make_scenes.resolve(scene, f"Center({view})/Stage{n}({view})")
        names = [(fake if view == "Fake" else true)["name"] for _, fake, true in stage["differences"]]
        identity = ([[1, 0, 0], [0, 1, 0], [0, 0, 1]], list(centre))
        for child in root["children"]:
            if child["name"] in names:
                i = names.index(child["name"])
            elif child["name"].startswith("Spot "):
                # The contact shadow under difference i: what of it shows depends on what
                # stands on it, so it is the difference's too.
                i = int(child["name"].split()[1]) - 1
            elif child["name"].startswith(("Ground", "Island Side", "Sea (")) or child.get("tag"):
                continue
            elif any(c["type"] == "SpriteRenderer" for c in child.get("components", [])):
                # An effect of the game's that belongs to the difference it stands on.
                at = child["position"]
                i = min(range(5), key=lambda k: math.dist((at[0], at[2]), (spots[k][0], spots[k][2])))
            else:
                continue
            for o, m, t in world_boxes(child, identity):
                sprite = next((c for c in o.get("components", []) if c["type"] == "SpriteRenderer"), None)
                if sprite:
                    half = max(sprite["size"]) / 2 * max(abs(v) for v in o.get("scale", [1, 1, 1]))
                    parts[i][view].append(("sprite", t, half))
                    continue
                points = drawn_points(o)
                if points:
                    parts[i][view] += [("point", [a + b for a, b in zip(apply(m, p), t)], 0) for p in points]
    return parts


def region_masks(parts, views, shape):
    masks = []
    for i in range(5):
        mask = np.zeros(shape, dtype=bool)
        for view_name, view in views.items():
            rows, cols, pads = [], [], []
            for kind, p, half in parts[i][view_name]:
                r, c = view.pixel(p)
                pad = half * view.ppu if kind == "sprite" else 0
                rows += [r - pad, r + pad]
                cols += [c - pad, c + pad]
            if not rows:
                continue
            r0, r1 = max(0, int(min(rows)) - MARGIN_PX), min(shape[0], int(max(rows)) + MARGIN_PX + 1)
            c0, c1 = max(0, int(min(cols)) - MARGIN_PX), min(shape[1], int(max(cols)) + MARGIN_PX + 1)
            mask[r0:r1, c0:c1] = True
        masks.append(mask)
    return masks


def luminance(rgb):
    c = rgb / 255.0
    c = np.where(c <= 0.03928, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return 0.2126 * c[..., 0] + 0.7152 * c[..., 1] + 0.0722 * c[..., 2]


def grow(mask, by):
    out = mask.copy()
    rows = np.any(mask, axis=1).nonzero()[0]
    cols = np.any(mask, axis=0).nonzero()[0]
    if len(rows):
        out[max(0, rows[0] - by):rows[-1] + by + 1, max(0, cols[0] - by):cols[-1] + by + 1] = True
    return out


def compare(image, dump, scene, world, n, screen):
    views = {"Fake": View(dump, "Camerabox(Fake)left", "Main Camera", screen),
             "True": View(dump, "Camerabox(True)right", "Main Camera(True)", screen)}
    fake, true = views["Fake"].crop(image), views["True"].crop(image)
    h, w = min(fake.shape[0], true.shape[0]), min(fake.shape[1], true.shape[1])
    fake, true = fake[:h, :w], true[:h, :w]
    changed = np.abs(fake - true).max(axis=2) > CHANGED
    masks = region_masks(difference_parts(scene, world, n), views, (h, w))
    inside = np.zeros((h, w), dtype=bool)
    for m in masks:
        inside |= m
    stray = changed & ~inside
    stray[:EDGE_PX, :] = stray[-EDGE_PX:, :] = False
    stray[:, :EDGE_PX] = stray[:, -EDGE_PX:] = False
    tiles = stray[:h // TILE * TILE, :w // TILE * TILE].reshape(h // TILE, TILE, w // TILE, TILE).sum(axis=(1, 3))
    worst = np.unravel_index(np.argmax(tiles), tiles.shape) if tiles.size else (0, 0)
    lum = luminance(true.astype(np.float64))
    rows = []
    for i, m in enumerate(masks):
        own = changed & m
        area = int(own.sum())
        ring = grow(m, RING_PX) & ~m
        if area:
            change = float(np.abs(fake - true).max(axis=2)[own].mean())
            lo, hi = sorted((float(lum[own].mean()), float(lum[ring].mean()) if ring.any() else 0.0))
            contrast = (hi + 0.05) / (lo + 0.05)
        else:
            change, contrast = 0.0, 1.0
        rows.append({"index": i, "area_px": area, "change": change, "contrast": contrast})
    return rows, int(stray.sum()), int(tiles.max()) if tiles.size else 0, (worst[0] * TILE, worst[1] * TILE)


def names_of(world, n):
    stages = make_scenes.FOREST_STAGES if world == "forest" else make_scenes.SEA_STAGES
    return [f"{fake['name']} / {true['name']}" for _, fake, true in stages[n - 1]["differences"]]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--spotfake", default=str(ROOT / "build" / "spotfake"))
    parser.add_argument("--stages", type=stage_list,
                        default=[(w, n) for w in ("forest", "sea") for n in range(1, 6)])
    parser.add_argument("--out", help="also write the tables to this Markdown file")
    parser.add_argument("--jobs", type=int, default=3, help="renders at a time")
    args = parser.parse_args()
    scenes = {"forest": make_scenes.play_scene("forest"), "sea": make_scenes.play_scene("sea")}
    failures, report = [], ["# Fairness of the stages", "",
                            f"Made by `tools/fairness/check_fairness.py`: both views rendered at {PHONE[0]}x{PHONE[1]} "
                            f"(an 844x390 CSS px phone at pixel ratio {PIXEL_RATIO}) at the opening view, and at "
                            f"{ORBIT_SCREEN[0]}x{ORBIT_SCREEN[1]} after orbiting; a pixel differs when a channel moves "
                            f"by more than {CHANGED}. Area: the differing pixels of the difference at the opening view, "
                            f"in CSS px² (floor {AREA_FLOOR_CSS_PX2}). Change: the mean colour step of those pixels "
                            "(of 255). Contrast: their luminance against a ring of the true view around the difference "
                            "(1 = the same as its surroundings). Stray: differing pixels outside the five regions "
                            f"(any {TILE}x{TILE} tile may hold {STRAY_PER_TILE}, for edges a pixel apart).", ""]
    with tempfile.TemporaryDirectory() as tmp:
        assets = assets_without_particles(tmp)
        jobs = [(w, n, a) for w, n in args.stages for a in ANGLES]
        with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            shots = list(pool.map(lambda j: render(args.spotfake, assets, j[0], j[1], j[2],
                                                   PHONE if j[2][1] is None else ORBIT_SCREEN, tmp), jobs))
        results = {}
        for (world, n, angle), (image, dump) in zip(jobs, shots):
            screen = PHONE if angle[1] is None else ORBIT_SCREEN
            results[(world, n, angle[0])] = compare(image, dump, scenes[world], world, n, screen)
    for world, n in args.stages:
        rows, _, _, _ = results[(world, n, "opening")]
        names = names_of(world, n)
        title = f"## {world.capitalize()} stage {n}"
        table = [title, "", "| # | Difference (fake / true) | Area (CSS px²) | Change | Contrast |", "|---|---|---|---|---|"]
        for r in rows:
            css = r["area_px"] / PIXEL_RATIO ** 2
            table.append(f"| {r['index'] + 1} | {names[r['index']]} | {css:.0f} | {r['change']:.0f} | {r['contrast']:.2f} |")
            if css < AREA_FLOOR_CSS_PX2:
                failures.append(f"{world} {n}: difference {r['index'] + 1} ({names[r['index']]}) shows {css:.0f} CSS px² "
                                f"at the opening view (at least {AREA_FLOOR_CSS_PX2})")
        strays = []
        for angle, _ in ANGLES:
            _, stray, worst, at = results[(world, n, angle)]
            strays.append(f"{angle} {stray} px (densest tile {worst})")
            if worst > STRAY_PER_TILE:
                failures.append(f"{world} {n}, {angle}: {worst} pixels differ in the {TILE}x{TILE} tile at row {at[0]}, "
                                f"column {at[1]} of the view, outside every difference")
        table += ["", "Stray: " + "; ".join(strays) + ".", ""]
        print("\n".join(table))
        report += table
    # The difficulty curve: each stage's middle difference by area and by contrast.
    curve = ["## The curve within each world", "",
             "The median difference of each stage at the opening view: area in CSS px², then contrast.", "",
             "| World | " + " | ".join(f"Stage {n}" for n in range(1, 6)) + " |", "|---|" + "---|" * 5]
    for world in ("forest", "sea"):
        cells = []
        for n in range(1, 6):
            if (world, n, "opening") not in results:
                cells.append("")
                continue
            rows = results[(world, n, "opening")][0]
            area = sorted(r["area_px"] / PIXEL_RATIO ** 2 for r in rows)[2]
            contrast = sorted(r["contrast"] for r in rows)[2]
            cells.append(f"{area:.0f} / {contrast:.2f}")
        curve.append(f"| {world} | " + " | ".join(cells) + " |")
    print("\n".join(curve))
    report += curve
    if args.out:
        Path(args.out).write_text("\n".join(report) + "\n", encoding="utf-8")
    for f in failures:
        print(f"unfair: {f}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
