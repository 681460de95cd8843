#!/usr/bin/python3
"""Draw the frames of the "Hurdle" sprite sheet and pack them into
Resources/Hurdle.png with its frame list Resources/Hurdle.plist.

Frame list: an XML property list, format 2. Each frame has "frame"
{{x,y},{w,h}} (texture pixels, origin top-left, w and h the frame's own,
unrotated size), "offset" {0,0}, "rotated", "sourceColorRect" and
"sourceSize". A frame marked rotated is stored a quarter turn clockwise: it
occupies the h x w block at (x, y), the frame's top edge running down the
block's right side. Tall frames are stored that way so they pack flat.

Usage: gen_sheet.py [RESOURCES_DIR]
"""
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content import obstacles as ob  # noqa: E402
from content.catalog import FRAMES  # noqa: E402
from content.draw import save  # noqa: E402

SHEET = "Hurdle"
PAD = 2           # transparent pixels around every frame
MAX_SIDE = 2048


def frame_images():
    f = {
        "newRoller1.png": lambda: ob.roller(1),
        "newRoller3.png": lambda: ob.roller(3),
        "newRoller4.png": lambda: ob.roller(4),
        "hinge.png": lambda: ob.hinge(standing=False),
        "str_1.png": lambda: ob.star(1),
        "flag_1.png": lambda: ob.checkpoint_flag(True),
        "flag_2.png": lambda: ob.checkpoint_flag(False),
        "Anchor_a.png": ob.anchor,
        "spring2_edit.png": ob.spring_coil,
        "base.png": ob.spring_pad,
        "life2.png": ob.heart_pickup,
        "newCone.png": ob.cone,
        "glider.png": ob.glider,
        "bike.png": ob.bike,
        "hurdleFire.png": ob.fire,
        "booster.png": ob.booster,
        "hurdleNormalBlade.png": ob.blade,
        "forestAnchor.png": ob.thorn_pod,
        "forestRoller.png": ob.wood_roller,
        "forestEndFlag.png": ob.forest_end_flag,
        "fg_1.png": lambda: ob.finish_flag(1),
    }
    for n in range(1, 8):
        f["forest%d.png" % n] = (lambda n=n: ob.forest(n))
    for n in range(1, 4):
        f["newHalfRoller%d.png" % n] = (lambda n=n: ob.saw(n))
    missing = set(FRAMES) - set(f)
    extra = set(f) - set(FRAMES)
    if missing or extra:
        raise SystemExit("sheet frames out of step with the catalogue: missing %s, extra %s"
                         % (sorted(missing), sorted(extra)))
    return {name: f[name]() for name in sorted(f)}


def pack(images, width):
    """Shelf packing. Returns {name: (x, y, rotated)} and the used height."""
    items = []
    for name, im in images.items():
        w, h = im.size
        rot = h > w * 1.25          # lay tall frames on their side
        sw, sh = (h, w) if rot else (w, h)
        items.append((sh, sw, name, rot))
    items.sort(key=lambda t: (-t[0], -t[1], t[2]))
    x = y = shelf_h = 0
    placed = {}
    for sh, sw, name, rot in items:
        bw, bh = sw + 2 * PAD, sh + 2 * PAD
        if x + bw > width:
            x, y = 0, y + shelf_h
            shelf_h = 0
        placed[name] = (x + PAD, y + PAD, rot)
        x += bw
        shelf_h = max(shelf_h, bh)
    return placed, y + shelf_h


def plist(entries, size):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '    <key>frames</key>', '    <dict>']
    for name, (x, y, w, h, rot) in sorted(entries.items()):
        out += ['        <key>%s</key>' % name, '        <dict>',
                '            <key>frame</key>', '            <string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
                '            <key>offset</key>', '            <string>{0,0}</string>',
                '            <key>rotated</key>', '            <%s/>' % ("true" if rot else "false"),
                '            <key>sourceColorRect</key>', '            <string>{{0,0},{%d,%d}}</string>' % (w, h),
                '            <key>sourceSize</key>', '            <string>{%d,%d}</string>' % (w, h),
                '        </dict>']
    out += ['    </dict>', '    <key>metadata</key>', '    <dict>',
            '        <key>format</key>', '        <integer>2</integer>',
            '        <key>realTextureFileName</key>', '        <string>%s.png</string>' % SHEET,
            '        <key>size</key>', '        <string>{%d,%d}</string>' % size,
            '        <key>textureFileName</key>', '        <string>%s.png</string>' % SHEET,
            '    </dict>', '</dict>', '</plist>', '']
    return "\n".join(out)


def main():
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
    images = frame_images()
    width = 1024
    placed, height = pack(images, width)
    if height > MAX_SIDE:
        raise SystemExit("sheet does not fit in %d x %d" % (MAX_SIDE, MAX_SIDE))
    tex = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    entries = {}
    for name, im in images.items():
        x, y, rot = placed[name]
        # a quarter turn clockwise (PIL's ROTATE_270 turns clockwise)
        stored = im.transpose(Image.ROTATE_270) if rot else im
        tex.paste(stored, (x, y))
        entries[name] = (x, y, im.width, im.height, rot)
    save(tex, os.path.join(res, SHEET + ".png"))
    with open(os.path.join(res, SHEET + ".plist"), "w") as f:
        f.write(plist(entries, (width, height)))


if __name__ == "__main__":
    main()
