"""The two runner characters, drawn from a simple skeleton so that every
animation frame really moves the limbs.

Figure units: the standing figure is about 1.0 tall, y up, origin at the hip,
facing right (+x). A Pose holds joint angles in radians; render() places a pose
on a canvas either by its feet (the lowest shoe on a ground line) or by its
hands (gripping a rope at a given height).
"""
import math
from dataclasses import dataclass, field, fields, replace

from .draw import Art, Linear, shade

THIGH, SHIN, FOOT = 0.25, 0.25, 0.10
TORSO, NECK, HEAD_R = 0.29, 0.04, 0.112
UPPER_ARM, FOREARM = 0.17, 0.16
HAND_R = 0.04


@dataclass
class Look:
    skin: tuple
    hair: tuple
    shirt: tuple
    pants: tuple
    shoes: tuple
    sole: tuple
    long_sleeves: bool
    ponytail: bool
    outline: tuple = (28, 22, 30)
    stripe: tuple = None


# character 1: dark-haired boy in a red T-shirt and blue jeans
LOOK1 = Look(skin=(244, 196, 156), hair=(54, 34, 22), shirt=(222, 48, 40), pants=(44, 78, 170),
             shoes=(250, 250, 250), sole=(200, 40, 40), long_sleeves=False, ponytail=False,
             stripe=(255, 255, 255))
# character 2: red-haired girl with a ponytail, green hoodie, purple leggings
LOOK2 = Look(skin=(226, 170, 128), hair=(232, 112, 36), shirt=(34, 176, 96), pants=(110, 52, 160),
             shoes=(255, 206, 40), sole=(90, 60, 20), long_sleeves=True, ponytail=True,
             stripe=(20, 110, 60))


@dataclass
class Pose:
    lean: float = 0.0
    head: float = 0.0
    thigh_n: float = 0.0
    knee_n: float = 0.0
    foot_n: float = 0.0      # absolute angle of the near foot (0 = flat)
    thigh_f: float = 0.0
    knee_f: float = 0.0
    foot_f: float = 0.0
    arm_n: float = 0.0
    elbow_n: float = 0.0
    arm_f: float = 0.0
    elbow_f: float = 0.0
    tail: float = 0.0        # ponytail swing
    spin: float = 0.0        # whole figure turned about its grip point (hanging)
    sparks: int = -1         # skate sparks phase, -1 for none
    arms_up: bool = False    # near arm drawn behind the head (hanging)


def lerp_pose(a, b, t):
    t = t * t * (3 - 2 * t)
    vals = {}
    for f in fields(Pose):
        va, vb = getattr(a, f.name), getattr(b, f.name)
        if f.name in ("sparks", "arms_up"):
            vals[f.name] = vb if t > 0.5 else va
        else:
            vals[f.name] = va + (vb - va) * t
    return Pose(**vals)


def _dir_down(angle):
    """Unit vector of a limb hanging at `angle` from straight down, forward positive."""
    return (math.sin(angle), -math.cos(angle))


def skeleton(p):
    j = {"hip": (0.0, 0.0)}
    for side in ("n", "f"):
        t = getattr(p, "thigh_" + side)
        k = getattr(p, "knee_" + side)
        d = _dir_down(t)
        knee = (d[0] * THIGH, d[1] * THIGH)
        s = t - k
        d2 = _dir_down(s)
        ankle = (knee[0] + d2[0] * SHIN, knee[1] + d2[1] * SHIN)
        fa = getattr(p, "foot_" + side)
        toe = (ankle[0] + FOOT * math.cos(fa), ankle[1] + FOOT * math.sin(fa))
        heel = (ankle[0] - 0.025 * math.cos(fa), ankle[1] - 0.025 * math.sin(fa))
        j["knee_" + side], j["ankle_" + side], j["toe_" + side], j["heel_" + side] = knee, ankle, toe, heel
    sh = (math.sin(p.lean) * TORSO, math.cos(p.lean) * TORSO)
    j["shoulder"] = sh
    ha = p.lean + p.head
    j["neck"] = (sh[0] + math.sin(ha) * NECK, sh[1] + math.cos(ha) * NECK)
    j["head"] = (sh[0] + math.sin(ha) * (NECK + HEAD_R), sh[1] + math.cos(ha) * (NECK + HEAD_R))
    for side in ("n", "f"):
        a = getattr(p, "arm_" + side)
        e = getattr(p, "elbow_" + side)
        d = _dir_down(a)
        elbow = (sh[0] + d[0] * UPPER_ARM, sh[1] + d[1] * UPPER_ARM)
        d2 = _dir_down(a + e)
        hand = (elbow[0] + d2[0] * FOREARM, elbow[1] + d2[1] * FOREARM)
        j["elbow_" + side], j["hand_" + side] = elbow, hand
    if p.spin:
        gx = (j["hand_n"][0] + j["hand_f"][0]) / 2
        gy = (j["hand_n"][1] + j["hand_f"][1]) / 2
        c, s = math.cos(p.spin), math.sin(p.spin)
        for k, (x, y) in list(j.items()):
            dx, dy = x - gx, y - gy
            j[k] = (gx + dx * c - dy * s, gy + dx * s + dy * c)
    return j


