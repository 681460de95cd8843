// levelcheck --all --plot FILE.png: the campaign's difficulty curve, drawn by the engine's
// own renderer off-screen (1024 x 768). Top: each level's slack, the margin of its
// tightest press in frames (lower is harder). Bottom: the obstacles in it that end an
// attempt when they hit the runner. A level that is missing or cannot be finished is
// marked instead of its bars.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Backends.h"
#include "LevelCheck.h"
#include "PictureNodes.h"

namespace levelcheck {

namespace {

// Design points with y growing upwards. The 90 points between the two panels hold the slack
// panel's level numbers (y 400) and the hazard panel's title (y 352), so moving either edge means
// checking both rows.
constexpr float kLeft = 110, kRight = 990;        // the panels' x range, design points
constexpr float kSlackBottom = 430, kSlackTop = 690;
constexpr float kHazardBottom = 80, kHazardTop = 340;

const eng::Color4B kPaper{246, 244, 238, 255};
const eng::Color4B kInk{40, 40, 48, 255};
// The ink colour at alpha 40 of 255, about 16 percent, so grid lines stay fainter than the axis.
const eng::Color4B kGrid{40, 40, 48, 40};
const eng::Color4B kSlack{40, 120, 200, 255};
const eng::Color4B kTight{220, 70, 50, 255};
const eng::Color4B kHazard{110, 110, 120, 255};

void rect(eng::Node& into, float x, float y, float w, float h, const eng::Color4B& c) {
    desktop::addBox(into, x, y, w, h, c);
}

// anchorX is the share of the text's width lying left of x: 0 starts there, 0.5 centres on it, 1
// ends there. The vertical anchor is 0, so y is the bottom of the text.
void text(eng::Node& into, const std::string& s, float x, float y, float size, float anchorX = 0.0f) {
    desktop::addText(into, s, "arial.ttf", size, eng::Point(x, y), eng::Vec2(anchorX, 0.0f), kInk);
}

// A panel: its axis, grid lines with numbers every `step` up to `top`.
void panel(eng::Node& into, const std::string& title, float bottom, float height, long top, long step) {
    text(into, title, kLeft, bottom + height + 12, 22);
    // Needs top and step above 0: top is a divisor, and a zero step would never end the loop.
    // drawPlot passes a fifth of top, so a top of 30 gives lines at 0, 6, 12, 18, 24 and 30.
    for (long v = 0; v <= top; v += step) {
        const float y = bottom + height * float(v) / float(top);
        rect(into, kLeft, y, kRight - kLeft, 1.5f, v == 0 ? kInk : kGrid);
        text(into, std::to_string(v), kLeft - 10, y - 9, 18, 1.0f);
    }
}

// Rounds v up to a multiple of step, and to at least one step: 23 with step 10 gives 30, and 0
// gives 10. The result is therefore never 0 as a divisor, and with steps of 10 and 5 it divides
// evenly by 5.
long niceTop(long v, long step) { return std::max(step, (v + step - 1) / step * step); }

} // namespace

// Builds the whole chart as a node tree, renders it as one frame and reads the pixels back to save
// them.
bool drawPlot(const std::vector<CheckResult>& results, const std::string& path, std::string& error,
              const std::vector<CheckResult>& fast) {
    desktop::BackendChoice choice;
    choice.platform.headless = true;
    choice.pictures = true;
    desktop::Backends backends;
    if (!desktop::startBackends(choice, backends, error)) return false;
    desktop::EngineServices services(backends);
    eng::Platform& platform = *backends.platform;

    // Both speeds share one slack scale, so their bars can be compared by height and none rises
    // above the panel.
    long maxSlack = 0, maxHazards = 0;
    for (const auto& r : results) {
        if (const int t = r.tightest(); t >= 0) maxSlack = std::max(maxSlack, r.margins[size_t(t)].window());
        maxHazards = std::max<long>(maxHazards, r.lint.facts.hazards);
    }
    for (const auto& r : fast)
        if (const int t = r.tightest(); t >= 0) maxSlack = std::max(maxSlack, r.margins[size_t(t)].window());
    // The two lists are paired by index, so the second bars need equal lengths.
    const bool both = fast.size() == results.size() && !fast.empty();
    const long slackTop = niceTop(maxSlack, 10), hazardTop = niceTop(maxHazards, 5);

    auto root = eng::Layer::create();
    rect(*root, 0, 0, 1024, 768, kPaper);
    text(*root, "Mirelock3 campaign: how exact each level's timing must be, and how much can hit", 512, 728, 24, 0.5f);
    panel(*root,
          both ? "slack: the margin of the tightest press (frames; lower is harder), at 8 m/s | at 10 m/s"
               : "slack: the margin of the tightest press (frames; lower is harder)",
          kSlackBottom, kSlackTop - kSlackBottom, slackTop, slackTop / 5);
    panel(*root, "hazards: obstacles that end an attempt", kHazardBottom, kHazardTop - kHazardBottom, hazardTop,
          hazardTop / 5);

    // The floor of 1 avoids dividing by zero when there are no results. With 20 levels a slot is
    // 44 points wide.
    const float slot = (kRight - kLeft) / float(std::max<size_t>(results.size(), 1));
    for (size_t i = 0; i < results.size(); ++i) {
        const CheckResult& r = results[i];
        const float x = kLeft + slot * float(i);
        text(*root, std::to_string(r.level), x + slot / 2, kHazardBottom - 30, 18, 0.5f);
        text(*root, std::to_string(r.level), x + slot / 2, kSlackBottom - 30, 18, 0.5f);
        // One bar, or two side by side: 8 m/s on the left, 10 m/s (lighter) on the right.
        auto slackBar = [&](const CheckResult& at, float left, float width, bool lighter) {
            // A finished level without margins has tightest() at -1 and gets neither mark nor bar.
            if (at.missing() || !at.finished()) {
                text(*root, at.missing() ? "-" : "X", left + width / 2, kSlackBottom + 6, 20, 0.5f);
            } else if (const int t = at.tightest(); t >= 0) {
                const long slack = at.margins[size_t(t)].window();
                // A slack of 12 under a top of 30 gives 260 * 12 / 30 = 104 points.
                const float h = (kSlackTop - kSlackBottom) * float(slack) / float(slackTop);
                // A window of exactly 6 is still blue; the legend below repeats this limit in
                // words.
                eng::Color4B c = slack < 6 ? kTight : kSlack;
                // Halfway to white: the blue 40, 120, 200 becomes 147, 187, 227. The sums are done
                // in int, so they don't wrap at 255.
                if (lighter) c = {uint8_t((c.r + 255) / 2), uint8_t((c.g + 255) / 2), uint8_t((c.b + 255) / 2), 255};
                rect(*root, left, kSlackBottom, width, h, c);
            }
        };
        if (both) {
            slackBar(r, x + slot * 0.12f, slot * 0.36f, false);
            slackBar(fast[i], x + slot * 0.52f, slot * 0.36f, true);
        } else {
            slackBar(r, x + slot * 0.2f, slot * 0.6f, false);
        }
        // The count comes from the lint, not the route, so a level marked X above still shows its
        // hazards.
        if (!r.missing()) {
            const float h = (kHazardTop - kHazardBottom) * float(r.lint.facts.hazards) / float(hazardTop);
            rect(*root, x + slot * 0.2f, kHazardBottom, slot * 0.6f, h, kHazard);
        }
    }
    text(*root, "level (- missing, X cannot be finished; red: a window under 6 frames)", 512, 14, 18, 0.5f);

    platform.beginFrame();
    root->visit(*platform.renderer(), eng::AffineTransform(), 255);
    platform.endFrame();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // The pixels are read only after the frame has ended, and the picture is saved at the size
    // reported here.
    if (!platform.readFrame(rgba, w, h, &error)) return false;
    return platform.savePicture(path, rgba, w, h, &error);
}

} // namespace levelcheck
