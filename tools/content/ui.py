"""Buttons, panels, captions and icons of the menus, heads-up display and popups.

A button's pressed image is the same button pushed in: darker, lower and
without its drop shadow, so the two states differ at a glance.
"""
import math

from .draw import Art, Linear, Radial, heart_points, mix, shade, star_points

INK = (20, 24, 36)
GOLD = (255, 204, 60)
GOLD_DARK = (176, 110, 20)
PANEL = (24, 66, 92)
PANEL_DARK = (12, 34, 52)
WHITE = (255, 255, 255)

BLUE = (48, 132, 232)
GREEN = (56, 186, 74)
ORANGE = (248, 142, 36)
PURPLE = (150, 80, 210)
RED = (220, 50, 50)
TEAL = (30, 170, 170)


# ------------------------------------------------------------------ icons
# each icon draws into a box (x0, y0, x1, y1) in white with a dark outline

def icon_home(a, box, col=WHITE):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    cx = x0 + w / 2
    a.polygon([(x0 + w * 0.1, y0 + h * 0.48), (cx, y0 + h * 0.08), (x1 - w * 0.1, y0 + h * 0.48)], col,
              outline=INK, ow=2)
    a.polygon([(x0 + w * 0.22, y0 + h * 0.45), (x1 - w * 0.22, y0 + h * 0.45), (x1 - w * 0.22, y1 - h * 0.08),
               (x0 + w * 0.22, y1 - h * 0.08)], col, outline=INK, ow=2)
    a.rect((cx - w * 0.09, y0 + h * 0.62, cx + w * 0.09, y1 - h * 0.08), INK)


def icon_replay(a, box, col=WHITE):
    x0, y0, x1, y1 = box
    cx, cy, r = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) * 0.34
    a.arc(cx, cy, r, -60, 230, (x1 - x0) * 0.13, col, outline=INK, ow=2)
    ang = math.radians(-60)
    tx, ty = cx + r * math.cos(ang), cy + r * math.sin(ang)
    s = (x1 - x0) * 0.2
    a.polygon([(tx - s * 0.9, ty - s * 0.5), (tx + s * 0.7, ty - s * 0.9), (tx + s * 0.3, ty + s * 0.8)], col,
              outline=INK, ow=2)


def icon_play(a, box, col=WHITE):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    a.polygon([(x0 + w * 0.28, y0 + h * 0.15), (x1 - w * 0.15, y0 + h / 2), (x0 + w * 0.28, y1 - h * 0.15)], col,
              outline=INK, ow=2.5)


def icon_next(a, box, col=WHITE):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    a.polygon([(x0 + w * 0.1, y0 + h * 0.38), (x0 + w * 0.5, y0 + h * 0.38), (x0 + w * 0.5, y0 + h * 0.15),
               (x1 - w * 0.08, y0 + h / 2), (x0 + w * 0.5, y1 - h * 0.15), (x0 + w * 0.5, y1 - h * 0.38),
               (x0 + w * 0.1, y1 - h * 0.38)], col, outline=INK, ow=2.5)


def icon_levels(a, box, col=WHITE):
    x0, y0, x1, y1 = box
    w = (x1 - x0) / 3.4
    for i in range(3):
        for j in range(3):
            bx, by = x0 + w * 0.2 + i * w * 1.1, y0 + w * 0.2 + j * w * 1.1
            a.rrect((bx, by, bx + w * 0.85, by + w * 0.85), 3, col, outline=INK, ow=1.5)


def icon_cart(a, box, col=WHITE):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    a.line([(x0 + w * 0.05, y0 + h * 0.15), (x0 + w * 0.22, y0 + h * 0.15), (x0 + w * 0.35, y0 + h * 0.65),
            (x1 - w * 0.12, y0 + h * 0.65)], w * 0.08, col, outline=INK, ow=2)
    a.polygon([(x0 + w * 0.26, y0 + h * 0.25), (x1 - w * 0.05, y0 + h * 0.25), (x1 - w * 0.16, y0 + h * 0.55),
               (x0 + w * 0.34, y0 + h * 0.55)], col, outline=INK, ow=2)
    for x in (x0 + w * 0.4, x1 - w * 0.2):
        a.circle(x, y0 + h * 0.83, w * 0.08, col, outline=INK, ow=2)


