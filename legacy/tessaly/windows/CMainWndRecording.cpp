// The classic window's record controls, which follow the room state and the own role.
#include "CMainWnd.h"

#include "duilib/UICommonControls.h"

namespace tessaly {

void CMainWnd::updateRecordUi(int role, std::uint32_t roomState)
{
    // Both the layout and the box must exist, while the gap is optional and checked at each use.
    DuiLib::CControlUI *layout = control(L"HorLayoutRecord");
    auto *box = dynamic_cast<DuiLib::COptionUI *>(control(L"RecordCheck"));
    if (!layout || !box)
        return;
    DuiLib::CControlUI *gap = control(L"RecordGap");
    if (roomState == 2) {
        // The teacher branch shows the layout but leaves the gap as it was.
        if (isTeacherRole(role)) {
            layout->SetVisible(true);
        } else if (role == 4 || role == 129) {
            layout->SetVisible(true);
            if (gap)
                gap->SetVisible(true);
        } else {
            layout->SetVisible(false);
            if (gap)
                gap->SetVisible(false);
        }
        return;
    }
    // Outside state 2 a ticked box is unticked before its layout is hidden; one already clear is
    // left alone.
    if (box->IsSelected())
        box->Selected(false, true);
    layout->SetVisible(false);
    if (gap)
        gap->SetVisible(false);
}

void CMainWnd::onRecordState(WPARAM, LPARAM lParam)
{
    // A missing control gives null through the cast, so the state is then ignored.
    if (auto *box = dynamic_cast<DuiLib::COptionUI *>(control(L"RecordCheck")))
        box->Selected(lParam != 0);
}

} // namespace tessaly
