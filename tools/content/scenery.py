"""Parallax bands, skies and the passing vehicles.

Each band is painted as one panorama twice a tile wide, on which every feature
is drawn at x and x +/- the panorama width, so the picture wraps; cut in two it
gives the band's two tiles, which join seamlessly at both edges in either order
of wrapping. Tiles are 1024 x 1184: the game centres them on the screen
(1024 x 768, rows 208-976 visible); the level selection shows them scaled down,
where the extra rows keep the screen covered.
"""
import math
import random

from .draw import Art, Linear, Radial, mix, shade, star_points

TILE_W, TILE_H = 1024, 1184
PANO_W = 2 * TILE_W


def row(screen_y):
    """Tile row (from the top) showing at a game-screen height (points, from the bottom)."""
    return TILE_H / 2 + 384 - screen_y


def _wrapped(x, w, margin=300):
    """The copies of a feature starting at x, w wide (plus whatever it draws up to
    `margin` beyond), that touch the panorama: drawing all of them makes it wrap."""
    return [x + k * PANO_W for k in (-1, 0, 1)
            if x + k * PANO_W + w + margin > 0 and x + k * PANO_W - margin < PANO_W]


def _pano(ss=1, bg=None):
    return Art(PANO_W, TILE_H, ss=ss, bg=bg)


def _split(a):
    im = a.image()
    return im.crop((0, 0, TILE_W, TILE_H)), im.crop((TILE_W, 0, PANO_W, TILE_H))


def _ridge(a, base_row, amp, harmonics, col, seed):
    rng = random.Random(seed)
    terms = [(k, rng.uniform(0.3, 1.0) / k ** 0.7, rng.uniform(0, 2 * math.pi)) for k in harmonics]
    pts = []
    for i in range(0, PANO_W + 1, 8):
        t = 2 * math.pi * i / PANO_W
        y = base_row - amp * sum(w * math.sin(k * t + ph) for k, w, ph in terms)
        pts.append((i, y))
    a.polygon(pts + [(PANO_W, TILE_H), (0, TILE_H)], col)


# ------------------------------------------------------------------ city

def city_far():
    a = _pano(bg=(30, 40, 90))
    a.rect((0, 0, PANO_W, TILE_H), Linear((0, row(768)), (0, row(210)), (0.0, (28, 36, 96)), (0.55, (120, 90, 170)),
                                          (1.0, (252, 178, 128))))
    # a low sun
    a.circle(1500, row(330), 70, Radial((1500, row(330)), 70, (255, 250, 220), (255, 210, 140), (255, 170, 110, 0)))
    rng = random.Random(11)
    for _ in range(9):           # clouds
        x, y = rng.uniform(0, PANO_W), rng.uniform(row(740), row(470))
        w = rng.uniform(140, 320)
        for cx in _wrapped(x - w / 2, w):
            for k in range(5):
                ex = cx + w * k / 5
                a.ellipse((ex, y - 18 + 6 * (k % 2), ex + w * 0.35, y + 14), (255, 220, 230, 60))
    for layer, (col, lo, hi, wmin, wmax, seed) in enumerate((((118, 100, 170), 250, 430, 40, 100, 3),
                                                            ((78, 66, 132), 190, 330, 50, 130, 4))):
        rng = random.Random(seed)
        x = 0.0
        while x < PANO_W:
            w = round(rng.uniform(wmin, wmax))
            x = round(x)
            top = row(rng.uniform(lo, hi))
            for bx in _wrapped(x, w):
                a.rect((bx, top, bx + w + 1, TILE_H), col)
                if rng.random() < 0.3:
                    a.rect((bx + w * 0.45, top - 28, bx + w * 0.5, top), col)
                if layer == 1:
                    wr = random.Random(int(x))
                    for yy in range(int(top) + 12, int(row(120)), 18):
                        for xx in range(int(bx) + 8, int(bx + w) - 8, 14):
                            if wr.random() < 0.28:
                                a.rect((xx, yy, xx + 5, yy + 7), (255, 214, 120, 150))
            x += w + rng.uniform(0, 12)
    a.rect((0, row(130), PANO_W, TILE_H), Linear((0, row(130)), (0, TILE_H), (60, 52, 100), (30, 26, 54)))
    return _split(a)


FACADES = [(150, 86, 74), (86, 120, 132), (120, 116, 132), (160, 130, 96), (96, 104, 148), (132, 92, 110)]


