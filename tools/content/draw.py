"""Small drawing kit on top of PIL: supersampled RGBA canvases with filled and
outlined shapes, gradients, glows and text.

Coordinates are in final pixels, y pointing down, floats allowed. Every shape
is rasterised into its own mask and composited (PIL's ImageDraw on RGBA would
replace pixels instead of blending them).
"""
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
# the fonts the game ships (gen_fonts.py copies them); gen_content.sh points here
FONT_DIR = os.environ.get("MIRELOCK_FONT_DIR") or os.path.normpath(os.path.join(HERE, "..", "..", "Resources", "fonts"))

# the shipped faces, by the role they play in our art
FONT_FILES = {
    "stencil": "allerta_stencil.otf",
    "display": "LeagueSpartan-Black.otf",
    "caps": "BebasNeue-Regular.otf",
    "hand": "ComicNeue-Bold.otf",
    "sans": "LiberationSans-Regular.ttf",
    "plain": "DejaVuSans.ttf",
}
_font_cache = {}


def font(role, size):
    key = (role, int(round(size)))
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(os.path.join(FONT_DIR, FONT_FILES[role]), key[1])
    return _font_cache[key]


def rgba(c):
    if len(c) == 3:
        return (c[0], c[1], c[2], 255)
    return tuple(c)


def mix(a, b, t):
    a, b = rgba(a), rgba(b)
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def shade(c, k):
    """k < 1 darkens, k > 1 lightens towards white."""
    c = rgba(c)
    if k <= 1:
        return (int(c[0] * k), int(c[1] * k), int(c[2] * k), c[3])
    t = min(1.0, k - 1)
    return (int(c[0] + (255 - c[0]) * t), int(c[1] + (255 - c[1]) * t),
            int(c[2] + (255 - c[2]) * t), c[3])


def _lut(stops, full=255.0):
    """stops: [(t, color)] sorted -> four 256-entry lookup tables; the value
    `full` stands for t = 1 (larger values clamp)."""
    stops = [(t, rgba(c)) for t, c in stops]
    tables = [[], [], [], []]
    for i in range(256):
        t = min(1.0, i / full)
        if t <= stops[0][0]:
            c = stops[0][1]
        elif t >= stops[-1][0]:
            c = stops[-1][1]
        else:
            for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
                if t0 <= t <= t1:
                    c = mix(c0, c1, (t - t0) / (t1 - t0) if t1 > t0 else 0)
                    break
        for k in range(4):
            tables[k].append(c[k])
    return tables


def _stops(args):
    """Either (t, colour) pairs or plain colours spread evenly."""
    if all(len(a) == 2 and isinstance(a[1], tuple) for a in args):
        return [(float(t), c) for t, c in args]
    n = len(args) - 1
    return [(i / n if n else 0.0, c) for i, c in enumerate(args)]


class Linear:
    """Gradient along a line from p0 to p1 (final pixels)."""

    def __init__(self, p0, p1, *stops):
        self.p0, self.p1 = p0, p1
        self.stops = _stops(stops)

    def render(self, ss, box):
        x0, y0, x1, y1 = box
        w, h = x1 - x0, y1 - y0
        ax, ay = self.p0[0] * ss, self.p0[1] * ss
        dx, dy = (self.p1[0] - self.p0[0]) * ss, (self.p1[1] - self.p0[1]) * ss
        l2 = dx * dx + dy * dy or 1.0
        # t(x, y) is affine: sample a clamped vertical ramp through an affine map
        src = _ramp()
        k = 255.0 / l2
        d, e = dx * k, dy * k
        f = ((x0 + 0.5 - ax) * dx + (y0 + 0.5 - ay) * dy) * k + _RAMP_PAD
        lum = src.transform((w, h), Image.AFFINE, (0, 0, 0, d, e, f), Image.BILINEAR)
        tables = _lut(self.stops)
        return Image.merge("RGBA", [lum.point(tb) for tb in tables])


_RAMP_PAD = 8192
_ramp_img = []


def _ramp():
    if not _ramp_img:
        im = Image.new("L", (1, 256 + 2 * _RAMP_PAD))
        im.putdata([0] * _RAMP_PAD + list(range(256)) + [255] * _RAMP_PAD)
        _ramp_img.append(im)
    return _ramp_img[0]


