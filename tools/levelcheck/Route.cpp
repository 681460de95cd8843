/*
 * Turns presses into touch events in frame order, and those into script text with one line per
 * event after the commented header.
 */
#include "Route.h"

#include <algorithm>

namespace levelcheck {

namespace {

desktop::ScriptEvent touch(desktop::ScriptEvent::Kind kind, long frame, Part part) {
    desktop::ScriptEvent e{kind};
    e.frame = frame;
    // Each part has its own touch id, so a tap on the left can overlap a hold on the right.
    e.id = part == Part::Left ? kLeftTouchId : kRightTouchId;
    e.x = part == Part::Left ? kLeftTouchX : kRightTouchX;
    e.y = kTouchY;
    return e;
}

} // namespace

std::vector<desktop::ScriptEvent> scriptEvents(const std::vector<Press>& presses, long from) {
    using K = desktop::ScriptEvent::Kind;
    std::vector<desktop::ScriptEvent> out;
    for (const Press& p : presses) {
        if (p.down >= from) out.push_back(touch(K::Down, p.down, p.part));
        if (p.up >= from) out.push_back(touch(K::Up, p.up, p.part));
    }
    // A tap inside a hold puts events out of order: a hold 5 to 20 with a tap at 10 must become 5,
    // 10, 11, 20.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    return out;
}

std::string scriptText(const std::vector<Press>& presses, const std::vector<std::string>& header) {
    std::string text;
    for (const auto& line : header) text += "# " + line + "\n";
    for (const auto& e : scriptEvents(presses)) text += desktop::formatScriptEvent(e) + "\n";
    return text;
}

} // namespace levelcheck
