"""Parametric parts for low-poly, flat-shaded, vertex-coloured models.

A part is a Shape: a list of triangles, each three points and one colour. Coordinates are
glTF's: right-handed, Y up, metres; a model faces +X (the way the game's cameras look at it)
and the screen's right is -Z. Every generator winds its triangles counter-clockwise seen
from outside (glTF's front faces), so a shape is drawn one-sided.
"""

import math


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(dot(a, a))
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-12 else (0.0, 1.0, 0.0)


def rot_x(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return ((1, 0, 0), (0, c, -s), (0, s, c))


def rot_y(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return ((c, 0, s), (0, 1, 0), (-s, 0, c))


def rot_z(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return ((c, -s, 0), (s, c, 0), (0, 0, 1))


def matmul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))


def apply(m, v):
    return tuple(m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2] for i in range(3))


def det(m):
    return dot(m[0], cross(m[1], m[2]))


class Shape:
    def __init__(self, tris=None):
        self.tris = tris or []  # [(a, b, c, colour)]

    def tri(self, a, b, c, colour, outward=None):
        """Adds a triangle; with `outward`, winds it so its front faces that way."""
        if outward is not None and dot(cross(sub(b, a), sub(c, a)), outward) < 0:
            b, c = c, b
        if dot(cross(sub(b, a), sub(c, a)), cross(sub(b, a), sub(c, a))) < 1e-14:
            return  # degenerate (a closed pole, a zero-width band)
        self.tris.append((a, b, c, colour))

    def quad(self, a, b, c, d, colour, outward=None):
        self.tri(a, b, c, colour, outward)
        self.tri(a, c, d, colour, outward)

    def __add__(self, other):
        return Shape(self.tris + other.tris)

    def transformed(self, m=((1, 0, 0), (0, 1, 0), (0, 0, 1)), t=(0, 0, 0)):
        flip = det(m) < 0  # a mirror turns the winding around
        out = []
        for a, b, c, col in self.tris:
            a, b, c = (add(apply(m, p), t) for p in (a, b, c))
            out.append((a, c, b, col) if flip else (a, b, c, col))
        return Shape(out)

    def moved(self, x=0, y=0, z=0):
        return self.transformed(t=(x, y, z))

    def scaled(self, sx, sy=None, sz=None):
        sy = sx if sy is None else sy
        sz = sx if sz is None else sz
        return self.transformed(((sx, 0, 0), (0, sy, 0), (0, 0, sz)))

    def turned(self, x=0, y=0, z=0):
        """Euler degrees, applied Z, then X, then Y (as in scene files)."""
        return self.transformed(matmul(rot_y(y), matmul(rot_x(x), rot_z(z))))

    def mirrored_z(self):
        return self.transformed(((1, 0, 0), (0, 1, 0), (0, 0, -1)))

    def recoloured(self, colour):
        return Shape([(a, b, c, colour) for a, b, c, _ in self.tris])

    def bounds(self):
        pts = [p for t in self.tris for p in t[:3]]
        return (tuple(min(p[k] for p in pts) for k in range(3)), tuple(max(p[k] for p in pts) for k in range(3)))


def group(*shapes):
    out = Shape()
    for s in shapes:
        out = out + s
    return out


def _colour_at(colours, i):
    return colours[min(i, len(colours) - 1)] if isinstance(colours, list) else colours


