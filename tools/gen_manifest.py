#!/usr/bin/python3
"""Write Resources/manifest.txt: every asset name the game asks for, one per
line as <kind>\t<name>, kind one of image, frame, sheet, font, sound; sorted
by kind then name. Font entries are the names the game asks for;
Resources/fonts/aliases.txt says which file stands in for each.

Usage: gen_manifest.py [RESOURCES_DIR]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content import catalog  # noqa: E402


def main():
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
    catalog.check_unique()
    with open(os.path.join(res, "manifest.txt"), "w", encoding="utf-8") as f:
        for kind, name in catalog.entries():
            f.write("%s\t%s\n" % (kind, name))


if __name__ == "__main__":
    main()
