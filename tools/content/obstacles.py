"""Obstacles, pickups and markers. Each function returns a PIL image.

Sizes follow the bodies the game gives these objects: an image covers its body
on screen (body metres x 32 grid units x (2.1333, 2.4) points, divided by the
sprite's scale). Hazards are dark steel, dark wood or red; pickups are bright.
"""
import math
import random

from .draw import Art, Linear, Radial, gear_points, heart_points, mix, shade, star_points

INK = (22, 22, 28)
STEEL = (74, 80, 92)
STEEL_DARK = (38, 41, 50)
STEEL_LIGHT = (150, 158, 172)
RED = (214, 38, 38)
RED_DARK = (130, 16, 20)
YELLOW = (255, 204, 40)
WOOD = (110, 70, 38)
WOOD_DARK = (62, 38, 20)
THORN = (40, 30, 22)
GOLD = (255, 208, 40)
GOLD_DARK = (214, 120, 10)


def _steel_disc(a, cx, cy, r, base=STEEL):
    a.circle(cx, cy, r, Radial((cx - r * 0.35, cy - r * 0.35), r * 1.5, shade(base, 1.6), base, shade(base, 0.5)),
             outline=INK, ow=2)


# ------------------------------------------------------------------ rollers

def roller(variant):
    """Rolling hazard, circle of radius 18 grid units: about 84 px across."""
    s = 84
    a = Art(s, s)
    c = s / 2
    if variant == 1:
        a.polygon(gear_points(c, c, 41, 33, 12), Radial((c - 10, c - 10), 50, STEEL_LIGHT, STEEL, STEEL_DARK),
                  outline=INK, ow=2)
        a.circle(c, c, 24, Radial((c - 6, c - 6), 30, (250, 90, 80), RED, RED_DARK), outline=INK, ow=2)
        for i in range(4):
            ang = math.radians(i * 90 + 20)
            a.line([(c, c), (c + 20 * math.cos(ang), c + 20 * math.sin(ang))], 5, STEEL_DARK)
        _steel_disc(a, c, c, 8)
        a.circle(c + 14, c - 2, 3, STEEL_LIGHT)
    elif variant == 3:
        a.polygon(gear_points(c, c, 41, 31, 10, sharp=False), STEEL_DARK, outline=INK, ow=2)
        a.circle(c, c, 30, Radial((c - 8, c - 8), 40, (255, 110, 90), RED, RED_DARK), outline=INK, ow=2)
        a.polygon([(c - 6, c - 26), (c + 6, c - 26), (c + 6, c + 26), (c - 6, c + 26)], INK)
        a.polygon([(c - 26, c - 6), (c + 26, c - 6), (c + 26, c + 6), (c - 26, c + 6)], INK)
        _steel_disc(a, c, c, 10, STEEL_LIGHT)
        a.circle(c, c - 18, 3.5, YELLOW)
    else:
        a.polygon(gear_points(c, c, 41, 34, 16), Radial((c - 10, c - 10), 50, (190, 196, 206), STEEL, STEEL_DARK),
                  outline=INK, ow=2)
        a.ring(c, c, 31, 24, YELLOW)
        for i in range(8):
            ang = math.radians(i * 45)
            if i % 2 == 0:
                a.polygon([(c + 24 * math.cos(ang - 0.2), c + 24 * math.sin(ang - 0.2)),
                           (c + 31 * math.cos(ang - 0.2), c + 31 * math.sin(ang - 0.2)),
                           (c + 31 * math.cos(ang + 0.2), c + 31 * math.sin(ang + 0.2)),
                           (c + 24 * math.cos(ang + 0.2), c + 24 * math.sin(ang + 0.2))], INK)
        a.circle(c, c, 24, STEEL_DARK, outline=INK, ow=1)
        a.polygon(star_points(c, c, 20, 8, 3, rot=0), RED, outline=INK, ow=1.5)
        _steel_disc(a, c, c, 6)
    return a.image()


