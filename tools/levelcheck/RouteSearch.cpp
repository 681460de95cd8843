#include "RouteSearch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace levelcheck {

namespace {

constexpr long kWindowSnapshotStep = 10; // frames between the snapshots of a window
constexpr long kCoastSnapshotStep = 300; // frames between the snapshots left while playing on
constexpr long kTapStep = 6;             // frames between the taps tried first
constexpr long kHoldStep = 8;            // frames between the holds tried first
constexpr long kHoldLengths[] = {8, 20, 45, 90};
constexpr long kWideEnough = 6;          // frames: a window a player can be asked to hit
constexpr float kRejoinDistance = 1.0f; // grid units
constexpr float kRejoinSpeed = 0.1f;    // m/s
constexpr size_t kRejoinPresses = 3;    // a shifted press must be back on the route by then
constexpr int kWidenRounds = 24;         // repairs tried on one route at most
constexpr long kRepairBudget = 400'000;   // frames one repair may play (a few seconds)

bool ended(Outcome o) { return o == Outcome::Failed || o == Outcome::Stalled; }

// The frame an ending happened at: a stall is seen only once he has not moved for a while.
long endingFrame(const Probe& p) {
    return p.outcome == Outcome::Stalled ? std::max(0L, p.frame - Explorer::kStallFrames) : p.frame;
}

class Search {
public:
    Search(Explorer& ex, const SearchLimits& limits)
        : m_ex(ex), m_limits(limits), m_budgetEnd(ex.framesPlayed() + limits.budgetFrames) {}

    SearchResult run() {
        SearchResult out;
        Node root;
        root.base = 0;
        root.minStart = 0;
        root.end = play({0, {}, m_limits.maxFrames, INFINITY, {}, false}).end;
        std::optional<std::vector<Press>> route = solve(root);
        out.outOfBudget = m_outOfBudget;
        out.furthest = m_furthest;
        if (route) {
            out.route = *route;
            RunResult check = m_ex.run({0, out.route, m_limits.maxFrames, INFINITY, {}, true});
            out.end = check.end;
            out.trace = std::move(check.trace);
            out.finished = check.end.outcome == Outcome::Finished;
        } else {
            out.end.outcome = m_furthest.outcome;
            out.end.frame = m_furthest.frame;
            out.end.x = m_furthest.x;
            out.end.y = m_furthest.y;
        }
        out.attempts = m_ex.runs();
        out.framesPlayed = m_ex.framesPlayed();
        return out;
    }

    // A route that finishes, made from `route` by searching again from where it ends.
    // Its presses before that end's window are kept; the later ones (the tail) stay in
    // every choice they do not overlap: a fix at one spot usually leaves the runner where
    // the old route had him, and the rest of the old route then plays as before. A tail
    // press becomes the route's own once the search has moved a window past it.
    std::optional<std::vector<Press>> repair(const std::vector<Press>& route) {
        std::vector<long> parks;
        for (long f = kCoastSnapshotStep; f < m_limits.maxFrames; f += kCoastSnapshotStep) parks.push_back(f);
        const RunResult whole = play({0, route, m_limits.maxFrames, INFINITY, parks, false});
        std::optional<std::vector<Press>> found;
        if (whole.end.outcome == Outcome::Finished) found = route;
        if (!found && ended(whole.end.outcome)) {
            const long keepBefore = endingFrame(whole.end) - m_limits.window;
            Node node;
            for (const Press& p : route) (p.down < keepBefore ? node.route : m_tail).push_back(p);
            node.minStart = node.route.empty() ? 0 : node.route.back().up + 1;
            node.end = whole.end; // the route played on is the route
            const long lo = std::max(node.minStart, keepBefore);
            for (int snap : whole.snapshots)
                if (m_ex.frameOf(snap) <= lo) node.base = snap;
            found = solve(node);
            m_tail.clear();
        }
        for (int snap : whole.snapshots) m_ex.release(snap);
        return found;
    }

private:
    struct Node {
        std::vector<Press> route;
        long minStart = 0; // the next press starts here at the earliest
        int base = 0;      // a snapshot on this route at or before the node's window
        Probe end;         // how playing on from here ends
    };
    struct Candidate {
        Press press;
        Probe end;
        bool avoids = false;
    };

