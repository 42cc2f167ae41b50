// The teacher window's local recording and its pop-ups: the record box runs the shared recording,
// a class begun closes the start-class tip and, with the options' "record at class begin", starts
// a recording; the volume boxes open their slider while hovered.
#include "CTeacherPublicModeMainWnd.h"

#include "app/CGlobalContext.h"

#include "duilib/UICommonControls.h"

namespace tessaly {

bool CTeacherPublicModeMainWnd::onFeatureNotify(DuiLib::TNotifyUI &msg)
{
    if (onVolumeBoxHover(msg))
        return true;
    const CString type = msg.sType;
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    if (type == L"selectchanged" && name == L"RecordCheck") {
        if (auto *box = dynamic_cast<DuiLib::COptionUI *>(msg.pSender))
            onRecordCheck(box);
        return true;
    }
    if (type == L"selectchanged"
        && (name == L"BoldCheck" || name == L"ItalicCheck" || name == L"UnderlineCheck")) {
        onChatFontChanged(msg);
        return true;
    }
    if (type == L"itemselect" && (name == L"FontType" || name == L"FontSize" || name == L"FontColor")) {
        onChatFontChanged(msg);
        return true;
    }
    return false;
}

void CTeacherPublicModeMainWnd::onClassBegun()
{
    closeStartClassTip();
    auto *box = dynamic_cast<DuiLib::COptionUI *>(control(L"RecordCheck"));
    if (CGlobalContext::instance()->options().recordauto && box && box->IsVisible() && !box->IsSelected())
        box->Selected(true, true);
}

} // namespace tessaly
