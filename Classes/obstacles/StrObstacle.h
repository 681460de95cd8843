#pragma once
// One obstacle or pickup of one level, kept for the endless mode.
#include "base/Types.h"

struct StrObstacle {
    int level = 0;
    eng::Point position;    // point A of the record (grid units, y raised by the reader)
    eng::Point secondPoint; // point C: far end of the moving blade's path (type 31)
    int type = 0;           // obstacle type code, 1 to 48
};