    RunResult play(const RunRequest& r) {
        RunResult result = m_ex.run(r);
        note(result.end);
        return result;
    }

    void note(const Probe& p) {
        if (!ended(p.outcome) && p.outcome != Outcome::Crashed) return;
        if (m_furthest.outcome == Outcome::Playing || p.x > m_furthest.x)
            m_furthest = Ending{endingFrame(p), p.x, p.y, p.outcome, howItEnded(p), p.endlessLevel, p.stageStart};
    }

    bool budgetLeft() {
        if (m_ex.framesPlayed() < m_budgetEnd) return true;
        m_outOfBudget = true;
        return false;
    }

    // A node's route as it plays on: its presses, then the tail's after them.
    std::vector<Press> withTail(std::vector<Press> route) const {
        const long after = route.empty() ? -1 : route.back().up;
        for (const Press& p : m_tail)
            if (p.down > after) route.push_back(p);
        return route;
    }

    // A choice's route: the node's presses, then the tail's that do not overlap the
    // choice, and the choice, in frame order.
    std::vector<Press> withChoice(std::vector<Press> route, const Press& choice) const {
        const long after = route.empty() ? -1 : route.back().up;
        for (const Press& p : m_tail)
            if (p.down > after && p.up < choice.down) route.push_back(p);
        route.push_back(choice);
        for (const Press& p : m_tail)
            if (p.down > choice.up) route.push_back(p);
        return route;
    }

    // The first frame at which a choice's route departs from the node's route played on.
    long departure(const Node& node, const Press& choice) const {
        const long after = node.route.empty() ? -1 : node.route.back().up;
        long first = choice.down;
        for (const Press& p : m_tail)
            if (p.down > after && p.up >= choice.down && p.down <= choice.up) first = std::min(first, p.down);
        return first;
    }

    // The latest snapshot at or before `frame` of the node's base and its window (in
    // frame order, all after the base).
    int snapshotBefore(const Node& node, const std::vector<int>& window, long frame) const {
        int best = m_ex.frameOf(node.base) <= frame ? node.base : -1;
        for (int s : window)
            if (m_ex.frameOf(s) <= frame) best = s;
        return best;
    }

    std::optional<std::vector<Press>> solve(const Node& node) {
        if (node.end.outcome == Outcome::Finished) return withTail(node.route);
        if (!ended(node.end.outcome) || !budgetLeft()) return std::nullopt;
        // Every end at one place is the same obstacle met again; after a few searches
        // from there, more ways of reaching it will not get past it.
        if (++m_searchesAt[long(std::floor(node.end.x / m_limits.placeWidth))] > m_limits.retriesPerPlace)
            return std::nullopt;
        const long death = endingFrame(node.end);
        const long lo = std::max({node.minStart, death - m_limits.window, m_ex.frameOf(node.base)});
        const long hi = death - 1;
        if (lo > hi) return std::nullopt;

        std::vector<int> window = prepareWindow(node, lo, hi);
        std::vector<Candidate> options = chooseOptions(node, window, lo, hi);
        std::optional<std::vector<Press>> found;
        for (size_t i = 0; i < options.size() && !found; ++i) {
            const Candidate& c = options[i];
            if (window.empty()) window = prepareWindow(node, lo, hi);
            const std::vector<Press> played = withChoice(node.route, c.press);
            if (c.end.outcome == Outcome::Finished) return played;
            const int from = snapshotBefore(node, window, departure(node, c.press));
            if (from < 0) break;
            // Play on from the choice, leaving snapshots on the way; the child keeps the
            // latest one before its own window.
            std::vector<long> parks;
            for (long f = m_ex.frameOf(from) + kCoastSnapshotStep; f < m_limits.maxFrames; f += kCoastSnapshotStep)
                parks.push_back(f);
            RunResult coast = play({from, played, m_limits.maxFrames, INFINITY, parks, false});
            if (coast.end.outcome == Outcome::Finished) {
                for (int s : coast.snapshots) m_ex.release(s);
                return played;
            }
            // The child's own presses: up to the choice, and the tail's before its window.
            Node child;
            child.end = coast.end;
            for (const Press& p : played)
                if (p.down <= c.press.down || p.down < endingFrame(coast.end) - m_limits.window)
                    child.route.push_back(p);
            child.minStart = child.route.back().up + 1;
            const long childLo = std::max(child.minStart, endingFrame(coast.end) - m_limits.window);
            child.base = from;
            for (int s : coast.snapshots)
                if (m_ex.frameOf(s) <= childLo) child.base = s;
            for (int s : coast.snapshots)
                if (s != child.base) m_ex.release(s);
            if (child.base != node.base) child.base = m_ex.shallow(child.base); // the node keeps its own
            // Only the child's base is kept while the child searches; this node's window
            // is made again if the search comes back here.
            for (int s : window)
                if (s != child.base) m_ex.release(s);
            window.clear();
            found = solve(child);
            if (child.base != node.base) m_ex.release(child.base);
        }
        for (int s : window) m_ex.release(s);
        return found;
    }

