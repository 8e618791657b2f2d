#!/usr/bin/python3
"""Writes the game's text font: the system font cut down to the characters the game shows.

    tools/fonts/make_font.py            # writes Assets/Fonts/text.ttf and its licence
    tools/fonts/make_font.py --check    # fails when the committed font is out of date

The characters are every "text" field of every scene file (Assets/Scenes/*.json) plus
printable ASCII, which covers every label the scripts write (digits and "/5"). A new text
in a scene is covered by running this again. Needs Debian's python3-fonttools (hence
/usr/bin/python3, not whatever python3 comes first on the PATH).
"""

import argparse
import io
import json
import sys
from pathlib import Path

from fontTools import subset

ROOT = Path(__file__).resolve().parents[2]
SCENES_DIR = ROOT / "Assets" / "Scenes"
OUTPUT = ROOT / "Assets" / "Fonts" / "text.ttf"
LICENSE_OUTPUT = ROOT / "Assets" / "Fonts" / "text.ttf.license"

# The one font setting: the system font the game's text is cut from (Debian's
# fonts-ipafont-gothic) and the file with its licence, shipped beside the cut font. Change it
# here and rerun to use another.
SOURCE_FONT = Path("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf")
SOURCE_LICENSE = Path("/usr/share/doc/fonts-ipafont-gothic/copyright")

# The cut font's own name: a derived font may not carry the name of the one it is cut from.
FAMILY = "SpotFake Text"
POSTSCRIPT = "SpotFakeText-Regular"
KEPT_NAMES = {0, 13, 14}  # copyright, licence, licence URL

ALWAYS = "".join(chr(c) for c in range(0x20, 0x7F))  # printable ASCII


def scene_texts(value, out):
    """Every string under a "text" key, anywhere in a scene file."""
    if isinstance(value, dict):
        for key, item in value.items():
            if key == "text" and isinstance(item, str):
                out.add(item)
            else:
                scene_texts(item, out)
    elif isinstance(value, list):
        for item in value:
            scene_texts(item, out)


def characters():
    texts = {ALWAYS}
    for path in sorted(SCENES_DIR.glob("*.json")):
        scene_texts(json.loads(path.read_text(encoding="utf-8")), texts)
    return sorted({c for text in texts for c in text if c.isprintable() or c == " "})


def rename(font):
    table = font["name"]
    table.names = [n for n in table.names if n.nameID in KEPT_NAMES]
    header = f"{FAMILY}: cut to the characters of the game by tools/fonts/make_font.py"
    for name_id, text in ((1, FAMILY), (2, "Regular"), (3, header), (4, FAMILY), (6, POSTSCRIPT)):
        table.setName(text, name_id, 3, 1, 0x409)  # Windows, Unicode BMP, English


def subset_font(chars):
    options = subset.Options()
    options.layout_features = ["kern"]  # the renderer kerns; no other layout is used
    options.hinting = False  # glyphs are rasterised unhinted
    options.name_IDs = ["*"]
    options.notdef_outline = True
    font = subset.load_font(str(SOURCE_FONT), options)
    font.recalcTimestamp = False  # the same input gives the same bytes
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in chars])
    subsetter.subset(font)
    rename(font)
    out = io.BytesIO()
    subset.save_font(font, out, options)
    return out.getvalue()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="fail if the committed font is out of date")
    args = parser.parse_args()
    if not SOURCE_FONT.exists():
        print(f"make_font: no source font {SOURCE_FONT} (install fonts-ipafont-gothic)", file=sys.stderr)
        return 1
    chars = characters()
    outputs = {OUTPUT: subset_font(chars), LICENSE_OUTPUT: SOURCE_LICENSE.read_bytes()}
    if args.check:
        stale = [path for path, data in outputs.items() if not path.exists() or path.read_bytes() != data]
        for path in stale:
            print(f"make_font: {path.relative_to(ROOT)} is out of date: run tools/fonts/make_font.py",
                  file=sys.stderr)
        if stale:
            return 1
        print(f"make_font: {OUTPUT.relative_to(ROOT)} is current ({len(chars)} characters)")
        return 0
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    for path, data in outputs.items():
        path.write_bytes(data)
    data = outputs[OUTPUT]
    print(f"make_font: wrote {OUTPUT.relative_to(ROOT)}: {len(chars)} characters, {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
