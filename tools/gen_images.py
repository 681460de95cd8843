#!/usr/bin/python3
"""Draw every single-file image of the game (all but the runner frames, which
gen_runner.py draws, and the sheet frames of gen_sheet.py) into Resources/.

Sizes follow where the game shows each image; see the notes by each group.
Layout factors: a point of the 480 x 320 authoring grid is (2.1333, 2.4)
screen points.

Usage: gen_images.py [RESOURCES_DIR]
"""
import math
import os
import random
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content import figures as fg  # noqa: E402
from content import obstacles as ob  # noqa: E402
from content import scenery as sc  # noqa: E402
from content import ui  # noqa: E402
from content.draw import Art, Linear, Radial, heart_points, mix, save, shade, star_points  # noqa: E402

FX, FY = 1024 / 480.0, 768 / 320.0
W = ui.WHITE
INK = ui.INK


# ------------------------------------------------------------------ obstacles and pickups (files)

def obstacle_files():
    out = {}
    for i in (1, 2, 3):
        out["spike_%d.png" % i] = ob.spikes(i)
    out["obs_deadBreaker.png"] = ob.breaker()
    for i in range(1, 7):
        out["1fg_%d.png" % i] = ob.finish_flag(i)
    for i in (1, 2):
        out["2Bird%d.png" % i] = ob.bird(i)
    for i in range(1, 9):
        out["str_%d.png" % i] = ob.star(i)
    out["jumpPlayer.png"] = ob.jump_marker()
    out["Magnet.png"] = ob.magnet()
    out["autorun.png"] = ob.autorun_badge()
    out["hingerotate.png"] = ob.hinge(standing=True)
    out["crate.png"] = ob.crate()
    out["flag_1.png"] = ob.checkpoint_flag(True)
    out["flag_2.png"] = ob.checkpoint_flag(False)
    return out


# ------------------------------------------------------------------ effects and ground

def effects_and_ground():
    out = {}
    # magnet ring round the runner (about 24 x 72 points): 120 px across
    a = Art(120, 120)
    a.ring(60, 60, 57, 48, (170, 110, 255, 150))
    a.ring(60, 60, 50, 47, (230, 210, 255, 220))
    for k in range(8):
        ang = math.radians(k * 45 + 10)
        a.polygon(star_points(60 + 53 * math.cos(ang), 60 + 53 * math.sin(ang), 6, 2, 4), (255, 255, 255))
    out["MagnetCircle.png"] = a.image()
    # autorun swirl, spinning round the runner
    a = Art(110, 110)
    for k in range(3):
        a.arc(55, 55, 48 - k * 4, k * 120, k * 120 + 80, 7 - k, (120, 255, 120, 220))
        a.arc(55, 55, 40 - k * 4, k * 120 + 60, k * 120 + 130, 4, (255, 250, 120, 200))
    out["CircularParticle1.png"] = a.image()
    out["fire_lightBrown.png"] = ui.soft_blob(64, (190, 140, 90), hard=0.3)
    out["bgBlack.png"] = ground_texture()
    a = Art(128, 32)
    a.rect((0, 10, 128, 32), (60, 130, 50))
    rng = random.Random(2)
    for i in range(40):
        x = i * 3.2 + rng.uniform(-1, 1)
        a.polygon([(x, 14), (x + 2, rng.uniform(0, 8)), (x + 4, 14)], (90, 170, 70))
    out["newGrassCity.png"] = a.image()
    # rope pillar: 200 px tall so its top lands where the rope's anchor hangs
    a = Art(36, 200)
    a.rect((9, 10, 27, 200), Linear((9, 0), (27, 0), (150, 110, 70), (110, 76, 44), (70, 46, 24)),
           outline=INK, ow=1.5)
    for y in range(30, 200, 40):
        a.line([(9, y), (27, y + 6)], 1.5, (60, 40, 20))
    a.rrect((4, 2, 32, 14), 3, (80, 84, 96), outline=INK, ow=1.5)
    a.circle(18, 8, 3, (200, 204, 214))
    out["newRopePillar.png"] = a.image()
    # one rope slice covers a 24-grid-unit segment (51.2 points) and its thickness
    a = Art(54, 10)
    a.rrect((0, 2, 54, 8), 3, (176, 128, 70), outline=(70, 44, 20), ow=1)
    for x in range(-4, 54, 6):
        a.line([(x, 8), (x + 5, 2)], 1.5, (120, 84, 40))
    out["newRope1.png"] = a.image()
    return out


def ground_texture(s=128):
    """Dark ground, tiling seamlessly in both directions."""
    a = Art(s, s, ss=2, bg=(44, 38, 40))
    rng = random.Random(9)
    for _ in range(60):
        x, y, r = rng.uniform(0, s), rng.uniform(0, s), rng.uniform(2, 7)
        col = rng.choice([(58, 50, 50), (34, 30, 32), (66, 56, 52), (50, 44, 46)])
        for dx in (-s, 0, s):
            for dy in (-s, 0, s):
                if -r <= x + dx <= s + r and -r <= y + dy <= s + r:
                    a.ellipse((x + dx - r, y + dy - r * 0.7, x + dx + r, y + dy + r * 0.7), col)
    return a.image()