def city_near():
    a = _pano()
    rng = random.Random(21)
    x = 37.0
    haze = (140, 120, 170)
    while x < PANO_W:
        w = round(rng.uniform(120, 240))
        x = round(x)
        top = row(rng.uniform(170, 360))
        col = mix(rng.choice(FACADES), haze, 0.45)[:3]
        roof = rng.random()
        seed = rng.randrange(1 << 30)
        for bx in _wrapped(x, w):
            _building(a, bx, top, w, col, roof, seed)
        x += w + rng.uniform(-10, 30)
    return _split(a)


def _building(a, x, top, w, col, roof, seed):
    rng = random.Random(seed)
    a.rect((x, top, x + w, TILE_H), Linear((x, 0), (x + w, 0), shade(col, 1.12), col, shade(col, 0.8)),
           outline=(40, 34, 60), ow=2)
    a.rect((x - 4, top - 8, x + w + 4, top + 4), shade(col, 0.7), outline=(40, 34, 60), ow=2)
    if roof < 0.3:
        a.rect((x + w * 0.2, top - 40, x + w * 0.2 + 34, top - 8), (110, 80, 60), outline=(40, 34, 60), ow=2)
        a.polygon([(x + w * 0.2 - 4, top - 40), (x + w * 0.2 + 17, top - 58), (x + w * 0.2 + 38, top - 40)],
                  (90, 64, 50), outline=(40, 34, 60), ow=2)
    elif roof < 0.55:
        a.line([(x + w * 0.7, top - 8), (x + w * 0.7, top - 70)], 3, (50, 44, 70))
        a.circle(x + w * 0.7, top - 70, 4, (255, 80, 80))
    cols = max(2, int((w - 20) / 30))
    gap = (w - 20) / cols
    yy = top + 22
    lit = mix((255, 222, 130), col, 0.35)[:3]
    dark = shade(col, 0.7)
    while yy < row(0) + 40:
        for c in range(cols):
            wx = x + 10 + c * gap + gap * 0.18
            on = rng.random() < 0.3
            a.rect((wx, yy, wx + gap * 0.6, yy + 22), lit if on else dark)
        yy += 40


# ------------------------------------------------------------------ jungle

def jungle_far():
    a = _pano(bg=(60, 120, 110))
    a.rect((0, 0, PANO_W, TILE_H), Linear((0, row(768)), (0, row(200)), (0.0, (40, 96, 112)), (0.6, (120, 176, 150)),
                                          (1.0, (214, 226, 170))))
    a.circle(600, row(560), 60, Radial((600, row(560)), 60, (255, 255, 230), (250, 245, 200), (240, 240, 200, 0)))
    _ridge(a, row(300), 90, (1, 2, 3, 5), (94, 140, 130), 5)
    _ridge(a, row(240), 60, (2, 3, 4, 7), (64, 112, 96), 6)
    rng = random.Random(8)
    x = 0.0
    while x < PANO_W:             # canopy of distant trees
        r = rng.uniform(30, 60)
        cy = row(rng.uniform(150, 230))
        for cx in _wrapped(x - r, 2 * r):
            a.circle(cx + r, cy, r, (44, 90, 70))
            a.rect((cx + r - 5, cy, cx + r + 5, row(60)), (44, 70, 56))
        x += r * rng.uniform(0.9, 1.5)
    a.rect((0, row(150), PANO_W, TILE_H), Linear((0, row(150)), (0, TILE_H), (40, 84, 62), (20, 44, 32)))
    return _split(a)


def jungle_near():
    a = _pano()
    rng = random.Random(31)
    trunk = (92, 68, 50)
    # big trunks with vines
    x = rng.uniform(0, 100)
    while x < PANO_W:
        w = rng.uniform(40, 80)
        seed = rng.randrange(1 << 30)
        for bx in _wrapped(x, w + 200):
            _tree(a, bx, w, trunk, seed)
        x += rng.uniform(300, 480)
    # hanging vines from the top of the screen
    x = 0.0
    while x < PANO_W:
        ln = rng.uniform(60, 220)
        for vx in _wrapped(x, 20):
            pts = [(vx + 6 * math.sin(k * 0.8), row(800) + ln * k / 8) for k in range(9)]
            a.line(pts, 5, (50, 100, 50), outline=(24, 50, 26), ow=1.5)
            for k in range(1, 9, 2):
                px, py = pts[k]
                a.ellipse((px - 2, py - 5, px + 12, py + 3), (70, 140, 60), outline=(24, 50, 26), ow=1)
        x += rng.uniform(40, 120)
    # foliage along the bottom
    x = 0.0
    while x < PANO_W:
        r = rng.uniform(40, 90)
        cy = row(rng.uniform(40, 130))
        g = rng.choice([(56, 120, 60), (44, 104, 56), (70, 136, 64)])
        for cx in _wrapped(x - r, 2 * r):
            a.ellipse((cx, cy - r * 0.7, cx + 2 * r, cy + r * 0.7), g, outline=(22, 52, 28), ow=2)
            a.rect((cx, cy, cx + 2 * r, TILE_H), g)
        x += r * rng.uniform(0.8, 1.3)
    return _split(a)


