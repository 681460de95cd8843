#pragma once
// A route through a level: the presses a player makes, at frame precision, and the input
// script that plays them through the launcher.
//
// Frames count as the launcher counts them: frame 0 is the first frame of the run, and an
// event of frame f is delivered before frame f is played (`mirelock3 --input`).
#include <string>
#include <vector>

#include "InputScript.h"

namespace levelcheck {

// The two parts of the screen the runner listens to: the left part jumps (or lets go of
// a rope), the right part held rolls.
enum class Part { Left, Right };

// One touch of a part: down at the start of frame `down`, up at the start of frame `up`
// (a tap of the left part is up one frame after down). up > down.
struct Press {
    Part part = Part::Left;
    long down = 0;
    long up = 1;

    bool operator==(const Press&) const = default;
};

// Where the script touches each part, in design points: clear of the pause button (top
// left), the autorun button (right, half way up) and the HUD strip along the top.
inline constexpr float kLeftTouchX = 200.0f, kRightTouchX = 800.0f, kTouchY = 200.0f;
inline constexpr unsigned kLeftTouchId = 1, kRightTouchId = 2;

// A tap of the left part at `frame`.
inline Press tapAt(long frame) { return Press{Part::Left, frame, frame + 1}; }
// The right part held from `down` to `up`.
inline Press holdFrom(long down, long up) { return Press{Part::Right, down, up}; }

// The script events of `presses` whose frame is at least `from`, in frame order (a press
// that began earlier gives only its release).
std::vector<desktop::ScriptEvent> scriptEvents(const std::vector<Press>& presses, long from = 0);

// The script text: `header` lines as comments, then one line per event.
std::string scriptText(const std::vector<Press>& presses, const std::vector<std::string>& header);

} // namespace levelcheck
