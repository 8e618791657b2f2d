#!/usr/bin/env python3
"""Draws the home-screen icon: two framed views side by side, the right one with a
highlighted find. Writes icon-SIZE.png for each size into the folder given (standard
library only; the same bytes every run)."""
import struct
import sys
import zlib
from pathlib import Path

BACK = (29, 59, 42)
FRAME = (240, 236, 222)
VIEW = (74, 128, 88)
FIND = (255, 214, 64)


def pixel(x, y):
    if not (0.12 < y < 0.88):
        return BACK
    for left in (0.08, 0.54):
        if left < x < left + 0.38:
            inner = left + 0.03 < x < left + 0.35 and 0.15 < y < 0.85
            if not inner:
                return FRAME
            cx, cy = left + 0.19, 0.5
            if left > 0.5 and (x - cx) ** 2 + (y - cy) ** 2 < 0.09 ** 2:
                return FIND
            return VIEW
    return BACK


def png(size):
    rows = b"".join(
        b"\0" + bytes(c for x in range(size) for c in pixel((x + 0.5) / size, (y + 0.5) / size))
        for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    head = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    for size in (192, 512):
        (out / f"icon-{size}.png").write_bytes(png(size))


if __name__ == "__main__":
    main()
