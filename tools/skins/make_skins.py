#!/usr/bin/env python3
"""Writes the sixteen animal skins the shop sells: four barnyard animals (Wubbo the pig, Kestrum
the cow, Zarela the sheep, Nuvi the chick), each in four looks (Tradicional, Break, Zumbi,
Ninja). For every skin: its low-poly mesh, its body and paint materials, its trail and back
puffs, its wall-shock and win sounds, its SOPlayer asset (skins 3 to 18), and its card pictures
(bought and locked). Skins 0 to 2 (the pink, spotted and golden pig) get card pictures too.

Run from the repository root:  python3 tools/skins/make_skins.py
Only the standard library is used; the PNG writer and the shape renderer are those of
tools/hud/make_hud_sprites.py.
"""
import colorsys
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "hud"))
import make_hud_sprites as sprites  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")

ANIMALS = ["Wubbo", "Kestrum", "Zarela", "Nuvi"]
KINDS = {"Wubbo": "pig", "Kestrum": "cow", "Zarela": "sheep", "Nuvi": "chick"}
LOOKS = ["Tradicional", "Break", "Zumbi", "Ninja"]
FIRST_SKIN = 3  # skins 0 to 2 are the pigs that were there first


def skin_number(animal, look):
    return FIRST_SKIN + ANIMALS.index(animal) * 4 + LOOKS.index(look)


# --- colours -------------------------------------------------------------------------------

def hex_to_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


def rgb_to_hex(c):
    return "#" + "".join("%02x" % max(0, min(255, round(v * 255))) for v in c)


def mix(a, b, t):
    a, b = hex_to_rgb(a), hex_to_rgb(b)
    return rgb_to_hex(tuple(x + (y - x) * t for x, y in zip(a, b)))


def zombie(h):
    """Greyed and pushed towards a sickly green."""
    r, g, b = hex_to_rgb(h)
    grey = (r + g + b) / 3
    return rgb_to_hex((grey * 0.75 + 0.05, grey * 0.85 + 0.12, grey * 0.65 + 0.04))


def shade(h, factor):
    r, g, b = hex_to_rgb(h)
    return rgb_to_hex((r * factor, g * factor, b * factor))


# Natural colours of each animal: main body, second body colour, detail, dark (hooves, eyes).
PALETTES = {
    "pig": {"body": "#ffb3c6", "second": "#ff94b0", "detail": "#a34462", "dark": "#8c4a5c"},
    "cow": {"body": "#f7f4ee", "second": "#2b2522", "detail": "#f2a7a0", "dark": "#3a2c24"},
    "sheep": {"body": "#f4f1e8", "second": "#4a4048", "detail": "#d9cfc4", "dark": "#2e2a2c"},
    "chick": {"body": "#ffd93b", "second": "#ffc21a", "detail": "#ff8a1f", "dark": "#c75d12"},
}


def palette(kind, look):
    p = dict(PALETTES[kind])
    if look == "Zumbi":
        p = {k: zombie(v) if k != "dark" else "#3b4a33" for k, v in p.items()}
        p["eye"] = "#d8261c"
    elif look == "Ninja":
        p = {k: shade(v, 0.55) for k, v in p.items()}
        p["eye"] = "#ffffff"
    else:
        p["eye"] = "#2e2228"
    return p


# Each look's own accent: the colour of its trail, puffs, paint and picture background.
ACCENTS = {
    "Tradicional": {"accent": "#d8312a", "back": "#bfe3a4", "trail": "#e05a3a"},
    "Break": {"accent": "#2f6fe0", "back": "#b9c9ff", "trail": "#7b3ff2"},
    "Zumbi": {"accent": "#6fa83a", "back": "#b7c4a0", "trail": "#5d8f2e"},
    "Ninja": {"accent": "#1d1d24", "back": "#c9c3d6", "trail": "#2a2533"},
}


# --- meshes --------------------------------------------------------------------------------

def part(primitive, offset, color, **params):
    p = {"primitive": primitive}
    p.update(params)
    p["offset"] = [round(v, 3) for v in offset]
    p["color"] = color
    return p


def legs(x, z_front, z_back, height, radius, color, hoof):
    out = []
    for sx in (-x, x):
        for z in (z_front, z_back):
            out.append(part("cylinder", (sx, height / 2 + 0.01, z), color, radius=radius, height=height, segments=10))
            out.append(part("cylinder", (sx, 0.02, z), hoof, radius=radius * 1.05, height=0.04, segments=10))
    return out


