// The assistant's local recording: "RecordCheck" starts and stops the shared recording, 2060 ticks
// or unticks it, and the class end ends it. The student window does not record, whatever its skin.
#include "PublicModeViewerWnd.h"

#include "duilib/UICommonControls.h"

namespace tessaly {

bool PublicModeViewerWnd::onRecordNotify(DuiLib::TNotifyUI &msg)
{
    if (m_viewer != Viewer::Assistant || msg.sType != L"selectchanged" || !msg.pSender
        || msg.pSender->GetName() != L"RecordCheck")
        return false;
    if (auto *box = dynamic_cast<DuiLib::COptionUI *>(msg.pSender))
        onRecordCheck(box);
    return true;
}

void PublicModeViewerWnd::onRecordRequest(WPARAM, LPARAM lParam)
{
    selectOption(L"RecordCheck", lParam != 0);
}

} // namespace tessaly
