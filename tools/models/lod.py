"""Levels of detail by meshoptimizer's simplifier (Debian's libmeshoptimizer), via ctypes.

A flat-shaded model shares no vertices between faces, so the simplifier would see every
triangle as an island. It gets a welded copy instead (one vertex per position and colour,
so colour borders stay borders), and the result is unwelded to flat faces again.
"""

import ctypes
import ctypes.util

_lib = None


def _meshopt():
    global _lib
    if _lib is None:
        path = ctypes.util.find_library("meshoptimizer") or "libmeshoptimizer.so"
        try:
            _lib = ctypes.CDLL(path)
        except OSError as e:
            raise SystemExit(f"make_models: meshoptimizer not found ({e}); install libmeshoptimizer-dev")
        _lib.meshopt_simplify.restype = ctypes.c_size_t
        _lib.meshopt_simplify.argtypes = [
            ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint), ctypes.c_size_t,
            ctypes.POINTER(ctypes.c_float), ctypes.c_size_t, ctypes.c_size_t, ctypes.c_size_t,
            ctypes.c_float, ctypes.c_uint, ctypes.POINTER(ctypes.c_float)]
    return _lib


def simplify(tris, ratio, error=0.05):
    """About `ratio` of the triangles, within `error` of the model's size."""
    index, points, colours, indices = {}, [], [], []
    for a, b, c, col in tris:
        for p in (a, b, c):
            key = (tuple(round(x, 5) for x in p), tuple(round(x, 3) for x in col[:3]))
            if key not in index:
                index[key] = len(points)
                points.append(key[0])
                colours.append(col)
            indices.append(index[key])
    lib = _meshopt()
    n = len(indices)
    src = (ctypes.c_uint * n)(*indices)
    dst = (ctypes.c_uint * n)()
    flat = (ctypes.c_float * (3 * len(points)))(*[x for p in points for x in p])
    target = max(3, int(n * ratio) // 3 * 3)
    got = lib.meshopt_simplify(dst, src, n, flat, len(points), 12, target, ctypes.c_float(error), 0, None)
    out = []
    for t in range(0, got, 3):
        i, j, k = dst[t], dst[t + 1], dst[t + 2]
        # A face takes the colour most of its corners have (the first one's on a tie).
        cols = [colours[i], colours[j], colours[k]]
        col = max(cols, key=cols.count)
        out.append((points[i], points[j], points[k], col))
    return out