def eyes(x, y, z, radius, color):
    out = []
    for sx in (-x, x):
        out.append(part("sphere", (sx, y, z), color, radius=radius, segments=10))
        if color != "#ffffff":
            out.append(part("sphere", (sx + 0.013, y + 0.018, z + radius * 0.7), "#ffffff", radius=radius * 0.35,
                            segments=6))
    return out


# Where each animal's head sits: centre, top and front, for the looks' accessories.
HEADS = {
    "pig": {"centre": (0, 0.47, 0.34), "top": 0.68, "front": 0.53, "width": 0.48, "neck": (0, 0.4, 0.16)},
    "cow": {"centre": (0, 0.6, 0.42), "top": 0.8, "front": 0.62, "width": 0.44, "neck": (0, 0.5, 0.22)},
    "sheep": {"centre": (0, 0.55, 0.52), "top": 0.74, "front": 0.68, "width": 0.34, "neck": (0, 0.46, 0.3)},
    "chick": {"centre": (0, 0.62, 0.12), "top": 0.86, "front": 0.34, "width": 0.4, "neck": (0, 0.46, 0.06)},
}


def body_pig(p):
    parts = [
        part("roundedBox", (0, 0.37, -0.04), p["body"], size=[0.6, 0.46, 0.7], radius=0.22, segments=4),
        part("roundedBox", (0, 0.47, 0.34), mix(p["body"], "#ffffff", 0.1), size=[0.48, 0.42, 0.38], radius=0.19,
             segments=4),
        dict(part("cylinder", (0, 0.42, 0.56), p["second"], radius=0.1, height=0.1, segments=20), rotation=[90, 0, 0]),
        part("sphere", (-0.035, 0.425, 0.61), p["detail"], radius=0.024, segments=8),
        part("sphere", (0.035, 0.425, 0.61), p["detail"], radius=0.024, segments=8),
    ]
    parts += eyes(0.11, 0.55, 0.5, 0.046, p["eye"])
    for sx, tilt in ((-0.16, 28), (0.16, -28)):
        parts.append(dict(part("cone", (sx, 0.71, 0.3), p["second"], radius=0.085, height=0.15, segments=12),
                          rotation=[25, 0, tilt], scale=[1, 1, 0.55]))
    parts += legs(0.16, 0.17, -0.22, 0.16, 0.065, p["body"], p["dark"])
    parts.append(part("sphere", (0, 0.5, -0.42), p["second"], radius=0.04, segments=8))
    return parts


def body_cow(p):
    parts = [
        part("roundedBox", (0, 0.46, -0.06), p["body"], size=[0.62, 0.46, 0.84], radius=0.16, segments=3),
        part("roundedBox", (0, 0.6, 0.42), p["body"], size=[0.4, 0.38, 0.36], radius=0.13, segments=3),
        part("roundedBox", (0, 0.52, 0.62), p["detail"], size=[0.36, 0.2, 0.14], radius=0.07, segments=3),
        part("sphere", (-0.07, 0.53, 0.69), p["dark"], radius=0.025, segments=8),
        part("sphere", (0.07, 0.53, 0.69), p["dark"], radius=0.025, segments=8),
    ]
    # The patches lie flat on the back and flanks, where the camera above sees them.
    for x, z, sx, sz in ((-0.14, -0.2, 0.16, 0.2), (0.12, 0.12, 0.13, 0.15), (0.06, -0.36, 0.1, 0.09)):
        parts.append(dict(part("sphere", (x, 0.69, z), p["second"], radius=1, segments=12), scale=[sx, 0.03, sz]))
    parts.append(dict(part("sphere", (0.31, 0.46, -0.12), p["second"], radius=1, segments=12), scale=[0.03, 0.12, 0.16]))
    parts.append(dict(part("sphere", (-0.08, 0.78, 0.44), p["second"], radius=1, segments=12), scale=[0.1, 0.03, 0.1]))
    parts += eyes(0.12, 0.67, 0.58, 0.04, p["eye"])
    for sx, tilt in ((-0.2, 70), (0.2, -70)):
        parts.append(dict(part("cone", (sx, 0.81, 0.4), "#efe2c0", radius=0.04, height=0.14, segments=10),
                          rotation=[0, 0, tilt]))
    for sx in (-0.25, 0.25):
        parts.append(dict(part("sphere", (sx, 0.68, 0.36), p["body"], radius=1, segments=10), scale=[0.09, 0.04, 0.06]))
    parts += legs(0.2, 0.22, -0.32, 0.26, 0.07, p["body"], p["dark"])
    parts.append(dict(part("cylinder", (0, 0.52, -0.52), p["second"], radius=0.02, height=0.22, segments=6),
                      rotation=[30, 0, 0]))
    return parts


