#!/usr/bin/env python3
"""Prints every character the game can show: printable ASCII and every character in the
scene files' strings. The web build keeps only these glyphs of the font, which keeps the
download small."""
import json
import sys
from pathlib import Path


def strings(node):
    if isinstance(node, str):
        yield node
    elif isinstance(node, dict):
        for v in node.values():
            yield from strings(v)
    elif isinstance(node, list):
        for v in node:
            yield from strings(v)


def main():
    chars = set(chr(c) for c in range(32, 127))
    for f in sorted(Path(sys.argv[1]).glob("*.json")):
        for s in strings(json.loads(f.read_text(encoding="utf-8"))):
            chars.update(s)
    chars.discard("\n")
    sys.stdout.write("".join(sorted(chars)))


if __name__ == "__main__":
    main()