def revolve(profile, colours, segments=10, phase=0.0):
    """A surface of revolution about Y: profile [(radius, y)] from one end to the other
    (bottom to top or top to bottom). A radius of 0 closes the end. `colours`: one colour,
    or one per band of the profile."""
    shape = Shape()
    up = 1 if profile[-1][1] >= profile[0][1] else -1  # the way the profile runs
    angles = [2 * math.pi * (k + phase) / segments for k in range(segments + 1)]
    for i in range(len(profile) - 1):
        (r0, y0), (r1, y1) = profile[i], profile[i + 1]
        col = _colour_at(colours, i)
        for k in range(segments):
            a0, a1 = angles[k], angles[k + 1]
            p = [(r0 * math.cos(a0), y0, r0 * math.sin(a0)), (r0 * math.cos(a1), y0, r0 * math.sin(a1)),
                 (r1 * math.cos(a1), y1, r1 * math.sin(a1)), (r1 * math.cos(a0), y1, r1 * math.sin(a0))]
            mid = mul(add(add(p[0], p[1]), add(p[2], p[3])), 0.25)
            # Outward: away from the axis, tilted by the profile's slope.
            radial = norm((mid[0], 0, mid[2]))
            dr, dy = r1 - r0, y1 - y0
            outward = mul(add(mul(radial, dy), (0, -dr, 0)), up) if abs(dy) + abs(dr) > 1e-9 else radial
            shape.quad(*p, col, outward)
    # Open ends with a radius are closed by a flat cap.
    for (r, y), facing, band in ((profile[0], -up, 0), (profile[-1], up, len(profile) - 2)):
        if r > 1e-9:
            c = (0, y, 0)
            col = _colour_at(colours, band)
            for k in range(segments):
                a0, a1 = angles[k], angles[k + 1]
                shape.tri(c, (r * math.cos(a0), y, r * math.sin(a0)), (r * math.cos(a1), y, r * math.sin(a1)), col,
                          (0, facing, 0))
    return shape


def ellipsoid(rx, ry, rz, colour, rings=5, segments=8):
    profile = [(math.sin(math.pi * i / rings), -math.cos(math.pi * i / rings)) for i in range(rings + 1)]
    profile[0] = (0.0, -1.0)
    profile[-1] = (0.0, 1.0)
    return revolve(profile, colour, segments).scaled(rx, ry, rz)


def cylinder(radius, height, colour, segments=8, y0=0.0):
    return revolve([(radius, y0), (radius, y0 + height)], colour, segments)


def cone(radius, height, colour, segments=8, y0=0.0):
    return revolve([(radius, y0), (0.0, y0 + height)], colour, segments)


def _signed_area(poly):
    return 0.5 * sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
                     for i in range(len(poly)))


def triangulate(poly):
    """Ear clipping of a simple polygon [(u, v)]; returns index triples, counter-clockwise."""
    idx = list(range(len(poly)))
    if _signed_area(poly) < 0:
        idx.reverse()
    out = []

    def inside(p, a, b, c):
        def s(p1, p2, p3):
            return (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1])
        d1, d2, d3 = s(p, a, b), s(p, b, c), s(p, c, a)
        return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))

    guard = 0
    while len(idx) > 3 and guard < 10000:
        guard += 1
        for k in range(len(idx)):
            i0, i1, i2 = idx[k - 1], idx[k], idx[(k + 1) % len(idx)]
            a, b, c = poly[i0], poly[i1], poly[i2]
            if (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) <= 1e-12:
                continue  # reflex or flat
            if any(inside(poly[j], a, b, c) for j in idx if j not in (i0, i1, i2)):
                continue
            out.append((i0, i1, i2))
            idx.pop(k)
            break
        else:
            break
    if len(idx) == 3:
        out.append(tuple(idx))
    return out


def extrude(outline, depth, colour, side_colour=None):
    """A flat outline [(z, y)] in the plane the viewer faces, extruded along X by `depth`
    (centred on x = 0): a silhouette with thickness."""
    side_colour = side_colour or colour
    shape = Shape()
    # Outline (z, y) -> points; the viewer at +X sees -Z as right, so u = -z keeps the
    # outline as drawn when given as (screen x, screen y).
    pts = lambda x: [(x, v, -u) for u, v in outline]
    front, back = pts(depth / 2), pts(-depth / 2)
    for i, j, k in triangulate(outline):
        shape.tri(front[i], front[j], front[k], colour, (1, 0, 0))
        shape.tri(back[i], back[j], back[k], colour, (-1, 0, 0))
    ccw = _signed_area(outline) > 0
    n = len(outline)
    for i in range(n):
        j = (i + 1) % n
        (u0, v0), (u1, v1) = outline[i], outline[j]
        du, dv = u1 - u0, v1 - v0
        out2 = (dv, -du) if ccw else (-dv, du)  # outward in (u, v)
        outward = (0, out2[1], -out2[0])
        shape.quad(front[i], front[j], back[j], back[i], side_colour, outward)
    return shape


