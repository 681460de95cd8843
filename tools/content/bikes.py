"""The runner on the bike: a small red motorbike (the pickup's colours) with
either character riding it upright or ducked flat over the tank.

Every frame is drawn at the size it is shown (sprite scale 1) on one canvas,
W x H, with the midpoint between the two axles at (AXLE_X, AXLE_Y) from the
bottom left: the game anchors the sprite there, on the bike body's centre. The
body (grid units, 32 per metre; points are 2.13 x 2.4 grid units): wheels of
0.25 m at +-0.45 m from the centre; the upright rider reaches 0.68 m above the
axles, the ducked one 0.45 m. So the drawn wheels are 18 px round at +-31 px,
the upright rider's head stays under 52 + 6 px and the ducked one's under 35 px.

Frames: the wheels' five spokes turn 27 degrees a frame (eight frames make
three spoke periods, so the loop joins), the rider bobs on the seat and the
ponytail flies.
"""
import math

from . import figures as fg
from .draw import Linear, shade

W, H = 112, 88
AXLE_X, AXLE_Y = 56, 22     # from the bottom left
WHEEL_R, WHEEL_DX = 18, 31
FIGURE_PX = 72              # the standing figure's height, as in play
FRAMES = 8

INK = (22, 22, 28)
RED_TOP, RED_BOTTOM = (255, 110, 80), (220, 30, 30)
STEEL = (180, 186, 196)
DARK_STEEL = (90, 96, 108)
RUBBER = (30, 30, 36)
LAMP = (255, 250, 200)


def _xy(x, y):
    """Canvas pixels (y down) of a point given from the axle midpoint, y up."""
    return (AXLE_X + x, H - AXLE_Y - y)


def exhaust_tip():
    """Where the smoke leaves the pipe, pixels from the axle midpoint (y up)."""
    return (-44.0, 10.0)


def _wheel(a, cx, spin):
    x, y = _xy(cx, 0)
    a.circle(x, y, WHEEL_R, RUBBER)
    a.circle(x, y, WHEEL_R - 5.5, (200, 206, 216), outline=DARK_STEEL, ow=1.5)
    for k in range(5):
        ang = math.radians(spin + 72 * k)
        a.line([(x, y), (x + math.cos(ang) * (WHEEL_R - 6), y + math.sin(ang) * (WHEEL_R - 6))], 1.6, DARK_STEEL)
    a.circle(x, y, 3.5, INK)


def draw_motorbike(a, spin):
    """The bike, drawn between the rider's far limbs and the rest of him."""
    _wheel(a, -WHEEL_DX, spin)
    _wheel(a, WHEEL_DX, spin)
    # rear fender, swingarm and fork
    rx, ry = _xy(-WHEEL_DX, 0)
    a.arc(rx, ry, WHEEL_R + 2.5, 200, 320, 3, shade(RED_BOTTOM, 0.8))
    a.line([_xy(-WHEEL_DX, 0), _xy(-4, 6)], 4, DARK_STEEL, outline=INK, ow=1)
    a.line([_xy(WHEEL_DX, 0), _xy(21, 30)], 4, STEEL, outline=INK, ow=1)
    # exhaust under the seat, back past the rear wheel
    a.line([_xy(-2, 2), _xy(-24, 6), _xy(-40, 10)], 4.5, STEEL, outline=INK, ow=1)
    tx, ty = _xy(-41, 10)
    a.circle(tx, ty, 3, (60, 60, 66), outline=INK, ow=1)
    # engine
    a.rrect((*_xy(-11, 13), *_xy(9, -1)), 3, (120, 124, 134), outline=INK, ow=1.5)
    for k in range(3):
        y = 10 - 4 * k
        a.line([_xy(-9, y), _xy(7, y)], 1.2, (70, 74, 84))
    # frame and tank in the pickup's red
    body = [_xy(-27, 20), _xy(-4, 22), _xy(6, 28), _xy(21, 28), _xy(25, 21), _xy(9, 9), _xy(-11, 10)]
    top, bottom = _xy(0, 28), _xy(0, 9)
    a.polygon(body, Linear(top, bottom, RED_TOP, RED_BOTTOM), outline=INK, ow=1.5)
    a.polygon([_xy(4, 25), _xy(18, 25), _xy(14, 20), _xy(5, 20)], (255, 206, 40))
    # seat
    a.rrect((*_xy(-28, 25), *_xy(-3, 20)), 3, INK)
    # handlebar and headlight
    a.line([_xy(17, 31), _xy(24, 30)], 3.2, INK)
    hx, hy = _xy(27, 24)
    a.circle(hx, hy, 4, LAMP, outline=INK, ow=1)


def ride_frame(look, i, n=FRAMES, ducked=False):
    """Frame i (0-based) of n of the rider on the bike."""
    t = i / n
    spin = 27.0 * i
    bob = 0.6 * math.sin(2 * math.pi * t)
    scale = FIGURE_PX / 1.07
    if ducked:
        hip = (-16.0, 17.0 + bob * 0.5)
        pose = fg.seated_pose(1.5, -1.05, hip, [(0.0, 7.0), (-2.0, 7.0)], [(19.0, 30.5), (17.0, 31.0)], scale,
                              tail=0.9 + 0.25 * math.sin(2 * math.pi * t * 2))
    else:
        hip = (-11.0, 20.0 + bob)
        pose = fg.seated_pose(0.62, -0.42, hip, [(1.0, 6.0), (-1.0, 6.0)], [(19.0, 31.0), (17.0, 31.5)], scale,
                              tail=0.6 + 0.3 * math.sin(2 * math.pi * t * 2))
    hx, hy = AXLE_X + hip[0], AXLE_Y + hip[1]
    return fg.render(pose, look, W, H, FIGURE_PX, ("hip", hx, hy),
                     middle=lambda art, F: draw_motorbike(art, spin))
