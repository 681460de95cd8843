"""Builds a level file from sections a designer names: "a gap of 120", "a rope to hang
from over a gap of 260", "spikes", "a checkpoint".

A Level is a cursor (x, and the height of the floor the runner is on) that sections move
along. Each section lays its own floors as platforms (Rectangles from y −60 up to the
floor's height, so a chained jungle stage has them too), puts its obstacles and pickups,
and places the autorun markers that carry a runner through it during an autorun: jump
markers where the runner model (runner_model.py) finds the take-off safe at 8 and at
10 m/s, roll and stop-rolling markers around low ceilings, a let-go marker under a rope.

Coordinates are the file's (the game adds 30 to every y). Every level starts at x 0 and
ends at its width with the floor at y 50, so stages join in the jungle; the runner starts
at x 80, falling in from above.
"""
import math

import runner_model as rm

BASE = 50.0      # floor height at both ends of every level
BOTTOM = -60.0   # floors reach down to here: below the bottom of the screen
MARK_Y = 16.0    # autorun markers and pickups touched while running: this far above the floor
LOW_MARK_Y = 6.0  # markers for the running runner only (his chest reaches down to 4.3)
STAR_Y = 15.0
FLAG_Y = 32.5    # a checkpoint flag's point above the floor: a continue drops the runner in
END_FLAG_Y = 17.5
ROLL_Y = 12.0    # stop-rolling markers: the ball's height
CEILING_CLEAR = 24.0  # a low ceiling's underside above the floor: the ball passes, he does not

# Obstacle codes (Classes/obstacles/ObstacleTypes.h)
ROLLER, HINGE, STAR, CHECKPOINT, SPRING, SPIKES, HEART, END_FLAG = 1, 5, 6, 7, 9, 10, 12, 13
CONE, GLIDER, BIKE, BIRD, BOOSTER, BLADE = 14, 18, 19, 27, 29, 31
JUMP, ROLL, UNROLL, MAGNET, AUTORUN, CRATE = 41, 42, 43, 45, 46, 48
NAMES = {ROLLER: "roller", HINGE: "swinging arm", STAR: "star", CHECKPOINT: "checkpoint flag",
         SPRING: "spring", SPIKES: "spikes", HEART: "heart", END_FLAG: "finish flag", CONE: "cone",
         GLIDER: "glider", BIKE: "bike", BIRD: "bird (jungle only)", 28: "bird (jungle only)",
         BOOSTER: "booster", BLADE: "blade", JUMP: "autorun: jump", ROLL: "autorun: roll",
         UNROLL: "autorun: stop rolling", MAGNET: "magnet", AUTORUN: "autorun pickup", CRATE: "crate"}


def num(v):
    """A coordinate as written: whole numbers without a point, else two decimals at most."""
    v = round(float(v), 2)
    if v == int(v):
        return str(int(v))
    return ("%.2f" % v).rstrip("0")


class Section:
    def __init__(self, x1, title):
        self.x1, self.x2, self.title = x1, x1, title
        self.records = []  # (xml, comment)

    def rect(self, x1, x2, y1, y2, what=None):
        xs, ys = (num(x1), num(x2), num(x2), num(x1)), (num(y1), num(y1), num(y2), num(y2))
        attrs = " ".join(f'PosX{i + 1}="{xs[i]}" PosY{i + 1}="{ys[i]}"' for i in range(4))
        self.records.append((f'<Asset AssetType="Rectangle" {attrs}/>', what))

    def rope(self, x1, y1, x2, y2, what):
        self.records.append((f'<Asset AssetType="RopePillar" PosX1="{num(x1)}" PosY1="{num(y1)}" '
                             f'PosX2="{num(x2)}" PosY2="{num(y2)}"/>', what))

    def obstacle(self, kind, x, y, to=None, what=None):
        extra = f' PosX2="{num(to[0])}" PosY2="{num(to[1])}"' if to else ""
        self.records.append((f'<Asset AssetType="Obstacle" PosX1="{num(x)}" PosY1="{num(y)}"{extra} '
                             f'Type="{kind}"/>', what or NAMES.get(kind)))