# ------------------------------------------------------------------ HUD

def hud():
    out = {}
    out["1pause_normal1.png"] = ui.button(100, 100, ui.ORANGE, False, icon="pause", shape="round")
    out["1pause_active1.png"] = ui.button(100, 100, ui.ORANGE, True, icon="pause", shape="round")
    # Heart over star, on a dark plate that runs on under the counts: the life count is
    # shown right of the heart, the star count right of the star, white, and they must read
    # over whatever the scenery passes behind them (clouds, the white plane). Centred at
    # x 864 on the screen, the canvas reaches 156 points either side so that the plate ends
    # at x 1018, where the longest count is narrowed to end; its left part stays empty.
    a = Art(312, 132)
    a.rrect((121, 4, 310, 128), 16, (8, 16, 30, 205), outline=(255, 255, 255, 140), ow=2)
    ui.icon_heart(a, (129, 18, 179, 64))
    ui.icon_star(a, (128, 70, 180, 116))
    out["newStar_Lifelevel.png"] = a.image()
    # The same dark plate under the caption row at the top left: "Level:" and the red level
    # number (city), "Score:" (jungle; the score digits carry their own dark rim). Red on
    # the purple sky read at under 2:1; the plate is nearly opaque so that even over a white
    # sky it stays dark enough for red (4.5:1 needs a ground under 0.0084 luminance). The
    # game puts its left edge 12 points before the caption's and centres it on the row; 60
    # points tall, it stays clear of the pause button above. The city's reaches past a
    # two-digit number, the jungle's ends where the digits begin.
    for name, width in (("levelPlate.png", 246), ("scorePlate.png", 141)):
        a = Art(width, 62)
        a.rrect((1, 1, width - 1, 61), 14, (6, 10, 22, 248), outline=(255, 255, 255, 140), ow=2)
        out[name] = a.image()
    out["num_strip_ml.png"] = digit_strip()
    # Under the autorun's message (white, 70 points, centred at y 168 on the screen; its
    # longest, "Maximum Usage Reached", about 540 across): translucent, so the scene still
    # shows through, yet dark enough that white reads at 4.5:1 over a white sky. 74 high,
    # it ends at y 205, below the popups' bottom bar, which begins at 207.
    a = Art(600, 74)
    a.rrect((1, 1, 599, 73), 20, (8, 12, 26, 185))
    out["messagePlate.png"] = a.image()
    # best-score marker: a tall gold line with a "BEST" flag near the top of the screen
    a = Art(80, 768, ss=2)
    for y in range(0, 768, 28):
        a.rect((37, y, 43, y + 16), (255, 210, 60, 200))
    a.rrect((6, 60, 74, 104), 8, Linear((0, 60), (0, 104), (255, 236, 120), (230, 150, 20)), outline=INK, ow=2)
    a.text(40, 82, "BEST", "display", 22, W, stroke=2, stroke_fill=INK)
    out["score.png"] = a.image()
    out["Instruct.png"] = instructions()
    out["particle_green.png"] = ui.glow_rays(256, (90, 255, 110))
    # arrow pointing down-right at the autorun button (tinted by the game: drawn light)
    a = Art(160, 160)
    pts = [(20, 40), (40, 20), (104, 84), (118, 50), (140, 140), (50, 118), (84, 104)]
    a.polygon(pts, Linear((0, 0), (0, 160), (255, 255, 255), (205, 215, 230)), outline=(40, 40, 50), ow=4)
    out["autorun_arrow.png"] = a.image()
    # The level-1 captions by the autorun arrow are tinted blue in the city (white in the
    # jungle): dark words on a light plate stay readable either way over the sky.
    out["makeshimrunauto.png"] = plated_caption(1000, 96, "Click here or press A: he runs by himself!", 48)
    out["max2perlvl.png"] = plated_caption(700, 84, "Max 2 per level", 50)
    out["max10perSession.png"] = plated_caption(700, 84, "Max 5 per run", 50)
    # On a touch screen (the browser build on a phone) the same two say what touch does.
    out["touch/Instruct.png"] = instructions(touch=True)
    out["touch/makeshimrunauto.png"] = plated_caption(1000, 96, "Tap here: he runs by himself!", 48)
    return out


def plated_caption(w, h, text, size):
    """Dark text on a light rounded plate just wider than the words, centred."""
    a = Art(w, h, ss=2)
    tw = a.text_width(text, "display", size)
    x0, x1 = max(2, (w - tw) / 2 - 24), min(w - 2, (w + tw) / 2 + 24)
    a.rrect((x0, 4, x1, h - 4), (h - 8) / 2, (250, 250, 255, 235), outline=INK, ow=3)
    a.text(w / 2, h / 2 + 1, text, "display", size, INK)
    return a.image()


