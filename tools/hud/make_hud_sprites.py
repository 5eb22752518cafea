#!/usr/bin/env python3
"""Draws the HUD's sprites (content/sprites/hud/*.png) from simple shapes.

Run from the repository root:  python3 tools/hud/make_hud_sprites.py
White sprites are tinted by the Image colour in content; the coin is used as it is.
Only the standard library is used (PNG written with zlib), with 4x4 supersampling for soft edges.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "sprites", "hud")
SS = 4  # samples per pixel along each axis


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) 0..255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(size, shade):
    """shade(u, v) -> (r, g, b, a) floats 0..1 or None; u, v in -1..1, v up."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    u = ((px + (sx + 0.5) / SS) / size) * 2 - 1
                    v = 1 - ((py + (sy + 0.5) / SS) / size) * 2
                    c = shade(u, v)
                    if c is None:
                        continue
                    r, g, b, a = c
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            a = acc[3] / n
            if a > 0:
                r, g, b = (acc[i] / acc[3] for i in range(3))
            else:
                r = g = b = 1.0
            row.append(tuple(max(0, min(255, round(x * 255))) for x in (r, g, b, a)))
        rows.append(row)
    return rows


def in_polygon(u, v, points):
    inside = False
    n = len(points)
    for i in range(n):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % n]
        if (y1 > v) != (y2 > v):
            x = x1 + (v - y1) * (x2 - x1) / (y2 - y1)
            if u < x:
                inside = not inside
    return inside


def star_points(outer, inner, cx=0.0, cy=0.0):
    pts = []
    for i in range(10):
        angle = math.pi / 2 + i * math.pi / 5
        r = outer if i % 2 == 0 else inner
        pts.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    return pts


def rounded_star(u, v):
    # A plump star: the polygon grown by a small radius gives rounded tips.
    pts = star_points(0.86, 0.42, 0, -0.04)
    if in_polygon(u, v, pts):
        return (1, 1, 1, 1)
    return (1, 1, 1, 1) if distance_to_polygon(u, v, pts) < 0.07 else None


def distance_to_polygon(u, v, pts):
    best = 1e9
    n = len(pts)
    for i in range(n):
        x1, y1 = pts[i]
        x2, y2 = pts[(i + 1) % n]
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((u - x1) * dx + (v - y1) * dy) / (dx * dx + dy * dy)))
        best = min(best, math.hypot(u - (x1 + t * dx), v - (y1 + t * dy)))
    return best


def coin(u, v):
    d = math.hypot(u, v)
    if d > 0.96:
        return None
    if d > 0.84:
        return (0.80, 0.52, 0.10, 1)  # rim
    if 0.62 < d < 0.70:
        return (0.88, 0.62, 0.14, 1)  # inner ring
    base = (1.0, 0.80, 0.22, 1)
    # shine in the upper left
    if math.hypot(u + 0.28, v - 0.30) < 0.20:
        return (1.0, 0.95, 0.70, 1)
    return base


def paid(u, v):
    # A disc with the check mark cut out: tinted by the button's own colour, the card shows
    # through the check.
    d = math.hypot(u, v)
    if d > 0.96:
        return None
    check = [(-0.50, 0.02), (-0.14, -0.36), (0.52, 0.34)]
    if distance_to_polyline(u, v, check) < 0.13:
        return None
    if d > 0.84:
        return (0.78, 0.78, 0.78, 1)
    return (1, 1, 1, 1)


def distance_to_polyline(u, v, pts):
    best = 1e9
    for i in range(len(pts) - 1):
        x1, y1 = pts[i]
        x2, y2 = pts[i + 1]
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((u - x1) * dx + (v - y1) * dy) / (dx * dx + dy * dy)))
        best = min(best, math.hypot(u - (x1 + t * dx), v - (y1 + t * dy)))
    return best


def gear(u, v):
    d = math.hypot(u, v)
    angle = math.atan2(v, u)
    teeth = 8
    phase = (angle * teeth / (2 * math.pi)) % 1.0
    outer = 0.92 if 0.25 < phase < 0.75 else 0.70
    if d < 0.28:
        return None
    return (1, 1, 1, 1) if d < outer else None


def close(u, v):
    a = distance_to_polyline(u, v, [(-0.6, -0.6), (0.6, 0.6)])
    b = distance_to_polyline(u, v, [(-0.6, 0.6), (0.6, -0.6)])
    return (1, 1, 1, 1) if min(a, b) < 0.17 else None


def bag(u, v):
    # a shopping bag: a rounded body and a handle
    body = -0.72 < u < 0.72 and -0.86 < v < 0.28
    if body:
        # round the bottom corners
        for cx in (-0.52, 0.52):
            if abs(u) > 0.52 and v < -0.66 and math.hypot(u - cx, v + 0.66) > 0.2:
                return None
        return (1, 1, 1, 1)
    ring = math.hypot(u, (v - 0.28) * 1.1)
    if v > 0.28 and 0.30 < ring < 0.46:
        return (1, 1, 1, 1)
    return None


def restart(u, v):
    # A circular arrow: a ring open at the upper right, its head pointing on round the ring.
    d = math.hypot(u, v)
    angle = math.degrees(math.atan2(v, u)) % 360
    if 0.44 < d < 0.70 and not 20 < angle < 75:
        return (1, 1, 1, 1)
    end = math.radians(20)
    radial = (math.cos(end), math.sin(end))
    tangent = (-math.sin(end), math.cos(end))
    head = [
        (radial[0] * 0.24, radial[1] * 0.24),
        (radial[0] * 0.90, radial[1] * 0.90),
        (radial[0] * 0.57 + tangent[0] * 0.40, radial[1] * 0.57 + tangent[1] * 0.40),
    ]
    return (1, 1, 1, 1) if in_polygon(u, v, head) else None


def lock(u, v):
    # a padlock: a rounded body with a keyhole, and a shackle over it
    body = -0.62 < u < 0.62 and -0.82 < v < 0.12
    if body:
        for cx in (-0.46, 0.46):
            if abs(u) > 0.46 and v < -0.66 and math.hypot(u - cx, v + 0.66) > 0.16:
                return None
        hole = math.hypot(u, v + 0.26) < 0.13 or (abs(u) < 0.06 and -0.6 < v < -0.26)
        return None if hole else (1, 1, 1, 1)
    ring = math.hypot(u, v - 0.12)
    if v > 0.12 and 0.28 < ring < 0.46:
        return (1, 1, 1, 1)
    if 0.1 > v > 0.0 and 0.28 < abs(u) < 0.46:
        return (1, 1, 1, 1)
    return None


def main():
    os.makedirs(OUT, exist_ok=True)
    sprites = {
        "Star.png": (96, rounded_star),
        "Coin.png": (64, coin),
        "Paid.png": (96, paid),
        "Gear.png": (64, gear),
        "Close.png": (48, close),
        "Bag.png": (64, bag),
        "Restart.png": (64, restart),
        "Lock.png": (64, lock),
    }
    for name, (size, shade) in sprites.items():
        write_png(os.path.join(OUT, name), size, size, render(size, shade))
        print("wrote", os.path.normpath(os.path.join(OUT, name)))


if __name__ == "__main__":
    main()
