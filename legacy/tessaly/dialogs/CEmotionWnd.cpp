#include "dialogs/CEmotionWnd.h"

#include "dialogs/DialogHelpers.h"

#include "app/CGlobalContext.h"
#include "controls/CTQEmotionUI.h"
#include "controls/CTQImageElementUI.h"
#include "mfc/Bstr.h"

#include "duilib/UIContainer.h"

namespace tessaly {

using namespace DuiLib;

void CEmotionWnd::build()
{
    m_owner = ::GetParent(m_hWnd);
    m_PaintManager.Init(m_hWnd);
    auto *root = new CHorizontalLayoutUI;
    root->ApplyAttributeList(L"bkcolor=\"#FFFFFFFF\" bordercolor=\"#FF666666\" bordersize=\"1\" inset=\"1,1,1,1\"");
    m_grid = new CTQEmotionUI;
    m_grid->SetName(L"emotions");
    m_grid->ApplyAttributeList(L"column=\"13\" itemsize=\"32,32\" bordercolor=\"#FF666666\" bordersize=\"1\"");
    giveThinScrollBar(*m_grid);
    root->Add(m_grid);
    std::vector<CString> paths;
    // The context's own lookup of every emoticon picture but the one under a key; the core names
    // it emotionPaths, and that name is kept since the core's callers use it.
    if (CGlobalContext::instance()->emotionPaths(paths, CString(L"[/flower]"))) {
        QStringList images;
        for (const CString &p : paths)
            images.append(p.toQString());
        m_grid->SetEmotions(images);
    }
    m_PaintManager.AttachDialog(root);
    m_PaintManager.AddNotifier(this);
    ResizeClient(418, 258);
}

LRESULT CEmotionWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CREATE) {
        build();
        return 0;
    }
    if (uMsg == WM_KILLFOCUS && HWND(wParam) != m_hWnd) {
        if (m_owner && ::IsWindow(m_owner))
            ::PostMessage(m_owner, 2024, 3, 0);
        ::PostMessage(m_hWnd, WM_CLOSE, 0, 0);
    }
    LRESULT result = 0;
    if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CEmotionWnd::Notify(TNotifyUI &msg)
{
    if (msg.sType != L"faceselected" || !msg.pSender)
        return;
    auto *face = static_cast<CTQImageElementUI *>(msg.pSender->GetInterface(L"TQImageElement"));
    if (face && m_owner && ::IsWindow(m_owner)) {
        BSTR path = ::SysAllocString(face->GetImage().toStdWString().c_str());
        if (!::PostMessage(m_owner, 2036, 0, LPARAM(path)))
            ::SysFreeString(path);
    }
    ::PostMessage(m_hWnd, WM_CLOSE, 0, 0);
}

void CEmotionWnd::OnFinalMessage(HWND hWnd)
{
    CWindowWnd::OnFinalMessage(hWnd);
    delete this;
}

} // namespace tessaly
