"""The runner's run and jump as the game integrates them, for placing autorun markers.

Units are the level file's grid units (x along the level, y up, as written in the file:
the game adds 30 to every y, which changes nothing here). Frames are 1/60 s.

A jump sets the vertical speed to 6.5 m/s (a spring to 10 m/s) and gravity takes
15 m/s² off it; the world integrates velocity first, then position, so after k frames
of flight the feet are h(k) = 32/60 · (v0·k − 0.25·k(k+1)/2) above the take-off (43.3 at
the top of a jump, back down after 52 frames). Sideways the runner keeps his run speed:
8 m/s (4.27 a frame), 10 m/s after a booster has worn off.

The body is taken as a box from the feet to 30 above them, 5.44 either side of its x
(the chest box; the foot circle lies inside it), and obstacles as boxes and circles,
some of them moving with the frame (rollers, crates, blades, hinges). Markers are boxes
6.4 either side: a marker at M begins to touch the runner in the first frame his x
reaches M − 12.5 (the two half widths and Box2D's contact skin), and the jump it asks
for starts there.
"""
import math

PTM = 32.0
FPS = 60.0
GRAVITY = 15.0
JUMP_SPEED = 6.5
HALF_WIDTH = 5.44
HEIGHT = 30.0
MARKER_REACH = 12.5
SPEEDS = (8.0, 10.0)
SHOW_AHEAD = 500.0 * 1024.0 / 480.0  # an obstacle gets its body (and starts moving) this far ahead


# On the bike: its wheels (0.25 m) stand 0.45 m either side of the middle, so it reaches
# 22.4 either side, and its front wheel reaches a marker this much sooner than his chest.
BIKE_HALF_WIDTH = 22.4
BIKE_MARKER_LEAD = BIKE_HALF_WIDTH - HALF_WIDTH


class on_bike:
    """Within `with on_bike():` the model's body is the bike's."""

    def __enter__(self):
        global HALF_WIDTH
        self.saved, HALF_WIDTH = HALF_WIDTH, BIKE_HALF_WIDTH

    def __exit__(self, *exc):
        global HALF_WIDTH
        HALF_WIDTH = self.saved
        return False


def step(speed):
    """Grid units a frame at `speed` m/s."""
    return speed * PTM / FPS


def rise(k, v0=JUMP_SPEED):
    """Feet above the take-off after k frames of flight."""
    return PTM / FPS * (v0 * k - GRAVITY / FPS * k * (k + 1) / 2.0)


class Box:
    def __init__(self, cx, cy, hw, hh):
        self.x1, self.x2, self.y1, self.y2 = cx - hw, cx + hw, cy - hh, cy + hh
        self.reach = (self.x1, self.x2)

    def hits(self, x, y, frame=0):
        return x + HALF_WIDTH > self.x1 and x - HALF_WIDTH < self.x2 and y + HEIGHT > self.y1 and y < self.y2


def circle_hits(cx, cy, r, x, y):
    nx = min(max(cx, x - HALF_WIDTH), x + HALF_WIDTH)
    ny = min(max(cy, y), y + HEIGHT)
    return (nx - cx) ** 2 + (ny - cy) ** 2 < r * r


class Circle:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r
        self.reach = (cx - r, cx + r)

    def hits(self, x, y, frame=0):
        return circle_hits(self.cx, self.cy, self.r, x, y)


class Moving:
    """A circle whose centre is `at(t)` (seconds since it started), started in the first
    frame the runner's x reaches `start_x` (the run's own clock: see Run.frame_at).
    `span`, the least and greatest x its centre takes, lets a run skip it where the
    runner is further from it than its radius (None: it may be anywhere)."""

    def __init__(self, r, start_x, at, span=None):
        self.r, self.start_x, self.at = r, start_x, at
        self.run = None
        self.reach = (span[0] - r, span[1] + r) if span else (-math.inf, math.inf)

    def hits(self, x, y, frame=0):
        f0 = self.run.start_frames[self]
        t = max(0.0, (frame - f0) / FPS)
        cx, cy = self.at(t)
        return circle_hits(cx, cy, self.r, x, y)