def icon_heart(a, box, col=(255, 70, 100)):
    x0, y0, x1, y1 = box
    pts = heart_points((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) * 0.95, (y1 - y0) * 0.9)
    a.polygon(pts, Linear((0, y0), (0, y1), shade(col, 1.35), col, shade(col, 0.6)), outline=INK, ow=2)
    a.ellipse((x0 + (x1 - x0) * 0.22, y0 + (y1 - y0) * 0.2, x0 + (x1 - x0) * 0.4, y0 + (y1 - y0) * 0.38),
              WHITE, opacity=0.8)


def icon_star(a, box, col=GOLD):
    x0, y0, x1, y1 = box
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2 + (y1 - y0) * 0.03
    r = min(x1 - x0, y1 - y0) * 0.5
    a.polygon(star_points(cx, cy, r, r * 0.45), Linear((0, y0), (0, y1), (255, 245, 150), col, GOLD_DARK),
              outline=(110, 50, 0), ow=2)


def icon_pause(a, box, col=WHITE):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    for xx in (x0 + w * 0.22, x0 + w * 0.58):
        a.rrect((xx, y0 + h * 0.15, xx + w * 0.2, y1 - h * 0.15), w * 0.05, col, outline=INK, ow=2)


def icon_speaker(a, box, on, col=WHITE):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    a.polygon([(x0 + w * 0.1, y0 + h * 0.36), (x0 + w * 0.3, y0 + h * 0.36), (x0 + w * 0.52, y0 + h * 0.14),
               (x0 + w * 0.52, y1 - h * 0.14), (x0 + w * 0.3, y1 - h * 0.36), (x0 + w * 0.1, y1 - h * 0.36)],
              col, outline=INK, ow=2)
    cx, cy = x0 + w * 0.5, (y0 + y1) / 2
    if on:
        for k, r in enumerate((0.2, 0.34)):
            a.arc(cx, cy, w * r, -45, 45, w * 0.07, col, outline=INK, ow=1.5)
    else:
        a.line([(x0 + w * 0.64, y0 + h * 0.34), (x1 - w * 0.06, y1 - h * 0.34)], w * 0.09, (255, 80, 80),
               outline=INK, ow=1.5)
        a.line([(x1 - w * 0.06, y0 + h * 0.34), (x0 + w * 0.64, y1 - h * 0.34)], w * 0.09, (255, 80, 80),
               outline=INK, ow=1.5)


def icon_continue(a, box):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    icon_heart(a, (x0 + w * 0.05, y0 + h * 0.12, x0 + w * 0.62, y0 + h * 0.66))
    icon_play(a, (x0 + w * 0.38, y0 + h * 0.36, x1 - w * 0.02, y1 - h * 0.05))


def icon_from_start(a, box):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    icon_replay(a, box)
    # a small start flag in the middle
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    a.line([(cx - w * 0.06, cy - h * 0.16), (cx - w * 0.06, cy + h * 0.16)], w * 0.04, WHITE, outline=INK, ow=1)
    a.polygon([(cx - w * 0.05, cy - h * 0.16), (cx + w * 0.14, cy - h * 0.09), (cx - w * 0.05, cy - h * 0.02)],
              (255, 90, 90), outline=INK, ow=1)


def icon_plus(a, box, col=WHITE):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    t = w * 0.14
    a.polygon([(cx - t, y0 + h * 0.15), (cx + t, y0 + h * 0.15), (cx + t, cy - t), (x1 - w * 0.15, cy - t),
               (x1 - w * 0.15, cy + t), (cx + t, cy + t), (cx + t, y1 - h * 0.15), (cx - t, y1 - h * 0.15),
               (cx - t, cy + t), (x0 + w * 0.15, cy + t), (x0 + w * 0.15, cy - t), (cx - t, cy - t)], col,
              outline=INK, ow=2)


def icon_arrow_left(a, box, col=WHITE):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    a.polygon([(x1 - w * 0.2, y0 + h * 0.12), (x0 + w * 0.15, y0 + h / 2), (x1 - w * 0.2, y1 - h * 0.12),
               (x1 - w * 0.35, y0 + h / 2)], col, outline=INK, ow=2.5)


