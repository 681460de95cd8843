#!/usr/bin/python3
"""Draw the application icon at the sizes of the desktop's icon theme:
<OUT>/hicolor/<N>x<N>/apps/org.mirelock3.Mirelock3.png for N = 16 ... 512.

256 and 512 are drawn at their size (the 256 one is the game's window icon,
Resources/mirelock3_icon.png, pixel for pixel); the smaller ones are the 256
one scaled down, which keeps the rim and the runner's outline smooth. PNGs carry
no time stamps: running it again gives the same bytes.

Usage: gen_icons.py [OUT]   (default: desktop/data/icons beside tools/)
"""
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_images  # noqa: E402
from content.draw import save  # noqa: E402

APP_ID = "org.mirelock3.Mirelock3"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "desktop", "data", "icons")
    base = gen_images.icon(256)
    for n in SIZES:
        if n == 256:
            im = base
        elif n > 256:
            im = gen_images.icon(n)
        else:
            # scaled with premultiplied alpha, so see-through edges do not darken
            im = base.convert("RGBa").resize((n, n), Image.LANCZOS).convert("RGBA")
        save(im, os.path.join(out, "hicolor", "%dx%d" % (n, n), "apps", APP_ID + ".png"))


if __name__ == "__main__":
    main()