def lowest_foot(j):
    return min(j[k][1] for k in ("toe_n", "heel_n", "toe_f", "heel_f"))


def grip(j):
    return ((j["hand_n"][0] + j["hand_f"][0]) / 2, max(j["hand_n"][1], j["hand_f"][1]))


def placement(j, place, scale, canvas_h):
    """Pixel offset (ox, oy) of the hip for a placement description.
    ('feet', x_px, y_from_bottom_px), ('hands', x_px, y_from_bottom_px) or
    ('hip', x_px, y_from_bottom_px) (a rider on a seat)."""
    kind, x, yb = place
    if kind == "hip":
        return x, canvas_h - yb
    if kind == "feet":
        low = lowest_foot(j) - 0.028        # half a sole below the foot joints
        ox = x
        oy = canvas_h - yb + low * scale    # hip pixel row so that low lands on yb
    else:
        gx, gy = grip(j)
        ox = x - gx * scale
        oy = canvas_h - yb + (gy + HAND_R * 0.3) * scale
    return ox, oy


def render(pose, look, w, h, height_px, place, place_to=None, t=0.0, ss=4, flip=False, middle=None):
    """Draw one frame. place_to/t blend between two placements (transitions).
    middle(art, F), when given, draws between the far limbs and the rest of the
    figure (a vehicle he sits on); F maps figure units to canvas pixels."""
    scale = height_px / 1.07
    j = skeleton(pose)
    ox, oy = placement(j, place, scale, h)
    if place_to is not None:
        ox2, oy2 = placement(j, place_to, scale, h)
        tt = t * t * (3 - 2 * t)
        ox, oy = ox + (ox2 - ox) * tt, oy + (oy2 - oy) * tt
    a = Art(w, h, ss=ss)

    def F(x, y):
        return (ox + x * scale, oy - y * scale)

    def P(k):
        return F(*j[k])

    def along(p0, p1, t):
        return (p0[0] + (p1[0] - p0[0]) * t, p0[1] + (p1[1] - p0[1]) * t)
    ow = max(0.8, scale * 0.014)
    ol = look.outline
    far_k = 0.78

    def arm(side, k):
        sleeve, skin = shade(look.shirt, k), shade(look.skin, k)
        s0, e0, h0 = P("shoulder"), P("elbow_" + side), P("hand_" + side)
        if look.long_sleeves:
            a.line([s0, e0], 0.082 * scale, sleeve, outline=ol, ow=ow)
            a.line([e0, h0], 0.074 * scale, sleeve, outline=ol, ow=ow)
        else:
            a.line([s0, e0], 0.07 * scale, skin, outline=ol, ow=ow)
            a.line([e0, h0], 0.066 * scale, skin, outline=ol, ow=ow)
            a.line([s0, along(s0, e0, 0.5)], 0.09 * scale, sleeve, outline=ol, ow=ow)
        a.circle(h0[0], h0[1], HAND_R * scale, skin, outline=ol, ow=ow)

    def leg(side, k):
        pants = shade(look.pants, k)
        a.line([P("hip"), P("knee_" + side)], 0.115 * scale, pants, outline=ol, ow=ow)
        a.line([P("knee_" + side), P("ankle_" + side)], 0.095 * scale, pants, outline=ol, ow=ow)
        h0, t0 = P("heel_" + side), P("toe_" + side)
        a.line([h0, t0], 0.075 * scale, shade(look.shoes, k), outline=ol, ow=ow)
        a.line([along(h0, t0, 0.05), along(h0, t0, 0.95)], 0.016 * scale, shade(look.sole, k))

    fa = pose.lean + pose.head + pose.spin          # the head's tilt
    hx0, hy0 = j["head"]
    r = HEAD_R * scale
    up = math.pi / 2 - fa                           # figure-space angle of "up" for the head
    # back to front
    arm("f", far_k)
    leg("f", far_k)
    if middle is not None:
        middle(a, F)
    if look.ponytail:
        base = (hx0 + HEAD_R * 0.95 * math.cos(up + 1.9), hy0 + HEAD_R * 0.95 * math.sin(up + 1.9))
        th = math.pi + 0.6 - pose.tail
        mid = (base[0] + 0.08 * math.cos(th - 0.25), base[1] + 0.08 * math.sin(th - 0.25))
        tip = (mid[0] + 0.09 * math.cos(th + 0.25), mid[1] + 0.09 * math.sin(th + 0.25))
        a.line([F(*base), F(*mid), F(*tip)], 0.055 * scale, look.hair, outline=ol, ow=ow)
    sh, hp = P("shoulder"), P("hip")
    a.line([hp, sh], 0.21 * scale, look.shirt, outline=ol, ow=ow)
    if look.stripe:
        a.line([along(hp, sh, 0.45), along(hp, sh, 0.75)], 0.045 * scale, look.stripe, opacity=0.9)
    a.line([hp, along(hp, sh, 0.12)], 0.205 * scale, shade(look.pants, 0.92))
    leg("n", 1.0)
    if pose.arms_up:
        arm("n", 0.95)
    # neck and head
    a.line([sh, P("neck")], 0.075 * scale, look.skin, outline=ol, ow=ow)
    hx, hy = F(hx0, hy0)
    a.circle(hx, hy, r, look.skin, outline=ol, ow=ow)
    cap = [F(hx0 + HEAD_R * 1.06 * math.cos(up - 0.5 + 2.8 * k / 20),
             hy0 + HEAD_R * 1.06 * math.sin(up - 0.5 + 2.8 * k / 20)) for k in range(21)]
    a.polygon(cap + [F(hx0 - 0.2 * HEAD_R * math.cos(up - 1.57), hy0 - 0.2 * HEAD_R * math.sin(up - 1.57))],
              look.hair)
    fwd = up - math.pi / 2
    eye = F(hx0 + HEAD_R * (0.52 * math.cos(fwd) + 0.12 * math.cos(up)),
            hy0 + HEAD_R * (0.52 * math.sin(fwd) + 0.12 * math.sin(up)))
    a.circle(eye[0], eye[1], max(0.75, r * 0.14), ol)
    ear = F(hx0 - HEAD_R * 0.12 * math.cos(fwd), hy0 - HEAD_R * 0.12 * math.sin(fwd) - HEAD_R * 0.05)
    a.circle(ear[0], ear[1], max(0.6, r * 0.2), shade(look.skin, 0.85))
    if not pose.arms_up:
        arm("n", 1.0)
    if pose.sparks >= 0:
        _sparks(a, P("toe_f"), P("heel_n"), pose.sparks, scale)
    im = a.image()
    if flip:
        from PIL import Image
        im = im.transpose(Image.FLIP_LEFT_RIGHT)
    return im