def _tree(a, x, w, col, seed):
    rng = random.Random(seed)
    top = row(800)
    bottom = TILE_H
    a.polygon([(x, top), (x + w, top), (x + w * 1.15, row(60)), (x + w * 1.5, bottom), (x - w * 0.5, bottom),
               (x - w * 0.15, row(60))], Linear((x, 0), (x + w, 0), shade(col, 1.15), col, shade(col, 0.7)),
              outline=(40, 28, 20), ow=2)
    for k in range(6):
        yy = top + 60 + k * 110 + rng.uniform(-20, 20)
        a.arc(x + w / 2, yy, w * 0.35, 200, 340, 2, shade(col, 0.7))
    # leaves around the crown (reaching above the screen)
    for k in range(5):
        a.ellipse((x - 60 + k * 40, row(790) - 40, x + 40 + k * 40, row(790) + 30), (50, 110, 56),
                  outline=(24, 52, 28), ow=2)
    # a vine wound round the trunk
    pts = [(x + w / 2 + (w / 2 + 3) * math.sin(k * 0.7), top + 40 + k * 28) for k in range(24)]
    a.line(pts, 4, (60, 120, 50), outline=(24, 52, 28), ow=1)


# ------------------------------------------------------------------ sky effects

def lightning(n):
    """Full-screen flash: a pale wash with a bolt (a different bolt per image)."""
    w, h = 1024, 768
    a = Art(w, h, ss=1)
    a.rect((0, 0, w, h), Linear((0, 0), (0, h), (230, 236, 255, 110), (200, 210, 255, 30)))
    rng = random.Random(100 + n)
    start = {1: 300, 2: 700, 3: 520, 4: 170}[n]
    pts = [(start, 0)]
    x, y = start, 0
    while y < h * rng.uniform(0.55, 0.75):
        y += rng.uniform(30, 60)
        x += rng.uniform(-40, 40)
        pts.append((x, y))
    branches = []
    for i in range(2, len(pts) - 2, 3):
        bx, by = pts[i]
        br = [(bx, by)]
        d = rng.choice((-1, 1))
        for _ in range(4):
            bx += d * rng.uniform(20, 45)
            by += rng.uniform(20, 40)
            br.append((bx, by))
        branches.append(br)

    def bolt(t):
        t.line(pts, 10, (255, 255, 255))
        for br in branches:
            t.line(br, 5, (255, 255, 255))
    a.glow(bolt, (180, 200, 255, 255), 14)
    a.line(pts, 6, (255, 255, 255))
    for br in branches:
        a.line(br, 3, (240, 244, 255))
    return a.image()


def rain_drop():
    a = Art(32, 32)
    a.line([(16, 2), (16, 30)], 2.2, Linear((0, 2), (0, 30), (200, 220, 255, 0), (230, 240, 255, 255)))
    return a.image()


def train():
    """Elevated train seen far off, crossing behind the near buildings; faces left."""
    w, h = 900, 110
    a = Art(w, h, ss=2)
    body = (70, 110, 170)
    for i in range(4):
        x0 = 10 + i * 222
        x1 = x0 + 212
        pts = [(x0 + 40, 14), (x1, 14), (x1, 86), (x0, 86), (x0, 50)] if i == 0 else \
            [(x0, 14), (x1, 14), (x1, 86), (x0, 86)]
        a.polygon(pts, Linear((0, 14), (0, 86), (200, 214, 230), body, shade(body, 0.6)), outline=(20, 24, 40), ow=2)
        a.rect((x0 + 4, 60, x1 - 2, 68), (255, 200, 40))
        for k in range(6):
            wx = x0 + 30 + k * 30
            if i == 0 and k < 1:
                continue
            a.rrect((wx, 26, wx + 20, 48), 3, (255, 236, 170), outline=(20, 24, 40), ow=1.5)
        for wx in (x0 + 30, x1 - 30):
            a.circle(wx, 92, 10, (40, 40, 48), outline=(20, 24, 40), ow=1.5)
        if i < 3:
            a.rect((x1, 40, x1 + 10, 70), (40, 44, 56))
    a.polygon([(16, 50), (46, 22), (52, 48)], (40, 60, 90), outline=(20, 24, 40), ow=1.5)
    a.circle(18, 74, 5, (255, 250, 200))
    a.rect((0, h - 8, w, h), (60, 60, 70))
    return a.image()