ICONS = {"home": icon_home, "replay": icon_replay, "play": icon_play, "next": icon_next, "levels": icon_levels,
         "cart": icon_cart, "heart": icon_heart, "star": icon_star, "pause": icon_pause,
         "continue": icon_continue, "fromstart": icon_from_start, "plus": icon_plus}


# ------------------------------------------------------------------ buttons

def button(w, h, col, pressed, icon=None, caption=None, shape="rrect", caption_size=None, stretch=1.0,
           icon_box=None, radius=None):
    """A glossy button. shape 'rrect', 'round' or 'pill'."""
    ss = 4 if max(w, h) < 400 else 2
    a = Art(w, h, ss=ss)
    m = max(3, min(w, h) * 0.06)
    drop = 0 if pressed else min(w, h) * 0.05
    base = shade(col, 0.72) if pressed else col
    off = min(w, h) * 0.035 if pressed else 0
    box = (m, m + off, w - m, h - m - drop + off)
    x0, y0, x1, y1 = box
    bh = y1 - y0
    r = radius if radius is not None else (bh / 2 if shape in ("round", "pill") else bh * 0.22)
    if shape == "round":
        d = min(x1 - x0, bh)
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        box = (cx - d / 2, cy - d / 2, cx + d / 2, cy + d / 2)
        x0, y0, x1, y1 = box
        r = d / 2
    if drop:
        a.rrect((x0, y0 + drop, x1, y1 + drop), r, (0, 0, 0, 110))
    a.rrect(box, r, Linear((0, y0), (0, y1), shade(base, 1.35), base, shade(base, 0.62)), outline=INK,
            ow=max(2, min(w, h) * 0.025))
    # gloss on the upper half
    gi = (y1 - y0) * 0.08
    a.rrect((x0 + gi, y0 + gi * 0.7, x1 - gi, y0 + (y1 - y0) * 0.48), max(1, r - gi),
            Linear((0, y0), (0, y0 + (y1 - y0) * 0.5), (255, 255, 255, 130 if not pressed else 60),
                   (255, 255, 255, 10)))
    if pressed:
        a.rrect((x0 + 2, y0 + 2, x1 - 2, y1 - 2), max(1, r - 2), (0, 0, 0, 0), outline=(0, 0, 0, 70), ow=3)
    ih = y1 - y0
    if icon and caption:
        ib = icon_box or (x0 + (x1 - x0) * 0.26, y0 + ih * 0.1, x1 - (x1 - x0) * 0.26, y0 + ih * 0.62)
    elif icon:
        s = min(x1 - x0, ih) * 0.62
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        ib = icon_box or (cx - s / 2, cy - s / 2, cx + s / 2, cy + s / 2)
    if icon:
        if callable(icon):
            icon(a, ib)
        else:
            ICONS[icon](a, ib)
    if caption:
        size = caption_size or ih * (0.24 if icon else 0.46)
        cy = y0 + ih * (0.8 if icon else 0.52)
        a.text((x0 + x1) / 2, cy, caption, "display", size, WHITE, stroke=max(1.5, size * 0.09),
               stroke_fill=INK, stretch=stretch)
    return a.image()


# ------------------------------------------------------------------ panels

def panel(w, h, ss=2, header=None, inner=True, drawn_h=None, inner_top=34):
    """A gold-framed panel on a w x h canvas. drawn_h: the panel fills only the top
    drawn_h rows (the rest stays transparent); inner_top: where its lighter well begins."""
    a = Art(w, h, ss=ss)
    h = drawn_h or h
    a.rrect((10, 14, w - 6, h - 2), 34, (0, 0, 0, 90))
    a.rrect((6, 6, w - 10, h - 10), 34, Linear((0, 6), (0, h), shade(PANEL, 1.25), PANEL, PANEL_DARK),
            outline=GOLD_DARK, ow=5)
    a.rrect((14, 14, w - 18, h - 18), 28, (0, 0, 0, 0), outline=GOLD, ow=3)
    if inner:
        a.rrect((34, inner_top, w - 38, h - 38), 20, (255, 255, 255, 28))
    for x, y in ((26, 26), (w - 30, 26), (26, h - 30), (w - 30, h - 30)):
        a.circle(x, y, 7, Radial((x - 2, y - 2), 9, (255, 240, 170), GOLD, GOLD_DARK), outline=INK, ow=1.5)
    return a


