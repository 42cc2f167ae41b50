/*
 * Turns a resize step around and finds the point that stays in place for each handle.
 */
#include "model/ResizeParam.h"

ResizeParam ResizeParam::reversed() const
{
    ResizeParam reverse = *this;
    reverse.dx = -dx;
    reverse.dy = -dy;
    reverse.newWidth = oldWidth;
    reverse.newHeight = oldHeight;
    return reverse;
}

Point fixedPointFor(int handle, const QRect &r, int m)
{
    const int left = r.left() + m;
    const int top = r.top() + m;
    // QRect::right() is left + width - 1, hence the + 1: a box from 8, 5 wide, padded by 3 ends at
    // 15, and 15 - 3 + 1 = 13 = 8 + 5.
    const int right = r.right() - m + 1;
    const int bottom = r.bottom() - m + 1;
    switch (handle) {
    case 0: return Point(right, bottom);
    case 1: return Point(left, bottom);
    case 2: return Point(right, top);
    case 3: return Point(left, top);
    case 4: return Point(right, top);
    case 5: return Point(left, bottom);
    case 6: return Point(left, top);
    case 7: return Point(left, top);
    default: return Point();
    }
}
