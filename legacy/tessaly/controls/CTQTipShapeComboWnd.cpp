/*
 * Turns the picker's position, box size and direction into a window rectangle, shrinks it to the
 * height of the entries and has the base window open it.
 */
#include "controls/CTQTipShapeComboWnd.h"

#include "controls/CTQTipShapeComboUI.h"

#include <algorithm>

namespace tessaly {

CTQTipShapeComboWnd::CTQTipShapeComboWnd(std::function<void()> closed)
    : CItemDropWnd(L"__tqv3TipShapeComboWnd__", nullptr, Look{}, std::move(closed))
{
}

bool CTQTipShapeComboWnd::Init(CTQTipShapeComboUI *picker)
{
    setOwner(picker);
    Look look;
    look.bkColor = picker->itemBkColor();
    look.borderColor = picker->dropBoxBorderColor();
    setLook(look);
    const RECT p = picker->GetPos();
    const SIZE box = picker->dropBoxSize();
    const bool down = picker->opensDownward();
    RECT rc = down ? RECT{p.left, p.bottom, p.right, p.bottom + box.cy}
                   : RECT{p.right + 1, p.top, p.right + box.cx, p.top + box.cy};
    if (box.cx > 0)
        rc.right = rc.left + box.cx;
    else if (!down)
        rc.right = rc.left + (p.right - p.left); // a right-opening list of width 0 takes the picker's width
    // The entries plus 4 pixels, at most the box height: entries of 80 give 84, or 50 in a box 50
    // high.
    const int height = std::min(picker->entriesHeight(SIZE{rc.right - rc.left, rc.bottom - rc.top}) + 4, int(box.cy));
    if (down)
        rc.bottom = rc.top + height;
    else
        rc.top = rc.bottom - height;
    // The last rectangle is the place above the picker: with a top of 300 and a height of 84 it
    // spans 216 to 300.
    return open(rc, down, RECT{p.left, p.top - height, box.cx > 0 ? p.left + box.cx : p.right, p.top});
}

} // namespace tessaly