def body_sheep(p):
    wool = p["body"]
    parts = [part("roundedBox", (0, 0.44, -0.04), wool, size=[0.6, 0.42, 0.72], radius=0.2, segments=3)]
    for x in (-0.2, 0, 0.2):
        for z in (-0.28, 0, 0.26):
            parts.append(part("sphere", (x, 0.62 + 0.03 * ((x == 0) + (z == 0)), z), wool, radius=0.17, segments=8))
    parts += [
        part("roundedBox", (0, 0.55, 0.52), p["second"], size=[0.28, 0.3, 0.3], radius=0.12, segments=3),
        part("sphere", (0, 0.72, 0.46), wool, radius=0.12, segments=8),
        part("sphere", (-0.04, 0.5, 0.68), p["dark"], radius=0.02, segments=6),
        part("sphere", (0.04, 0.5, 0.68), p["dark"], radius=0.02, segments=6),
    ]
    parts += eyes(0.08, 0.6, 0.65, 0.036, p["eye"])
    for sx, tilt in ((-0.2, 60), (0.2, -60)):
        parts.append(dict(part("sphere", (sx, 0.6, 0.5), p["second"], radius=1, segments=10), scale=[0.1, 0.035, 0.06],
                          rotation=[0, 0, tilt / 4]))
    parts += legs(0.16, 0.18, -0.24, 0.24, 0.05, p["second"], p["dark"])
    return parts


def body_chick(p):
    parts = [
        part("sphere", (0, 0.36, -0.06), p["body"], radius=0.3, segments=16),
        part("sphere", (0, 0.62, 0.12), mix(p["body"], "#ffffff", 0.1), radius=0.22, segments=14),
        dict(part("cone", (0, 0.6, 0.38), p["detail"], radius=0.07, height=0.14, segments=10), rotation=[90, 0, 0]),
    ]
    parts += eyes(0.1, 0.68, 0.3, 0.038, p["eye"])
    for sx, tilt in ((-0.3, 20), (0.3, -20)):
        parts.append(dict(part("sphere", (sx, 0.38, -0.06), p["second"], radius=1, segments=10),
                          scale=[0.06, 0.14, 0.2], rotation=[0, 0, tilt]))
    for x, y, z in ((0, 0.86, 0.1), (0.04, 0.84, 0.04), (-0.04, 0.84, 0.04)):
        parts.append(part("sphere", (x, y, z), p["second"], radius=0.05, segments=8))
    for sx in (-0.1, 0.1):
        parts.append(part("cylinder", (sx, 0.05, 0), p["detail"], radius=0.025, height=0.1, segments=8))
        parts.append(dict(part("cone", (sx, 0.02, 0.05), p["detail"], radius=0.06, height=0.1, segments=6),
                          rotation=[90, 0, 0], scale=[1, 1, 0.3]))
    parts.append(dict(part("cone", (0, 0.44, -0.38), p["second"], radius=0.08, height=0.14, segments=8),
                      rotation=[-110, 0, 0]))
    return parts


BODIES = {"pig": body_pig, "cow": body_cow, "sheep": body_sheep, "chick": body_chick}


