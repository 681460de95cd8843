#pragma once
// One platform of one level, kept for the endless mode so the level can be chained again.
#include "base/Types.h"

struct StrRectangle {
    eng::Point p1; // start: lower left (grid units, y already raised by the reader)
    eng::Point p2; // start1: upper left
    eng::Point p3; // end: lower right
    eng::Point p4; // end1: upper right
    int level = 0;
};
