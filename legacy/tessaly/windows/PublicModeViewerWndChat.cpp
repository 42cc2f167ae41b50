// The assistant's and student's chat and gift notices: texts of the room into the shared chat
// output, the own texts and flowers, the emoticon picker, and the gift lines on the three lanes.
#include "PublicModeViewerWnd.h"

#include "duilib/UICommonControls.h"

namespace tessaly {

bool PublicModeViewerWnd::onChatNotify(DuiLib::TNotifyUI &msg)
{
    const CString type = msg.sType;
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    if (type == L"windowinit") {
        createGiftLanes();
        return false;
    }
    if (type == L"return" && name == L"InputEdit") {
        sendChatText();
        return true;
    }
    if (type == L"scrollchanged" && name == L"OutputEdit") {
        onChatScroll(msg.wParam);
        return true;
    }
    if (type == L"selectchanged" && name == L"FaceCheck") {
        if (auto *face = dynamic_cast<DuiLib::COptionUI *>(msg.pSender); face && face->IsSelected())
            openEmotionPicker();
        return true;
    }
    return false;
}

bool PublicModeViewerWnd::onClick(DuiLib::TNotifyUI &msg)
{
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    return onChatButton(name) || MainWndBase::onClick(msg);
}

} // namespace tessaly