def look_parts(kind, look, p):
    h = HEADS[kind]
    cx, cy, cz = h["centre"]
    top, front, width = h["top"], h["front"], h["width"]
    nx, ny, nz = h["neck"]
    a = ACCENTS[look]["accent"]
    out = []
    if look == "Tradicional":
        # A red farm bandana round the neck with its knot on top.
        out.append(part("cylinder", (nx, ny, nz), a, radius=width * 0.62, height=0.07, segments=20))
        out.append(dict(part("cone", (nx, ny - 0.02, nz + width * 0.55), a, radius=0.09, height=0.14, segments=3),
                        rotation=[180, 0, 0]))
        out.append(part("sphere", (nx, ny + 0.05, nz - width * 0.55), shade(a, 0.8), radius=0.05, segments=8))
    elif look == "Break":
        # A cap worn backwards, a gold chain and white sneakers.
        out.append(part("cylinder", (cx, top + 0.03, cz), a, radius=width * 0.45, height=0.09, segments=18))
        out.append(part("sphere", (cx, top + 0.06, cz), a, radius=width * 0.4, segments=12))
        out.append(part("box", (cx, top + 0.01, cz - width * 0.55), shade(a, 0.7), size=[width * 0.6, 0.025, 0.2]))
        out.append(part("sphere", (cx, top + 0.15, cz), "#ffd94a", radius=0.035, segments=8))
        out.append(part("cylinder", (nx, ny, nz), "#ffcf33", radius=width * 0.58, height=0.035, segments=20))
        out.append(part("box", (nx, ny - 0.06, nz + width * 0.56), "#ffcf33", size=[0.1, 0.1, 0.03]))
    elif look == "Zumbi":
        # Stitches over the back, a bandage round the head, one ear torn off and a dangling eye.
        for i in range(4):
            z = -0.3 + i * 0.16
            out.append(part("box", (0, 0.01 + (0.69 if kind != "sheep" else 0.8), z), "#2c3324", size=[0.2, 0.03, 0.025]))
        out.append(part("box", (0, (0.69 if kind != "sheep" else 0.8) + 0.02, -0.06), "#2c3324",
                        size=[0.025, 0.03, 0.55]))
        out.append(part("cylinder", (cx, top - 0.05, cz), "#efe8d6", radius=width * 0.53, height=0.06, segments=18))
        out.append(dict(part("box", (cx + width * 0.25, top - 0.02, cz + 0.05), "#d9cfb8", size=[0.05, 0.04, width]),
                        rotation=[0, 35, 0]))
        out.append(part("sphere", (cx - 0.02, cy + 0.02, front + 0.04), "#ffffff", radius=0.05, segments=8))
        out.append(part("sphere", (cx - 0.02, cy + 0.02, front + 0.08), "#d8261c", radius=0.022, segments=6))
    elif look == "Ninja":
        # A black mask across the eyes and a red headband whose tails fly behind.
        out.append(part("roundedBox", (cx, cy + 0.08, cz), "#141418", size=[width * 1.05, 0.1, width * 0.95],
                        radius=0.04, segments=2))
        red = "#e0262b"
        out.append(part("cylinder", (cx, top - 0.02, cz), red, radius=width * 0.52, height=0.05, segments=18))
        for sx, yaw in ((-0.06, -18), (0.06, 18)):
            out.append(dict(part("box", (cx + sx, top - 0.04, cz - width * 0.5 - 0.13), red, size=[0.05, 0.02, 0.26]),
                            rotation=[10, yaw, 0]))
        out.append(dict(part("box", (0.0, 0.42, -0.05), "#141418", size=[0.05, 0.02, 0.6]), rotation=[0, 40, 0]))
    return out


def mesh(kind, look):
    p = palette(kind, look)
    return {"type": "Mesh", "parts": BODIES[kind](p) + look_parts(kind, look, p)}


# --- sounds --------------------------------------------------------------------------------

# Each animal's voice for the win: the wave, the pitch and how it moves.
VOICES = {
    "pig": {"wave": "saw", "frequency": 420, "frequencyEnd": 760, "duration": 0.3, "vibratoRate": 18,
            "vibratoDepth": 0.8, "lowpass": 2400},
    "cow": {"wave": "saw", "frequency": 150, "frequencyEnd": 110, "duration": 0.7, "vibratoRate": 5,
            "vibratoDepth": 0.4, "lowpass": 900, "lowpassEnd": 500},
    "sheep": {"wave": "square", "duty": 0.35, "frequency": 330, "frequencyEnd": 300, "duration": 0.55,
              "vibratoRate": 11, "vibratoDepth": 1.6, "lowpass": 1800},
    "chick": {"wave": "sine", "frequency": 2200, "frequencyEnd": 3100, "duration": 0.09, "vibratoRate": 0,
              "vibratoDepth": 0},
}
# The look's colour on a sound: a pitch factor and an extra layer.
LOOK_PITCH = {"Tradicional": 1.0, "Break": 1.12, "Zumbi": 0.72, "Ninja": 1.25}