def bevel_box(sx, sy, sz, colour, bevel=0.0, side_colour=None):
    """A box centred on the origin, its four edges along X chamfered by `bevel`."""
    hz, hy, b = sz / 2, sy / 2, min(bevel, sz / 2, sy / 2)
    if b <= 0:
        outline = [(-hz, -hy), (hz, -hy), (hz, hy), (-hz, hy)]
    else:
        outline = [(-hz + b, -hy), (hz - b, -hy), (hz, -hy + b), (hz, hy - b), (hz - b, hy), (-hz + b, hy),
                   (-hz, hy - b), (-hz, -hy + b)]
    return extrude(outline, sx, colour, side_colour)


def box(sx, sy, sz, colour):
    return bevel_box(sx, sy, sz, colour)


def tube(path, radius, colour, segments=6, caps=True):
    """A tube swept along a polyline path [(x, y, z)]; `radius` a number or one per point;
    `colour` one colour or one per segment of the path."""
    radii = radius if isinstance(radius, list) else [radius] * len(path)
    shape = Shape()
    # Frames by parallel transport, so the tube does not twist.
    tangents = []
    for i in range(len(path)):
        a = path[max(i - 1, 0)]
        b = path[min(i + 1, len(path) - 1)]
        tangents.append(norm(sub(b, a)))
    ref = (0, 1, 0) if abs(tangents[0][1]) < 0.9 else (1, 0, 0)
    n0 = norm(cross(tangents[0], ref))
    frames = []
    n = n0
    for t in tangents:
        n = norm(sub(n, mul(t, dot(n, t))))
        frames.append((n, cross(t, n)))
    rings = []
    for p, (n, b), r in zip(path, frames, radii):
        rings.append([add(p, add(mul(n, r * math.cos(2 * math.pi * k / segments)), mul(b, r * math.sin(2 * math.pi * k / segments))))
                      for k in range(segments)])
    for i in range(len(path) - 1):
        col = _colour_at(colour, i)
        for k in range(segments):
            k1 = (k + 1) % segments
            a, b2, c, d = rings[i][k], rings[i][k1], rings[i + 1][k1], rings[i + 1][k]
            mid = mul(add(add(a, b2), add(c, d)), 0.25)
            spine = mul(add(path[i], path[i + 1]), 0.5)
            shape.quad(a, b2, c, d, col, sub(mid, spine))
    if caps:
        for i, sign in ((0, -1), (len(path) - 1, 1)):
            if radii[i] <= 1e-9:
                continue
            col = _colour_at(colour, 0 if sign < 0 else len(path) - 2)
            for k in range(segments):
                shape.tri(path[i], rings[i][k], rings[i][(k + 1) % segments], col, mul(tangents[i], sign))
    return shape


def arc(cx, cy, radius, a0, a1, steps, z=0.0):
    """Points on an arc in the (z, y) plane the viewer faces: screen x = -z."""
    return [(0.0, cy + radius * math.sin(math.radians(a0 + (a1 - a0) * i / steps)),
             -(cx + radius * math.cos(math.radians(a0 + (a1 - a0) * i / steps))) + z) for i in range(steps + 1)]


def torus(radius, thickness, colour, segments=12, sides=6, colours=None):
    """A ring lying flat (about Y); `colours` alternates around it when given."""
    shape = Shape()

    def at(i, j):
        u, v = 2 * math.pi * i / segments, 2 * math.pi * j / sides
        r = radius + thickness * math.cos(v)
        return (r * math.cos(u), thickness * math.sin(v), r * math.sin(u))

    for i in range(segments):
        col = colours[i % len(colours)] if colours else colour
        # The middle of the ring's centre line along this segment (a chord, as the faces are).
        u0, u1 = 2 * math.pi * i / segments, 2 * math.pi * (i + 1) / segments
        spine = (radius * (math.cos(u0) + math.cos(u1)) / 2, 0, radius * (math.sin(u0) + math.sin(u1)) / 2)
        for j in range(sides):
            quad = [at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)]
            mid = mul(add(add(quad[0], quad[1]), add(quad[2], quad[3])), 0.25)
            shape.quad(*quad, col, sub(mid, spine))
    return shape
