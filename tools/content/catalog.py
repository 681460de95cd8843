"""Every asset name the game's code asks for, by kind.

This is the source of Resources/manifest.txt, which the game checks at start. The generators must produce
exactly these names (tools/check_content.py verifies it), so the manifest, the
files and the code's requests cannot drift apart silently.
"""


def seq(pattern, first, last):
    return [pattern % i for i in range(first, last + 1)]


def pairs(*stems):
    out = []
    for s in stems:
        out += [s + "normal.png", s + "active.png"]
    return out


RUNNER1 = (seq("run_%d-ipad.png", 1, 14) + seq("run_%d.png", 1, 31) +
           ["rollPlayer-ipad.png", "ropePlayer1.png", "stick_skate.png", "dirt.png", "dirt_1.png"] +
           seq("bike_%d-ipad.png", 1, 8) + seq("bikeDuck_%d-ipad.png", 1, 8))

RUNNER2 = (seq("2run/2run%d.png", 0, 30) + seq("2runtohang/2runtoHang%d.png", 0, 9) +
           seq("2hang/2Hang%d.png", 1, 25) + seq("2hangtorun/2HangtoRun%d.png", 1, 10) +
           seq("2runtoskate/2runtoSkate%d.png", 1, 15) + seq("2skate/2Skate%d.png", 0, 35) +
           seq("2skatetorun/2SkatetoRun%d.png", 1, 10) + seq("2bike/2bike%d.png", 1, 8) +
           seq("2bike/2bikeDuck%d.png", 1, 8))

OBSTACLE_FILES = (seq("spike_%d.png", 1, 3) + ["obs_deadBreaker.png"] + seq("1fg_%d.png", 1, 6) +
                  seq("2Bird%d.png", 1, 2) + seq("str_%d.png", 1, 8) +
                  ["jumpPlayer.png", "Magnet.png", "autorun.png", "hingerotate.png", "crate.png",
                   "flag_1.png", "flag_2.png"])

EFFECTS_AND_GROUND = ["MagnetCircle.png", "CircularParticle1.png", "fire_lightBrown.png", "bgBlack.png",
                      "newGrassCity.png", "newRopePillar.png", "newRope1.png"]

HUD = ["1pause_normal1.png", "1pause_active1.png", "newStar_Lifelevel.png", "levelPlate.png", "scorePlate.png",
       "messagePlate.png", "num_strip_ml.png", "score.png", "Instruct.png", "particle_green.png",
       "autorun_arrow.png", "makeshimrunauto.png", "max2perlvl.png", "max10perSession.png"]

POPUPS = (["layout_final_empty.png", "youtripped_layout.png", "layout1.png", "topframe.png",
           "bottomframe.png", "heart.png", "glow.png", "levelcomplete.png", "levelfailed.png",
           "GameComplete.png", "highscore_popup.png", "paused1.png", "paused_tips.png", "star.png",
           "PurchaseBg.png", "Content.png", "Lives.png"] +
          pairs("1home_", "replay_", "1next_", "continue_", "1buy_", "levelselect_", "play_", "add_") +
          ["Continue_147.png", "Continue_120.png", "147_Fromstart_normal.1.png",
           "120_Fromstart_active.1.png", "purchase_active.png", "purchase_normal.png",
           "cancel_active.png", "cancel_normal.png"])

SCENERY = (["newCity1ax.png", "newCity1bx.png", "2-D.png", "2-E.png", "forest1ax.png", "forest1bx.png",
            "forest3aax.png", "forest3bbx.png"] + seq("lightening_%d.png", 1, 4) +
           ["Rain.png", "newTrain.png", "plane.png"])

MENUS = (["Default-Landscape.png", "cityMenuBg.png", "cityMenuRoller.png", "frame_2.png", "title.png",
          "1sound_normal.png", "1sound_normal_pressed.png", "1sound_active.png",
          "1sound_active_pressed.png"] + pairs("shop_", "arcade_", "campaign_", "left_") +
         ["levelframe.png", "scrollingButton.png", "home1.png", "home2.png", "LevelBase1.png", "points.png",
          "levelLockButton.png", "forest1a.png", "store_layout.png", "character1_framed.png",
          "character2_framed.png", "red_frame.png", "Transparent.png", "stars.png", "pointer.png",
          "magnet_addon.png"])

