#!/usr/bin/env python3
"""Writes the game's model library: Assets/Models/NAME.glb and Assets/Models/models.json.

    python3 tools/models/make_models.py            # writes the files
    python3 tools/models/make_models.py --check    # fails when a committed file is out of date

Models are built from parametric parts (library.py, shapes.py); each .glb holds the model and
its coarser levels of detail (glb.py), made by meshoptimizer's simplifier (lod.py).
models.json lists every model's bounding box, which the scene generator reads to fit box
colliders and stand models on the ground.
"""

import argparse
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from glb import write_glb  # noqa: E402
import fillers  # noqa: E402,F401  (registers the filler props into MODELS)
from library import MODELS  # noqa: E402
from lod import simplify  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
MODELS_DIR = ROOT / "Assets" / "Models"
LOD_RATIOS = [0.5, 0.25]  # of the full model's triangles, levels 1 and 2


def build(name):
    shape = MODELS[name]()
    full = shape.tris
    levels = [full]
    for ratio in LOD_RATIOS:
        coarser = simplify(full, ratio)
        # A level that would lose the shape (or gain nothing) repeats the one before.
        if len(coarser) < 4 or len(coarser) >= len(levels[-1]):
            coarser = levels[-1]
        levels.append(coarser)
    lo, hi = shape.bounds()
    # The engine's Z runs the other way to glTF's (see engine/render/Model.h).
    lo, hi = (lo[0], lo[1], -hi[2]), (hi[0], hi[1], -lo[2])
    info = {"min": [round(x, 4) for x in lo], "max": [round(x, 4) for x in hi],
            "triangles": [len(level) for level in levels]}
    return write_glb(name, levels), info


def outputs():
    files, index = {}, {}
    for name in sorted(MODELS):
        data, info = build(name)
        files[MODELS_DIR / f"{name}.glb"] = data
        index[name] = info
    files[MODELS_DIR / "models.json"] = (json.dumps(index, indent=1, sort_keys=True) + "\n").encode()
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="check that the committed files are current; write nothing")
    args = parser.parse_args()
    files = outputs()
    if args.check:
        stale = [p.name for p, data in files.items() if not p.exists() or p.read_bytes() != data]
        extra = sorted(p.name for p in MODELS_DIR.glob("*.glb") if p not in files) if MODELS_DIR.exists() else []
        for name in stale:
            print(f"{name}: differs from the model tool's output (run tools/models/make_models.py)", file=sys.stderr)
        for name in extra:
            print(f"{name}: no model of the library makes it (remove it)", file=sys.stderr)
        return 1 if stale or extra else 0
    MODELS_DIR.mkdir(parents=True, exist_ok=True)
    for p in MODELS_DIR.glob("*.glb"):
        if p not in files:
            p.unlink()
    for path, data in files.items():
        path.write_bytes(data)
    total = sum(len(d) for d in files.values())
    print(f"wrote {len(files) - 1} models ({total // 1024} KiB) to {MODELS_DIR.relative_to(ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