def digit_strip():
    """Character map "./0123456789", cells 22 x 52."""
    chars = "./0123456789"
    cw, ch = 22, 52
    a = Art(cw * len(chars), ch, ss=4)
    # Each glyph with its rim inside its own cell and a pixel to spare on each side: a
    # wider one ran into its neighbours, whose edges then showed beside every digit.
    # A condensed face keeps them tall in cells this narrow.
    size, stroke = 46.0, 3.0
    while max(a.text_width(c, "caps", size) for c in chars) + 2 * stroke > cw - 2:
        size *= 0.97
    for i, c in enumerate(chars):
        a.text(i * cw + cw / 2, ch / 2 + 1, c, "caps", size, Linear((0, 8), (0, 44), (255, 255, 255),
                                                                     (255, 214, 90)), stroke=stroke, stroke_fill=INK)
    return a.image()


def instructions(touch=False):
    """The level-1 overlay: what jumps and what rolls, with the keyboard and the mouse, or
    (touch) on a touch screen, where a screen with the half to touch lit stands for the key.

    Centred 144 points above the screen's bottom, it is drawn only in its lowest 156
    points. Running, the camera keeps the floor under him at 241 on the screen (at 192
    for a moment after a continue), and a floor 30 lower than his own shows at 169: the
    plates lie in the ground under the floors and cover nothing the runner meets."""
    w, h = 900, 288
    top = 132                # rows above this stay transparent (screen y 156 and up)
    a = Art(w, h, ss=2)
    captions = ((("JUMP", "tap the left", "tap"), ("ROLL", "hold the right", "hold")) if touch else
                (("JUMP", "Space, or click the left", "tap"), ("ROLL", "hold Down, or the right", "hold")))
    for i, (title, sub, icon) in enumerate(captions):
        x0 = 10 + i * 450
        a.rrect((x0, top, x0 + 430, h - 8), 26, (10, 30, 50, 170), outline=(255, 255, 255, 200), ow=3)
        hx, hy = x0 + 80, (top + h - 8) / 2
        if touch:
            # a screen on its side, the half to touch lit, a fingertip on it
            sx0, sy0, sx1, sy1 = hx - 62, hy - 40, hx + 62, hy + 40
            a.rrect((sx0, sy0 + 6, sx1, sy1 + 6), 12, (0, 0, 0, 130))
            a.rrect((sx0, sy0, sx1, sy1), 12, (40, 46, 60), outline=INK, ow=3)
            lx0 = sx0 + 6 if icon == "tap" else hx + 2
            a.rrect((lx0, sy0 + 6, lx0 + 54, sy1 - 6), 8, (255, 230, 90))
            fx = lx0 + 27
            a.ellipse((fx - 13, hy - 13, fx + 13, hy + 13), (250, 250, 252), outline=INK, ow=3)
        else:
            # a keycap: the space bar for the jump, the down arrow for the roll
            kw = 110 if icon == "tap" else 76
            kx0, ky0, kx1, ky1 = hx - kw / 2, hy - 34, hx + kw / 2, hy + 26
            a.rrect((kx0, ky0 + 8, kx1, ky1 + 8), 12, (0, 0, 0, 130))
            a.rrect((kx0, ky0, kx1, ky1), 12, Linear((0, ky0), (0, ky1), (250, 250, 252), (196, 202, 214)),
                    outline=INK, ow=3)
            if icon == "tap":
                a.text(hx, hy - 4, "SPACE", "display", 24, INK)
            else:
                a.polygon([(hx - 8, hy - 24), (hx + 8, hy - 24), (hx + 8, hy - 4), (hx + 20, hy - 4), (hx, hy + 18),
                           (hx - 20, hy - 4), (hx - 8, hy - 4)], INK)
        tx = x0 + 290
        a.text(tx, top + 48, title, "display", 56, (255, 230, 90), stroke=3, stroke_fill=INK)
        size = 32
        while a.text_width(sub, "display", size) > 2 * (x0 + 418 - tx):
            size -= 1
        a.text(tx, top + 110, sub, "display", size, W, stroke=2, stroke_fill=INK)
    return a.image()


# ------------------------------------------------------------------ popups
# A level popup's menu shows at 0.8 about the screen centre; its background
# panel (760 x 540) stands at grid (240, 160) with a vertical scale of 1.1.

PANEL_W, PANEL_H, PANEL_SY = 760, 540, 1.1
# The panels are drawn in their top 420 rows only: their lower edge (screen y 244) hides
# behind the bottom bar, and the autorun message under it (y 133-203) runs over neither.
PANEL_DRAWN_H = 420


def panel_px(gx, gy):
    """Where a menu item at grid (gx, gy) lands on the popup panel image."""
    return PANEL_W / 2 + (gx - 240) * FX, PANEL_H / 2 - (gy - 160) * FY / PANEL_SY


