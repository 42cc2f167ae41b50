// The assistant's and student's buttons: the screenshot and the chat's (their texts, notifications,
// gift lanes and notices are the base's, routed by the window's table and Notify).
#include "PublicModeViewerWnd.h"

namespace tessaly {

bool PublicModeViewerWnd::onClick(DuiLib::TNotifyUI &msg)
{
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    if (name == L"CaptureBtn") {
        takeScreenshot();
        return true;
    }
    return onChatButton(name) || MainWndBase::onClick(msg);
}

} // namespace tessaly
