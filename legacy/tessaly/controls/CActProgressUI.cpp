#include "controls/CActProgressUI.h"

#include "duilib/UIRender.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

void paintProgressFore(HDC hDC, CProgressUI &bar, CDuiString &foreImage, DWORD foreColor)
{
    if (bar.GetMaxValue() <= bar.GetMinValue())
        bar.SetMaxValue(bar.GetMinValue() + 1);
    if (bar.GetValue() < bar.GetMinValue() || bar.GetValue() > bar.GetMaxValue())
        bar.SetValue(bar.GetValue());
    const RECT rc = bar.GetPos();
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    const int range = bar.GetMaxValue() - bar.GetMinValue();
    RECT fore;
    if (bar.IsHorizontal())
        fore = RECT{0, 0, int(qint64(bar.GetValue() - bar.GetMinValue()) * w / range), h};
    else
        fore = RECT{0, int(qint64(bar.GetMaxValue() - bar.GetValue()) * h / range), w, h};
    // The kit's fore colour under the image, as the kit's bar paints it (the level meters give only a colour).
    if (foreColor) {
        const RECT abs{rc.left + fore.left, rc.top + fore.top, rc.left + fore.right, rc.top + fore.bottom};
        CRenderEngine::DrawColor(hDC, abs, foreColor);
    }
    if (!foreImage.IsEmpty()) {
        // The kit's bars always stretch their fore image (there is no unstretched one to cut with
        // a source), so the dest form alone is used.
        CDuiString modify;
        modify.Format(L"dest='%d,%d,%d,%d'", fore.left, fore.top, fore.right, fore.bottom);
        if (!bar.DrawImage(hDC, foreImage, modify))
            foreImage.Empty();
    }
}

LPVOID CActProgressUI::GetInterface(LPCTSTR name)
{
    return name && std::wcscmp(name, L"ActProgress") == 0 ? this : nullptr;
}

void CActProgressUI::SetAttribute(LPCTSTR name, LPCTSTR value)
{
    if (!m_act.setAttribute(*this, QString::fromWCharArray(name ? name : L""), value))
        CProgressUI::SetAttribute(name, value);
}

void CActProgressUI::PaintStatusImage(HDC hDC)
{
    paintProgressFore(hDC, *this, m_sForeImage, m_dwForeColor);
    m_act.paintActBar(hDC, *this);
    m_act.paintCover(hDC, *this);
}

} // namespace tessaly
