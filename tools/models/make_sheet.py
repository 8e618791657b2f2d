#!/usr/bin/env python3
"""Renders the model sheets: every keyword model alone, in colour and in grey, its name under it.

    python3 tools/models/make_sheet.py [--spotfake build/spotfake] [--out docs]

Then the filler props the dioramas are busy with, the same way: OUT/filler-sheet-N.png.

Builds a sheet scene per page in a scratch assets folder (the game's Models/ beside it) and
renders it with `spotfake shot` (the real renderer, offscreen). The keyword models are the
ones the stage tables of tools/scenegen/make_scenes.py give a difference; each cell names the
scene object and the model. Writes OUT/model-sheet-N.png.
"""

import argparse
import json
import math
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(ROOT / "tools" / "scenegen"))

import make_scenes  # noqa: E402

sys.path.insert(0, str(HERE))
from fillers import FILLER_MODELS  # noqa: E402

COLUMNS, ROWS = 6, 4
SIZE = 10.0  # the sheet camera's orthographic size: 540 pixels per SIZE units
PITCH = 25.0  # degrees down, so tops and fronts both show


def keyword_models():
    """(label, model) of every model a difference uses, in stage order, each model once."""
    seen, out = set(), []
    for world, stages in (("forest", make_scenes.FOREST_STAGES), ("sea", make_scenes.SEA_STAGES)):
        for s, stage in enumerate(stages, 1):
            for _, fake, true in stage["differences"]:
                for p in (fake, true):
                    if p.get("model") and p["mesh"] not in seen:
                        seen.add(p["mesh"])
                        out.append((f"{world} {s}: {p['name']}", p["mesh"]))
    return out


def sheet_scene(cells, index):
    p = math.radians(PITCH)
    right = (0.0, 0.0, 1.0)
    up = (-math.sin(p), math.cos(p), 0.0)
    ppu = 540 / SIZE
    cell_w, cell_h = 1920 / COLUMNS, 1080 / ROWS
    objects, labels = [], []
    for k, (label, mesh) in enumerate(cells):
        col, row = k % COLUMNS, k // COLUMNS
        cx, cy = (col + 0.5) * cell_w, 1080 - (row + 0.5) * cell_h + 14  # pixels, origin bottom-left
        b = make_scenes.MODEL_INDEX[mesh]
        extent = max(hi - lo for lo, hi in zip(b["min"], b["max"]))
        scale = min(1.0, (cell_w * 0.42 / ppu) / extent, (cell_h * 0.68 / ppu) / extent)
        centre = [(lo + hi) / 2 * scale for lo, hi in zip(b["min"], b["max"])]
        for half, material in ((-1, "model"), (1, "grey")):
            u = (cx + half * cell_w * 0.24 - 960) / ppu
            v = (cy - 540) / ppu
            pos = [right[i] * u + up[i] * v - centre[i] for i in range(3)]
            objects.append(make_scenes.obj(f"{mesh} {material}", position=pos, rotation=(0, -35, 0), scale=(scale,) * 3,
                                           components=[make_scenes.mesh_renderer(mesh, [material])]))
        labels.append(make_scenes.obj(f"{mesh} label", position=(cx, cy - cell_h * 0.5 + 22), components=[
            make_scenes.rect((0, 0), (cell_w - 8, 40), (0.5, 0.5)),
            {"type": "Text", "text": f"{label}  [{mesh}]", "fontSize": 19, "alignment": "center",
             "color": [0.1, 0.1, 0.12, 1]}]))
    camera = make_scenes.obj("Sheet Camera", tag="MainCamera", position=(40 * math.cos(p), 40 * math.sin(p), 0),
                             rotation=(PITCH, 270, 0), components=[
        {"type": "Camera", "orthographicSize": SIZE, "rect": [0, 0, 1, 1], "backgroundColor": [0.93, 0.93, 0.90, 1],
         "depth": 0, "nearClipPlane": 0.3, "farClipPlane": 1000}])
    light = make_scenes.obj("Sun", rotation=(50, -60, 0), components=[
        {"type": "Light", "color": [1, 0.97, 0.92], "intensity": 0.7, "ambient": [0.62, 0.64, 0.66],
         "groundAmbient": [0.42, 0.40, 0.36]}])
    canvas = make_scenes.obj("Canvas", components=[{"type": "Canvas"}], children=labels)
    return {"name": f"ModelSheet{index}", "objects": [camera, light] + objects + [canvas], "templates": [],
            "materials": {"model": {"color": [1, 1, 1, 1], "emission": [0, 0, 0]},
                          "grey": {"color": [0.78, 0.78, 0.78, 1], "emission": [0, 0, 0], "vertexColors": False}}}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--spotfake", default=str(ROOT / "build" / "spotfake"))
    parser.add_argument("--out", default=str(ROOT / "docs"))
    args = parser.parse_args()
    per_page = COLUMNS * ROWS
    pages = []
    for prefix, cells in (("model-sheet", keyword_models()), ("filler-sheet", [("filler", m) for m in FILLER_MODELS])):
        pages += [(f"{prefix}-{k // per_page + 1}", cells[k:k + per_page]) for k in range(0, len(cells), per_page)]
    with tempfile.TemporaryDirectory() as tmp:
        assets = Path(tmp) / "Assets"
        (assets / "Scenes").mkdir(parents=True)
        (assets / "Models").symlink_to(ROOT / "Assets" / "Models")
        names = []
        for n, (_, page) in enumerate(pages, 1):
            scene = sheet_scene(page, n)
            names.append(scene["name"])
            (assets / "Scenes" / f"{scene['name']}.json").write_text(json.dumps(scene, indent=1), encoding="utf-8")
        (assets / "Scenes" / "scenes.json").write_text(json.dumps({"scenes": names}), encoding="utf-8")
        for (file_name, _), name in zip(pages, names):
            out = Path(args.out) / f"{file_name}.png"
            subprocess.run([args.spotfake, "shot", str(out), "--assets", str(assets), "--scene", name,
                            "--screen", "1920x1080"], check=True, stdout=subprocess.DEVNULL)
            print(f"wrote {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