    // Snapshots of the node's route every few frames from lo to hi.
    std::vector<int> prepareWindow(const Node& node, long lo, long hi) {
        std::vector<long> parks;
        for (long f = lo; f <= hi; f += kWindowSnapshotStep) parks.push_back(f);
        return m_ex.run({node.base, withTail(node.route), hi + 1, INFINITY, parks, false}).snapshots;
    }

    Candidate tryPress(const Node& node, const std::vector<int>& window, const Press& press) {
        Candidate c;
        c.press = press;
        const int from = snapshotBefore(node, window, departure(node, press));
        if (from < 0) {
            c.end.outcome = Outcome::Crashed;
            return c;
        }
        const std::vector<Press> route = withChoice(node.route, press);
        const long death = endingFrame(node.end);
        const float beyond = node.end.x + m_limits.horizonX;
        c.end = play({from, route, death + m_limits.horizonFrames, beyond, {}, false}).end;
        // A runner who was hit flies on for a while: being far along does not make him safe.
        c.avoids = (c.end.outcome == Outcome::Stopped && c.end.x >= beyond && !c.end.hit) ||
                   c.end.outcome == Outcome::Finished;
        return c;
    }

    // The choices for a node, best first.
    std::vector<Candidate> chooseOptions(const Node& node, const std::vector<int>& window, long lo, long hi) {
        // Each family is one kind of press tried at many frames, sparsely first: the
        // frames between are tried only while no press has avoided the end.
        std::vector<std::vector<Candidate>> families;
        std::optional<Candidate> winner; // one that reached the finish
        auto tryFamily = [&](auto pressAt, long step, std::initializer_list<std::vector<long>> phases) {
            std::vector<Candidate> family;
            for (const auto& phase : phases) {
                for (long t = hi; t >= lo && !winner; --t) {
                    const long offset = (hi - t) % step;
                    if (std::find(phase.begin(), phase.end(), offset) == phase.end() || !budgetLeft()) continue;
                    family.push_back(tryPress(node, window, pressAt(t)));
                    if (family.back().end.outcome == Outcome::Finished) winner = family.back();
                }
                if (winner || std::any_of(family.begin(), family.end(), [](const Candidate& c) { return c.avoids; }))
                    break;
            }
            std::sort(family.begin(), family.end(),
                      [](const Candidate& a, const Candidate& b) { return a.press.down > b.press.down; });
            families.push_back(std::move(family));
        };
        // Runs of neighbouring presses tried that avoid the end, in the order found.
        struct Run {
            const std::vector<Candidate>* family;
            size_t first, count;
        };
        auto avoidingRuns = [&] {
            std::vector<Run> runs;
            for (const auto& f : families)
                for (size_t i = 0; i < f.size();) {
                    if (!f[i].avoids) {
                        ++i;
                        continue;
                    }
                    size_t j = i;
                    while (j < f.size() && f[j].avoids) ++j;
                    runs.push_back({&f, i, j - i});
                    i = j;
                }
            return runs;
        };
        // A run's frames from its first press to its last (taps and holds are tried at
        // different steps, so runs compare by frames).
        auto span = [](const Run& r) {
            return (*r.family)[r.first].press.down - (*r.family)[r.first + r.count - 1].press.down + 1;
        };
        // The widest run's frames (0: no press avoids the end).
        auto widestSpan = [&] {
            long widest = 0;
            for (const Run& r : avoidingRuns()) widest = std::max<long>(widest, span(r));
            return widest;
        };

        tryFamily(tapAt, kTapStep, {{0}, {3}, {1, 2, 4, 5}});
        // Holds of every length, so the widest run of starts decides, as a player would
        // rather hold a little long than hit a narrow window: when no tap avoids the end,
        // or the taps that do lie within a window narrower than a player can be asked to hit
        // (a jump over a bar at head height that a roll passes under with room to spare).
        if (!winner && widestSpan() < kWideEnough)
            for (long length : kHoldLengths)
                if (!winner) tryFamily([length](long t) { return holdFrom(t, t + length); }, kHoldStep, {{0}, {4}});
        if (winner) return {*winner};

        // The runs, widest first; each gives its middle.
        std::vector<Run> runs = avoidingRuns();
        std::stable_sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) { return span(a) > span(b); });
        std::vector<Candidate> options;
        for (const Run& r : runs) {
            if (options.size() >= size_t(m_limits.branches)) break;
            options.push_back((*r.family)[r.first + r.count / 2]);
        }
        // Then presses that only end later, latest ending first.
        std::vector<Candidate> later;
        const long death = endingFrame(node.end);
        for (const auto& f : families)
            for (const auto& c : f)
                if (!c.avoids && ended(c.end.outcome) && endingFrame(c.end) > death) later.push_back(c);
        std::stable_sort(later.begin(), later.end(),
                         [](const Candidate& a, const Candidate& b) { return endingFrame(a.end) > endingFrame(b.end); });
        long lastEnd = -1;
        for (const Candidate& c : later) {
            if (options.size() >= size_t(m_limits.branches)) break;
            if (endingFrame(c.end) == lastEnd) continue; // one per place it ends
            lastEnd = endingFrame(c.end);
            options.push_back(c);
        }
        return options;
    }

    Explorer& m_ex;
    SearchLimits m_limits;
    long m_budgetEnd; // frames played by the explorer when this search's budget is spent
    std::vector<Press> m_tail; // repair: an earlier route's presses, tried after each choice
    std::map<long, int> m_searchesAt; // by place (x / placeWidth): searches that began from an end there
    Ending m_furthest;
    bool m_outOfBudget = false;
};