def saw(variant, s=140):
    """Spinning circular saw (half rollers), circle of radius 30 grid units."""
    a = Art(s, s, ss=3)
    c = s / 2
    r = s / 2 - 1
    if variant == 1:
        body, teeth = (176, 184, 196), 26
        a.polygon(gear_points(c, c, r, r - 12, teeth), Radial((c - 20, c - 20), r * 1.3, (235, 240, 248), body,
                                                              (90, 96, 108)), outline=INK, ow=2)
        a.ring(c, c, r - 22, r - 26, (120, 126, 138))
        a.circle(c, c, 26, Radial((c - 6, c - 6), 30, (255, 100, 90), RED, RED_DARK), outline=INK, ow=2)
        for i in range(5):
            ang = math.radians(i * 72)
            a.circle(c + 16 * math.cos(ang), c + 16 * math.sin(ang), 3.5, INK)
        _steel_disc(a, c, c, 7)
        # motion cut-outs show the spin
        for i in range(3):
            ang = math.radians(i * 120 + 30)
            a.arc(c, c, r - 36, i * 120 + 10, i * 120 + 60, 6, (100, 106, 118))
    elif variant == 2:
        a.polygon(gear_points(c, c, r, r - 14, 18), Radial((c - 20, c - 20), r * 1.3, (120, 126, 140), STEEL_DARK,
                                                           (20, 22, 28)), outline=INK, ow=2)
        for i in range(12):
            col = YELLOW if i % 2 == 0 else INK
            a0 = i * 30
            pts = []
            for k in range(7):
                ang = math.radians(a0 + 30 * k / 6)
                pts.append((c + (r - 20) * math.cos(ang), c + (r - 20) * math.sin(ang)))
            for k in range(6, -1, -1):
                ang = math.radians(a0 + 30 * k / 6)
                pts.append((c + (r - 32) * math.cos(ang), c + (r - 32) * math.sin(ang)))
            a.polygon(pts, col)
        a.circle(c, c, r - 34, STEEL, outline=INK, ow=2)
        a.polygon(star_points(c, c, 24, 10, 4, rot=45), RED, outline=INK, ow=2)
        _steel_disc(a, c, c, 7)
    else:
        rust, rust_dark = (176, 92, 44), (96, 44, 18)
        a.polygon(gear_points(c, c, r, r - 14, 22), Radial((c - 20, c - 20), r * 1.3, (214, 140, 80), rust, rust_dark),
                  outline=INK, ow=2)
        rng = random.Random(33)
        for _ in range(14):
            ang = rng.uniform(0, 2 * math.pi)
            d = rng.uniform(12, r - 22)
            a.circle(c + d * math.cos(ang), c + d * math.sin(ang), rng.uniform(2, 5), rust_dark, opacity=0.8)
        a.circle(c, c, 24, STEEL_DARK, outline=INK, ow=2)
        for i in range(3):
            ang = math.radians(i * 120)
            a.line([(c, c), (c + (r - 18) * math.cos(ang), c + (r - 18) * math.sin(ang))], 8, STEEL_DARK,
                   outline=INK, ow=1.5)
        a.circle(c, c, 10, RED, outline=INK, ow=2)
    return a.image()


def blade():
    """Moving blade: circle of radius 20 grid units, four curved steel blades."""
    s = 94
    a = Art(s, s)
    c = s / 2
    for i in range(4):
        base = math.radians(i * 90)
        pts = [(c + 10 * math.cos(base - 0.9), c + 10 * math.sin(base - 0.9))]
        for k in range(9):
            t = k / 8
            ang = base - 0.5 + t * 1.05
            rr = 12 + 34 * t
            pts.append((c + rr * math.cos(ang), c + rr * math.sin(ang)))
        pts.append((c + 18 * math.cos(base + 0.7), c + 18 * math.sin(base + 0.7)))
        a.polygon(pts, Linear((c, c), (c + 40 * math.cos(base), c + 40 * math.sin(base)), STEEL, (222, 228, 238)),
                  outline=INK, ow=2)
    a.circle(c, c, 15, Radial((c - 4, c - 4), 20, (255, 100, 90), RED, RED_DARK), outline=INK, ow=2)
    _steel_disc(a, c, c, 5)
    return a.image()


# ------------------------------------------------------------------ hinges

def hinge(standing=False):
    """Swinging arm with a spiked ball; the pivot is on the top edge (hanging) or
    the bottom edge (standing). Ball centre 70 grid units from the pivot."""
    w, h = 122, 336
    a = Art(w, h, ss=3)
    cx = w / 2
    pivot, ball = 12, 266.7
    if standing:
        pivot, ball = h - 12, h - 266.7

    def chain(art):
        art.line([(cx, pivot), (cx, ball)], 16, STEEL_DARK, outline=INK, ow=2)
    chain(a)
    n = 7
    for i in range(n):
        y0 = pivot + (ball - pivot) * (i + 0.3) / n
        y1 = pivot + (ball - pivot) * (i + 0.7) / n
        a.line([(cx, y0), (cx, y1)], 12, RED if i % 2 == 0 else YELLOW)
    # spiked ball
    a.polygon(star_points(cx, ball, 60, 40, 12, rot=0), Radial((cx - 12, ball - 12), 70, STEEL_LIGHT, STEEL,
                                                                 STEEL_DARK), outline=INK, ow=2)
    a.circle(cx, ball, 40, Radial((cx - 14, ball - 14), 56, (120, 126, 138), STEEL_DARK, (16, 16, 20)),
             outline=INK, ow=2)
    a.circle(cx, ball, 14, RED, outline=INK, ow=2)
    a.circle(cx - 12, ball - 14, 6, (200, 205, 215), opacity=0.7)
    # pivot bolt
    a.circle(cx, pivot, 11, STEEL_LIGHT, outline=INK, ow=2)
    a.circle(cx, pivot, 4, INK)
    return a.image()


# ------------------------------------------------------------------ pickups