class Level:
    def __init__(self, number, title, summary):
        self.number, self.title, self.summary = number, title, summary
        self.x, self.h = 0.0, BASE
        self.sections = []
        self.floors = []   # (x1, x2, top) of every floor, for the runner model
        self.notes = []    # what a designer should know about the markers placed
        self.reset_x = 80.0  # where an attempt starts: the level start or the last checkpoint
        self.run_scale = 1.0  # the plain runs between sections are this much longer (see campaign.build)
        self.run_total = 0.0
        self.bike_stretch = False  # between a bike pickup and the glider (see bike())
        self.latest_jump = 0.0  # the x of the last section's latest jump marker
        # Only the layout is wanted (campaign.build's first pass measures the length):
        # the autorun markers and a blade's timing, which change no floor, are not worked out.
        self.measuring = False

    def clear_of_reset(self, x, distance, what):
        """Things that start moving by his distance (rollers at 500, crates at 300, blades
        when they first show, 1066 ahead) must lie far enough past where an attempt
        starts, or a continue would meet them at another moment."""
        if x - self.reset_x < distance:
            raise ValueError(f"level {self.number}: the {what} at x {num(x)} is within {num(distance)} "
                             f"of where an attempt starts (x {num(self.reset_x)})")

    # ---------------------------------------------------------------- plumbing

    def begin(self, title):
        s = Section(self.x, title)
        self.sections.append(s)
        return s

    def end(self, s, x2):
        s.x2 = self.x = x2

    def floor(self, s, x1, x2, top=None):
        """A floor piece. Pieces that meet end to end at one height become one platform in
        the file: a seam between two platforms can bump the runner's foot."""
        top = self.h if top is None else top
        self.floors.append((x1, x2, top))
        s.records.append(("floor", len(self.floors) - 1))

    def floors_near(self, x1, x2):
        """The floors around x1-x2, and the next section's floor beyond the last one
        (every section starts on a floor at the height the last one left)."""
        near = [f for f in self.floors if f[1] >= x1 - 50 and f[0] <= x2 + 50]
        last = max(self.floors, key=lambda f: f[1])
        return near + [(last[1], last[1] + 400, last[2])]

    def jump_markers(self, s, hazards, x_from, x_to, late=True, speeds=rm.SPEEDS, floors=None, v0=rm.JUMP_SPEED,
                     settle=80.0, target=None, past=None):
        """Jump markers for the take-off between x_from and x_to: one in the middle of what
        works at every speed, and a later one (if it is a frame or more later) at the end
        of what works at 8 m/s, so an autorun started between the two still jumps."""
        if self.measuring:
            return x_to, x_to
        floors = floors if floors is not None else self.floors_near(x_from, x_to + 600)

        def fit(speeds):
            windows = []
            for v in speeds:
                run = rm.Run(floors, hazards, x_from, v)
                windows.append((run, run.window(x_to, v0, settle, target, past)))
            if self.bike_stretch:
                # On the bike as well as on foot (a continue from an earlier flag may
                # bring him here on foot): the bike's take-offs, moved by how much
                # sooner its front wheel reaches a marker, must fit the same marker.
                with rm.on_bike():
                    for v in speeds:
                        run = rm.Run(floors, hazards, x_from, v)
                        points = run.window(x_to, v0, settle, target, past)
                        windows.append((run, [p + rm.BIKE_MARKER_LEAD for p in points]))
            return rm.marker_x(windows), windows
        m, windows = fit(speeds)
        if m is None and len(speeds) > 1:
            # No one take-off suits both speeds: the marker serves 8 m/s (before any
            # booster, and after every continue); a runner still at 10 m/s after a
            # booster is on his own here.
            m, windows = fit(speeds[:1])
            self.notes.append(f"x {num(x_from)}-{num(x_to)} ({s.title}): the autorun jumps in time at 8 m/s only")
        if m is None:
            raise ValueError(f"level {self.number}: no jump marker fits '{s.title}' at {x_from}-{x_to}")
        s.obstacle(JUMP, m, self.h + MARK_Y)
        self.latest_jump = m
        if late:
            run8, points8 = windows[0]
            # at 8 m/s on foot, and on the bike too in a bike stretch (its 8 m/s window
            # follows the runner's windows)
            eights = [windows[0]] + ([windows[len(windows) // 2]] if self.bike_stretch else [])
            m2 = rm.marker_x(eights, prefer="late")
            if m2 is not None and m2 - m >= run8.dx:
                s.obstacle(JUMP, m2, self.h + MARK_Y, what="autorun: jump (latest)")
                self.latest_jump = m2
        # where the autorun's own jump comes down (its latest take-off, at the slowest speed
        # that lands furthest): a next marker must lie beyond
        landed = max((r.landing(m - rm.MARKER_REACH + r.dx, v0) or 0) for r, _ in windows)
        return m, landed

    def unroll_at(self, x):
        """Where a stop-rolling marker goes that would be at x for the runner: on the bike
        further on, since its front wheel reaches it first and the rider sits up behind."""
        return x + (rm.BIKE_MARKER_LEAD + 10.0 if self.bike_stretch else 0.0)

    def star_row(self, s, x1, x2, y=None, spacing=40.0):
        y = self.h + STAR_Y if y is None else y
        n = int((x2 - x1) // spacing) + 1
        for i in range(n):
            s.obstacle(STAR, x1 + i * spacing, y)

    def star_arc(self, s, takeoff, n=5, v0=rm.JUMP_SPEED, top=None):
        """Stars along the path of a jump from `takeoff` at 8 m/s, at the chest."""
        flight = 2 * v0 * rm.FPS / rm.GRAVITY
        for i in range(n):
            k = flight * (i + 1) / (n + 1)
            x, y = takeoff + k * rm.step(8.0), (self.h if top is None else top) + rm.rise(k, v0) + 15
            # none in or against a floor (the arc of a spring onto a ledge meets the ledge)
            if any(x1 - 8 < x < x2 + 8 and y < t + 8 for (x1, x2, t) in self.floors):
                continue
            s.obstacle(STAR, x, y)

    # ---------------------------------------------------------------- sections

    def run(self, length, stars=0, title=None):
        """Flat floor; `stars` in a row in its middle."""
        length = round(length * self.run_scale / 10) * 10
        self.run_total += length
        s = self.begin(title or "run")
        self.floor(s, self.x, self.x + length)
        if stars:
            mid, half = self.x + length / 2, (stars - 1) * 20
            self.star_row(s, mid - half, mid + half)
        self.end(s, self.x + length)

    def quiet(self, seconds=7.5, stars=0, title=None):
        """Flat floor, not stretched with the plain runs, reaching `seconds` of running at
        8 m/s past where an attempt starts (the level's start, or the last flag): what
        the next section brings is met after that, and its lead (160 at least) on top.
        Level 1 shows its instructions for 7.5 s at every attempt's start."""
        end = max(self.x + 40.0, self.reset_x + seconds * rm.step(8.0) * rm.FPS)
        s = self.begin(title or f"plain run: nothing to meet for {num(seconds)} s after the attempt's start")
        self.floor(s, self.x, end)
        if stars:
            mid, half = (self.x + end) / 2, (stars - 1) * 20
            self.star_row(s, mid - half, mid + half)
        self.end(s, end)

    def start(self, length=700):
        """The run-in: the runner falls in at x 80 and lands on the floor."""
        assert self.x == 0 and self.h == BASE
        self.run(length, title="run-in: the runner drops in at x 80")

    def gap(self, w, lead=160, tail=240, arc=0, title=None):
        """A gap in the floor: jump it."""
        s = self.begin(title or f"gap {num(w)}: jump")
        e = self.x + lead
        self.floor(s, self.x, e)
        self.floor(s, e + w, e + w + tail)
        m, _ = self.jump_markers(s, [], self.x, e + 2)
        if arc:
            self.star_arc(s, m - rm.MARKER_REACH, arc)
        self.end(s, e + w + tail)

    def islands(self, gaps, island=190, lead=160, tail=240, title=None):
        """Gaps with short floors between: jump, land, jump again."""
        s = self.begin(title or "islands: " + ", ".join(f"gap {num(g)}" for g in gaps))
        x = self.x + lead
        self.floor(s, self.x, x)
        starts = []
        for i, g in enumerate(gaps):
            starts.append(x)
            x += g
            length = tail if i == len(gaps) - 1 else island
            self.floor(s, x, x + length)
            x += length
        begin = self.x
        for i, g in enumerate(gaps):
            _, landed = self.jump_markers(s, [], begin, starts[i] + 2)
            begin = landed + 2
        self.end(s, x)

    def step_up(self, dh, lead=160, length=240, title=None):
        """A ledge dh higher: jump onto it; the floor stays up there."""
        s = self.begin(title or f"step up {num(dh)}: jump onto it")
        e = self.x + lead
        self.floor(s, self.x, e)
        self.floor(s, e, e + length, self.h + dh)
        self.jump_markers(s, [], self.x, e)
        self.h += dh
        self.end(s, e + length)

    def step_down(self, dh, lead=120, length=200, title=None):
        """The floor drops by dh: he runs off the edge and lands below."""
        s = self.begin(title or f"step down {num(dh)}")
        e = self.x + lead
        self.floor(s, self.x, e)
        self.h -= dh
        self.floor(s, e, e + length)
        self.end(s, e + length)

    def block(self, length, dh, lead=160, tail=200, stars=0, title=None):
        """A block dh high on the floor: jump onto it, run along it, drop off."""
        s = self.begin(title or f"block {num(dh)} high, {num(length)} long: jump onto it")
        e = self.x + lead
        self.floor(s, self.x, e)
        self.floor(s, e, e + length, self.h + dh)
        self.floor(s, e + length, e + length + tail)
        self.jump_markers(s, [], self.x, e)
        if stars:
            self.h += dh
            self.star_row(s, e + 40, e + min(length - 40, 40 + 40 * (stars - 1)))
            self.h -= dh
        self.end(s, e + length + tail)

    def stairs(self, steps, dh=30, tread=240, lead=160, title=None):
        """Steps up: jump onto each."""
        s = self.begin(title or f"stairs: {steps} steps of {num(dh)} up")
        x = self.x + lead
        self.floor(s, self.x, x)
        begin = self.x
        for i in range(steps):
            self.floor(s, x, x + tread, self.h + dh)
            _, landed = self.jump_markers(s, [], begin, x)
            begin = landed + 2
            self.h += dh
            x += tread
        self.end(s, x)

    def low_ceiling(self, length, lead=220, tail=160, stars=0, title=None):
        """A platform just above his head: roll under it (hold the right part)."""
        s = self.begin(title or f"low platform {num(length)} long: roll under it")
        c = self.x + lead
        self.floor(s, self.x, c + length + tail)
        s.rect(c, c + length, self.h + CEILING_CLEAR, self.h + CEILING_CLEAR + 40, "the low platform")
        s.obstacle(ROLL, c - 70, self.h + MARK_Y)
        s.obstacle(UNROLL, self.unroll_at(c + length + 30), self.h + ROLL_Y)
        if stars:
            self.star_row(s, c + 30, c + 30 + 40 * (stars - 1), self.h + 10)
        self.end(s, c + length + tail)

    def spikes(self, count=1, spacing=300, cluster=1, lead=220, tail=200, close=40, title=None):
        """Spikes on the floor: jump over them. `cluster` spikes side by side (`close`
        apart) make one wider hazard."""
        # a jump over one set lands about 110 past it: the next set must leave room to
        # take off again
        assert count == 1 or spacing >= 260 + 40 * (cluster - 1), f"level {self.number}: spikes too close"
        what = f"{count} spikes" if cluster == 1 else f"{count} sets of {cluster} spikes"
        s = self.begin(title or what + ": jump")
        first = self.x + lead
        last = first + (count - 1) * spacing + (cluster - 1) * close
        self.floor(s, self.x, last + tail)
        hazards = []
        for i in range(count):
            for j in range(cluster):
                x = first + i * spacing + j * close
                s.obstacle(SPIKES, x, self.h + 12)
                hazards.append(rm.Box(x, self.h + 12, 17, 15))
        begin = self.x
        for i in range(count):
            x = first + i * spacing
            _, landed = self.jump_markers(s, hazards, begin, x, past=x + (cluster - 1) * close + 30)
            begin = landed + 2
        self.end(s, last + tail)

    def rope_hang(self, gap, lead=220, tail=260, height=22, stars=0, pit=False, title=None):
        """A rope high over a gap (or over a pit with spikes in it): jump up into it and
        hang; he lets go over the far floor (or rides to its end and drops)."""
        over = f"a pit of spikes {num(gap)} wide" if pit else f"a gap of {num(gap)}"
        s = self.begin(title or f"rope over {over}: jump up into it, hang, let go")
        e = self.x + lead
        f = e + gap
        self.floor(s, self.x, e)
        self.floor(s, f, f + tail)
        if pit:
            self.floor(s, e, f, self.h - 40)
            n = int((gap - 40) // 40)
            for i in range(n):
                s.obstacle(SPIKES, e + 40 + i * 40 + (gap - 40 - (n - 1) * 40) / 2 - 20, self.h - 40 + 12)
        # The rope begins 130 before the edge, so that a runner at 10 m/s, who jumps from
        # further back, reaches it as well as one at 8 m/s.
        s.rope(e - 130, self.h + height, f + 80, self.h + height, "the rope")
        # low, so that a runner already hanging from the rope passes over them
        s.obstacle(JUMP, e - 50, self.h + LOW_MARK_Y)
        s.obstacle(JUMP, e + 4, self.h + LOW_MARK_Y, what="autorun: jump (latest)")
        s.obstacle(JUMP, f + 30, self.h + height + 12, what="autorun: let go")
        if stars:
            self.star_row(s, e + 40, e + 40 + 40 * (stars - 1), self.h + height + 14)
        self.end(s, f + tail)

    def rope_skate(self, gap, lead=200, tail=240, drop=0, stars=0, title=None):
        """A rope at floor level across a gap: he runs onto it and skates along. At its
        end the floor is `drop` lower (he rides off), or at the same height (jump off the
        rope's end onto it), or, with `drop` below 0, a ledge that much higher (jump off
        onto it). At the same height the rope's last swing now and then lifts a runner who
        does not jump over the floor's edge, and now and then leaves him against it, so a
        route that leaves it to the swing passes or not by a fraction of a unit; a ledge
        15 up needs the jump at 8 and at 10 m/s."""
        how = ("ride off its end" if drop > 0 else f"jump off its end onto a ledge {num(-drop)} up" if drop < 0
               else "jump off its end onto the floor")
        s = self.begin(title or f"rope across a gap of {num(gap)}: skate along, {how}")
        e = self.x + lead
        f = e + gap
        self.floor(s, self.x, e)
        self.floor(s, f, f + tail, self.h - drop)
        s.rope(e + 10, self.h - 46, f - 10, self.h - 46, "the rope")
        if drop <= 0:
            s.obstacle(JUMP, f - 60, self.h + 6, what="autorun: jump off the rope")
        if stars:
            self.star_row(s, e + 60, e + 60 + 40 * (stars - 1), self.h + 20)
        self.h -= drop
        self.end(s, f + tail)

    def spring_pad(self, gap=0, high=0, lead=220, tail=260, arc=0, title=None):
        """A spring set into the floor: he runs onto it and flies. Over a gap of `gap`
        after it, or up onto a ledge `high` above (the floor stays up there)."""
        what = f"over a gap of {num(gap)}" if gap else (f"onto a ledge {num(high)} up" if high else "")
        s = self.begin(title or ("spring in the floor: he flies " + what).strip())
        p = self.x + lead
        self.floor(s, self.x, p - 16)
        s.obstacle(SPRING, p, self.h - 24, what="spring (its top level with the floor)")
        if high:
            self.floor(s, p + 16, p + 150)
            self.floor(s, p + 150, p + 150 + tail, self.h + high)
            self.h += high
            end = p + 150 + tail
        else:
            self.floor(s, p + 16, p + 60)
            self.floor(s, p + 60 + gap, p + 60 + gap + tail)
            end = p + 60 + gap + tail
        if arc:
            self.star_arc(s, p, arc, v0=10.0, top=self.h - high)
        self.end(s, end)

    def spring(self, gap=0, lead=260, tail=260, title=None):
        """A spring standing on the floor: jump onto it (running into it is a hit), fly
        over a gap of `gap` after it."""
        s = self.begin(title or f"spring: jump onto it, fly" + (f" over a gap of {num(gap)}" if gap else ""))
        p = self.x + lead
        self.floor(s, self.x, p + 60)
        if gap:
            self.floor(s, p + 60 + gap, p + 60 + gap + tail)
        else:
            self.floor(s, p + 60, p + 60 + tail)
        s.obstacle(SPRING, p, self.h)
        # the top of its box is 24 above the floor: land on it from a jump
        landing = [(self.x, p - 16, self.h), (p - 16, p + 16, self.h + 24)]
        hazards = [rm.Box(p, self.h - 12, 16, 12)]
        self.jump_markers(s, hazards, self.x, p - 30, floors=landing, late=False,
                          settle=1.0, target=(p - 16, p + 16))
        self.end(s, p + 60 + gap + tail)

    def roller(self, lead=760, tail=240, kind=ROLLER, title=None):
        """A roller comes rolling at him: jump it."""
        s = self.begin(title or "a roller rolls at him: jump it")
        r = self.x + lead
        self.floor(s, self.x, r + tail)
        self.clear_of_reset(r, 700, "roller")
        s.obstacle(kind, r, self.h + 18, what="roller")
        # it starts rolling at 3 m/s towards him once he is 500 from it
        mover = rm.Moving(18, r - 500, lambda t, r=r: (r - 96.0 * t, self.h + 18), span=(-math.inf, r))
        self.jump_markers(s, [mover], self.x, r - 40, past=r + 40)
        self.end(s, r + tail)

    def crate(self, height=150, lead=520, tail=240, title=None):
        """A crate hanging over the path drops as he comes: jump it where it lands."""
        s = self.begin(title or "a crate drops in his path: jump it")
        c = self.x + lead
        self.floor(s, self.x, c + tail)
        self.clear_of_reset(c, 450, "crate")
        s.obstacle(CRATE, c, self.h + height)
        top = self.h + height
        rest = self.h + 15.4

        def at(t, c=c, top=top, rest=rest):
            return c, max(rest, top - 240.0 * t * t)
        crate = rm.Moving(22, c - 300, at, span=(c, c))  # the box (32 x 31) taken as a circle around it
        self.jump_markers(s, [crate], self.x, c - 20, past=c + 60)
        self.end(s, c + tail)

    def blade(self, path="drop", reach=120, lead=600, tail=260, title=None):
        """A blade moving to and fro between two points, 1 s each way. It starts when it
        first shows (1066 ahead of him) and he runs at a steady speed, so where it is when
        he gets there follows from where it starts. "drop": it swoops down from behind and
        above to the floor just as he gets there; "sweep": it slides to and fro along the
        path at his height over `reach`. Jump it. Of a few starts near the intended one,
        the fairest at 8 and 10 m/s by the runner model is taken."""
        s = self.begin(title or ("a blade swooping down to the floor: jump it" if path == "drop"
                                  else f"a blade sliding to and fro over {num(reach)} along the path: jump it"))
        # It must start moving after an attempt has started (at the level start or the last
        # flag), so he meets it at the moment its path was planned for: the run-up is
        # made long enough.
        meet_after = 5.0 * rm.step(8.0) * rm.FPS  # drop: 5 s from its start to the floor
        earliest = self.reset_x + 280 + (meet_after if path == "drop" else rm.SHOW_AHEAD)
        b = max(self.x + lead, earliest)
        self.floor(s, self.x, b + tail)
        low = self.h + 10  # its top 30 above the floor there, as high as spikes
        if path == "drop":
            meet = b + rm.SHOW_AHEAD - meet_after
            candidates = [((meet + d, self.h + 140), (b, low)) for d in (0, -20, 20, -40, 40)]
        else:
            candidates = [(p, q) for d in (reach, reach - 20, reach - 40)
                          for p, q in (((b, low), (b + d, low)), ((b + d, low), (b, low)))]
        best = None
        for p1, p2 in candidates[:1] if self.measuring else candidates:
            def at(t, p1=p1, p2=p2):
                ph = t % 2.0
                u = ph if ph < 1 else 2 - ph
                return p1[0] + (p2[0] - p1[0]) * u, p1[1] + (p2[1] - p1[1]) * u
            far = max(p1[0], p2[0]) + 40
            mover = rm.Moving(20, p1[0] - rm.SHOW_AHEAD, at, span=(min(p1[0], p2[0]), max(p1[0], p2[0])))
            floors = self.floors_near(self.x, far)
            if self.measuring:
                best = (4, p1, p2, mover, far)
                break
            if rm.Run(floors, [mover], self.x, 8.0).reaches(far):
                continue  # he would run through untouched
            slack = []
            for v in rm.SPEEDS:
                run = rm.Run(floors, [mover], self.x, v)
                slack.append(rm.slack_frames(run, run.window(b - 10, past=far)))
            if best is None or min(slack) > best[0]:
                best = (min(slack), p1, p2, mover, far)
        if best is None or best[0] < 4:
            raise ValueError(f"level {self.number}: no fair blade start near {b}")
        _, p1, p2, mover, far = best
        self.clear_of_reset(p1[0], rm.SHOW_AHEAD + 200, "blade")
        s.obstacle(BLADE, p1[0], p1[1], to=p2)
        self.jump_markers(s, [mover], self.x, b - 10, past=far)
        self.end(s, b + tail)

    def bump(self, kind=14, lead=220, tail=200, title=None):
        """Something small on the floor to jump: a cone (14), an anchor (8), a forest block
        (21, 22) or a forest stump (23)."""
        shapes = {14: ("cone", lambda x: rm.Circle(x, self.h + 17, 17), 17),
                  8: ("anchor", lambda x: rm.Circle(x, self.h + 15, 15), 15),
                  23: ("stump", lambda x: rm.Circle(x, self.h + 15, 15), 15),
                  21: ("log", lambda x: rm.Box(x, self.h + 9.6, 35.2, 9.6), 9.6),
                  22: ("post", lambda x: rm.Box(x, self.h + 16, 9.6, 16), 16)}
        name, shape, up = shapes[kind]
        s = self.begin(title or f"a {name} on the floor: jump it")
        x = self.x + lead
        self.floor(s, self.x, x + tail)
        s.obstacle(kind, x, self.h + up, what=name)
        self.jump_markers(s, [shape(x)], self.x, x, past=x + 50)
        self.end(s, x + tail)

    def bar(self, lead=240, tail=200, count=1, spacing=90, title=None):
        """A bar across the path at his head (a breaker, 15): roll under it."""
        s = self.begin(title or ("a bar at head height: roll under it" if count == 1
                                 else f"{count} bars at head height: roll under them"))
        x = self.x + lead
        last = x + (count - 1) * spacing
        self.floor(s, self.x, last + tail)
        for i in range(count):
            s.obstacle(15, x + i * spacing, self.h + 32, what="bar (breaker)")
        s.obstacle(ROLL, x - 80, self.h + MARK_Y)
        s.obstacle(UNROLL, self.unroll_at(last + 60), self.h + ROLL_Y)
        self.end(s, last + tail)

    def swing(self, lead=300, tail=220, title=None):
        """An arm swinging from above (a hanging hinge): it reaches down to his chest
        whenever he gets there; roll under it."""
        s = self.begin(title or "a swinging arm: roll under it")
        x = self.x + lead
        self.floor(s, self.x, x + tail)
        s.obstacle(HINGE, x, self.h + 112, what="swinging arm: its end 24 above the floor")
        s.obstacle(ROLL, x - 110, self.h + MARK_Y)
        s.obstacle(UNROLL, self.unroll_at(x + 70), self.h + ROLL_Y)
        self.end(s, x + tail)

    def booster(self, gap=236, run_up=420, length=2600, stars=12, title=None):
        """A booster: 15 m/s within a second, back to 10 m/s after six (and 10 from then on).
        Flat floor for the whole boost, with a gap only the boost clears."""
        s = self.begin(title or f"booster: he speeds up; a gap of {num(gap)} only the speed clears")
        p = self.x + 120
        e = p + run_up
        self.floor(s, self.x, e)
        self.floor(s, e + gap, self.x + length)
        s.obstacle(BOOSTER, p, self.h + 8)
        floors = [(self.x, e, self.h), (e + gap, self.x + length, self.h)]
        self.jump_markers(s, [], e - 250, e + 2, speeds=(15.0, 12.0, 10.0), floors=floors)
        if stars:
            self.star_row(s, e + gap + 200, e + gap + 200 + 60 * (stars - 1), spacing=60)
        self.end(s, self.x + length)

    def magnet(self, length=1500, rows=(70, 100), spacing=60, title=None):
        """A magnet, then stars out of reach in the air: it pulls them down to him."""
        s = self.begin(title or "magnet: the stars in the air come down to him")
        self.floor(s, self.x, self.x + length)
        s.obstacle(MAGNET, self.x + 120, self.h + MARK_Y)
        for i, up in enumerate(rows):
            self.star_row(s, self.x + 320 + i * 30, self.x + length - 100, self.h + up, spacing)
        self.end(s, self.x + length)

    def birds(self, count=3, length=500, title=None):
        """Birds taking off ahead of him (in the jungle; the city has none): harmless."""
        s = self.begin(title or "birds fly up as he comes (jungle only)")
        self.floor(s, self.x, self.x + length)
        for i in range(count):
            s.obstacle(BIRD if i % 2 == 0 else 28, self.x + 150 + i * 110, self.h + 90 + (i % 3) * 25)
        self.end(s, self.x + length)

    def gap_then_roll(self, gap, length=240, after=260, lead=160, tail=160, title=None):
        """A gap and, soon after the far edge, a low platform: jump, land, roll at once."""
        s = self.begin(title or f"gap {num(gap)}, then a low platform right after: jump, then roll")
        e = self.x + lead
        f = e + gap
        c = f + after
        self.floor(s, self.x, e)
        self.floor(s, f, c + length + tail)
        s.rect(c, c + length, self.h + CEILING_CLEAR, self.h + CEILING_CLEAR + 40, "the low platform")
        ceiling = rm.Box(c + length / 2, self.h + CEILING_CLEAR + 20, length / 2, 20)
        self.jump_markers(s, [ceiling], self.x, e + 2, settle=20.0)
        s.obstacle(ROLL, c - 60, self.h + MARK_Y)
        s.obstacle(UNROLL, self.unroll_at(c + length + 30), self.h + ROLL_Y)
        self.end(s, c + length + tail)

    def spiked_block(self, length=420, dh=30, lead=160, tail=200, title=None):
        """A block with spikes on top: jump onto it, jump the spikes, drop off. The spikes
        stand 40 past the block's middle. The autorun's jump over them takes off after his
        jump onto the block has come down, and lands on the block with room to run on (as
        the runner model asks): at 420 long no one marker does so at 8 and at 10 m/s. At
        520 one does, and the latest marker for 8 m/s lies 4 frames short of the latest
        take-off the model finds over the spikes: the game's spikes are a little stricter,
        and a marker at that take-off works in some of his frames and not in others."""
        s = self.begin(title or f"block {num(dh)} high with spikes on it: jump on, jump the spikes")
        e = self.x + lead
        self.floor(s, self.x, e)
        self.floor(s, e, e + length, self.h + dh)
        self.floor(s, e + length, e + length + tail)
        self.jump_markers(s, [], self.x, e)
        onto = [(self.x, e, self.h), (e, e + length, self.h + dh)]
        # where a jump from the latest marker onto the block comes down at 8 m/s
        landed = rm.Run(onto, [], self.x, 8.0).landing(self.latest_jump - rm.MARKER_REACH + rm.step(8.0)) or e
        sx = e + length / 2 + 40
        self.h += dh
        s.obstacle(SPIKES, sx, self.h + 12)
        spikes = [rm.Box(sx, self.h + 12, 17, 15)]
        floors = [(e, e + length, self.h), (e + length, e + length + tail, self.h - dh)]
        # the jump over the spikes from beyond where the jump onto the block comes down (a
        # marker passed in the air would ask for a jump he cannot make there), if one fits
        try:
            self.jump_markers(s, spikes, max(e + 60, landed + 2), sx, past=sx + 30, floors=floors)
        except ValueError:
            self.jump_markers(s, spikes, e + 60, sx, past=sx + 30, floors=floors)
        self.h -= dh
        self.end(s, e + length + tail)

    def stairs_down(self, steps, dh=30, tread=180, lead=120, title=None):
        """Steps down: he runs off each."""
        s = self.begin(title or f"stairs: {steps} steps of {num(dh)} down")
        x = self.x + lead
        self.floor(s, self.x, x)
        for i in range(steps):
            self.h -= dh
            self.floor(s, x, x + tread)
            x += tread
        self.end(s, x)

    def bike(self, length=300, title=None):
        """The bike pickup: he rides a small motorbike from here to the glider pickup. He
        jumps on it as on foot and ducks where a roll would pass, so the sections between
        are the usual ones; their jump markers suit the bike and the runner on foot."""
        s = self.begin(title or "the bike: he rides it to the glider")
        self.floor(s, self.x, self.x + length)
        s.obstacle(BIKE, self.x + 120, self.h + MARK_Y)
        self.bike_stretch = True
        self.end(s, self.x + length)

    def glider(self, length=300, title=None):
        """The glider pickup: off the bike, he runs on foot again."""
        assert self.bike_stretch, f"level {self.number}: a glider without a bike before it"
        s = self.begin(title or "the glider: off the bike, on foot again")
        self.floor(s, self.x, self.x + length)
        s.obstacle(GLIDER, self.x + 120, self.h + MARK_Y)
        self.bike_stretch = False
        self.end(s, self.x + length)

    def checkpoint(self, length=360, title=None):
        s = self.begin(title or "checkpoint flag")
        self.floor(s, self.x, self.x + length)
        s.obstacle(CHECKPOINT, self.x + 120, self.h + FLAG_Y)
        self.reset_x = self.x + 120
        self.end(s, self.x + length)

    def pickup(self, kind, length=300, at=120, up=0, title=None):
        """A heart, magnet, autorun pickup... on the path (`up` above his chest: jump)."""
        s = self.begin(title or NAMES[kind])
        self.floor(s, self.x, self.x + length)
        s.obstacle(kind, self.x + at, self.h + MARK_Y + up)
        self.end(s, self.x + length)

    def finish(self, length=560):
        assert self.h == BASE, f"level {self.number} must end on the floor at {BASE}"
        assert not self.bike_stretch, f"level {self.number}: the bike needs a glider before the finish"
        s = self.begin("the finish flag; the floor runs on to the level's end")
        self.floor(s, self.x, self.x + length)
        s.obstacle(END_FLAG, self.x + 160, self.h + END_FLAG_Y)
        self.end(s, self.x + length)

    # ---------------------------------------------------------------- output

    def merged_floors(self):
        """For each floor piece, the platform it becomes: (x1, x2, top) for the first
        piece of a run of pieces meeting at one height, None for the others."""
        out = [None] * len(self.floors)
        order = sorted(range(len(self.floors)), key=lambda i: self.floors[i][0])
        first = None
        for i in order:
            x1, x2, top = self.floors[i]
            if first is not None and out[first][1] == x1 and out[first][2] == top:
                out[first] = (out[first][0], x2, top)
            else:
                first = i
                out[i] = (x1, x2, top)
        return out

    def xml(self):
        width = self.x
        merged = self.merged_floors()
        out = ['<?xml version="1.0" encoding="UTF-8"?>']
        head = [f"Level {self.number}: {self.title}. {self.summary}",
                "",
                "Written by tools/levels/campaign.py from the recipe of this level: change it there",
                "and run the script again (the same recipe gives the same bytes).",
                "",
                "Every record is an Asset. Rectangle: a platform, corners 1 lower left, 2 lower",
                "right, 3 upper right, 4 upper left. RopePillar: a rope between pillars at points 1",
                "and 2. Obstacle: Type is the code (Classes/obstacles/ObstacleTypes.h) at point 1; a",
                "blade moves between points 1 and 2. x runs along the level, y up; the game adds 30",
                "to every y. Every floor is a platform, so the file also works as a chained stage",
                f"of the jungle run: x 0 to {num(width)}, as far as the platforms reach, with the floor",
                "at y 50 at both ends. The runner starts at x 80, falling in from above. Autorun",
                "markers (41 jump, 42 roll, 43 stop rolling) are invisible and act only while an",
                "autorun plays the level.",
                "",
                "     x from - to   what"]
        for s in self.sections:
            head.append(f"{num(s.x1):>10} - {num(s.x2):<6}  {s.title}")
        out.append("<!-- " + "\n     ".join(head).rstrip() + " -->")
        out.append("<Level>")
        for s in self.sections:
            out.append(f"  <!-- {num(s.x1)} - {num(s.x2)}: {s.title} -->")
            for rec, what in s.records:
                if rec == "floor":
                    if merged[what] is None:
                        continue
                    x1, x2, top = merged[what]
                    tmp = Section(0, "")
                    tmp.rect(x1, x2, BOTTOM, top, f"floor from x {num(x1)} to {num(x2)} at y {num(top)}")
                    rec, what = tmp.records[0]
                out.append(f"  {rec}" + (f"  <!-- {what} -->" if what else ""))
        out.append("</Level>")
        return "\n".join(out) + "\n"
