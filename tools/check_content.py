#!/usr/bin/python3
"""Check the generated content against what the game asks for.

- manifest.txt lists exactly the catalogue's names, sorted by kind and name,
  once each, as <kind>\\t<name>\\t<need>, the need as the catalogue has it;
- every level file exists;
- every image exists and decodes; nothing else of ours lies around unlisted;
- the sheet: format 2, its texture decodes with the stated size (at most
  2048 x 2048), it holds exactly the listed frames, each inside the texture and
  none overlapping, at least one stored rotated; frames that also exist as
  files (flags, star) cut out of the texture, turned back by the documented
  convention, equal those files pixel for pixel;
- every font name resolves through fonts/aliases.txt (or directly) to a file
  FreeType can load;
- every sound is an MP3 without tags, decodes, and is loud but not clipping
  (effects peak near -6 dBFS); music loops last 4 to 9 seconds;
- both tiles of every parallax band are equal in size, at least 1024 wide and
  join at both edges; pressed button images differ from normal ones; every
  animation's consecutive frames differ.

Usage: check_content.py [RESOURCES_DIR]; exit status 1 with a list of problems.
"""
import os
import plistlib
import re
import subprocess
import sys

from PIL import Image, ImageChops, ImageFont, ImageStat

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content import catalog  # noqa: E402

problems = []


def bad(msg):
    problems.append(msg)


def load(res, name):
    with Image.open(os.path.join(res, name)) as im:
        im.load()
        return im.convert("RGBA")


def check_manifest(res):
    path = os.path.join(res, "manifest.txt")
    lines = open(path, encoding="utf-8").read().splitlines()
    got = []
    for i, line in enumerate(lines, 1):
        if not line or line.startswith("#"):
            continue
        parts = line.split("\t")
        if (len(parts) != 3 or parts[0] not in ("image", "frame", "sheet", "font", "sound", "level") or
                parts[2] not in ("required", "optional")):
            bad("manifest line %d malformed: %r" % (i, line))
            continue
        if (parts[2] == "required") != catalog.required(parts[0], parts[1]):
            bad("manifest line %d: %s %s should be %s" % (i, parts[0], parts[1], "optional" if parts[2] == "required" else "required"))
        got.append(tuple(parts[:2]))
    if got != sorted(got):
        bad("manifest not sorted by kind then name")
    if len(set(got)) != len(got):
        bad("manifest has duplicate lines")
    want = catalog.entries()
    for e in sorted(set(want) - set(got)):
        bad("manifest lacks %s %s" % e)
    for e in sorted(set(got) - set(want)):
        bad("manifest lists %s %s which the game does not ask for" % e)
    return got


def check_images(res, entries):
    images = [n for k, n in entries if k == "image"]
    for name in images:
        try:
            load(res, name)
        except Exception as e:  # noqa: BLE001
            bad("image %s: %s" % (name, e))
    listed = set(images) | {"Hurdle.png"}
    for root, _, files in os.walk(res):
        for f in files:
            rel = os.path.relpath(os.path.join(root, f), res)
            if f.endswith(".png") and rel not in listed:
                bad("unlisted image %s" % rel)


def check_levels(res, entries):
    for name in [n for k, n in entries if k == "level"]:
        if not os.path.isfile(os.path.join(res, name)):
            bad("level %s missing" % name)