class Radial:
    """Gradient by distance from a centre; t = 1 at radius r."""

    def __init__(self, center, r, *stops):
        self.c, self.r = center, r
        self.stops = _stops(stops)

    def render(self, ss, box):
        x0, y0, x1, y1 = box
        w, h = x1 - x0, y1 - y0
        cx, cy, r = self.c[0] * ss, self.c[1] * ss, self.r * ss
        size = int(math.ceil(2 * r)) or 1
        g = Image.radial_gradient("L").resize((size, size), Image.BILINEAR)
        # PIL's gradient is about 181 at the middle of its edges (distance 128 of
        # 256) and 255 only in the corners: 181 is t = 1, at radius r
        full = Image.new("L", (w, h), 255)
        full.paste(g, (int(round(cx - r - x0)), int(round(cy - r - y0))))
        # outside the pasted square the value stays 255 (t = 1)
        tables = _lut(self.stops, full=181.0)
        return Image.merge("RGBA", [full.point(tb) for tb in tables])


def _transparent(fill):
    return isinstance(fill, tuple) and len(fill) == 4 and fill[3] == 0


def _see_through(fill):
    """A plain colour that does not cover what lies under it."""
    return isinstance(fill, tuple) and len(fill) == 4 and fill[3] < 255


class Art:
    def __init__(self, w, h, ss=4, bg=None):
        self.w, self.h, self.ss = int(w), int(h), ss
        self.img = Image.new("RGBA", (self.w * ss, self.h * ss), rgba(bg) if bg else (0, 0, 0, 0))

    # ------------------------------------------------------------ plumbing
    def _box(self, pts, margin):
        ss = self.ss
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        x0 = max(0, int(math.floor((min(xs) - margin) * ss)) - 2)
        y0 = max(0, int(math.floor((min(ys) - margin) * ss)) - 2)
        x1 = min(self.img.width, int(math.ceil((max(xs) + margin) * ss)) + 2)
        y1 = min(self.img.height, int(math.ceil((max(ys) + margin) * ss)) + 2)
        return x0, y0, x1, y1

    def mask_for(self, pts, margin, draw_fn):
        """Rasterise draw_fn(ImageDraw, to_local) into a mask covering pts+margin."""
        box = self._box(pts, margin)
        x0, y0, x1, y1 = box
        if x1 <= x0 or y1 <= y0:
            return None, box
        m = Image.new("L", (x1 - x0, y1 - y0), 0)
        ss = self.ss

        def loc(p):
            return (p[0] * ss - x0, p[1] * ss - y0)
        draw_fn(ImageDraw.Draw(m), loc)
        return m, box

    def paint(self, mask, box, fill, opacity=1.0):
        if mask is None:
            return
        x0, y0, x1, y1 = box
        if isinstance(fill, (Linear, Radial)):
            src = fill.render(self.ss, box)
        else:
            src = Image.new("RGBA", mask.size, rgba(fill))
        a = ImageChops.multiply(src.getchannel("A"), mask)
        if opacity < 1.0:
            a = a.point(lambda v: int(v * opacity))
        src.putalpha(a)
        self.img.alpha_composite(src, dest=(x0, y0))

    # ------------------------------------------------------------ shapes
    def polygon(self, pts, fill, outline=None, ow=0, opacity=1.0):
        pts = [tuple(p) for p in pts]
        ss = self.ss
        if outline and ow > 0:
            def d_out(d, loc):
                lp = [loc(p) for p in pts]
                d.polygon(lp, fill=255)
                d.line(lp + [lp[0]], fill=255, width=int(round(2 * ow * ss)), joint="curve")
                r = ow * ss
                for p in lp:
                    d.ellipse((p[0] - r, p[1] - r, p[0] + r, p[1] + r), fill=255)
            self.paint(*self.mask_for(pts, ow + 1, d_out), outline, opacity)
        m, box = self.mask_for(pts, 1, lambda d, loc: d.polygon([loc(p) for p in pts], fill=255))
        self.paint(m, box, fill, opacity)

    def ellipse(self, box, fill, outline=None, ow=0, opacity=1.0):
        x0, y0, x1, y1 = box
        if outline and ow > 0:
            b = (x0 - ow, y0 - ow, x1 + ow, y1 + ow)
            self.paint(*self.mask_for([b[:2], b[2:]], 1,
                                      lambda d, loc: d.ellipse(loc(b[:2]) + loc(b[2:]), fill=255)),
                       outline, opacity)
        self.paint(*self.mask_for([box[:2], box[2:]], 1,
                                  lambda d, loc: d.ellipse(loc(box[:2]) + loc(box[2:]), fill=255)),
                   fill, opacity)

    def circle(self, cx, cy, r, fill, outline=None, ow=0, opacity=1.0):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, ow, opacity)

    def rrect(self, box, radius, fill, outline=None, ow=0, opacity=1.0):
        """Rounded rectangle. With a see-through fill the outline is drawn as a
        ring around it (a fully transparent fill leaves just a frame)."""
        x0, y0, x1, y1 = box
        ss = self.ss
        hollow = _see_through(fill)
        if outline and ow > 0:
            b = (x0 - ow, y0 - ow, x1 + ow, y1 + ow)

            def ring(d, loc):
                d.rounded_rectangle(loc(b[:2]) + loc(b[2:]), radius=(radius + ow) * ss, fill=255)
                if hollow:
                    d.rounded_rectangle(loc(box[:2]) + loc(box[2:]), radius=max(0, radius) * ss, fill=0)
            self.paint(*self.mask_for([b[:2], b[2:]], 1, ring), outline, opacity)
        if _transparent(fill):
            return
        self.paint(*self.mask_for([box[:2], box[2:]], 1, lambda d, loc: d.rounded_rectangle(
            loc(box[:2]) + loc(box[2:]), radius=max(0, radius) * ss, fill=255)), fill, opacity)

    def rect(self, box, fill, outline=None, ow=0, opacity=1.0):
        self.rrect(box, 0, fill, outline, ow, opacity)

    def line(self, pts, width, fill, outline=None, ow=0, opacity=1.0, cap=True):
        pts = [tuple(p) for p in pts]
        ss = self.ss

        def d_line(wd):
            def fn(d, loc):
                lp = [loc(p) for p in pts]
                d.line(lp, fill=255, width=max(1, int(round(wd * ss))), joint="curve")
                if cap:
                    r = wd * ss / 2.0
                    for p in (lp[0], lp[-1]):
                        d.ellipse((p[0] - r, p[1] - r, p[0] + r, p[1] + r), fill=255)
            return fn
        if outline and ow > 0:
            self.paint(*self.mask_for(pts, width / 2 + ow + 1, d_line(width + 2 * ow)), outline, opacity)
        self.paint(*self.mask_for(pts, width / 2 + 1, d_line(width)), fill, opacity)

    def arc(self, cx, cy, r, a0, a1, width, fill, outline=None, ow=0, steps=48, opacity=1.0):
        pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
                cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]
        self.line(pts, width, fill, outline, ow, opacity)

    def ring(self, cx, cy, r_out, r_in, fill, opacity=1.0):
        b_out = (cx - r_out, cy - r_out, cx + r_out, cy + r_out)

        def fn(d, loc):
            d.ellipse(loc(b_out[:2]) + loc(b_out[2:]), fill=255)
            d.ellipse(loc((cx - r_in, cy - r_in)) + loc((cx + r_in, cy + r_in)), fill=0)
        self.paint(*self.mask_for([b_out[:2], b_out[2:]], 1, fn), fill, opacity)

    # ------------------------------------------------------------ text
    def text(self, x, y, s, role, size, fill, anchor="mm", stroke=0, stroke_fill=(0, 0, 0),
             shadow=None, spacing=0, stretch=1.0, opacity=1.0):
        """Text centred (or anchored) at (x, y). stretch widens it horizontally."""
        ss = self.ss
        f = font(role, size * ss)
        sw = int(round(stroke * ss))
        # render in a private mask at origin, then place it
        bbox = f.getbbox(s, anchor=anchor, stroke_width=sw)
        pad = 4 * ss
        tw, th = bbox[2] - bbox[0] + 2 * pad, bbox[3] - bbox[1] + 2 * pad
        org = (pad - bbox[0], pad - bbox[1])

        def mk(width_stroke, fill_only):
            m = Image.new("L", (tw, th), 0)
            d = ImageDraw.Draw(m)
            if fill_only:
                d.text(org, s, font=f, fill=255, anchor=anchor)
            else:
                d.text(org, s, font=f, fill=255, anchor=anchor, stroke_width=width_stroke, stroke_fill=255)
            if stretch != 1.0:
                m = m.resize((max(1, int(round(tw * stretch))), th), Image.LANCZOS)
            return m
        ox = int(round(x * ss - org[0] * stretch))
        oy = int(round(y * ss - org[1]))

        def place(m, fill_, dx=0, dy=0):
            x0, y0 = ox + int(dx * ss), oy + int(dy * ss)
            full = Image.new("L", self.img.size, 0)
            full.paste(m, (x0, y0))
            bb = full.getbbox()
            if not bb:
                return
            self.paint(full.crop(bb), bb, fill_, opacity)
        if shadow:
            dx, dy, col = shadow
            place(mk(sw, sw == 0), col, dx, dy)
        if sw:
            place(mk(sw, False), stroke_fill)
        place(mk(0, True), fill)

    def text_width(self, s, role, size):
        f = font(role, size)
        b = f.getbbox(s)
        return b[2] - b[0]

    # ------------------------------------------------------------ effects
    def glow(self, draw_fn, color, radius, strength=1.0):
        """Blurred halo of the shapes that draw_fn(art) draws on a scratch Art."""
        tmp = Art(self.w, self.h, self.ss)
        draw_fn(tmp)
        a = tmp.img.getchannel("A").filter(ImageFilter.GaussianBlur(radius * self.ss))
        if strength != 1.0:
            a = a.point(lambda v: min(255, int(v * strength)))
        src = Image.new("RGBA", self.img.size, rgba(color)[:3] + (255,))
        src.putalpha(ImageChops.multiply(a, Image.new("L", a.size, rgba(color)[3])))
        self.img.alpha_composite(src)

    def shadow(self, draw_fn, dx=2, dy=3, radius=2, color=(0, 0, 0, 110)):
        tmp = Art(self.w, self.h, self.ss)
        draw_fn(tmp)
        a = tmp.img.getchannel("A").filter(ImageFilter.GaussianBlur(radius * self.ss))
        a = ImageChops.multiply(a, Image.new("L", a.size, rgba(color)[3]))
        src = Image.new("RGBA", self.img.size, rgba(color)[:3] + (255,))
        src.putalpha(a)
        self.img.alpha_composite(src, dest=(int(dx * self.ss), int(dy * self.ss)))

    def overlay(self, other, x=0, y=0):
        """Composite another Art (same ss) or final-size image at final pixel offset."""
        if isinstance(other, Art):
            self.img.alpha_composite(other.img, dest=(int(round(x * self.ss)), int(round(y * self.ss))))
        else:
            im = other.resize((other.width * self.ss, other.height * self.ss), Image.LANCZOS)
            self.img.alpha_composite(im, dest=(int(round(x * self.ss)), int(round(y * self.ss))))

    def clip_alpha(self, mask_art):
        """Keep only what lies inside mask_art's shapes."""
        a = ImageChops.multiply(self.img.getchannel("A"), mask_art.img.getchannel("A"))
        self.img.putalpha(a)

    def image(self):
        im = self.img.convert("RGBa").resize((self.w, self.h), Image.LANCZOS).convert("RGBA")
        return im


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def gear_points(cx, cy, r_out, r_in, teeth, rot=0, sharp=True):
    pts = []
    for i in range(teeth):
        a = 2 * math.pi * i / teeth + math.radians(rot)
        da = 2 * math.pi / teeth
        if sharp:
            pts.append((cx + r_in * math.cos(a), cy + r_in * math.sin(a)))
            pts.append((cx + r_out * math.cos(a + da * 0.5), cy + r_out * math.sin(a + da * 0.5)))
        else:
            for f, r in ((0.0, r_in), (0.15, r_out), (0.5, r_out), (0.65, r_in)):
                pts.append((cx + r * math.cos(a + da * f), cy + r * math.sin(a + da * f)))
    return pts


def heart_points(cx, cy, w, h, steps=60):
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x / 34.0 * w, cy - (y + 2.5) / 31.0 * h))
    return pts


def save(im, path):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    im.save(path, "PNG", compress_level=9)
