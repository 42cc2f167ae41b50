// The teacher window's local recording: a class begun closes the start-class tip and, with the
// options' "record at class begin", ticks the record box, which runs the shared recording.
#include "CTeacherPublicModeMainWnd.h"

#include "app/CGlobalContext.h"

#include "duilib/UICommonControls.h"

namespace tessaly {

void CTeacherPublicModeMainWnd::onClassBegun()
{
    closeStartClassTip();
    auto *box = dynamic_cast<DuiLib::COptionUI *>(control(L"RecordCheck"));
    if (CGlobalContext::instance()->options().recordauto && box && box->IsVisible() && !box->IsSelected())
        box->Selected(true, true);
}

} // namespace tessaly