def popups():
    out = {}
    out["layout_final_empty.png"] = ui.panel(PANEL_W, PANEL_H, drawn_h=PANEL_DRAWN_H).image()
    # jungle failed popup: its own heading and the captions of the score labels
    a = ui.panel(PANEL_W, PANEL_H, drawn_h=PANEL_DRAWN_H)
    a.text(PANEL_W / 2, 98, "YOU TRIPPED!", "display", 62, Linear((0, 70), (0, 126), (255, 240, 140), (255, 150, 40)),
           stroke=4, stroke_fill=INK)
    sx, sy = panel_px(120, 185)
    a.text(sx, sy - 52, "SCORE", "display", 30, (190, 230, 255), anchor="lm", stroke=2, stroke_fill=INK)
    bx, by = panel_px(152, 156)
    a.text(bx - 10, by, "BEST", "display", 30, (255, 220, 120), anchor="rm", stroke=2, stroke_fill=INK)
    out["youtripped_layout.png"] = a.image()
    # pause panel: a recessed row for buying autoruns (tips, count, price, "+")
    a = ui.panel(PANEL_W, PANEL_H, drawn_h=PANEL_DRAWN_H)
    x0, _ = panel_px(150, 0)
    _, y0 = panel_px(0, 232)
    x1, _ = panel_px(404, 0)
    _, y1 = panel_px(0, 158)
    a.rrect((x0, y0, x1, y1), 18, (0, 0, 0, 70), outline=(255, 210, 90, 160), ow=2)
    out["layout1.png"] = a.image()
    # 600 wide: the top bar (centred at x 512) must end left of the HUD's lives-and-stars
    # box, which starts at x 829 and stays up under the pause screen
    out["topframe.png"] = ui.frame_bar(600, 110, top=True)
    # The bottom bar rests centred at y 151 but is drawn in its canvas's top rows, at y
    # 207-252 on the screen: above the autorun message (y 133-203, drawn over the popups)
    # and below the popups' lowest buttons (y 261 and up).
    out["bottomframe.png"] = ui.frame_bar(600, 210, top=False, bar=(4, 46), crest=False)
    a = Art(160, 150)
    ui.icon_heart(a, (6, 6, 154, 144))
    out["heart.png"] = a.image()
    out["glow.png"] = ui.glow_rays(260)
    out["levelcomplete.png"] = ui.heading(800, 160, "LEVEL COMPLETE!", (255, 250, 160), (255, 170, 30))
    out["GameComplete.png"] = ui.heading(800, 160, "ALL LEVELS DONE!", (200, 255, 200), (40, 200, 90))
    out["levelfailed.png"] = ui.heading(700, 140, "LEVEL FAILED", (255, 200, 190), (230, 50, 40))
    out["paused1.png"] = ui.heading(600, 140, "PAUSED", (220, 240, 255), (80, 170, 255))
    a = Art(220, 130, ss=2)
    a.polygon(star_points(110, 65, 108, 74, 14, rot=0), Linear((0, 0), (0, 130), (255, 90, 90), (200, 20, 40)),
              outline=INK, ow=3)
    a.text(110, 50, "NEW", "display", 34, W, stroke=2.5, stroke_fill=INK)
    a.text(110, 84, "BEST!", "display", 38, (255, 240, 120), stroke=2.5, stroke_fill=INK)
    out["highscore_popup.png"] = a.image()
    out["paused_tips.png"] = ui.caption_image(420, 80, [("Autoruns left", 1.0), ("click + to buy one", 0.6)], 40,
                                              align="right")
    # The price's label is centred on the image's right edge (pause screen, shop): the
    # star fills the left 72 of 104, so the label's left half lands on the empty part.
    a = Art(104, 72)
    ui.icon_star(a, (4, 4, 68, 68))
    out["star.png"] = a.image()
    # lives prompt and not-enough-stars popup
    # Its lighter well begins under the two lines of Content.png and their picture, so no
    # edge runs through "Oops!"; the well holds the buttons. Centred at y 384, 400 high, its
    # frame reaches y 578: over the level-failed popup the lives prompt hides the whole of
    # that popup's heading (drawn up to y 567), which peeked above a shorter frame.
    a = ui.panel(560, 400, inner_top=160)
    out["PurchaseBg.png"] = a.image()
    # "Oops!" on top, and "You need more" ends where the popup's picture (Lives.png, or
    # stars.png in the shop) begins, at x 353 of the image, level with the picture's
    # middle: it reads "You need more <lives>". 200 high about the same middle.
    a = Art(520, 200, ss=2)
    a.text(260, 40, "Oops!", "display", 56, W, stroke=5, stroke_fill=INK)
    a.text(343, 88, "You need more", "display", 40, W, anchor="rm", stroke=3.5, stroke_fill=INK)
    out["Content.png"] = a.image()
    # the pictures sit in the lower part of their canvas, beside the line above
    a = Art(130, 110)
    ui.icon_heart(a, (44, 30, 120, 98))
    ui.icon_heart(a, (8, 44, 72, 106))
    out["Lives.png"] = a.image()
    # The shop's not-enough-stars popup shows this at (314, 199), scale 0.8, and only a
    # Cancel button, at (300, 140): the slot left of it (200, 140), where the lives prompt
    # has its Buy, holds a note on where stars come from. The canvas is centred on the
    # two stars; the note's middle lies 243 points left and 142 below them (/ 0.8).
    cx, cy = 430, 232
    a = Art(2 * cx, 2 * cy)
    ui.icon_star(a, (cx - 17, cy - 31, cx + 59, cy + 41))
    ui.icon_star(a, (cx - 59, cy - 15, cx + 9, cy + 53))
    nx, ny = cx - 304, cy + 178
    a.rrect((nx - 118, ny - 48, nx + 118, ny + 48), 24, (8, 16, 30, 200), outline=(255, 210, 90, 200), ow=3)
    for k, line in enumerate(("Pick up stars", "on the runs")):
        a.text(nx, ny - 19 + 38 * k, line, "display", 30, W, stroke=2.5, stroke_fill=INK)
    out["stars.png"] = a.image()
    a = Art(1024, 768, ss=1)
    a.rect((0, 0, 1024, 768), (0, 0, 0, 150))
    out["Transparent.png"] = a.image()
    # buttons of the popups, 90 across: the jungle's failed popup has the best score just
    # above its Home and Buy buttons, the pause screen its tips just above its row.
    B = 90
    for stem, col, icon, cap in (("1home_", ui.BLUE, "home", "Home"), ("replay_", ui.ORANGE, "replay", "Replay"),
                                 ("1next_", ui.GREEN, "next", "Next"), ("continue_", ui.GREEN, "continue", "Continue"),
                                 ("1buy_", ui.PURPLE, "cart", "Buy"), ("levelselect_", ui.BLUE, "levels", "Levels"),
                                 ("play_", ui.GREEN, "play", "Play")):
        size = 26  # as large as the button's width lets it be
        while Art(B, B).text_width(cap, "display", size) > B - 16:
            size -= 1
        for state, pressed in (("normal", False), ("active", True)):
            out[stem + state + ".png"] = ui.button(B, B, col, pressed, icon=icon, caption=cap, caption_size=size)
    # the "+" is shown as the normal image in one place and the pressed one in another:
    # two looks of a pressable button, green and bright lime
    # 42 across: on the pause screen the autorun count stands just left of it.
    out["add_normal.png"] = ui.button(42, 42, ui.GREEN, False, icon="plus", shape="round")
    out["add_active.png"] = ui.button(42, 42, (150, 220, 40), True, icon="plus", shape="round")
    out["Continue_147.png"] = ui.button(147, 147, ui.GREEN, False, icon="continue", shape="round")
    out["Continue_120.png"] = _shrunk(ui.button(147, 147, ui.GREEN, True, icon="continue", shape="round"), 120)
    out["147_Fromstart_normal.1.png"] = ui.button(147, 147, ui.ORANGE, False, icon="fromstart", shape="round")
    out["120_Fromstart_active.1.png"] = _shrunk(ui.button(147, 147, ui.ORANGE, True, icon="fromstart",
                                                          shape="round"), 120)
    # the lives prompt uses *_active as the normal image and *_normal as the pressed one
    out["purchase_active.png"] = ui.button(190, 80, ui.PURPLE, False, caption="Buy", shape="pill")
    out["purchase_normal.png"] = ui.button(190, 80, ui.PURPLE, True, caption="Buy", shape="pill")
    out["cancel_active.png"] = ui.button(190, 80, ui.RED, False, caption="Cancel", shape="pill")
    out["cancel_normal.png"] = ui.button(190, 80, ui.RED, True, caption="Cancel", shape="pill")
    return out


