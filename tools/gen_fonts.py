#!/usr/bin/python3
"""Copy the free fonts the game uses into Resources/fonts/ with their licences,
and write Resources/fonts/aliases.txt, which maps every font name the game asks
for to the file that stands in for it.

The fonts come from installed Debian packages (see FONTS below); the
licence text shipped with each is that package's copyright file.

Usage: gen_fonts.py [RESOURCES_DIR]
"""
import os
import shutil
import sys

# requested name -> (Debian package, installed file)
FONTS = {
    "Stencil Cargo Army.ttf": ("fonts-allerta", "/usr/share/fonts/opentype/allerta/allerta_stencil.otf"),
    "Stark.ttf": ("fonts-league-spartan", "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf"),
    "LithosPro-Regular.ttf": ("fonts-bebas-neue", "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf"),
    "Marker Felt.ttf": ("fonts-comic-neue", "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"),
    "arial.ttf": ("fonts-liberation2", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
}
# shipped under its own name: the engine falls back to it for any missing font
FALLBACK = ("fonts-dejavu-core", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")

def font_path(requested):
    """Installed file standing in for a requested font name (used by the art generators)."""
    return FONTS[requested][1]


def main():
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
    out = os.path.join(res, "fonts")
    lic = os.path.join(out, "licences")
    os.makedirs(lic, exist_ok=True)
    packages = set()
    lines = ["# Font names the game asks for, and the file standing in for each.",
             "# <requested name>\\t<path relative to Resources/>; lines starting with # are comments.",
             "# Written by tools/gen_fonts.py; origins and licences are listed in Resources/README."]
    for requested in sorted(FONTS):
        pkg, src = FONTS[requested]
        dst = os.path.basename(src)
        shutil.copyfile(src, os.path.join(out, dst))
        packages.add(pkg)
        lines.append("%s\tfonts/%s" % (requested, dst))
    pkg, src = FALLBACK
    shutil.copyfile(src, os.path.join(out, os.path.basename(src)))
    packages.add(pkg)
    for pkg in sorted(packages):
        shutil.copyfile("/usr/share/doc/%s/copyright" % pkg, os.path.join(lic, pkg + ".copyright"))
    with open(os.path.join(out, "aliases.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