def plane():
    """Airliner, faces right."""
    w, h = 300, 100
    a = Art(w, h, ss=3)
    body = [(20, 50), (40, 40), (250, 38), (286, 50), (250, 62), (40, 62)]
    a.polygon([(60, 40), (48, 6), (78, 6), (104, 40)], (220, 228, 240), outline=(40, 50, 70), ow=2)
    a.polygon([(130, 52), (100, 96), (140, 96), (190, 54)], (200, 210, 226), outline=(40, 50, 70), ow=2)
    a.polygon(body, Linear((0, 38), (0, 62), (255, 255, 255), (200, 208, 222)), outline=(40, 50, 70), ow=2)
    a.rect((40, 53, 252, 57), (40, 110, 220))
    for k in range(14):
        a.circle(80 + k * 12, 46, 2.6, (60, 90, 140))
    a.polygon([(250, 41), (272, 46), (252, 48)], (60, 90, 140))
    a.polygon([(120, 50), (150, 24), (170, 24), (160, 50)], (190, 200, 218), outline=(40, 50, 70), ow=1.5)
    return a.image()


# ------------------------------------------------------------------ backgrounds

def jungle_backdrop(w=1024, h=768):
    """Opaque jungle picture (shop background)."""
    a = Art(w, h, ss=1)
    a.rect((0, 0, w, h), Linear((0, 0), (0, h), (40, 96, 112), (150, 196, 150), (40, 90, 60)))
    rng = random.Random(4)
    for k in (1, 2):
        pts = [(i, h * (0.55 + 0.06 * k) - 50 * math.sin(i / w * math.pi * (2 + k)) * k) for i in range(0, w + 1, 8)]
        a.polygon(pts + [(w, h), (0, h)], (80 - 20 * k, 140 - 25 * k, 110 - 20 * k))
    for _ in range(14):
        x = rng.uniform(0, w)
        r = rng.uniform(50, 110)
        a.ellipse((x - r, h - r * 1.2, x + r, h + r * 0.4), (40, 100, 50), outline=(20, 50, 26), ow=2)
    for x in (80, 900):
        a.polygon([(x, 0), (x + 60, 0), (x + 80, h), (x - 20, h)], Linear((x, 0), (x + 60, 0), (120, 90, 64),
                                                                         (70, 50, 36)), outline=(40, 28, 20), ow=2)
    for _ in range(20):
        x = rng.uniform(0, w)
        ln = rng.uniform(60, 200)
        a.line([(x + 5 * math.sin(k), ln * k / 6) for k in range(7)], 5, (50, 110, 50), outline=(24, 50, 26), ow=1)
    return a.image()


def city_menu_bg(w=1240, h=1050):
    """Main-menu backdrop: the city at dusk with the slope the menu runner climbs
    (its surface passes image row 705 at the middle, rising 0.061 per pixel)."""
    a = Art(w, h, ss=1)
    a.rect((0, 0, w, h), Linear((0, 0), (0, 760), (0.0, (26, 34, 92)), (0.6, (130, 96, 176)), (1.0, (252, 178, 128))))
    a.circle(900, 520, 80, Radial((900, 520), 80, (255, 250, 220), (255, 210, 140), (255, 170, 110, 0)))
    rng = random.Random(12)
    x = -20.0
    while x < w:
        bw = rng.uniform(50, 120)
        top = rng.uniform(330, 560)
        a.rect((x, top, x + bw, h), (84, 72, 140))
        for yy in range(int(top) + 12, 740, 20):
            for xx in range(int(x) + 8, int(x + bw) - 8, 15):
                if rng.random() < 0.3:
                    a.rect((xx, yy, xx + 6, yy + 8), (255, 214, 120, 170))
        x += bw + rng.uniform(2, 14)

    def ground_row(ix):
        return h - (345 + 0.061 * (ix - 620))
    top_line = [(ix, ground_row(ix)) for ix in range(0, w + 1, 40)]
    a.polygon(top_line + [(w, h), (0, h)], Linear((0, 660), (0, h), (70, 150, 70), (30, 80, 40)))
    a.line(top_line, 10, (120, 200, 90))
    road = [(ix, y + 18) for ix, y in top_line]
    a.polygon(road + [(w, h), (0, h)], Linear((0, 700), (0, h), (70, 70, 80), (40, 40, 48)))
    for ix in range(20, w, 90):
        y = ground_row(ix) + 52
        a.line([(ix, y), (ix + 45, y - 45 * 0.061)], 5, (240, 220, 120))
    return a.image()