def star(frame=1, s=48):
    """Star pickup; frames 1-8 turn it about its vertical axis."""
    a = Art(s, s)
    c = s / 2
    turn = abs(math.cos(math.pi * (frame - 1) / 8.0))
    xs = max(0.14, turn)
    light = 0.75 + 0.25 * turn
    pts = [(c + (x - c) * xs, y) for x, y in star_points(c, c + 1, 22, 10)]
    a.glow(lambda t: t.polygon(pts, (255, 255, 160)), (255, 240, 120, 200), 3)
    a.polygon(pts, Linear((0, 4), (0, s - 4), shade(GOLD, 1.0 + 0.6 * light - 0.4), GOLD, GOLD_DARK),
              outline=(150, 70, 0), ow=1.6)
    inner = [(c + (x - c) * xs, y) for x, y in star_points(c, c + 1, 12, 5)]
    a.polygon(inner, shade(GOLD, 1.5), opacity=0.7 * light)
    if frame in (1, 5):
        a.polygon(star_points(c + 9 * xs, c - 9, 5, 1.5, 4, rot=0), (255, 255, 255))
    return a.image()


def heart_pickup(w=46, h=44):
    a = Art(w, h)
    pts = heart_points(w / 2, h / 2 + 1, w - 8, h - 8)
    a.glow(lambda t: t.polygon(pts, (255, 255, 255)), (255, 220, 230, 220), 2.5)
    a.polygon(pts, Linear((0, 4), (0, h - 4), (255, 120, 140), (240, 30, 70), (170, 0, 40)),
              outline=(110, 0, 20), ow=1.5)
    a.ellipse((w * 0.24, h * 0.22, w * 0.42, h * 0.40), (255, 255, 255), opacity=0.8)
    return a.image()


def magnet(w=56, h=60):
    """Horseshoe magnet, opening downwards."""
    a = Art(w, h)
    cx = w / 2
    top = 8
    r_out, r_in = 24, 11
    a.glow(lambda t: t.circle(cx, h / 2, 24, (255, 255, 255)), (255, 255, 200, 170), 4)
    pts = []
    for k in range(25):
        ang = math.pi + math.pi * k / 24
        pts.append((cx + r_out * math.cos(ang), top + r_out + r_out * math.sin(ang)))
    pts += [(cx + r_out, h - 6), (cx + r_in, h - 6)]
    for k in range(24, -1, -1):
        ang = math.pi + math.pi * k / 24
        pts.append((cx + r_in * math.cos(ang), top + r_out + r_in * math.sin(ang)))
    pts += [(cx - r_in, h - 6), (cx - r_out, h - 6)]
    a.polygon(pts, Linear((0, top), (0, h), (255, 90, 80), (220, 20, 30), (150, 0, 10)), outline=INK, ow=2)
    for x0 in (cx - r_out, cx + r_in):
        a.rect((x0, h - 18, x0 + (r_out - r_in), h - 6), Linear((x0, 0), (x0 + 13, 0), (250, 250, 255),
                                                                (170, 176, 190)), outline=INK, ow=1)
    a.line([(cx - 14, top + 6), (cx - 4, top + 1)], 3, (255, 200, 200), opacity=0.9)
    return a.image()


def autorun_badge(w=280, h=300):
    """Autorun pickup and HUD button: a bright badge with a fast-forward mark.
    The remaining count is drawn over its left quarter by the game."""
    a = Art(w, h, ss=2)
    cx, cy, r = w / 2, h / 2, 128
    a.glow(lambda t: t.circle(cx, cy, r, (255, 255, 255)), (255, 255, 120, 200), 10)
    a.circle(cx, cy, r, Linear((0, cy - r), (0, cy + r), (255, 236, 90), (255, 170, 0)), outline=(90, 50, 0), ow=5)
    a.circle(cx, cy, r - 16, Radial((cx - 30, cy - 40), r * 1.2, (60, 90, 190), (20, 36, 110), (10, 16, 60)))
    # fast-forward chevrons on the right half
    for dx in (0, 46):
        x0 = cx - 8 + dx
        a.polygon([(x0, cy - 52), (x0 + 50, cy), (x0, cy + 52), (x0, cy + 28), (x0 + 24, cy), (x0, cy - 28)],
                  Linear((0, cy - 52), (0, cy + 52), (140, 255, 140), (30, 200, 70)), outline=(0, 60, 20), ow=3)
    # speed streaks
    for i, yy in enumerate((cy - 70, cy + 70)):
        a.line([(cx - 40, yy), (cx + 50, yy)], 7, (120, 200, 255), opacity=0.7)
    a.arc(cx, cy, r - 8, 200, 320, 6, (255, 255, 255), opacity=0.6)
    return a.image()


def glider():
    w, h = 56, 36
    a = Art(w, h)
    wing = [(4, 22), (28, 4), (52, 22), (28, 17)]
    a.polygon(wing, Linear((0, 4), (0, 22), (120, 220, 255), (20, 130, 230)), outline=(10, 40, 90), ow=2)
    a.polygon([(16, 17), (28, 8), (40, 17), (28, 14)], YELLOW)
    a.line([(28, 17), (28, 30)], 2.5, INK)
    a.line([(22, 30), (34, 30)], 2.5, INK)
    return a.image()


