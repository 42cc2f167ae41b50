#pragma once
// One step of a resize gesture: filled by the page render (offset, handle, finished) and the
// selection anchor (geometry), applied by a stroke's resize and kept by the resize command.
#include "data/DrawTypes.h"

#include <QRect>

struct ResizeParam
{
    // Drag offset since the gesture began; the anchor writes back what it clamped.
    int dx = 0;
    int dy = 0;
    // 0 to 7 (see fixedPointFor); 4 and 6 are the two ends of a line.
    int handle = 0;
    // Target size in record units, the pen's width not included.
    float newWidth = 0;
    float newHeight = 0;
    // Where the corner or edge opposite the handle must end up, record units.
    Point fixedPoint;
    // Size before the gesture, record units (for undo).
    float oldWidth = 0;
    float oldHeight = 0;
    bool finished = false;

    // The step that turns this one back: offsets negated, the old size as the target.
    ResizeParam reversed() const;
};

// The point of `rect` that a resize by `handle` keeps in place, inside the pen margin m:
// the corner or edge opposite the handle; (0, 0) for a handle outside 0 to 7.
Point fixedPointFor(int handle, const QRect &rect, int m);