def win_sound(kind, look):
    v = dict(VOICES[kind])
    f = LOOK_PITCH[look]
    v["frequency"] = round(v["frequency"] * f, 1)
    v["frequencyEnd"] = round(v["frequencyEnd"] * f, 1)
    if look == "Zumbi":
        v["vibratoRate"], v["vibratoDepth"] = 4, 2.5
        v["duration"] = round(v["duration"] * 1.4, 3)
    v["envelope"] = {"attack": 0.01, "decay": 0.1, "sustain": 0.7, "release": 0.12}
    layers = [v]
    if kind == "chick":  # a chick cheeps three times
        for i in (1, 2):
            c = dict(v)
            c["start"] = round(0.13 * i, 3)
            c["frequency"] = round(v["frequency"] * (1 + 0.08 * i), 1)
            layers.append(c)
    end = max(l.get("start", 0) + l["duration"] for l in layers)
    if look == "Break":
        layers.append({"wave": "noise", "start": round(end, 3), "duration": 0.12, "volume": 0.5, "lowpass": 3000,
                       "lowpassEnd": 600, "envelope": {"attack": 0.002, "release": 0.08}})
        layers.append({"wave": "square", "duty": 0.5, "tempo": 480, "gate": 0.6, "volume": 0.45,
                       "start": round(end + 0.05, 3), "notes": "C5 E5 G5 C6", "envelope": {"attack": 0.002, "release": 0.03}})
    elif look == "Ninja":
        layers.insert(0, {"wave": "noise", "duration": 0.16, "volume": 0.55, "lowpass": 6000, "lowpassEnd": 1500,
                          "envelope": {"attack": 0.03, "release": 0.1}})
        for l in layers[1:]:
            l["start"] = round(l.get("start", 0) + 0.12, 3)
    elif look == "Zumbi":
        layers.append({"wave": "sine", "frequency": 70, "frequencyEnd": 55, "duration": round(end, 3), "volume": 0.5,
                       "envelope": {"attack": 0.05, "release": 0.2}})
    elif look == "Tradicional":
        layers.append({"wave": "triangle", "tempo": 360, "gate": 0.8, "volume": 0.4, "start": round(end, 3),
                       "notes": "G5 C6", "envelope": {"attack": 0.003, "release": 0.05}})
    return {"type": "SynthClip", "volume": 0.5, "layers": layers}


# The wall shock: a body thud, heavier for the cow, lighter for the chick, with the look's tick.
THUDS = {"pig": (140, 45), "cow": (95, 35), "sheep": (170, 70), "chick": (320, 140)}


def shock_sound(kind, look):
    start, end = THUDS[kind]
    f = LOOK_PITCH[look]
    layers = [{"wave": "sine", "frequency": round(start * f, 1), "frequencyEnd": round(end * f, 1), "duration": 0.2,
               "envelope": {"attack": 0.003, "decay": 0.08, "sustain": 0.3, "release": 0.1}},
              {"wave": "noise", "lowpass": 600 if kind != "sheep" else 350, "lowpassEnd": 120, "volume": 0.5,
               "duration": 0.08, "envelope": {"attack": 0.001, "release": 0.06}}]
    if look == "Break":
        layers.append({"wave": "square", "duty": 0.25, "frequency": 880, "duration": 0.04, "volume": 0.3,
                       "envelope": {"attack": 0.001, "release": 0.02}})
    elif look == "Zumbi":
        layers.append({"wave": "saw", "frequency": 90, "frequencyEnd": 60, "duration": 0.25, "volume": 0.35,
                       "lowpass": 500, "vibratoRate": 6, "vibratoDepth": 2, "envelope": {"attack": 0.02, "release": 0.1}})
    elif look == "Ninja":
        layers.append({"wave": "noise", "lowpass": 8000, "lowpassEnd": 3000, "duration": 0.06, "volume": 0.3,
                       "start": 0.0, "envelope": {"attack": 0.001, "release": 0.04}})
    if kind == "sheep":
        layers[0]["volume"] = 0.7  # the wool softens it
    return {"type": "SynthClip", "volume": 0.8, "layers": layers}


# --- effects and materials -----------------------------------------------------------------

def rgba(h, a):
    r, g, b = hex_to_rgb(h)
    return [round(r, 3), round(g, 3), round(b, 3), a]


def trail(name, look):
    c = ACCENTS[look]["trail"]
    widths = {"Tradicional": (0.5, 0.1), "Break": (0.6, 0.05), "Zumbi": (0.45, 0.2), "Ninja": (0.35, 0.02)}[look]
    return {"type": "ObjectTemplate", "object": {
        "name": name + " Trail", "position": [0, 0.02, 0],
        "components": [{"type": "TrailRenderer", "fields": {
            "time": 0.45 if look == "Ninja" else 0.35, "startWidth": widths[0], "endWidth": widths[1],
            "startColor": rgba(c, 0.7), "endColor": rgba(c, 0)}}]}}


def puffs(name, look, random_start):
    c = {"Tradicional": "#f4e3a1", "Break": "#ffe14d", "Zumbi": "#8fbf4a", "Ninja": "#3c3848"}[look]
    return {"type": "ObjectTemplate", "object": {
        "name": name + " Puffs", "position": [0, 0.4, -0.2],
        "components": [{"type": "ParticleSystem", "fields": {
            "looping": True, "playOnAwake": True, "rate": 6 if look != "Tradicional" else 3, "lifetime": 0.9,
            "speed": 0.35, "startSize": 0.08, "endSize": 0.02, "startColor": c, "endColor": rgba(c, 0),
            "gravity": -0.25 if look != "Zumbi" else 0.1, "spread": 0.9, "randomStart": random_start}}]}}