def bike():
    """Bike pickup, body 2.7 x 0.7 m: about 184 x 54 points; image 180 x 72."""
    w, h = 180, 72
    a = Art(w, h, ss=3)
    for x in (38, 142):
        a.circle(x, h - 22, 20, INK)
        a.circle(x, h - 22, 13, (200, 206, 216), outline=(90, 96, 108), ow=2)
        a.circle(x, h - 22, 4, INK)
    a.polygon([(38, h - 22), (70, 24), (122, 22), (142, h - 22), (110, h - 30), (66, h - 30)],
              Linear((0, 20), (0, h - 20), (255, 110, 80), (220, 30, 30)), outline=INK, ow=2)
    a.rrect((62, 14, 104, 26), 6, INK)
    a.line([(122, 22), (134, 6), (146, 6)], 5, (180, 186, 196), outline=INK, ow=1.5)
    a.polygon([(76, 30), (112, 30), (104, 42), (84, 42)], YELLOW, outline=INK, ow=1.5)
    a.circle(150, 26, 5, (255, 250, 200), outline=INK, ow=1)
    return a.image()


def booster():
    """Speed pad lying on the ground, body 2 x 0.08 m: a thin bright strip."""
    w, h = 138, 24
    a = Art(w, h)
    a.glow(lambda t: t.rrect((3, 4, w - 3, h - 4), 6, (255, 255, 255)), (80, 255, 220, 200), 3)
    a.rrect((3, 4, w - 3, h - 4), 6, Linear((0, 4), (0, h - 4), (120, 255, 200), (0, 170, 140)),
            outline=(0, 70, 60), ow=1.5)
    for i in range(5):
        x0 = 16 + i * 24
        a.polygon([(x0, 7), (x0 + 12, h / 2), (x0, h - 7), (x0 + 6, h / 2)], YELLOW, outline=(120, 80, 0), ow=1)
    return a.image()


def jump_marker():
    """Invisible autorun marker: plain, never shown in play."""
    s = 64
    a = Art(s, s)
    a.rrect((4, 4, s - 4, s - 4), 10, (170, 170, 170, 200), outline=(80, 80, 80), ow=2)
    a.polygon([(s / 2, 12), (s - 16, 34), (s / 2 + 7, 34), (s / 2 + 7, s - 12), (s / 2 - 7, s - 12),
               (s / 2 - 7, 34), (16, 34)], (240, 240, 240), outline=(80, 80, 80), ow=1.5)
    return a.image()


# ------------------------------------------------------------------ flags

def checkpoint_flag(reached):
    """Checkpoint pole, body 0.04 x 2 m; the pole stands in the middle of the image."""
    w, h = 96, 156
    a = Art(w, h)
    cx = w / 2
    a.ellipse((cx - 14, h - 8, cx + 14, h - 1), (0, 0, 0, 90))
    a.line([(cx, 8), (cx, h - 4)], 5, Linear((cx - 3, 0), (cx + 3, 0), (230, 232, 240), (120, 126, 140)),
           outline=INK, ow=1.2)
    col = (60, 210, 80) if reached else (225, 50, 50)
    dark = shade(col, 0.55)
    cloth = [(cx + 2, 10)]
    for k in range(11):
        t = k / 10
        cloth.append((cx + 2 + 42 * t, 10 + 3 * math.sin(t * math.pi * 2)))
    for k in range(10, -1, -1):
        t = k / 10
        cloth.append((cx + 2 + 42 * t, 48 + 3 * math.sin(t * math.pi * 2) - 6 * t))
    a.polygon(cloth, Linear((cx, 10), (cx + 44, 48), shade(col, 1.3), col, dark), outline=INK, ow=1.5)
    if reached:
        a.line([(cx + 13, 28), (cx + 20, 35), (cx + 34, 19)], 4, (255, 255, 255))
    else:
        a.circle(cx + 23, 28, 7, (255, 255, 255), outline=dark, ow=1)
    a.circle(cx, 7, 5, GOLD, outline=INK, ow=1.2)
    return a.image()


def finish_flag(frame=1):
    """City end flag (tinted red by the game, green once reached): light
    chequered cloth so the tint reads; frames 1-6 wave it."""
    w, h = 72, 96
    a = Art(w, h)
    px = 12
    a.ellipse((px - 9, h - 7, px + 9, h - 1), (0, 0, 0, 90))
    phase = (frame - 1) / 6.0 * 2 * math.pi
    top, bottom, length = 8, 52, 56
    cols, rows = 6, 4

    def pt(u, v):
        x = px + 2 + length * u
        y = top + (bottom - top) * v + 5 * math.sin(u * 2.6 * math.pi - phase) * u
        return (x, y)
    outline = [pt(u / 12, 0) for u in range(13)] + [pt(1 - u / 12, 1) for u in range(13)]
    a.polygon(outline, (250, 250, 250), outline=INK, ow=1.5)
    for i in range(cols):
        for j in range(rows):
            if (i + j) % 2 == 0:
                u0, u1, v0, v1 = i / cols, (i + 1) / cols, j / rows, (j + 1) / rows
                a.polygon([pt(u0, v0), pt(u1, v0), pt(u1, v1), pt(u0, v1)], (60, 60, 66))
    a.line([(px, 5), (px, h - 3)], 4, (235, 235, 240), outline=INK, ow=1.2)
    a.circle(px, 5, 4, (255, 255, 255), outline=INK, ow=1.2)
    return a.image()


