#!/usr/bin/env python3
"""Renders the game's images from the SVG sources in tools/images/src/ into Assets/Images/*.png.

    tools/images/make_images.py          write every image
    tools/images/make_images.py --check  fail if a committed image is out of date

Each source is drawn by us; Debian's rsvg-convert (librsvg2-bin) rasterises it at the size in
SIZES, with alpha. The PNG files carry no time stamps, so the same source gives the same bytes.
"""

import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SOURCES = Path(__file__).resolve().parent / "src"
IMAGES_DIR = ROOT / "Assets" / "Images"
BUDGET = 2 * 1024 * 1024  # bytes of Assets/Images, Assets/Sounds and Assets/Fonts together

# name -> pixel size (width, height). Icons are drawn at about the size they show on a
# 1080-pixel-high screen, so they stay sharp without wasting memory.
ICON = (132, 132)
SIZES = {
    "zoom_in": ICON, "zoom_out": ICON, "turn_left": ICON, "turn_right": ICON, "hint": ICON,
    "hide": ICON, "show": ICON, "home": ICON, "reset": ICON,
    "speed_x1": ICON, "speed_x2": ICON, "sound_on": ICON, "sound_off": ICON,
    "music_on": ICON, "music_off": ICON,
    "stage_forest": (192, 192), "stage_sea": (192, 192),
    "world_forest": (500, 300), "world_sea": (500, 300),
    "badge_clear": (192, 64), "badge_all_clear": (512, 72),
    "sun": ICON, "moon": ICON,
    "marker_star": (64, 64), "marker_slot": (64, 64),
    "panel": (768, 352), "clear_banner": (768, 192),
    "ripple": ICON, "glow": (64, 64),
}


def render(name, size):
    tool = shutil.which("rsvg-convert")
    if not tool:
        raise SystemExit("rsvg-convert not found: install Debian's librsvg2-bin (scripts/dev.sh setup)")
    w, h = size
    run = subprocess.run([tool, "--format=png", f"--width={w}", f"--height={h}", str(SOURCES / f"{name}.svg")],
                         capture_output=True, check=False)
    if run.returncode != 0:
        raise SystemExit(f"rsvg-convert failed on {name}.svg: " + run.stderr.decode(errors="replace"))
    return run.stdout


def main(argv):
    check = "--check" in argv
    stale = []
    sources = {p.stem for p in SOURCES.glob("*.svg")}
    unlisted = sorted(sources - SIZES.keys())
    missing = sorted(SIZES.keys() - sources)
    if unlisted or missing:
        print(f"sources and sizes disagree: no size for {unlisted}, no source for {missing}", file=sys.stderr)
        return 1
    for name, size in sorted(SIZES.items()):
        data = render(name, size)
        path = IMAGES_DIR / f"{name}.png"
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(path.name)
        else:
            IMAGES_DIR.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
    if check:
        extra = sorted(p.name for p in IMAGES_DIR.glob("*.png") if p.stem not in SIZES)
        if extra:
            stale += extra
        # The phone download stays small: images, sounds and the font together.
        total = sum(f.stat().st_size for d in ("Images", "Sounds", "Fonts") for f in (ROOT / "Assets" / d).glob("*")
                    if f.is_file())
        if total > BUDGET:
            print(f"images, sounds and font take {total} bytes, over the budget of {BUDGET}", file=sys.stderr)
            return 1
    if stale:
        print("out of date (run tools/images/make_images.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
