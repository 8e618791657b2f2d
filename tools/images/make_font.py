#!/usr/bin/env python3
"""Writes the on-screen font, Assets/Fonts/ui.ttf: a Debian font cut down to what the game shows.

    tools/images/make_font.py          write the font
    tools/images/make_font.py --check  fail if the committed font is out of date

FONT is the one setting: a bold sans whose digits read plainly (a round 0, an open 4, a 1 with
a flag), so the counter reads at a glance. The subset holds printable ASCII, which covers every
text of the scenes (checked here), without hinting; fonttools writes no time stamp, so the same
font gives the same bytes.
"""

import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
FONT = Path("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")  # Debian's fonts-dejavu-core
OUT = ROOT / "Assets" / "Fonts" / "ui.ttf"
CHARACTERS = "U+0020-007E"


def scene_texts():
    """Every Text of every scene file."""
    for path in sorted((ROOT / "Assets" / "Scenes").glob("*.json")):
        if path.name == "scenes.json":
            continue
        stack = [json.loads(path.read_text())]
        while stack:
            node = stack.pop()
            if isinstance(node, dict):
                if node.get("type") == "Text" and isinstance(node.get("text"), str):
                    yield path.name, node["text"]
                stack.extend(node.values())
            elif isinstance(node, list):
                stack.extend(node)


def subset():
    tool = shutil.which("pyftsubset")
    if not tool:
        raise SystemExit("pyftsubset not found: install Debian's fonttools (scripts/dev.sh setup)")
    if not FONT.exists():
        raise SystemExit(f"{FONT} not found: install Debian's fonts-dejavu-core")
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "ui.ttf"
        run = subprocess.run([tool, str(FONT), f"--unicodes={CHARACTERS}", f"--output-file={out}",
                              "--layout-features=kern", "--no-hinting", "--drop-tables+=FFTM"],
                             capture_output=True, check=False)
        if run.returncode != 0:
            raise SystemExit("pyftsubset failed: " + run.stderr.decode(errors="replace"))
        return out.read_bytes()


def main(argv):
    missing = sorted({f"{name}: {ch!r}" for name, t in scene_texts() for ch in t if not " " <= ch <= "~" and ch != "\n"})
    if missing:
        print("texts the font subset lacks: " + ", ".join(missing), file=sys.stderr)
        return 1
    data = subset()
    if "--check" in argv:
        if not OUT.exists() or OUT.read_bytes() != data:
            print("out of date (run tools/images/make_font.py): " + OUT.name, file=sys.stderr)
            return 1
        return 0
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