def body_material(look):
    smooth = {"Tradicional": 0.35, "Break": 0.6, "Zumbi": 0.05, "Ninja": 0.15}[look]
    return {"type": "Material", "fields": {"color": "#ffffff", "smoothness": smooth}}


def paint_material(kind, look):
    base = palette(kind, look)["body"] if look != "Ninja" else ACCENTS["Ninja"]["accent"]
    color = mix(base, ACCENTS[look]["accent"], 0.35)
    return {"type": "Material", "fields": {"color": color, "smoothness": 0.45}}


# --- card pictures -------------------------------------------------------------------------

PICTURE = 192


def circle(u, v, x, y, r):
    return math.hypot(u - x, v - y) - r


def ellipse(u, v, x, y, rx, ry):
    return (math.hypot((u - x) / rx, (v - y) / ry) - 1) * min(rx, ry)


def box(u, v, x, y, hx, hy, r=0.0):
    dx, dy = abs(u - x) - hx + r, abs(v - y) - hy + r
    return math.hypot(max(dx, 0), max(dy, 0)) + min(max(dx, dy), 0) - r


def cross(u, v, x, y, half, thickness):
    """An X of two strokes, `half` long on each side of its centre."""
    du, dv = u - x, v - y
    arms = min(abs(du - dv), abs(du + dv)) / math.sqrt(2) - thickness
    return max(arms, max(abs(du), abs(dv)) - half)


def triangle(u, v, a, b, c):
    """Signed distance (roughly) to a triangle, whichever way round its corners are given."""
    turn = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    sign = 1 if turn > 0 else -1

    def inside(p, q):
        ex, ey = q[0] - p[0], q[1] - p[1]
        return sign * (ex * (v - p[1]) - ey * (u - p[0])) / math.hypot(ex, ey)

    return -min(inside(a, b), inside(b, c), inside(c, a))