def _sparks(a, p0, p1, phase, scale):
    import random
    rng = random.Random(phase)
    for base in (p0, p1):
        for _ in range(4):
            ang = math.radians(rng.uniform(150, 200))
            ln = rng.uniform(0.08, 0.16) * scale
            x0, y0 = base[0], base[1] + 0.02 * scale
            a.line([(x0, y0), (x0 + math.cos(ang) * ln, y0 - math.sin(ang) * ln * 0.7)], max(1.2, 0.02 * scale),
                   (255, 210, 60), outline=(255, 120, 0), ow=max(0.5, 0.006 * scale))


# ----------------------------------------------------------------- poses

def run_pose(phase, look=None):
    w = 2 * math.pi * phase
    p = Pose(lean=0.2, head=-0.12)
    for side, off in (("n", 0.0), ("f", math.pi)):
        ww = w + off
        thigh = 0.62 * math.sin(ww)
        rec = max(0.0, math.cos(ww - 0.45))        # leg swinging forward: knee folds
        knee = 0.18 + 1.35 * rec ** 1.3
        stance = max(0.0, -math.cos(ww))
        foot = -0.55 * rec + 0.0 * stance
        setattr(p, "thigh_" + side, thigh)
        setattr(p, "knee_" + side, knee)
        setattr(p, "foot_" + side, foot)
        setattr(p, "arm_" + side, -0.8 * math.sin(ww))
        setattr(p, "elbow_" + side, 1.45 + 0.25 * math.cos(ww))
    p.tail = 0.35 * math.sin(2 * w)
    return p