# the desktop's own: its quit prompt and the icon the installed game shows in menus
DESKTOP = ["quit_panel.png", "mirelock3_icon.png"] + pairs("quit_yes_", "quit_no_")

# a touch screen's own level-1 captions, found before the others there (the browser build)
TOUCH = ["touch/Instruct.png", "touch/makeshimrunauto.png"]

IMAGES = RUNNER1 + RUNNER2 + OBSTACLE_FILES + EFFECTS_AND_GROUND + HUD + POPUPS + SCENERY + MENUS + DESKTOP + TOUCH

# frames the game creates from the "Hurdle.plist" sheet
FRAMES = (["newRoller1.png", "newRoller3.png", "newRoller4.png", "hinge.png", "str_1.png", "flag_1.png",
           "flag_2.png", "Anchor_a.png", "spring2_edit.png", "base.png", "life2.png", "newCone.png",
           "glider.png", "bike.png", "hurdleFire.png"] + seq("forest%d.png", 1, 7) +
          seq("newHalfRoller%d.png", 1, 3) +
          ["booster.png", "hurdleNormalBlade.png", "forestAnchor.png", "forestRoller.png",
           "forestEndFlag.png", "fg_1.png"])

SHEETS = ["Hurdle.plist"]

# the level files of the city campaign; the endless run chains stages of the same files
LEVELS = seq("LevelData%d.xml", 1, 24)

FONTS = ["LithosPro-Regular.ttf", "Marker Felt.ttf", "Stark.ttf", "Stencil Cargo Army.ttf", "arial.ttf",
         "fonts/DejaVuSans.ttf"]

SOUNDS = ["ml2_Achment.mp3", "ML2Jump_New.mp3", "ML2Level_Fail_New.mp3", "GT1.mp3", "GT2.mp3", "GT3.mp3",
          "menu_tuneML2.mp3", "sfx-checkpost.mp3", "sfx-click.mp3", "sfx-jump1.mp3",
          "sfx-level_completed.mp3", "sfx-level_failed1.mp3", "sfx-life (heart).mp3",
          "sfx-play_level.mp3", "sfx-spring.mp3", "sfx-star collection.mp3", "PowerUp.mp3",
          "Boxfallnew.mp3", "Lighteningnew.mp3", "Birdflying.mp3", "Lightningsmall2.mp3",
          "Lightningsmallnew.mp3", "NewLightning.mp3"]


# What a level cannot be played as designed without: the level files, the sheet (and
# so its texture), and every image or frame that carries a body (the obstacles: an
# obstacle without its image gets no body, so a missing end flag makes a level
# unfinishable) or places one (the rope pillar: the anchors hang from its top). The game
# refuses to start while one of these is missing; without any other file it starts,
# after one line naming it.
BODY_FILES = (seq("spike_%d.png", 1, 3) +
              ["obs_deadBreaker.png", "1fg_1.png", "2Bird1.png", "jumpPlayer.png", "Magnet.png",
               "autorun.png", "hingerotate.png", "crate.png", "newRopePillar.png"])
BODY_FRAMES = [f for f in FRAMES if f not in ("base.png", "fg_1.png")]  # a pad, a warm-up


def required(kind, name):
    if kind in ("level", "sheet"):
        return True
    if kind == "image":
        return name in BODY_FILES
    if kind == "frame":
        return name in BODY_FRAMES
    return False


def entries():
    """Sorted (kind, name) pairs of the manifest."""
    out = set()
    for kind, names in (("image", IMAGES), ("frame", FRAMES), ("sheet", SHEETS),
                        ("font", FONTS), ("sound", SOUNDS), ("level", LEVELS)):
        for n in names:
            out.add((kind, n))
    return sorted(out)


def lines():
    """The manifest's lines: <kind>\t<name>\t<required|optional>."""
    return ["%s\t%s\t%s" % (k, n, "required" if required(k, n) else "optional") for k, n in entries()]


def check_unique():
    for kind, names in (("image", IMAGES), ("frame", FRAMES), ("sound", SOUNDS), ("level", LEVELS)):
        dup = {n for n in names if names.count(n) > 1}
        if dup:
            raise SystemExit("duplicate %s names: %s" % (kind, sorted(dup)))