def portrait_shapes(kind, look, p):
    """A front view of the head as (distance function, colour) layers, back to front."""
    acc = ACCENTS[look]
    layers = []
    add = layers.append
    if kind == "pig":
        add((lambda u, v: min(triangle(u, v, (-0.62, 0.25), (-0.3, 0.55), (-0.62, 0.78)),
                              triangle(u, v, (0.62, 0.25), (0.3, 0.55), (0.62, 0.78))), p["second"]))
        add((lambda u, v: ellipse(u, v, 0, 0.02, 0.62, 0.56), p["body"]))
        add((lambda u, v: ellipse(u, v, 0, -0.2, 0.26, 0.17), p["second"]))
        add((lambda u, v: min(ellipse(u, v, -0.09, -0.2, 0.045, 0.07), ellipse(u, v, 0.09, -0.2, 0.045, 0.07)),
             p["detail"]))
        eye_y, eye_x = 0.14, 0.24
    elif kind == "cow":
        add((lambda u, v: min(ellipse(u, v, -0.68, 0.3, 0.2, 0.09), ellipse(u, v, 0.68, 0.3, 0.2, 0.09)), p["body"]))
        add((lambda u, v: min(triangle(u, v, (-0.42, 0.5), (-0.3, 0.6), (-0.55, 0.85)),
                              triangle(u, v, (0.42, 0.5), (0.3, 0.6), (0.55, 0.85))), "#efe2c0"))
        add((lambda u, v: box(u, v, 0, 0.08, 0.5, 0.55, 0.3), p["body"]))
        add((lambda u, v: max(ellipse(u, v, -0.3, 0.35, 0.28, 0.22), box(u, v, 0, 0.08, 0.5, 0.55, 0.3)), p["second"]))
        add((lambda u, v: ellipse(u, v, 0, -0.33, 0.44, 0.24), p["detail"]))
        add((lambda u, v: min(ellipse(u, v, -0.14, -0.33, 0.05, 0.07), ellipse(u, v, 0.14, -0.33, 0.05, 0.07)),
             p["dark"]))
        eye_y, eye_x = 0.12, 0.22
    elif kind == "sheep":
        puffs_at = [(math.cos(a) * 0.58, 0.08 + math.sin(a) * 0.56) for a in [i * math.pi / 5 for i in range(10)]]
        add((lambda u, v: min(circle(u, v, x, y, 0.24) for x, y in puffs_at), p["body"]))
        add((lambda u, v: min(ellipse(u, v, -0.55, 0.1, 0.18, 0.08), ellipse(u, v, 0.55, 0.1, 0.18, 0.08)),
             p["second"]))
        add((lambda u, v: ellipse(u, v, 0, -0.05, 0.36, 0.5), p["second"]))
        add((lambda u, v: min(circle(u, v, x, 0.5, 0.14) for x in (-0.18, 0, 0.18)), p["body"]))
        add((lambda u, v: min(ellipse(u, v, -0.07, -0.36, 0.04, 0.03), ellipse(u, v, 0.07, -0.36, 0.04, 0.03)),
             p["dark"]))
        eye_y, eye_x = 0.06, 0.16
    else:  # chick
        add((lambda u, v: min(circle(u, v, -0.08, 0.72, 0.1), circle(u, v, 0.06, 0.76, 0.1)), p["second"]))
        add((lambda u, v: circle(u, v, 0, 0.02, 0.62), p["body"]))
        add((lambda u, v: min(ellipse(u, v, -0.68, -0.2, 0.14, 0.26), ellipse(u, v, 0.68, -0.2, 0.14, 0.26)),
             p["second"]))
        add((lambda u, v: triangle(u, v, (-0.16, -0.1), (0.16, -0.1), (0, -0.34)), p["detail"]))
        eye_y, eye_x = 0.16, 0.24
    # The looks.
    if look == "Ninja":
        add((lambda u, v, y=eye_y: max(box(u, v, 0, y, 0.72, 0.13, 0.06), -999), "#141418"))
        add((lambda u, v: box(u, v, 0, 0.5, 0.6, 0.06, 0.03), "#e0262b"))
        add((lambda u, v: min(box(u, v, 0.7, 0.42, 0.16, 0.04, 0.02), box(u, v, 0.74, 0.32, 0.14, 0.035, 0.02)),
             "#e0262b"))
    for sx in (-1, 1):
        ex = sx * eye_x
        if look == "Zumbi" and sx == 1:
            add((lambda u, v, ex=ex: cross(u, v, ex, eye_y, 0.08, 0.022),
                 "#2c3324"))
            continue
        white = "#ffffff" if look != "Zumbi" else "#f4f0d0"
        add((lambda u, v, ex=ex: circle(u, v, ex, eye_y, 0.095), white))
        add((lambda u, v, ex=ex: circle(u, v, ex + 0.01, eye_y - 0.01, 0.055),
             p["eye"] if look != "Ninja" else "#2e2228"))
        add((lambda u, v, ex=ex: circle(u, v, ex + 0.03, eye_y + 0.02, 0.02), "#ffffff"))
    if look == "Tradicional":
        add((lambda u, v: triangle(u, v, (-0.55, -0.58), (0.55, -0.58), (0, -0.95)), acc["accent"]))
        add((lambda u, v: circle(u, v, 0, -0.6, 0.09), shade(acc["accent"], 0.75)))
    elif look == "Break":
        add((lambda u, v: max(circle(u, v, 0, 0.48, 0.5), -(v - 0.5)), acc["accent"]))
        add((lambda u, v: box(u, v, 0, 0.52, 0.58, 0.05, 0.03), shade(acc["accent"], 0.7)))
        add((lambda u, v: circle(u, v, 0, 0.98, 0.06), "#ffd94a"))
        add((lambda u, v: max(abs(ellipse(u, v, 0, -0.55, 0.42, 0.3)) - 0.03, v + 0.55), "#ffcf33"))
    elif look == "Zumbi":
        add((lambda u, v: box(u, v, 0, 0.48, 0.62, 0.07, 0.03), "#efe8d6"))
        add((lambda u, v: min(box(u, v, -0.3 + 0.1 * i, -0.05 + 0.04 * (i % 2), 0.012, 0.06) for i in range(4)),
             "#2c3324"))
        add((lambda u, v: box(u, v, -0.15, 0.0, 0.2, 0.012), "#2c3324"))
    return layers


def portrait(kind, look, p, back, locked=False):
    layers = portrait_shapes(kind, look, p)
    background = hex_to_rgb(back)

    def shade_at(u, v):
        # Background: a soft rounded square in the look's colour.
        if box(u, v, 0, 0, 0.98, 0.98, 0.22) > 0:
            return None
        colour = background
        for fn, c in layers:
            u2, v2 = u * 1.18, (v + 0.04) * 1.18
            if fn(u2, v2) <= 0:
                colour = hex_to_rgb(c)
        if locked:
            # Faded towards a cool grey: the skin still shows what it is, but not yet in colour.
            grey = sum(colour) / 3
            colour = tuple((0.3 * c + 0.7 * grey) * 0.8 + 0.06 for c in colour)
        return (colour[0], colour[1], colour[2], 1.0)

    return sprites.render(PICTURE, shade_at)