class Run:
    """The runner on a stretch of floors from x0 at a constant speed; his clock is
    (x − x0) / step frames (while he runs or jumps; a fall is not followed)."""

    def __init__(self, floors, hazards, x0, speed):
        self.floors, self.hazards, self.x0, self.speed = floors, hazards, x0, speed
        self.dx = step(speed)
        self.start_frames = {}
        for h in hazards:
            if isinstance(h, Moving):
                h.run = self
                self.start_frames[h] = self.frame_at(h.start_x)
        self._clear = {}

    def clear_stretches(self, y):
        """Where the runner's feet at height y meet nothing: intervals of x where he has a
        floor at y under him (as `reaches` and `survives` test it), no floor's side in
        his way and no hazard within reach. Checking there finds nothing, so the walks
        skip the checks (not the steps: x moves as it would, one addition a frame).
        Taken a little short of the exact bounds, so nothing checkable is skipped."""
        if y in self._clear:
            return self._clear[y]
        eps = 1e-3
        under = sorted((x1 - 1.0 + eps, x2 + 1.0 - eps) for (x1, x2, top) in self.floors
                       if y - 0.5 + eps <= top <= y + 0.01)
        higher = [(x1 + 0.5 - HALF_WIDTH - eps, x2 - 0.5 + HALF_WIDTH + eps)
                  for (x1, x2, top) in self.floors if y < top - 0.5 + eps]
        higher += [(lo - HALF_WIDTH - eps, hi + HALF_WIDTH + eps) for lo, hi in (h.reach for h in self.hazards)]
        merged = []
        for a, b in under:
            if merged and a <= merged[-1][1]:
                merged[-1][1] = max(merged[-1][1], b)
            else:
                merged.append([a, b])
        out = []
        for a, b in merged:
            pieces = [(a, b)]
            for c, d in higher:
                nxt = []
                for p, q in pieces:
                    if d <= p or c >= q:
                        nxt.append((p, q))
                        continue
                    if c > p:
                        nxt.append((p, c))
                    if d < q:
                        nxt.append((d, q))
                pieces = nxt
            out.extend(pieces)
        out.sort()
        self._clear[y] = out
        return out

    def frame_at(self, x):
        return (x - self.x0) / self.dx

    def floor_under(self, x, y, tol=1.0):
        best = None
        for (x1, x2, top) in self.floors:
            if x1 - tol <= x <= x2 + tol and top <= y + 0.01:
                if best is None or top > best:
                    best = top
        return best

    def blocked(self, x, y):
        for (x1, x2, top) in self.floors:
            if x + HALF_WIDTH > x1 + 0.5 and x - HALF_WIDTH < x2 - 0.5 and y < top - 0.5:
                return True
        return False

    def hit(self, x, y):
        if self.blocked(x, y):
            return True
        lo, hi = x - HALF_WIDTH - 1e-3, x + HALF_WIDTH + 1e-3
        f = None
        for h in self.hazards:
            a, b = h.reach
            if hi < a or lo > b:
                continue  # further from it than it reaches
            if f is None:
                f = self.frame_at(x)
            if h.hits(x, y, f):
                return True
        return False

    def reaches(self, x_to):
        """He runs on the floor from x0 to x_to untouched (frame by frame)."""
        y = self.floor_under(self.x0, 1e9)
        if y is None:
            return False
        n = math.floor((x_to - self.x0) / self.dx)
        clear = self.clear_stretches(y)
        i = 0
        for j in range(n, -1, -1):
            x = x_to - j * self.dx
            while i < len(clear) and clear[i][1] <= x:
                i += 1
            if i < len(clear) and clear[i][0] < x:
                continue
            top = self.floor_under(x, y + 0.5)
            if top is None or top < y - 0.5 or self.hit(x, y):
                return False
        return True

    def survives(self, takeoff, v0=JUMP_SPEED, settle=80.0, target=None, past=None):
        """Running from x0, a jump from x `takeoff` lands on a floor (between the two x of
        `target`, if given) and runs `settle` further, and on to x `past` if that is
        further, touching no hazard or wall."""
        if not self.reaches(takeoff):
            return False
        y0 = y = self.floor_under(takeoff, 1e9)
        k, landed_at, x = 0, None, takeoff
        clear, i = None, 0
        # in the air at or above the take-off's floor: what is clear there for the feet on
        # that floor is clear higher up too (a floor's side stops him only below its top)
        high, h = self.clear_stretches(y0), 0
        while k < 2000:
            k += 1
            x += self.dx
            if landed_at is None:
                ny = y0 + rise(k, v0)
                if ny < y:
                    top = self.floor_under(x, y)
                    if top is not None and top >= ny:
                        if target and not target[0] <= x <= target[1]:
                            return False
                        ny, landed_at = top, x
                y = ny
                if y < -200:
                    return False
                if y >= y0:
                    while h < len(high) and high[h][1] <= x:
                        h += 1
                    if h < len(high) and high[h][0] < x:
                        continue
            else:
                if clear is None:
                    clear = self.clear_stretches(y)
                    i = 0
                while i < len(clear) and clear[i][1] <= x:
                    i += 1
                free = i < len(clear) and clear[i][0] < x
                if not free:
                    top = self.floor_under(x, y + 0.5)
                    if top is None or top < y - 0.5:
                        return False
                if x - landed_at > settle and (past is None or x > past):
                    return True
                if free:
                    continue
            if self.hit(x, y):
                return False
        return False

    def landing(self, takeoff, v0=JUMP_SPEED):
        """Where a jump from x `takeoff` comes down on a floor (None: it does not)."""
        y0 = y = self.floor_under(takeoff, 1e9)
        if y is None:
            return None
        x = takeoff
        for k in range(1, 400):
            x += self.dx
            ny = y0 + rise(k, v0)
            if ny < y:
                top = self.floor_under(x, y)
                if top is not None and top >= ny:
                    return x
            y = ny
        return None

    def window(self, x_to, v0=JUMP_SPEED, settle=80.0, target=None, past=None, grain=0.5):
        """The take-off x (grain apart) from x0 to x_to whose jump survives."""
        out, x = [], self.x0
        while x <= x_to + 1e-9:
            if self.survives(x, v0, settle, target, past):
                out.append(x)
            x += grain
        return out


def runs(points, grain=0.5):
    out = []
    for p in points:
        if out and p - out[-1][-1] <= grain + 1e-6:
            out[-1].append(p)
        else:
            out.append([p])
    return out


def widest(points):
    return max(runs(points), key=lambda r: r[-1] - r[0]) if points else None


def marker_x(windows, prefer="middle"):
    """The x of a jump marker for safe take-offs given per Run: [(run, points)].

    The runner takes off somewhere in [M − 12.5, M − 12.5 + one frame's step] (where his
    frames fall is not known); that stretch must lie in the widest window of safe
    take-offs of every Run. Of the markers that fit, the middle one, or the latest
    (`prefer="late"`). None when none fits."""
    lo, hi = -math.inf, math.inf
    for run, points in windows:
        best = widest(points)
        if best is None:
            return None
        lo = max(lo, best[0] + MARKER_REACH)
        hi = min(hi, best[-1] + MARKER_REACH - run.dx)
    if lo > hi:
        return None
    return math.floor(hi) if prefer == "late" else round((lo + hi) / 2.0)


def slack_frames(run, points):
    """Frames of the widest window of safe take-offs."""
    best = widest(points)
    return 0 if best is None else (best[-1] - best[0]) / run.dx