bool rejoined(const Probe& a, const Probe& b, float distance = kRejoinDistance) {
    return std::fabs(a.x - b.x) <= distance && std::fabs(a.y - b.y) <= kRejoinDistance &&
           std::fabs(a.vx - b.vx) <= kRejoinSpeed && std::fabs(a.vy - b.vy) <= kRejoinSpeed &&
           a.onGround == b.onGround && a.onRope == b.onRope && a.rolling == b.rolling && a.hasBody == b.hasBody;
}

} // namespace

SearchResult findRoute(Explorer& explorer, const SearchLimits& limits) { return Search(explorer, limits).run(); }

// The margins of the presses `which` (indices into the route, ascending), one each.
std::vector<Margin> measureSome(Explorer& ex, const SearchResult& found, const SearchLimits& limits,
                                const std::vector<size_t>& which) {
    std::vector<Margin> margins;
    const std::vector<Press>& route = found.route;
    auto traceAt = [&](long frame) -> const Probe* {
        // trace[i] is the probe taken at the start of frame i + 1
        if (frame < 1 || size_t(frame) > found.trace.size()) return nullptr;
        return &found.trace[size_t(frame - 1)];
    };

    // The stages the route ran, by where they begin.
    std::map<float, int> stages;
    for (const Probe& p : found.trace)
        if (p.endlessLevel > 0) stages.emplace(p.stageStart, p.endlessLevel);
    auto ranStage = [&](const Probe& p) {
        const auto at = stages.find(p.stageStart);
        return at != stages.end() && at->second == p.endlessLevel;
    };

    int base = 0;
    for (const size_t i : which) {
        const Press& press = route[i];
        // A snapshot far enough before this press for every shift looked at.
        const long want = press.down - limits.marginCap - 1;
        if (want > ex.frameOf(base)) {
            RunResult r = ex.run({base, route, want + 1, INFINITY, {want}, false});
            if (!r.snapshots.empty()) {
                if (base != 0) ex.release(base);
                base = ex.shallow(r.snapshots.front());
            }
        }
        const long prevUp = i > 0 ? route[i - 1].up : -1;
        const long nextDown = i + 1 < route.size() ? route[i + 1].down : -1;
        auto finishesWith = [&](long shift) {
            Press moved = press;
            moved.down += shift;
            moved.up += shift;
            if (moved.down <= prevUp || moved.down < ex.frameOf(base) || (nextDown >= 0 && moved.up >= nextDown))
                return false;
            std::vector<Press> shifted = route;
            shifted[i] = moved;
            // Back on the route by one of the next few presses (the next may come while he
            // is still in the air, where a shifted jump is never quite where the route's
            // was): the presses after it then play as on the route.
            bool withinAFrame = false;
            for (size_t j = i + 1; j < route.size() && j <= i + kRejoinPresses; ++j) {
                const long at = route[j].down;
                RunResult r = ex.run({base, shifted, at, INFINITY, {}, false});
                if (r.end.outcome == Outcome::Finished) return true;
                if (r.end.outcome != Outcome::Stopped) return false;
                const Probe* onRoute = traceAt(at);
                const Probe* next = traceAt(at + 1);
                if (onRoute && rejoined(r.end, *onRoute)) return true;
                if (onRoute && next && rejoined(r.end, *onRoute, std::fabs(next->x - onRoute->x) / 2)) withinAFrame = true;
            }
            const Probe end = ex.run({base, shifted, limits.maxFrames, INFINITY, {}, false}).end;
            if (end.outcome == Outcome::Finished) return true;
            // The endless run draws its next stage from the game's one random stream, which
            // a runner a fraction of a frame off the route draws from at other frames (a
            // bird's flight, a cloud): when he then ends in a stage the route never ran, the
            // route's later presses were never meant for it, and a runner within half a
            // frame's travel of the route counts as back on it.
            return withinAFrame && end.endlessLevel > 0 && !ranStage(end);
        };
        Margin m;
        while (m.earlier < limits.marginCap && finishesWith(-(m.earlier + 1))) ++m.earlier;
        while (m.later < limits.marginCap && finishesWith(m.later + 1)) ++m.later;
        m.cappedEarlier = m.earlier == limits.marginCap;
        m.cappedLater = m.later == limits.marginCap;
        margins.push_back(m);
    }
    if (base != 0) ex.release(base);
    return margins;
}

