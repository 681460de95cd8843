#!/usr/bin/python3
"""Draw every frame of the two runner characters into Resources/.

Canvas sizes and where the feet or hands sit follow from how the game shows
each image: the sprite's scale and anchor, and the runner's body (a chest box
of 0.34 x 0.8 m over a foot circle reaching 0.53 m below the centre, drawn 6
grid units higher while on a rope, hands resting on the rope 0.66 m above the
centre). So the drawn feet stand where the body's foot touches the ground and
the drawn hands grip where the body hangs.

Character 1 ("run_%d-ipad.png", scale 1.18, anchor (0.5, 0.475)): 64 x 76,
feet 1.5 px above the bottom edge, 61 px tall; on a rope "ropePlayer1.png"
(anchor centre, hands 83 px up) and "stick_skate.png" (anchor (0.5, 0.55)).
Character 2 (folders "2run", "2hang", ..., scale 0.85): 96 x 144 for every
frame, 84 px tall; running and skating with the feet 14 px up, hanging with the
hands 140 px up (anchor 0.68), and the run-to-hang transitions start from the
running figure standing 33 px up in that canvas.
On the bike (content/bikes.py; scale 1, anchored between the axles): riding
"bike_%d-ipad.png" / "2bike/2bike%d.png" and ducked "bikeDuck_%d-ipad.png" /
"2bike/2bikeDuck%d.png", eight frames each.

Usage: gen_runner.py [RESOURCES_DIR]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content import bikes  # noqa: E402
from content import figures as fg  # noqa: E402
from content.draw import Art, Radial, save, shade  # noqa: E402

C2 = (96, 144, 84)        # canvas w, h and figure height of character 2


def frames(res):
    out = {}
    L1, L2 = fg.LOOK1, fg.LOOK2
    # character 1
    for i in range(1, 15):
        out["run_%d-ipad.png" % i] = fg.render(fg.run_pose((i - 1) / 14.0), L1, 64, 76, 61, ("feet", 32, 1.5))
    out["ropePlayer1.png"] = fg.render(fg.rope_still_pose(False), L1, 64, 106, 61, ("hands", 32, 83.5))
    out["stick_skate.png"] = fg.render(fg.rope_still_pose(True), L1, 64, 88, 61, ("feet", 30, 1.5))
    # character 2 as the menu and level-selection figure (scale 1, anchor (0.5, 0.45))
    for i in range(1, 32):
        out["run_%d.png" % i] = fg.render(fg.run_pose((i - 1) / 31.0), L2, 64, 96, 64, ("feet", 32, 8))
    # character 2 in play
    w, h, ht = C2
    feet_run = ("feet", w / 2, 14)
    feet_hang = ("feet", w / 2, 33)
    grip = ("hands", w / 2, 140)
    for i in range(0, 31):
        out["2run/2run%d.png" % i] = fg.render(fg.run_pose(i / 31.0), L2, w, h, ht, feet_run)
    start, hang0 = fg.run_pose(0.3), fg.hang_pose(0.0)
    for i in range(0, 10):
        t = i / 9.0
        out["2runtohang/2runtoHang%d.png" % i] = fg.render(fg.lerp_pose(start, hang0, t), L2, w, h, ht,
                                                           feet_hang, grip if t > 0 else None, t)
    for i in range(1, 26):
        out["2hang/2Hang%d.png" % i] = fg.render(fg.hang_pose((i - 1) / 25.0), L2, w, h, ht, grip)
    land = fg.run_pose(0.8)
    for i in range(1, 11):
        t = (i - 1) / 9.0
        out["2hangtorun/2HangtoRun%d.png" % i] = fg.render(fg.lerp_pose(hang0, land, t), L2, w, h, ht,
                                                           grip, feet_hang, t)
    skate0 = fg.skate_pose(0.0)
    for i in range(1, 16):
        t = (i - 1) / 14.0
        out["2runtoskate/2runtoSkate%d.png" % i] = fg.render(fg.lerp_pose(fg.run_pose(0.0), skate0, t), L2,
                                                             w, h, ht, feet_run)
    for i in range(0, 36):
        out["2skate/2Skate%d.png" % i] = fg.render(fg.skate_pose(i / 36.0), L2, w, h, ht, feet_run)
    for i in range(1, 11):
        t = (i - 1) / 9.0
        out["2skatetorun/2SkatetoRun%d.png" % i] = fg.render(fg.lerp_pose(skate0, fg.run_pose(0.0), t), L2,
                                                             w, h, ht, feet_run)
    for i in range(1, bikes.FRAMES + 1):
        out["bike_%d-ipad.png" % i] = bikes.ride_frame(L1, i - 1)
        out["bikeDuck_%d-ipad.png" % i] = bikes.ride_frame(L1, i - 1, ducked=True)
        out["2bike/2bike%d.png" % i] = bikes.ride_frame(L2, i - 1)
        out["2bike/2bikeDuck%d.png" % i] = bikes.ride_frame(L2, i - 1, ducked=True)
    out["rollPlayer-ipad.png"] = roll_ball()
    out["dirt.png"] = dust(80, 84, 6)
    out["dirt_1.png"] = dust(70, 76, 9)
    for name, im in out.items():
        save(im, os.path.join(res, name))
    return out


def roll_ball():
    """The runner curled into a ball (rolling form). Drawn round, then narrowed:
    the game stretches it 1.32 times horizontally."""
    s = 45
    a = Art(s, s)
    c = s / 2
    L = fg.LOOK1
    a.circle(c, c, 21, Radial((c - 7, c - 7), 28, shade(L.shirt, 1.3), L.shirt, shade(L.shirt, 0.6)),
             outline=L.outline, ow=1.3)
    a.arc(c, c, 14, 100, 260, 7, L.pants, outline=L.outline, ow=1)
    a.arc(c, c, 14, 280, 330, 5, L.skin, outline=L.outline, ow=1)
    a.circle(c + 10, c - 11, 7.5, L.skin, outline=L.outline, ow=1.2)
    a.arc(c + 10, c - 11, 5, 180, 340, 5, L.hair)
    a.circle(c + 3, c + 14, 3.5, L.shoes, outline=L.outline, ow=1)
    for k in range(3):
        a.arc(c, c, 18.5, 20 + k * 120, 60 + k * 120, 2, (255, 255, 255), opacity=0.75)
    return a.image().convert("RGBa").resize((34, 45), resample=3).convert("RGBA")


def dust(w, h, seed):
    """Running dust: a few soft puffs along the bottom edge, trailing behind."""
    import random
    rng = random.Random(seed)
    a = Art(w, h)
    for k in range(7):
        x = w * 0.15 + rng.uniform(0, w * 0.45)
        r = rng.uniform(5, 10)
        y = h - r - rng.uniform(0, 5)
        col = (170, 140, 100, 210) if k % 2 else (205, 182, 148, 200)
        a.circle(x, y, r, col)
    return a.image()


def main():
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
    frames(res)


if __name__ == "__main__":
    main()
