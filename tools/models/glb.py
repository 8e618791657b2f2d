"""Flat-shaded triangle lists to glTF 2.0 binary files, byte for byte the same every run.

A file holds one mesh per level of detail, in order: mesh 0 is the full model (named as the
file), mesh i is level i (named NAME.lodI), each one primitive with POSITION, COLOR_0
(unsigned bytes, normalised) and indices. There is no NORMAL: glTF readers then shade each
face flat with its own normal, which is the look, and faces can share their corners. Only mesh 0 hangs in the scene, so an
editor shows the model itself; the game picks a level by the model's size on screen.
The levels share one vertex table (a coarser level keeps corners of the full one, so it
adds few vertices of its own); each has its own indices, in bytes where the table is small.
"""

import json
import struct

from shapes import cross, sub


def shared_vertices(levels):
    """Triangle lists -> (positions, colours, one index list per list), a vertex shared
    wherever position and colour agree, across the lists; degenerate triangles (after
    rounding) are dropped."""
    index = {}
    positions, colours, lists = [], [], []
    for tris in levels:
        indices = []
        for a, b, c, col in tris:
            rgb = tuple(max(0, min(255, round(x * 255))) for x in col[:3])
            corner = []
            for p in (a, b, c):
                key = (tuple(round(x, 5) for x in p), rgb)
                if key not in index:
                    index[key] = len(positions)
                    positions.append(key[0])
                    colours.append(rgb)
                corner.append(index[key])
            if len(set(corner)) == 3 and sum(x * x for x in cross(sub(b, a), sub(c, a))) > 1e-14:
                indices += corner
        lists.append(indices)
    return positions, colours, lists


def _pad(data, byte=b"\0"):
    return data + byte * (-len(data) % 4)


def write_glb(name, levels):
    """levels: triangle lists, the full model first. Returns the file's bytes."""
    buffer = bytearray()
    views, accessors, meshes = [], [], []

    def view(data, target):
        offset = len(buffer)
        buffer.extend(data)
        while len(buffer) % 4:
            buffer.append(0)
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(data), "target": target})
        return len(views) - 1

    positions, colours, lists = shared_vertices(levels)
    count = len(positions)
    pos = b"".join(struct.pack("<3f", *p) for p in positions)
    col = b"".join(struct.pack("<4B", *c, 255) for c in colours)
    lo = [min(p[k] for p in positions) for k in range(3)]
    hi = [max(p[k] for p in positions) for k in range(3)]
    accessors += [
        {"bufferView": view(pos, 34962), "componentType": 5126, "count": count, "type": "VEC3",
         "min": [round(x, 5) for x in lo], "max": [round(x, 5) for x in hi]},
        {"bufferView": view(col, 34962), "componentType": 5121, "normalized": True, "count": count,
         "type": "VEC4"},
    ]
    # The smallest index type that holds the table: bytes, shorts, else 32-bit.
    fmt, kind = ("<B", 5121) if count <= 256 else ("<H", 5123) if count <= 65536 else ("<I", 5125)
    for level, indices in enumerate(lists):
        idx = b"".join(struct.pack(fmt, i) for i in indices)
        accessors.append({"bufferView": view(idx, 34963), "componentType": kind, "count": len(indices),
                          "type": "SCALAR"})
        meshes.append({"name": name if level == 0 else f"{name}.lod{level}", "primitives": [{
            "attributes": {"POSITION": 0, "COLOR_0": 1}, "indices": len(accessors) - 1, "mode": 4}]})

    doc = {
        "asset": {"version": "2.0", "generator": "spotfake tools/models"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": name, "mesh": 0}],
        "meshes": meshes,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(buffer)}],
    }
    text = _pad(json.dumps(doc, sort_keys=True, separators=(",", ":")).encode(), b" ")
    binary = _pad(bytes(buffer))
    total = 12 + 8 + len(text) + 8 + len(binary)
    return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(text), b"JSON") + text
            + struct.pack("<I4s", len(binary), b"BIN\0") + binary)