def stand_pose():
    return Pose(lean=0.04, thigh_n=0.12, knee_n=0.08, thigh_f=-0.1, knee_f=0.05, arm_n=0.15, elbow_n=0.4,
                arm_f=-0.15, elbow_f=0.35)


def hang_pose(phase):
    w = 2 * math.pi * phase
    p = Pose(lean=-0.12, head=0.25, arms_up=True)
    p.arm_n, p.elbow_n = math.pi - 0.42, 0.12
    p.arm_f, p.elbow_f = math.pi - 0.22, 0.08
    swing = math.sin(w)
    p.thigh_n = 0.15 + 0.42 * swing
    p.knee_n = 0.35 + 0.3 * (1 + math.sin(w + 1.2)) / 2
    p.thigh_f = 0.05 + 0.42 * math.sin(w - 0.35)
    p.knee_f = 0.45 + 0.3 * (1 + math.sin(w + 0.8)) / 2
    p.foot_n = -0.9 + 0.3 * swing
    p.foot_f = -1.0 + 0.3 * swing
    p.spin = 0.1 * math.sin(w + 0.6)
    p.tail = -0.8 + 0.3 * math.sin(w)
    return p


def skate_pose(phase):
    w = 2 * math.pi * phase
    s = math.sin(w)
    p = Pose(lean=0.42 + 0.05 * s, head=-0.3)
    p.thigh_n, p.knee_n, p.foot_n = 0.95 + 0.06 * s, 1.35 + 0.06 * s, 0.0
    p.thigh_f, p.knee_f, p.foot_f = 0.05 - 0.05 * s, 1.05, 0.0
    p.arm_n, p.elbow_n = 1.75 + 0.25 * s, 0.35
    p.arm_f, p.elbow_f = -1.05 - 0.25 * s, 0.45
    p.tail = 0.3 + 0.2 * math.sin(w * 2)
    p.sparks = int(phase * 36)
    return p


def rope_still_pose(skating):
    """Character 1's single rope poses."""
    if skating:
        p = skate_pose(0.15)
        p.sparks = 3
        return p
    return replace(hang_pose(0.0), spin=0.0)


def tuck_pose():
    return Pose(lean=0.9, head=0.3, thigh_n=2.1, knee_n=2.4, thigh_f=1.9, knee_f=2.5, arm_n=1.6, elbow_n=1.4,
                arm_f=1.4, elbow_f=1.6)


def reach(base, target, first, second, bend_forward):
    """Two-bone reach in figure units: the angles (from straight down, forward
    positive) of the first and second bone from `base` to `target`, the joint
    between them bent forward (knees) or back and down (elbows). A target out of
    reach is met at full stretch."""
    dx, dy = target[0] - base[0], target[1] - base[1]
    d = min(math.hypot(dx, dy), first + second - 1e-6)
    phi = math.atan2(dx, -dy)
    alpha = math.acos(max(-1.0, min(1.0, (first * first + d * d - second * second) / (2 * first * d))))
    beta = math.acos(max(-1.0, min(1.0, (second * second + d * d - first * first) / (2 * second * d))))
    if bend_forward:
        return phi + alpha, phi - beta
    return phi - alpha, phi + beta


def seated_pose(lean, head, hip_px, pegs_px, grips_px, scale, tail=0.0):
    """A rider: hip on the seat, feet on the pegs, hands on the grips. Positions
    in canvas pixels with y up (near side first in each pair); scale is pixels
    per figure unit."""
    def fu(p):
        return ((p[0] - hip_px[0]) / scale, (p[1] - hip_px[1]) / scale)
    p = Pose(lean=lean, head=head, tail=tail)
    for side, peg in zip(("n", "f"), pegs_px):
        ankle = fu(peg)
        thigh, shin = reach((0.0, 0.0), ankle, THIGH, SHIN, True)
        setattr(p, "thigh_" + side, thigh)
        setattr(p, "knee_" + side, thigh - shin)
        setattr(p, "foot_" + side, -0.15)
    shoulder = (math.sin(lean) * TORSO, math.cos(lean) * TORSO)
    for side, grip_px in zip(("n", "f"), grips_px):
        upper, fore = reach(shoulder, fu(grip_px), UPPER_ARM, FOREARM, False)
        setattr(p, "arm_" + side, upper)
        setattr(p, "elbow_" + side, fore - upper)
    return p
