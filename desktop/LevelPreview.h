#pragma once
// `mirelock3 --preview N FILE.png`: the whole of city level N in one wide picture, for
// its designer. The level is built by the game as for play; the picture shows every
// ground line, platform, rope, obstacle and pickup at its place with its image over a
// plain sky (the scenery is left out), the autorun markers faint (jump yellow, roll
// blue, stop rolling grey), the moving blades' paths, guides numbered along x (the
// file's units), and, when the level has a stored route (replays/levelN.txt in
// the resource folder its level file comes from), the route the runner takes as a red
// line with its presses marked: taps as yellow diamonds, holds in blue.
//
// The picture is drawn off-screen 1024 x 768 design points at a time and put together
// at half size: one pixel is one design point / 2, so 480 grid units of level are
// 512 pixels wide.
#include "Cli.h"

namespace desktop {

// The exit status: 0 written, 1 when the level cannot be drawn or written.
int runPreview(const Options& options);

} // namespace desktop
