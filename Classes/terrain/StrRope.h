#pragma once
// One rope of one level, kept for the endless mode.
#include "base/Types.h"

struct StrRope {
    eng::Point start; // first pillar point (grid units, y already raised by the reader)
    eng::Point end;   // second pillar point
    int level = 0;
};
