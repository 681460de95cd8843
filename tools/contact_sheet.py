#!/usr/bin/python3
"""Draw every image of the content (and every frame of the sprite sheets) in a
labelled grid, to look at the art in one go.

Usage: contact_sheet.py OUT.png [--resources DIR] [--match SUBSTRING ...]
                         [--cell PIXELS] [--columns N] [--per-page N]

Names come from Resources/manifest.txt (image and frame entries). Each cell
shows the picture on a checkerboard (so transparency shows), scaled to fit,
with its name, pixel size and the scale it is shown at. When there are more
cells than --per-page, pages are written as OUT-1.png, OUT-2.png, ...
"""
import argparse
import os
import re
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def read_manifest(res):
    out = []
    with open(os.path.join(res, "manifest.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            kind, name = line.split("\t")[:2]
            out.append((kind, name))
    return out


def sheet_frames(res, plist_name):
    """{frame name: image} cut out of a format-2 sheet, turned upright."""
    text = open(os.path.join(res, plist_name), encoding="utf-8").read()
    tex_name = re.search(r"<key>textureFileName</key>\s*<string>([^<]+)</string>", text).group(1)
    tex = Image.open(os.path.join(res, os.path.dirname(plist_name), tex_name)).convert("RGBA")
    frames = {}
    for m in re.finditer(r"<key>([^<]+)</key>\s*<dict>\s*<key>frame</key>\s*<string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\}"
                         r"</string>.*?<key>rotated</key>\s*<(true|false)/>", text, re.S):
        name, x, y, w, h, rot = m.group(1), *map(int, m.group(2, 3, 4, 5)), m.group(6)
        if rot == "true":
            frames[name] = tex.crop((x, y, x + h, y + w)).transpose(Image.ROTATE_90)
        else:
            frames[name] = tex.crop((x, y, x + w, y + h))
    return frames


def natural(name):
    """Sort key that puts run2 before run10."""
    return [int(t) if t.isdigit() else t.lower() for t in re.split(r"(\d+)", name)]


def checker(w, h, n=8):
    im = Image.new("RGB", (w, h), (205, 205, 205))
    d = ImageDraw.Draw(im)
    for y in range(0, h, n):
        for x in range(0, w, n):
            if (x // n + y // n) % 2:
                d.rectangle((x, y, x + n - 1, y + n - 1), fill=(150, 150, 150))
    return im


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--resources", default=os.path.join(HERE, "..", "Resources"))
    ap.add_argument("--match", nargs="*", default=[])
    ap.add_argument("--cell", type=int, default=190)
    ap.add_argument("--columns", type=int, default=8)
    ap.add_argument("--per-page", type=int, default=48)
    args = ap.parse_args()
    res = args.resources
    entries = read_manifest(res)
    frames = {}
    for kind, name in entries:
        if kind == "sheet":
            for fname, im in sheet_frames(res, name).items():
                frames[(name, fname)] = im
    cells = []
    for kind, name in entries:
        if kind == "image":
            path = os.path.join(res, name)
            im = Image.open(path).convert("RGBA") if os.path.exists(path) else None
            cells.append((name, im))
        elif kind == "frame":
            found = [im for (sheet, fname), im in frames.items() if fname == name]
            cells.append(("[sheet] " + name, found[0] if found else None))
    if args.match:
        cells = [c for c in cells if any(m in c[0] for m in args.match)]
    cells.sort(key=lambda c: natural(c[0]))
    if not cells:
        sys.exit("nothing to show")
    font = ImageFont.truetype(FONT, 11)
    cell, cols = args.cell, args.columns
    label_h = 30
    pages = [cells[i:i + args.per_page] for i in range(0, len(cells), args.per_page)]
    outs = []
    for p, page in enumerate(pages):
        rows = (len(page) + cols - 1) // cols
        sheet = Image.new("RGB", (cols * cell, rows * (cell + label_h)), (255, 255, 255))
        d = ImageDraw.Draw(sheet)
        for i, (name, im) in enumerate(page):
            cx, cy = (i % cols) * cell, (i // cols) * (cell + label_h)
            box = cell - 10
            if im is None:
                d.rectangle((cx + 5, cy + 5, cx + 5 + box, cy + 5 + box), fill=(255, 0, 255))
                d.text((cx + 10, cy + 10), "MISSING", fill=(0, 0, 0), font=font)
                size = "?"
                k = 0
            else:
                k = min(box / im.width, box / im.height, 2.0)
                tw, th = max(1, int(im.width * k)), max(1, int(im.height * k))
                th_im = im.resize((tw, th), Image.LANCZOS if k < 1 else Image.NEAREST)
                bg = checker(tw, th)
                bg.paste(th_im, (0, 0), th_im)
                sheet.paste(bg, (cx + 5 + (box - tw) // 2, cy + 5 + (box - th) // 2))
                size = "%dx%d" % im.size
            d.text((cx + 4, cy + cell + 1), name[-30:], fill=(0, 0, 0), font=font)
            d.text((cx + 4, cy + cell + 14), "%s  x%.2f" % (size, k), fill=(90, 90, 90), font=font)
            d.rectangle((cx, cy, cx + cell - 1, cy + cell + label_h - 1), outline=(225, 225, 225))
        if len(pages) == 1:
            out = args.out
        else:
            root, ext = os.path.splitext(args.out)
            out = "%s-%d%s" % (root, p + 1, ext or ".png")
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        sheet.save(out)
        outs.append(out)
    print("\n".join(outs))


if __name__ == "__main__":
    main()
