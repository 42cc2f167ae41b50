// The assistant's and student's chat buttons (their texts, notifications, gift lanes and notices are
// the base's, routed by the window's table and Notify).
#include "PublicModeViewerWnd.h"

namespace tessaly {

bool PublicModeViewerWnd::onClick(DuiLib::TNotifyUI &msg)
{
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    return onChatButton(name) || MainWndBase::onClick(msg);
}

} // namespace tessaly