def heading(w, h, text, col_top, col_bottom, size=None, role="display", stroke_col=INK):
    a = Art(w, h, ss=2)
    size = size or h * 0.62
    while a.text_width(text, role, size) > w * 0.92:    # fit the width
        size *= 0.95
    a.text(w / 2, h / 2 + 4, text, role, size, (0, 0, 0, 120))
    a.text(w / 2, h / 2, text, role, size, Linear((0, h * 0.2), (0, h * 0.8), col_top, col_bottom),
           stroke=size * 0.07, stroke_fill=stroke_col)
    return a.image()


def caption_image(w, h, lines, size, col=WHITE, align="center", role="display", stroke=None):
    """Text lines on a transparent image (tinted by the game where it says so)."""
    a = Art(w, h, ss=2)
    n = len(lines)
    for i, (text, k) in enumerate(lines):
        y = h * (i + 0.5) / n
        s = size * k
        if align == "center":
            x, anchor = w / 2, "mm"
        elif isinstance(align, (int, float)):
            x, anchor = align, "rm"             # right-aligned at that x
        else:
            x, anchor = w - 6, "rm"
        a.text(x, y, text, role, s, col, anchor=anchor, stroke=stroke if stroke is not None else s * 0.09,
               stroke_fill=INK)
    return a.image()


def frame_bar(w, h, top, bar=None, crest=True):
    """Top and bottom decorations of the popups: a gold-trimmed bar with rivets.
    bar: the rows (y0, y1) it fills, by default the middle 60 % of the canvas."""
    a = Art(w, h, ss=2)
    y0, y1 = bar or (h * 0.2, h * 0.8)
    a.rrect((4, y0 + 4, w - 4, y1 + 4), (y1 - y0) / 2, (0, 0, 0, 100))
    a.rrect((4, y0, w - 4, y1), (y1 - y0) / 2, Linear((0, y0), (0, y1), (255, 226, 120), GOLD, GOLD_DARK),
            outline=INK, ow=3)
    a.rrect((22, y0 + 10, w - 22, y1 - 10), (y1 - y0 - 20) / 2, Linear((0, y0), (0, y1), shade(PANEL, 1.3),
                                                                         PANEL_DARK), outline=GOLD_DARK, ow=2)
    for i in range(7):
        x = 60 + i * (w - 120) / 6
        a.polygon(star_points(x, (y0 + y1) / 2, 9, 4), (255, 240, 160) if i % 2 == 0 else GOLD)
    if not crest:
        return a.image()
    # a crest in the middle pointing into the popup
    cx = w / 2
    if top:
        pts = [(cx - 60, y1 - 4), (cx + 60, y1 - 4), (cx, h - 2)]
    else:
        pts = [(cx - 60, y0 + 4), (cx + 60, y0 + 4), (cx, 2)]
    a.polygon(pts, Linear((0, 0), (0, h), (255, 226, 120), GOLD_DARK), outline=INK, ow=3)
    return a.image()


def glow_rays(s, col=(255, 240, 140)):
    a = Art(s, s, ss=2)
    c = s / 2
    a.circle(c, c, s * 0.42, Radial((c, c), s * 0.42, mix(col, WHITE, 0.3)[:3] + (200,), col[:3] + (90,),
                                    col[:3] + (0,)))
    for i in range(12):
        a0 = math.radians(i * 30)
        a1 = math.radians(i * 30 + 11)
        a.polygon([(c, c), (c + c * math.cos(a0), c + c * math.sin(a0)), (c + c * math.cos(a1), c + c * math.sin(a1))],
                  Radial((c, c), c, col[:3] + (170,), col[:3] + (0,)))
    return a.image()


def soft_blob(s, col, hard=0.0):
    a = Art(s, s, ss=2)
    c = s / 2
    a.circle(c, c, c - 1, Radial((c, c), c - 1, (0.0, col[:3] + (255,)), (hard, col[:3] + (200,)),
                                 (1.0, col[:3] + (0,))))
    return a.image()