def forest_end_flag():
    """Forest end flag: bamboo pole, body 0.06 x 1.9 m, with a bright banner."""
    w, h = 80, 146
    a = Art(w, h)
    cx = w / 2
    a.line([(cx, 6), (cx, h - 3)], 6, Linear((cx - 3, 0), (cx + 3, 0), (220, 200, 110), (150, 120, 50)),
           outline=(60, 40, 10), ow=1.2)
    for y in range(20, h, 22):
        a.line([(cx - 3, y), (cx + 3, y)], 2, (90, 70, 20))
    banner = [(cx + 3, 10), (cx + 36, 14), (cx + 30, 30), (cx + 36, 46), (cx + 3, 42)]
    a.polygon(banner, Linear((cx, 10), (cx + 36, 46), (255, 240, 90), (255, 150, 30)), outline=INK, ow=1.5)
    for i in range(3):
        for j in range(2):
            if (i + j) % 2 == 0:
                x0, y0 = cx + 6 + i * 8, 17 + j * 11
                a.rect((x0, y0, x0 + 8, y0 + 11), (40, 110, 40))
    a.circle(cx, 6, 5, (255, 90, 60), outline=INK, ow=1.2)
    return a.image()


# ------------------------------------------------------------------ hazards

def anchor():
    """Anchor hazard, circle of radius 15 grid units: about 64 x 72 points."""
    w, h = 66, 72
    a = Art(w, h)
    cx = w / 2
    iron = Linear((0, 0), (w, h), (120, 126, 138), (46, 50, 60), (24, 26, 32))
    a.ring(cx, 9, 7, 3.5, STEEL_LIGHT)
    a.line([(cx, 14), (cx, h - 12)], 9, iron, outline=INK, ow=1.5)
    a.line([(cx - 18, 22), (cx + 18, 22)], 7, iron, outline=INK, ow=1.5)
    arm = []
    for k in range(17):
        ang = math.radians(20 + 140 * k / 16)
        arm.append((cx + 26 * math.cos(ang), h - 36 + 26 * math.sin(ang)))
    a.line(arm, 8, iron, outline=INK, ow=1.5)
    for side in (-1, 1):
        x, y = arm[0] if side > 0 else arm[-1]
        a.polygon([(x - 7 * side, y + 4), (x + 6 * side, y - 14), (x + 8 * side, y + 6)], RED, outline=INK, ow=1.5)
    a.polygon([(cx - 6, h - 12), (cx, h - 2), (cx + 6, h - 12)], RED, outline=INK, ow=1.5)
    halo = Art(w, h)
    halo.glow(lambda t: t.overlay(a), (240, 40, 40, 255), 2.5, strength=2.0)
    halo.overlay(a)
    return halo.image()


def spring_coil():
    """Spring: the coil (41 x 41). Its pad ('base') sits on top of it."""
    w, h = 41, 41
    a = Art(w, h)
    a.rrect((3, h - 7, w - 3, h - 1), 2, STEEL_DARK, outline=INK, ow=1)
    coils = 5
    back, front = [], []
    for k in range(coils * 2 + 1):
        y = h - 8 - (h - 10) * k / (coils * 2)
        x = 6 if k % 2 == 0 else w - 6
        (front if True else back).append((x, y))
    a.line(front, 4.5, (210, 214, 224), outline=INK, ow=1.4)
    for i in range(0, len(front) - 1, 2):
        a.line([front[i], front[i + 1]], 2, (250, 250, 255), opacity=0.7)
    return a.image()


def spring_pad():
    w, h = 68, 16
    a = Art(w, h)
    a.rrect((2, 2, w - 2, h - 2), 5, Linear((0, 2), (0, h - 2), (255, 120, 90), (220, 30, 40)),
            outline=INK, ow=1.5)
    for i in range(4):
        x0 = 10 + i * 14
        a.line([(x0, h / 2), (x0 + 7, h / 2)], 2.5, YELLOW)
    return a.image()


def spikes(variant):
    """Spike strip on a base plate, 80 x 60 px at scale 1.2. Lying (types 10, 11, body
    1.06 x 0.94 m = 72 x 72 points) the spikes span the middle 60 px and the plate sticks
    out 10 px on each side; stood up at -90 degrees (type 30, body 0.63 x 1.25 m = 43 x
    96 points) the plate runs the whole height of the body."""
    w, h = 80, 60
    a = Art(w, h)
    a.rrect((1, h - 12, w - 1, h - 2), 3, STEEL_DARK, outline=INK, ow=1.5)
    for i in range(4):
        a.circle(10 + i * 20, h - 7, 2, STEEL_LIGHT)
    n = {1: 3, 2: 5, 3: 4}[variant]
    tip = {1: 4, 2: 10, 3: 6}[variant]
    left, span = 10, 60
    wd = (span - 6) / n
    for i in range(n):
        x0 = left + 3 + i * wd
        xm = x0 + wd / 2
        metal = (Linear((x0, 0), (x0 + wd, 0), (230, 234, 242), (90, 96, 110)) if variant != 3 else
                 Linear((x0, 0), (x0 + wd, 0), (230, 90, 80), (120, 10, 16)))
        a.polygon([(x0, h - 12), (xm, tip), (x0 + wd, h - 12)], metal, outline=INK, ow=1.5)
        a.polygon([(xm - wd * 0.12, tip + 10), (xm, tip), (xm + wd * 0.12, tip + 10)], RED)
    return a.image()


