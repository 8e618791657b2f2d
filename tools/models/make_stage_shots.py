#!/usr/bin/env python3
"""Renders every stage of both worlds mid-play with one difference found, for docs/.

    python3 tools/models/make_stage_shots.py [--spotfake build/spotfake] [--out docs]

Each shot plays the intro, taps one difference in the fake view (a different one per stage)
and renders with `spotfake shot`: OUT/forest-stageN.png and OUT/sea-stageN.png.
"""

import argparse
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "scenegen"))

import make_scenes  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--spotfake", default=str(ROOT / "build" / "spotfake"))
    parser.add_argument("--out", default=str(ROOT / "docs"))
    args = parser.parse_args()
    for world, stages in (("forest", make_scenes.FOREST_STAGES), ("sea", make_scenes.SEA_STAGES)):
        for n, stage in enumerate(stages, 1):
            _, fake, _ = stage["differences"][(n - 1) % 5]
            with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as script:
                script.write(f"wait 4.5\ntap-object {fake['name']}\nwait 1.2\n")
            out = Path(args.out) / f"{world}-stage{n}.png"
            subprocess.run([args.spotfake, "shot", str(out), "--stage", f"{world}:{n}", "--script", script.name,
                            "--screen", "1920x1080"], check=True, stdout=subprocess.DEVNULL)
            Path(script.name).unlink()
            print(f"wrote {out} ({fake['name']} found)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
