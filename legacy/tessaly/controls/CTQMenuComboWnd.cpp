/*
 * Works out the drop-down's rectangle from the combo's position and entries and has the base class
 * open it.
 */
#include "controls/CTQMenuComboWnd.h"

#include "controls/CTQMenuComboUI.h"

#include <algorithm>

namespace tessaly {

CTQMenuComboWnd::CTQMenuComboWnd(std::function<void()> closed)
    : CItemDropWnd(L"__tqv3MenuComboWnd__", nullptr, Look{}, std::move(closed))
{
}

bool CTQMenuComboWnd::Init(CTQMenuComboUI *owner)
{
    setOwner(owner);
    const RECT p = owner->GetPos();
    const SIZE drop = owner->dropBoxSize();
    RECT rc{p.left, p.bottom, p.right, p.bottom + drop.cy};
    if (drop.cx > 0)
        rc.left = p.right - drop.cx;
    // With a drop height of 200, entries 120 high give 122, while entries 300 high are cut to 200.
    const int height = std::min(owner->entriesHeight(SIZE{rc.right - rc.left, drop.cy}) + 2, int(drop.cy));
    rc.bottom = rc.top + height;
    return open(rc, true, RECT{rc.left, p.top - height, rc.right, p.top});
}

} // namespace tessaly