def breaker():
    """Electrified bar, 154 x 40 px. Lying (types 15, 16, body 2 x 0.5 m = 137 x 38
    points) its end caps stick out past the body; stood up at -90 degrees (type 17, the
    same body turned: 34 x 154 points, the vertical factor being the larger) it covers the
    body's whole height."""
    w, h = 154, 40
    a = Art(w, h)
    a.glow(lambda t: t.rrect((6, 8, w - 6, h - 8), 6, (255, 255, 255)), (255, 40, 40, 200), 4)
    a.rrect((6, 8, w - 6, h - 8), 6, INK)
    for i in range(-2, w // 10 + 1):
        x0 = 8 + i * 10
        a.polygon([(x0, 10), (x0 + 5, 10), (x0 + 13, h - 10), (x0 + 8, h - 10)], RED)
    a.clip_alpha(_mask_rrect(w, h, (6, 8, w - 6, h - 8), 6))
    a.rrect((6, 8, w - 6, h - 8), 6, (0, 0, 0, 0), outline=INK, ow=2)
    # glowing core
    zig = [(10 + i * 8, h / 2 + (3 if i % 2 else -3)) for i in range((w - 20) // 8 + 1)]
    a.glow(lambda t: t.line(zig, 3, (255, 255, 255)), (255, 230, 230, 255), 2)
    a.line(zig, 2, (255, 250, 240))
    for x0 in (0, w - 14):
        a.rrect((x0, 4, x0 + 14, h - 4), 3, STEEL, outline=INK, ow=1.5)
    return a.image()


def _mask_rrect(w, h, box, r):
    m = Art(w, h)
    m.rrect(box, r, (255, 255, 255))
    return m


def cone():
    """Traffic cone, circle of radius 17 grid units: 74 x 82 px."""
    w, h = 74, 82
    a = Art(w, h)
    cx = w / 2
    a.rrect((4, h - 12, w - 4, h - 3), 3, (40, 36, 36), outline=INK, ow=1.5)
    body = [(cx - 7, 4), (cx + 7, 4), (cx + 27, h - 12), (cx - 27, h - 12)]
    a.polygon(body, Linear((cx - 27, 0), (cx + 27, 0), (255, 150, 60), (240, 80, 20), (170, 40, 0)),
              outline=INK, ow=1.5)
    for y0, y1 in ((24, 34), (48, 58)):
        f0, f1 = (y0 - 4) / (h - 16), (y1 - 4) / (h - 16)
        a.polygon([(cx - 7 - 20 * f0, y0), (cx + 7 + 20 * f0, y0), (cx + 7 + 20 * f1, y1), (cx - 7 - 20 * f1, y1)],
                  (250, 250, 250))
    a.line([(cx - 3, 10), (cx - 12, h - 16)], 3, (255, 200, 150), opacity=0.6)
    return a.image()


def fire():
    """Fire hurdle: a band of flames on a grate, 84 x 28 px. Lying (types 20, 40, body
    1.06 x 0.25 m = 72 x 19 points) or stood up at -90 degrees (type 39: 17 x 81 points,
    the vertical factor being the larger) it covers its body."""
    w, h = 84, 28
    a = Art(w, h)
    rng = random.Random(7)
    for layer, (col, scale) in enumerate(((RED, 1.0), ((255, 140, 20), 0.75), ((255, 230, 80), 0.45))):
        pts = [(2, h - 5)]
        for i in range(9):
            x = 2 + (w - 4) * (i + 0.5) / 9
            pts.append((x - 3, h - 5 - 4 * scale))
            pts.append((x + rng.uniform(-1, 1), h - 5 - (h - 8) * scale * rng.uniform(0.7, 1.0)))
        pts.append((w - 2, h - 5))
        a.polygon(pts, col, outline=(120, 20, 0) if layer == 0 else None, ow=1)
    a.rrect((1, h - 6, w - 1, h - 1), 2, STEEL_DARK, outline=INK, ow=1)
    return a.image()


def crate():
    """Falling crate, body 1 x 0.96 m at scale 1.25: 56 x 60 px, dark wood with a warning sign."""
    w, h = 56, 60
    a = Art(w, h)
    a.rect((2, 2, w - 2, h - 2), Linear((0, 0), (w, h), (120, 78, 44), WOOD_DARK), outline=INK, ow=2)
    for y in (16, 30, 44):
        a.line([(4, y), (w - 4, y)], 1.2, (50, 30, 14))
    a.line([(6, 6), (w - 6, h - 6)], 6, (84, 52, 26), outline=INK, ow=1)
    a.line([(w - 6, 6), (6, h - 6)], 6, (84, 52, 26), outline=INK, ow=1)
    a.rect((2, 2, w - 2, 8), (70, 44, 22), outline=INK, ow=1)
    a.rect((2, h - 8, w - 2, h - 2), (70, 44, 22), outline=INK, ow=1)
    tri = [(w / 2, 16), (w / 2 + 14, 42), (w / 2 - 14, 42)]
    a.polygon(tri, YELLOW, outline=RED_DARK, ow=2.5)
    a.line([(w / 2, 24), (w / 2, 33)], 3, INK)
    a.circle(w / 2, 38, 1.8, INK)
    return a.image()


def bird(frame):
    """Jungle bird, harmless; frame 1 wings up, frame 2 wings down."""
    w, h = 84, 64
    a = Art(w, h)
    cy = 34
    body = (24, cy - 10, 62, cy + 10)
    wing_y = 4 if frame == 1 else h - 4
    far = [(40, cy - 2), (52, cy - 2), (46 + 10, wing_y + (6 if frame == 1 else -6))]
    a.polygon(far, (20, 110, 150), outline=INK, ow=1.5)
    a.polygon([(26, cy), (8, cy - 8), (12, cy + 2), (6, cy + 8)], (30, 140, 190), outline=INK, ow=1.5)
    a.ellipse(body, Linear((0, cy - 10), (0, cy + 10), (90, 200, 240), (20, 120, 180)), outline=INK, ow=1.5)
    a.circle(64, cy - 6, 9, (40, 170, 220), outline=INK, ow=1.5)
    a.polygon([(71, cy - 8), (82, cy - 4), (71, cy - 1)], (255, 170, 30), outline=INK, ow=1)
    a.circle(66, cy - 8, 2.6, (255, 255, 255))
    a.circle(66.6, cy - 8, 1.4, INK)
    near = [(34, cy - 2), (50, cy - 2), (30, wing_y)]
    a.polygon(near, Linear((0, cy), (0, wing_y), (80, 200, 240), (250, 250, 255)), outline=INK, ow=1.5)
    return a.image()


# ------------------------------------------------------------------ forest

def _log(a, box, bark=WOOD, ends=True):
    x0, y0, x1, y1 = box
    a.rrect(box, (y1 - y0) / 2, Linear((0, y0), (0, y1), shade(bark, 1.25), bark, WOOD_DARK), outline=INK, ow=1.5)
    for i in range(int((x1 - x0) / 14)):
        xx = x0 + 10 + i * 14
        a.line([(xx, y0 + 4), (xx + 6, y0 + 6)], 1.5, WOOD_DARK)
    if ends:
        r = (y1 - y0) / 2
        a.ellipse((x1 - r * 1.1, y0 + 1, x1 - 1, y1 - 1), (190, 140, 90), outline=INK, ow=1)
        a.ring(x1 - r * 0.55, (y0 + y1) / 2, r * 0.35, r * 0.2, (140, 96, 56))


def _thorns(a, pts_dir, length, width, col=THORN, tip=RED):
    for (x, y), ang in pts_dir:
        dx, dy = math.cos(ang), math.sin(ang)
        nx, ny = -dy, dx
        base1 = (x + nx * width / 2, y + ny * width / 2)
        base2 = (x - nx * width / 2, y - ny * width / 2)
        point = (x + dx * length, y + dy * length)
        a.polygon([base1, point, base2], col, outline=INK, ow=1)
        a.polygon([(x + dx * length * 0.6 + nx * width * 0.15, y + dy * length * 0.6 + ny * width * 0.15), point,
                   (x + dx * length * 0.6 - nx * width * 0.15, y + dy * length * 0.6 - ny * width * 0.15)], tip)


def forest(n):
    """Forest blocks 1-7 (1: long thorn log, 2: thorn stump, 3: thorn ball,
    4-7: thorny branches and slabs)."""
    if n == 1:
        w, h = 150, 46
        a = Art(w, h)
        _thorns(a, [((12 + i * 18, 12), -math.pi / 2 + (0.3 if i % 2 else -0.3)) for i in range(8)], 10, 7)
        _thorns(a, [((20 + i * 18, h - 12), math.pi / 2 + (0.3 if i % 2 else -0.3)) for i in range(7)], 9, 7)
        _log(a, (3, 11, w - 3, h - 11))
    elif n == 2:
        w, h = 42, 78
        a = Art(w, h)
        _thorns(a, [((8, 14 + i * 16), math.pi + (0.3 if i % 2 else -0.3)) for i in range(4)], 8, 6)
        _thorns(a, [((w - 8, 20 + i * 16), (0.3 if i % 2 else -0.3)) for i in range(4)], 8, 6)
        a.rrect((8, 6, w - 8, h - 3), 6, Linear((8, 0), (w - 8, 0), (140, 92, 52), WOOD, WOOD_DARK), outline=INK, ow=1.5)
        a.ellipse((8, 2, w - 8, 14), (190, 140, 90), outline=INK, ow=1)
        a.ring(w / 2, 8, 8, 5, (140, 96, 56))
        for i in range(4):
            a.line([(14 + i * 4, 20), (13 + i * 4, h - 8)], 1.2, WOOD_DARK)
    elif n == 3:
        w, h = 66, 72
        a = Art(w, h)
        cx, cy = w / 2, h / 2
        _thorns(a, [((cx + 21 * math.cos(t), cy + 24 * math.sin(t)), t) for t in
                    [i * math.pi / 6 for i in range(12)]], 12, 9)
        a.ellipse((cx - 24, cy - 27, cx + 24, cy + 27), Radial((cx - 8, cy - 10), 36, (90, 120, 50), (44, 70, 30),
                                                              (20, 34, 14)), outline=INK, ow=1.5)
        rng = random.Random(3)
        for _ in range(9):
            a.circle(cx + rng.uniform(-14, 14), cy + rng.uniform(-16, 16), 2.5, (220, 30, 40), outline=INK, ow=0.8)
    else:
        w, h = 96, 48 if n == 5 else 40
        a = Art(w, h)
        if n == 4:      # thorn vine
            vine = [(4 + i * 8, h / 2 + 6 * math.sin(i * 0.9)) for i in range(12)]
            _thorns(a, [((x, y), (-math.pi / 2 if i % 2 else math.pi / 2) + 0.4) for i, (x, y) in
                        enumerate(vine[1:-1])], 16, 8)
            a.line(vine, 8, Linear((0, 0), (0, h), (70, 110, 40), (30, 56, 20)), outline=INK, ow=1.5)
        elif n == 5:    # bramble log with red spikes
            _thorns(a, [((10 + i * 13, 14), -math.pi / 2) for i in range(6)], 12, 7, col=RED_DARK, tip=RED)
            _thorns(a, [((16 + i * 13, h - 12), math.pi / 2) for i in range(6)], 8, 7, col=RED_DARK, tip=RED)
            _log(a, (3, 13, w - 3, h - 11), bark=(96, 58, 34))
        elif n == 6:    # spiky slab of dark rock
            _thorns(a, [((9 + i * 13, 12), -math.pi / 2) for i in range(7)], 9, 9, col=(60, 60, 66))
            a.polygon([(3, 12), (w - 5, 10), (w - 2, h - 6), (6, h - 3)],
                      Linear((0, 10), (0, h), (96, 96, 104), (50, 50, 58), (30, 30, 36)), outline=INK, ow=1.5)
            a.line([(20, 18), (32, 28), (44, 22)], 1.5, (30, 30, 34))
            a.line([(60, 30), (72, 20)], 1.5, (30, 30, 34))
        else:           # mossy log with thorns
            _thorns(a, [((12 + i * 16, 11), -math.pi / 2 + (0.35 if i % 2 else -0.35)) for i in range(5)], 10, 7)
            _log(a, (3, 11, w - 3, h - 8), bark=(84, 66, 40))
            for i in range(4):
                a.ellipse((10 + i * 20, 9, 26 + i * 20, 17), (70, 140, 50), opacity=0.9)
    return a.image()


def thorn_pod():
    """Forest anchor: a spiked seed pod on a short vine (circle of radius 15)."""
    w, h = 66, 72
    a = Art(w, h)
    cx, cy = w / 2, h / 2 + 3
    a.line([(cx, 0), (cx + 2, 10)], 4, (50, 80, 30), outline=INK, ow=1)
    _thorns(a, [((cx + 20 * math.cos(t), cy + 22 * math.sin(t)), t) for t in
                [i * math.pi / 5 + 0.3 for i in range(10)]], 11, 8, col=WOOD_DARK, tip=RED)
    a.ellipse((cx - 22, cy - 24, cx + 22, cy + 24), Radial((cx - 7, cy - 9), 34, (150, 100, 60), WOOD, WOOD_DARK),
              outline=INK, ow=1.5)
    for k in range(3):
        a.arc(cx, cy, 15 - k * 5, 200, 340, 1.5, WOOD_DARK)
    return a.image()


def wood_roller():
    """Forest roller: a thorned wooden wheel turning on the spot (radius 30)."""
    s = 140
    a = Art(s, s, ss=3)
    c = s / 2
    _thorns(a, [((c + 52 * math.cos(t), c + 52 * math.sin(t)), t) for t in
                [i * math.pi / 8 for i in range(16)]], 16, 12, col=WOOD_DARK, tip=RED)
    a.circle(c, c, 54, Radial((c - 16, c - 16), 70, (170, 118, 70), WOOD, WOOD_DARK), outline=INK, ow=2)
    for k in range(4):
        a.ring(c, c, 46 - k * 10, 44 - k * 10, (80, 50, 26))
    for i in range(3):
        ang = math.radians(i * 120 + 15)
        a.line([(c + 12 * math.cos(ang), c + 12 * math.sin(ang)),
                (c + 48 * math.cos(ang), c + 48 * math.sin(ang))], 3, (60, 36, 18))
    a.circle(c, c, 10, RED, outline=INK, ow=2)
    return a.image()