std::vector<Margin> measureMargins(Explorer& ex, const SearchResult& found, const SearchLimits& limits) {
    if (!found.finished) return {};
    std::vector<size_t> all(found.route.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    return measureSome(ex, found, limits, all);
}

int widenRoute(Explorer& ex, SearchResult& found, std::vector<Margin>& margins, const SearchLimits& limits) {
    int repaired = 0;
    if (!found.finished || margins.size() != found.route.size()) return repaired;
    std::vector<Press> givenUp; // narrow presses no repair has widened
    SearchLimits repairLimits = limits;
    repairLimits.budgetFrames = kRepairBudget;
    // Between repairs only the narrow presses and the changed ones are measured again;
    // every press is once no narrow one is left to try.
    bool stale = false;
    for (int round = 0; round < kWidenRounds; ++round) {
        const std::vector<Press>& route = found.route;
        size_t i = 0;
        while (i < route.size() && (margins[i].window() >= kWideEnough ||
                                    std::find(givenUp.begin(), givenUp.end(), route[i]) != givenUp.end()))
            ++i;
        if (i == route.size()) {
            if (!stale) break;
            margins = measureMargins(ex, found, limits);
            stale = false;
            continue;
        }
        const Press press = route[i];
        const Margin old = margins[i];
        bool widened = false;
        // The first start on either side that fails: make the route hold there too.
        for (const long shift : {-(old.earlier + 1), old.later + 1}) {
            if (widened) break;
            std::vector<Press> shifted = route;
            shifted[i].down += shift;
            shifted[i].up += shift;
            if (shifted[i].down < 0 || (i > 0 && shifted[i].down <= route[i - 1].up) ||
                (i + 1 < route.size() && shifted[i].up >= route[i + 1].down))
                continue;
            const std::optional<std::vector<Press>> fixedRoute = Search(ex, repairLimits).repair(shifted);
            if (!fixedRoute) continue;
            // The repair with the press back where it was (the fix lay further on), or
            // as found (the fix replaced the press itself).
            std::vector<std::vector<Press>> candidates;
            if (i < fixedRoute->size() && (*fixedRoute)[i] == shifted[i]) {
                candidates.push_back(*fixedRoute);
                candidates.back()[i] = press;
            }
            candidates.push_back(*fixedRoute);
            for (const std::vector<Press>& candidate : candidates) {
                RunResult check = ex.run({0, candidate, limits.maxFrames, INFINITY, {}, true});
                if (check.end.outcome != Outcome::Finished) continue;
                SearchResult next = found;
                next.route = candidate;
                next.end = check.end;
                next.trace = std::move(check.trace);
                // The press being widened, or what took its place, and the presses the
                // repair changed: none may be as narrow as it was.
                std::vector<size_t> changed;
                for (size_t k = std::min(i, candidate.size() - 1); k < candidate.size(); ++k)
                    if (k == i || std::find(route.begin(), route.end(), candidate[k]) == route.end())
                        changed.push_back(k);
                const std::vector<Margin> local = measureSome(ex, next, limits, changed);
                if (!std::all_of(local.begin(), local.end(), [&](const Margin& m) { return m.window() > old.window(); }))
                    continue;
                // The new route's margins: those just measured, those of the narrow
                // presses measured again, the others as they were.
                std::vector<Margin> fresh(candidate.size());
                std::vector<size_t> again;
                for (size_t k = 0; k < candidate.size(); ++k) {
                    const auto at = std::find(changed.begin(), changed.end(), k);
                    const auto was = std::find(route.begin(), route.end(), candidate[k]);
                    if (at != changed.end())
                        fresh[k] = local[size_t(at - changed.begin())];
                    else if (was == route.end() || margins[size_t(was - route.begin())].window() < kWideEnough)
                        again.push_back(k);
                    else
                        fresh[k] = margins[size_t(was - route.begin())];
                }
                const std::vector<Margin> remeasured = measureSome(ex, next, limits, again);
                for (size_t k = 0; k < again.size(); ++k) fresh[again[k]] = remeasured[k];
                found = std::move(next);
                margins = std::move(fresh);
                stale = true;
                ++repaired;
                widened = true;
                break;
            }
        }
        if (!widened) givenUp.push_back(press);
    }
    if (stale) margins = measureMargins(ex, found, limits);
    return repaired;
}

} // namespace levelcheck
