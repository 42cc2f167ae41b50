#include "dialogs/ChooseRecorderWnd.h"

#include "dialogs/DialogHelpers.h"

#include "duilib/UIControl.h"

namespace tessaly {

void ChooseRecorderWnd::InitWindow()
{
    makeLayered(m_hWnd, 255, true);
    if (DuiLib::CControlUI *border = m_PaintManager.FindControl(L"WndBorder"))
        m_borderWidth = border->GetBorderSize();
}

void ChooseRecorderWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

LRESULT ChooseRecorderWnd::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

} // namespace tessaly