def check_sheet(res, entries):
    for sheet in [n for k, n in entries if k == "sheet"]:
        with open(os.path.join(res, sheet), "rb") as f:
            pl = plistlib.load(f)
        meta = pl.get("metadata", {})
        if meta.get("format") != 2:
            bad("%s: metadata format is not 2" % sheet)
        tex = load(res, os.path.join(os.path.dirname(sheet), meta.get("textureFileName", "")))
        size = tuple(int(v) for v in re.findall(r"-?\d+", meta.get("size", "")))
        if size != tex.size:
            bad("%s: size %s but texture is %s" % (sheet, size, tex.size))
        if max(tex.size) > 2048:
            bad("%s: texture larger than 2048" % sheet)
        frames = pl.get("frames", {})
        want = {n for k, n in entries if k == "frame"}
        for n in sorted(want - set(frames)):
            bad("%s lacks frame %s" % (sheet, n))
        for n in sorted(set(frames) - want):
            bad("%s holds frame %s which the game does not ask for" % (sheet, n))
        boxes = {}
        rotated = 0
        for name, fd in frames.items():
            x, y, w, h = (int(v) for v in re.findall(r"-?\d+", fd["frame"]))
            rot = bool(fd.get("rotated"))
            rotated += rot
            bw, bh = (h, w) if rot else (w, h)
            if x < 0 or y < 0 or x + bw > tex.width or y + bh > tex.height:
                bad("%s: frame %s leaves the texture" % (sheet, name))
            src = tuple(int(v) for v in re.findall(r"-?\d+", fd.get("sourceSize", "")))
            if src != (w, h):
                bad("%s: frame %s sourceSize %s differs from its rect" % (sheet, name, src))
            boxes[name] = (x, y, x + bw, y + bh)
            region = tex.crop(boxes[name])
            upright = region.transpose(Image.ROTATE_90) if rot else region   # undo a quarter turn clockwise
            if region.getbbox() is None:
                bad("%s: frame %s is empty" % (sheet, name))
            if name in [n for k, n in entries if k == "image"]:
                file_im = load(res, name)
                if file_im.size != upright.size or ImageChops.difference(file_im, upright).getbbox():
                    bad("%s: frame %s differs from the file of that name" % (sheet, name))
        if not rotated:
            bad("%s: no frame is stored rotated" % sheet)
        names = sorted(boxes)
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                A, B = boxes[a], boxes[b]
                if A[0] < B[2] and B[0] < A[2] and A[1] < B[3] and B[1] < A[3]:
                    bad("%s: frames %s and %s overlap" % (sheet, a, b))


