#include "controls/CTQComboWnd.h"

#include "controls/CTQDocTabUI.h"

#include <algorithm>

namespace tessaly {

namespace {

CItemDropWnd::Look tabLook()
{
    CItemDropWnd::Look look;
    look.tabKeys = true;
    return look;
}

} // namespace

CTQComboWnd::CTQComboWnd(std::function<void()> closed)
    : CItemDropWnd(L"__tqv3ComboWnd__", nullptr, tabLook(), std::move(closed))
{
}

bool CTQComboWnd::Init(CTQDocTabUI *tab)
{
    setOwner(tab);
    const RECT drop = tab->dropRect();
    const SIZE box = tab->dropBoxSize();
    RECT rc{box.cx > 0 ? drop.right - box.cx : tab->GetPos().left, drop.bottom, drop.right, drop.bottom + box.cy};
    int height = 2;
    for (int i = 0; i < tab->GetCount(); ++i) {
        DuiLib::CControlUI *entry = tab->GetItemAt(i);
        if (entry->IsVisible())
            height += entry->EstimateSize(SIZE{rc.right - rc.left, box.cy}).cy;
    }
    height = std::min(height, int(box.cy));
    rc.bottom = rc.top + height;
    return open(rc, true, RECT{rc.left, drop.top - height, rc.right, drop.top});
}

} // namespace tessaly
