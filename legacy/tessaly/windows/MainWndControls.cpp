/*
 * Turns a skin's tag into a newly allocated control by comparing it with a fixed list of names,
 * keeping nothing between calls, so the receiver of the pointer takes charge of the object.
 */
#include "MainWndControls.h"

#include "controls/CActSliderUI.h"
#include "controls/CTQBkColorBtnUI.h"
#include "controls/CTQCheckBoxUI.h"
#include "controls/CTQHintOptionUI.h"
#include "controls/CTQMenuComboUI.h"
#include "controls/CTQRoomListElementUI.h"
#include "controls/CTQRoomListUI.h"
#include "controls/CTQTipShapeComboUI.h"
#include "controls/CWinContainerUI.h"

#include <QString>

namespace tessaly {

DuiLib::CControlUI *createMainWndControl(LPCTSTR className)
{
    // A null name is read as empty text and matches nothing. Because the tag is lowered first,
    // "WinContainer" is compared as "wincontainer"; a name added below must be written in lower
    // case or it will not match.
    const QString tag = QString::fromWCharArray(className ? className : L"").toLower();
    if (tag == QLatin1String("wincontainer"))
        return new CWinContainerUI;
    if (tag == QLatin1String("tqroomlist"))
        return new CTQRoomListUI;
    if (tag == QLatin1String("tqroomlistelement"))
        return new CTQRoomListElementUI;
    if (tag == QLatin1String("tqtipshapecombo"))
        return new CTQTipShapeComboUI;
    if (tag == QLatin1String("tqshapeelement"))
        return new CTQShapeElementUI;
    if (tag == QLatin1String("tqbkcolorbtn"))
        return new CTQBkColorBtnUI;
    if (tag == QLatin1String("tqmenucombo"))
        return new CTQMenuComboUI;
    if (tag == QLatin1String("tqtextmenuelement"))
        return new CTQTextMenuElementUI;
    if (tag == QLatin1String("actslider"))
        return new CActSliderUI;
    if (tag == QLatin1String("tqhintoption"))
        return new CTQHintOptionUI;
    if (tag == QLatin1String("tqcheckbox"))
        return new CTQCheckBoxUI;
    return nullptr;
}

} // namespace tessaly