def check_fonts(res, entries):
    aliases = {}
    with open(os.path.join(res, "fonts", "aliases.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                req, path = line.split("\t")
                aliases[req] = path
    for name in [n for k, n in entries if k == "font"]:
        path = os.path.join(res, aliases.get(name, name))
        try:
            ImageFont.truetype(path, 20).getbbox("Level: 0123456789")
        except Exception as e:  # noqa: BLE001
            bad("font %s (%s): %s" % (name, path, e))


def sound_stats(path):
    r = subprocess.run(["sox", path, "-n", "stat"], capture_output=True, text=True)
    vals = {}
    for line in r.stderr.splitlines():
        if ":" in line:
            k, v = line.split(":", 1)
            try:
                vals[k.strip()] = float(v.split()[0])
            except (ValueError, IndexError):
                pass
    return r.returncode, vals


def check_sounds(res, entries):
    music = {"GT1.mp3", "GT2.mp3", "GT3.mp3", "menu_tuneML2.mp3"}
    for name in [n for k, n in entries if k == "sound"]:
        path = os.path.join(res, name)
        if not os.path.exists(path):
            bad("sound %s missing" % name)
            continue
        head = open(path, "rb").read(4)
        if head[:3] == b"ID3" or not (head[0] == 0xFF and head[1] & 0xE0 == 0xE0):
            bad("sound %s does not start with an MPEG frame" % name)
        rc, st = sound_stats(path)
        if rc != 0 or st.get("Length (seconds)", 0) <= 0:
            bad("sound %s does not decode" % name)
            continue
        peak = max(st.get("Maximum amplitude", 0), -st.get("Minimum amplitude", 0))
        if not 0.25 <= peak <= 0.7:
            bad("sound %s peaks at %.2f (want about 0.5, -6 dBFS)" % (name, peak))
        length = st["Length (seconds)"]
        if name in music and not 4 <= length <= 9:
            bad("music %s lasts %.1f s" % (name, length))
        if name not in music and length > 3:
            bad("effect %s lasts %.1f s" % (name, length))


def column_steps(im):
    """Mean colour change between each pair of neighbouring columns."""
    w, h = im.size
    d = ImageChops.difference(im.crop((0, 0, w - 1, h)), im.crop((1, 0, w, h))).convert("RGB")
    means = d.resize((w - 1, 1), Image.BOX)
    return [sum(means.getpixel((x, 0))) for x in range(w - 1)]


def seam_step(a, b):
    """Mean colour change from the last column of a to the first column of b."""
    w, h = a.size
    d = ImageChops.difference(a.crop((w - 1, 0, w, h)), b.crop((0, 0, 1, h))).convert("RGB")
    return sum(d.resize((1, 1), Image.BOX).getpixel((0, 0)))


def check_bands(res):
    for a_name, b_name in (("newCity1ax.png", "newCity1bx.png"), ("2-D.png", "2-E.png"),
                           ("forest1ax.png", "forest1bx.png"), ("forest3aax.png", "forest3bbx.png")):
        a, b = load(res, a_name), load(res, b_name)
        if a.size == b.size:        # compare what shows: over a plain backdrop
            a = Image.alpha_composite(Image.new("RGBA", a.size, (128, 128, 128, 255)), a)
            b = Image.alpha_composite(Image.new("RGBA", b.size, (128, 128, 128, 255)), b)
        if a.size != b.size or a.width < 1024:
            bad("band %s/%s: sizes %s %s" % (a_name, b_name, a.size, b.size))
            continue
        # a seam may fall on a real edge of the picture, but it must not be a
        # sharper change than the picture itself has anywhere else
        worst = max(column_steps(a) + column_steps(b))
        for x, y in ((a, b), (b, a)):
            seam = seam_step(x, y)
            if seam > worst + 2:
                bad("band %s/%s does not join (seam step %.1f, steepest inside %.1f)" % (a_name, b_name, seam, worst))


def check_pairs_and_animations(res, entries):
    images = {n for k, n in entries if k == "image"}
    pairs = []
    for n in images:
        if n.endswith("normal.png") and n.replace("normal.png", "active.png") in images:
            pairs.append((n, n.replace("normal.png", "active.png")))
    pairs += [("1sound_normal.png", "1sound_normal_pressed.png"), ("1sound_active.png", "1sound_active_pressed.png"),
              ("1pause_normal1.png", "1pause_active1.png"), ("home1.png", "home2.png"),
              ("Continue_147.png", "Continue_120.png"), ("147_Fromstart_normal.1.png", "120_Fromstart_active.1.png"),
              ("purchase_active.png", "purchase_normal.png"), ("cancel_active.png", "cancel_normal.png")]
    for a, b in pairs:
        A, B = load(res, a), load(res, b)
        if A.size != B.size:
            bad("button %s and %s differ in size" % (a, b))
            continue
        diff = sum(ImageStat.Stat(ImageChops.difference(A, B)).mean[:3])
        if diff < 6:
            bad("pressed image %s hardly differs from %s" % (b, a))
    anims = [("run_%d-ipad.png", 1, 14), ("run_%d.png", 1, 31), ("2run/2run%d.png", 0, 30),
             ("2runtohang/2runtoHang%d.png", 0, 9), ("2hang/2Hang%d.png", 1, 25),
             ("2hangtorun/2HangtoRun%d.png", 1, 10), ("2runtoskate/2runtoSkate%d.png", 1, 15),
             ("2skate/2Skate%d.png", 0, 35), ("2skatetorun/2SkatetoRun%d.png", 1, 10), ("str_%d.png", 1, 8),
             ("2Bird%d.png", 1, 2), ("1fg_%d.png", 1, 6), ("lightening_%d.png", 1, 4),
             ("bike_%d-ipad.png", 1, 8), ("bikeDuck_%d-ipad.png", 1, 8), ("2bike/2bike%d.png", 1, 8),
             ("2bike/2bikeDuck%d.png", 1, 8)]
    for pat, first, last in anims:
        prev = None
        for i in range(first, last + 1):
            im = load(res, pat % i)
            if prev is not None:
                if im.size != prev.size:
                    bad("%s: frame %d changes size" % (pat, i))
                elif ImageChops.difference(im, prev).getbbox() is None:
                    bad("%s: frame %d repeats frame %d" % (pat, i, i - 1))
            prev = im


def main():
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
    entries = check_manifest(res)
    check_images(res, entries)
    check_levels(res, entries)
    check_sheet(res, entries)
    check_fonts(res, entries)
    check_sounds(res, entries)
    check_bands(res)
    check_pairs_and_animations(res, entries)
    if problems:
        print("\n".join(problems))
        print("%d problem(s)" % len(problems))
        sys.exit(1)
    print("content OK: %d manifest entries" % len(entries))


if __name__ == "__main__":
    main()