# --- writing -------------------------------------------------------------------------------

def write_json(path, data, compact=False):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        if compact:
            f.write('{ "type": "Mesh",\n  "parts": [\n')
            f.write(",\n".join("    " + json.dumps(pt) for pt in data["parts"]))
            f.write("\n  ] }\n")
        else:
            json.dump(data, f, indent=1)
            f.write("\n")


def write_png(path, pixels):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    sprites.write_png(full, PICTURE, PICTURE, pixels)


def skin_asset(number, animal, look):
    name = animal + look
    kind = KINDS[animal]
    return {"type": "SOPlayer", "fields": {
        "numberSkin": number,
        "myMesh": {"asset": "meshes/animals/skins/%s.json" % name},
        "myMaterial": {"asset": "materials/skins/%s.json" % name},
        "shockPlay": {"asset": "audio/skins/%sShock.json" % name},
        "volShockPlayer": 0.85 if kind != "chick" else 0.7,
        "PitShockPlayer": 1.0,
        "sfxWin": {"asset": "audio/skins/%sWin.json" % name},
        "volSfxWin": 0.8,
        "PitSfxWin": 1.0,
        "myVfx": {"asset": "materials/skins/%sPaint.json" % name},
        "gopsBack": {"asset": "templates/player/skins/%sPuffs.json" % name},
        "gotrTrail": {"asset": "templates/player/skins/%sTrail.json" % name},
    }}


def selected_card():
    """The background of the card in use: cream inside a golden frame."""
    gold, cream = hex_to_rgb("#f0b429"), hex_to_rgb("#fff4cf")

    def shade_at(u, v):
        d = box(u, v, 0, 0, 0.98, 0.98, 0.3)
        if d > 0:
            return None
        c = gold if d > -0.1 else cream
        return (c[0], c[1], c[2], 1.0)

    return sprites.render(PICTURE, shade_at)


def main():
    write_png("sprites/skins/CardSelected.png", selected_card())
    if "--card" in sys.argv:
        return
    only_pictures = "--pictures" in sys.argv
    for animal in ANIMALS:
        kind = KINDS[animal]
        for look in LOOKS:
            name = animal + look
            number = skin_number(animal, look)
            p = palette(kind, look)
            if not only_pictures:
                write_json("meshes/animals/skins/%s.json" % name, mesh(kind, look), compact=True)
                write_json("materials/skins/%s.json" % name, body_material(look))
                write_json("materials/skins/%sPaint.json" % name, paint_material(kind, look))
                write_json("templates/player/skins/%sTrail.json" % name, trail(name, look))
                write_json("templates/player/skins/%sPuffs.json" % name, puffs(name, look, 40 + number))
                write_json("audio/skins/%sWin.json" % name, win_sound(kind, look))
                write_json("audio/skins/%sShock.json" % name, shock_sound(kind, look))
                write_json("assets/skins/Skin%d.json" % number, skin_asset(number, animal, look))
            if "--no-pictures" in sys.argv:
                continue
            back = ACCENTS[look]["back"]
            write_png("sprites/skins/%s.png" % name, portrait(kind, look, p, back))
            write_png("sprites/skins/%sLocked.png" % name, portrait(kind, look, p, back, locked=True))
            print("skin", number, name)
    if "--no-pictures" in sys.argv:
        return
    # The first three pigs: pink, spotted, golden.
    firsts = [("PigPink", PALETTES["pig"], "#ffe1ea"),
              ("PigSpotted", {"body": "#fff0e4", "second": "#f7b7a3", "detail": "#a34462", "dark": "#4a3026"},
               "#f3e4d4"),
              ("PigGolden", {"body": "#ffd24a", "second": "#f0b428", "detail": "#a36a12", "dark": "#7a4f10"},
               "#fff1b8")]
    for name, pal, back in firsts:
        pal = dict(pal, eye="#2e2228")
        write_png("sprites/skins/%s.png" % name, portrait("pig", "None", pal, back))
        write_png("sprites/skins/%sLocked.png" % name, portrait("pig", "None", pal, back, locked=True))


ACCENTS["None"] = {"accent": "#000000", "back": "#ffffff", "trail": "#ffffff"}

if __name__ == "__main__":
    main()