def _shrunk(im, size):
    """The pressed round button drawn smaller on the same canvas."""
    small = im.convert("RGBa").resize((size, size), Image.LANCZOS).convert("RGBA")
    out = Image.new("RGBA", im.size, (0, 0, 0, 0))
    out.alpha_composite(small, ((im.width - size) // 2, (im.height - size) // 2))
    return out


# ------------------------------------------------------------------ menus and shop

def menus():
    out = {}
    out["Default-Landscape.png"] = splash()
    out["cityMenuBg.png"] = sc.city_menu_bg()
    out["cityMenuRoller.png"] = ob.saw(2, 200)
    out["frame_2.png"] = menu_frame()
    out["title.png"] = title()
    out["1sound_normal.png"] = ui.button(80, 80, ui.TEAL, False, icon=lambda a, b: ui.icon_speaker(a, b, True),
                                         shape="round")
    out["1sound_normal_pressed.png"] = ui.button(80, 80, ui.TEAL, True,
                                                 icon=lambda a, b: ui.icon_speaker(a, b, True), shape="round")
    out["1sound_active.png"] = ui.button(80, 80, (120, 130, 140), False,
                                         icon=lambda a, b: ui.icon_speaker(a, b, False), shape="round")
    out["1sound_active_pressed.png"] = ui.button(80, 80, (120, 130, 140), True,
                                                 icon=lambda a, b: ui.icon_speaker(a, b, False), shape="round")
    for state, pressed in (("normal", False), ("active", True)):
        out["shop_%s.png" % state] = ui.button(300, 130, ui.PURPLE, pressed, icon=None, caption="Shop",
                                               caption_size=64)
        # centres 69 and 87 points from the right and left edges of the main menu
        out["arcade_%s.png" % state] = wide_button(ui.GREEN, pressed, "Arcade", 210)
        out["campaign_%s.png" % state] = wide_button(ui.BLUE, pressed, "Campaign", 270)
        out["left_%s.png" % state] = ui.button(70, 90, ui.ORANGE, pressed, icon=ui.icon_arrow_left, radius=16)
    out["levelframe.png"] = level_frame()
    a = Art(24, 24)
    a.circle(12, 12, 9, (255, 255, 255), outline=INK, ow=2)
    out["scrollingButton.png"] = a.image()
    out["home1.png"] = ui.button(120, 120, ui.BLUE, False, icon="home", shape="round")
    out["home2.png"] = ui.button(120, 120, ui.BLUE, True, icon="home", shape="round")
    out["LevelBase1.png"] = level_base()
    # flag mark, tinted green or red by the game: drawn white
    a = Art(40, 40)
    a.line([(10, 4), (10, 37)], 3.5, (240, 240, 240), outline=INK, ow=1.5)
    a.polygon([(11, 5), (34, 12), (11, 21)], (255, 255, 255), outline=INK, ow=1.5)
    out["points.png"] = a.image()
    out["levelLockButton.png"] = padlock()
    out["forest1a.png"] = sc.jungle_backdrop()
    out["store_layout.png"] = store_layout()
    out["character1_framed.png"] = portrait(fg.LOOK1, (60, 120, 220))
    out["character2_framed.png"] = portrait(fg.LOOK2, (230, 120, 60))
    a = Art(300, 340)
    a.rrect((4, 4, 296, 336), 26, (0, 0, 0, 0), outline=(255, 40, 40), ow=8)
    a.glow(lambda t: t.rrect((4, 4, 296, 336), 26, (0, 0, 0, 0), outline=(255, 255, 255), ow=8), (255, 60, 60, 200), 4)
    out["red_frame.png"] = a.image()
    a = Art(40, 40)
    a.polygon([(6, 8), (34, 8), (20, 34)], Linear((0, 8), (0, 34), (255, 250, 150), (255, 160, 0)), outline=INK, ow=2)
    out["pointer.png"] = a.image()
    a = Art(52, 30)
    a.rrect((3, 3, 49, 27), 7, Linear((0, 3), (0, 27), (255, 120, 110), (210, 20, 40)), outline=INK, ow=2)
    a.rrect((8, 6, 44, 13), 3, (255, 255, 255, 110))
    out["magnet_addon.png"] = a.image()
    return out


def desktop():
    """The desktop's quit prompt, in the popups' style: a panel with room for its
    question at the top (a label of the game) and two captioned buttons."""
    out = {"quit_panel.png": ui.panel(560, 280).image()}
    for state, pressed in (("normal", False), ("active", True)):
        out["quit_yes_%s.png" % state] = ui.button(200, 90, ui.GREEN, pressed, caption="Yes", caption_size=48)
        out["quit_no_%s.png" % state] = ui.button(200, 90, ui.RED, pressed, caption="No", caption_size=48)
    out["mirelock3_icon.png"] = icon()
    return out


def icon(size=256):
    """size x size application icon (256 by default): the first runner mid-stride on a
    round dusk badge, readable down to 32 pixels (big shapes, a dark rim). Drawn on a
    256-unit grid scaled to the size (tools/gen_icons.py draws the icon theme's sizes)."""
    k = size / 256
    a = Art(size, size, ss=2)
    a.circle(128 * k, 132 * k, 120 * k, (0, 0, 0, 90))
    a.circle(128 * k, 126 * k, 120 * k, INK)
    a.circle(128 * k, 126 * k, 113 * k, Linear((0, 13 * k), (0, 239 * k), (70, 60, 160), (220, 110, 100), (250, 190, 90)))
    a.ring(128 * k, 126 * k, 113 * k, 108 * k, ui.GOLD)
    im = fg.render(fg.run_pose(0.25), fg.LOOK1, 200 * k, 220 * k, 176 * k, ("feet", 100 * k, 8 * k), ss=2)
    a.overlay(im, 24 * k, 0)
    return a.image()


def wide_button(col, pressed, caption, w):
    """A mode button of the main menu. The menu layer (0.79) shows it squeezed to
    0.7 x 1.1 at the screen's edge, so it is drawn 1.5 times wider than it looks and
    only as wide (w) as fits between its centre and the edge. 120 high: the level
    selection also shows the campaign button, at 0.8, as its title at the top."""
    bw, h = int(round(w / 1.5)), 120
    room = (bw - 2 * max(3, min(bw, h) * 0.06)) * 0.88
    size, narrow = 60, 0.82  # condensed, so the caption can be taller
    while size > 12 and Art(bw, h).text_width(caption, "display", size) * narrow > room:
        size -= 1
    im = ui.button(bw, h, col, pressed, caption=caption, caption_size=size, stretch=narrow)
    return im.convert("RGBa").resize((w, h), Image.LANCZOS).convert("RGBA")


def title():
    w, h = 720, 200
    a = Art(w, h, ss=2)
    a.rrect((20, 30, w - 20, h - 24), 40, (10, 30, 50, 170), outline=ui.GOLD, ow=5)
    a.text(w / 2, h / 2 + 6, "Mirelock3", "display", 118, (0, 0, 0, 130))
    a.text(w / 2, h / 2, "Mirelock3", "display", 118, Linear((0, 40), (0, 160), (255, 250, 170), (255, 170, 30),
                                                               (230, 90, 20)), stroke=6, stroke_fill=INK)
    return a.image()


def splash():
    """Launch image. The menu layer shows it at 0.79, centred on the screen (4.5
    points right of the centre, 1.6 below): drawn large enough to cover it all."""
    w, h = 1320, 984
    a = Art(w, h, ss=1)
    a.rect((0, 0, w, h), Linear((0, 0), (0, h), (20, 40, 80), (40, 110, 120), (10, 30, 40)))
    cx, cy = w // 2, h // 2
    a.circle(cx, cy - 20, 420, Radial((cx, cy - 20), 420, (255, 220, 120, 120), (255, 200, 100, 0)))
    im = fg.render(fg.run_pose(0.25), fg.LOOK1, 260, 320, 280, ("feet", 130, 10), ss=2)
    a.overlay(im, cx - 380, cy - 250)
    im2 = fg.render(fg.run_pose(0.75), fg.LOOK2, 260, 320, 290, ("feet", 130, 10), ss=2)
    a.overlay(im2, cx + 120, cy - 250)
    a.text(cx, cy + 150, "Mirelock3", "display", 170, Linear((0, cy + 80), (0, cy + 220), (255, 250, 170),
                                                           (255, 160, 30)), stroke=8, stroke_fill=INK)
    a.text(cx, cy + 270, "loading...", "display", 44, (220, 240, 255), stroke=3, stroke_fill=INK)
    return a.image()


def menu_frame():
    w, h = 1024, 768
    a = Art(w, h, ss=1)
    a.rrect((0, 0, w, h), 0, (0, 0, 0, 0), outline=(10, 20, 40, 150), ow=40)
    a.rrect((14, 14, w - 14, h - 14), 30, (0, 0, 0, 0), outline=ui.GOLD_DARK, ow=6)
    a.rrect((20, 20, w - 20, h - 20), 26, (0, 0, 0, 0), outline=ui.GOLD, ow=3)
    for x, y in ((30, 30), (w - 30, 30), (30, h - 30), (w - 30, h - 30)):
        a.circle(x, y, 12, Radial((x - 3, y - 3), 14, (255, 240, 170), ui.GOLD, ui.GOLD_DARK), outline=INK, ow=2)
    return a.image()


def level_frame():
    """Panel behind the level buttons, turned like their grid (3 degrees). Each page
    rests a little higher than the one before (the grid's turn lifts it more than its
    drop per page lowers it): the panel holds all three, and the upright rectangle the
    grid draws in (x 125-949, y 121-577 on the screen) lies inside it."""
    w, h = 1024, 768
    a = Art(w, h, ss=1)
    cx, cy = 537, 768 - 349
    hw, hh = 430, 250
    ang = math.radians(3)

    def rot(x, y):
        return (cx + x * math.cos(ang) + y * math.sin(ang), cy - x * math.sin(ang) + y * math.cos(ang))
    for k, (grow, col) in enumerate(((12, (0, 0, 0, 90)), (6, ui.GOLD_DARK), (0, (14, 44, 70, 200)))):
        pts = [rot(x, y) for x, y in ((-hw - grow, -hh - grow), (hw + grow, -hh - grow), (hw + grow, hh + grow),
                                      (-hw - grow, hh + grow))]
        a.polygon([(x, y + (8 if k == 0 else 0)) for x, y in pts], col)
    pts = [rot(x, y) for x, y in ((-hw + 10, -hh + 10), (hw - 10, -hh + 10), (hw - 10, hh - 10), (-hw + 10, hh - 10))]
    a.line(pts + [pts[0]], 3, ui.GOLD, cap=True)
    # Under the frame, the hint that more pages follow (the screen shows no page marks).
    text = "drag sideways for more levels"
    size = 24
    tw = a.text_width(text, "display", size)
    mx, my = cx, 726
    x0, x1 = mx - tw / 2 - 52, mx + tw / 2 + 52
    a.rrect((x0, my - 20, x1, my + 20), 20, (10, 30, 50, 190), outline=(255, 255, 255, 150), ow=2)
    for side in (-1, 1):
        ax = mx + side * (tw / 2 + 30)
        a.polygon([(ax + side * 10, my), (ax - side * 6, my - 10), (ax - side * 6, my + 10)], ui.GOLD)
    a.text(mx, my, text, "display", size, (230, 240, 255))
    return a.image()


def level_base():
    """Level button, 214 x 240: the number sits in the middle, the three flag
    marks along the bottom (x 90-196, y 60-74 from the bottom)."""
    w, h = 214, 240
    a = Art(w, h, ss=3)
    a.rrect((10, 16, w - 6, h - 2), 30, (0, 0, 0, 110))
    a.rrect((6, 6, w - 10, h - 12), 30, Linear((0, 6), (0, h), (90, 190, 255), (30, 110, 220), (16, 60, 140)),
            outline=INK, ow=4)
    a.rrect((16, 14, w - 20, 110), 22, Linear((0, 14), (0, 110), (255, 255, 255, 110), (255, 255, 255, 10)))
    a.rrect((70, h - 84, w - 14, h - 50), 14, (0, 0, 0, 80))
    return a.image()


def padlock():
    w, h = 110, 120
    a = Art(w, h)
    a.arc(55, 50, 28, 180, 360, 12, (200, 206, 216), outline=INK, ow=2.5)
    a.line([(27, 50), (27, 60)], 12, (200, 206, 216), outline=INK, ow=2.5, cap=False)
    a.line([(83, 50), (83, 60)], 12, (200, 206, 216), outline=INK, ow=2.5, cap=False)
    a.rrect((14, 56, 96, 114), 12, Linear((0, 56), (0, 114), (255, 226, 110), (230, 160, 20), (170, 100, 10)),
            outline=INK, ow=3)
    a.circle(55, 80, 8, INK)
    a.polygon([(50, 82), (60, 82), (58, 100), (52, 100)], INK)
    return a.image()


def store_layout():
    """Shop panel, shown 1.2 x 1.4 times about the screen centre (960 x 728
    points). Slots and icons sit beside the counts the shop places."""
    w, h = 800, 520
    a = ui.panel(w, h, inner=False)

    def px(X, Y):       # screen point -> panel pixel
        return 400 + (X - 512) / 1.2, 260 - (Y - 384) / 1.4
    a.text(400, 40, "SHOP", "display", 46, Linear((0, 20), (0, 60), (255, 250, 170), (255, 170, 30)), stroke=3,
           stroke_fill=INK)
    # character corner
    x0, y0 = px(140, 600)
    x1, y1 = px(440, 232)
    a.rrect((x0, y0, x1, y1), 22, (0, 0, 0, 70), outline=(255, 210, 90, 160), ow=2)
    # item rows: stars, lives, autoruns
    for Y, icon, cap in ((612, "star", "STARS"), (490, "heart", "LIVES"), (370, "auto", "AUTORUN")):
        x, y = px(650, Y)
        rx0, ry0 = px(600, Y + 50)
        rx1, ry1 = px(950, Y - 58)
        a.rrect((rx0, ry0, rx1, ry1), 16, (0, 0, 0, 60))
        if icon == "star":
            ui.icon_star(a, (x - 24, y - 30, x + 24, y + 14))
        elif icon == "heart":
            ui.icon_heart(a, (x - 24, y - 30, x + 24, y + 12))
        else:
            a.circle(x, y - 8, 21, Linear((0, y - 30), (0, y + 14), (255, 236, 90), (255, 170, 0)), outline=INK, ow=2)
            a.polygon([(x - 8, y - 20), (x + 10, y - 8), (x - 8, y + 4)], (40, 200, 70), outline=INK, ow=1.5)
        a.text(x, y + 26, cap, "display", 15, W, stroke=1.5, stroke_fill=INK)
    # magnet: four slots for the level marks, caption under them
    for X in (300.5, 330.5, 360.3, 390.2):
        x, y = px(X * FX, 105 * FY)
        a.rrect((x - 26, y - 17, x + 26, y + 17), 8, (0, 0, 0, 90), outline=(255, 255, 255, 140), ow=2)
    x, y = px(345 * FX, 80 * FY)
    a.text(x, y, "MAGNET", "display", 22, (255, 210, 210), stroke=2, stroke_fill=INK)
    return a.image()


def portrait(look, bg):
    """A character card for the shop's choice of runner."""
    w, h = 300, 340
    a = Art(w, h, ss=2)
    a.rrect((6, 6, w - 6, h - 6), 26, Linear((0, 0), (0, h), shade(bg, 1.4), bg, shade(bg, 0.55)),
            outline=ui.GOLD, ow=6)
    a.circle(w / 2, 150, 110, (255, 255, 255, 50))
    im = fg.render(fg.run_pose(0.2), look, 240, 300, 250, ("feet", 120, 14), ss=2)
    a.overlay(im, 30, 4)
    a.rrect((40, h - 62, w - 40, h - 20), 18, (0, 0, 0, 120))
    a.text(w / 2, h - 41, "RUNNER %d" % (1 if look is fg.LOOK1 else 2), "display", 28, W, stroke=2, stroke_fill=INK)
    return a.image()


# ------------------------------------------------------------------ scenery

def scenery():
    out = {}
    out["newCity1ax.png"], out["newCity1bx.png"] = sc.city_far()
    out["2-D.png"], out["2-E.png"] = sc.city_near()
    out["forest1ax.png"], out["forest1bx.png"] = sc.jungle_far()
    out["forest3aax.png"], out["forest3bbx.png"] = sc.jungle_near()
    for n in range(1, 5):
        out["lightening_%d.png" % n] = sc.lightning(n)
    out["Rain.png"] = sc.rain_drop()
    out["newTrain.png"] = sc.train()
    out["plane.png"] = sc.plane()
    return out


GROUPS = {"obstacles": obstacle_files, "effects": effects_and_ground, "hud": hud, "popups": popups,
          "menus": menus, "scenery": scenery, "desktop": desktop}


def main():
    args = sys.argv[1:]
    res = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
    only = args[1:]
    for gname, fn in GROUPS.items():
        if only and gname not in only:
            continue
        for name, im in fn().items():
            save(im, os.path.join(res, name))


if __name__ == "__main__":
    main()
