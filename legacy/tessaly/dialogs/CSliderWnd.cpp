/*
 * Puts a volume slider and a check box in a popup and reports changes to the owner with posted
 * messages, so the popup does not wait for the owner to act. CreateControl supplies the custom
 * controls named in the skin, InitWindow fills them from the constructor's values, and Notify
 * passes later changes on. The object must come from new, because OnFinalMessage deletes it.
 */
#include "dialogs/CSliderWnd.h"

#include "dialogs/DialogHelpers.h"

#include "controls/CActSliderUI.h"
#include "controls/CTQCheckBoxUI.h"

namespace tessaly {

using namespace DuiLib;

CControlUI *CSliderWnd::CreateControl(LPCTSTR pstrClass)
{
    // Class names match in any letter case; a null name or an unknown class yields null.
    if (pstrClass && CDuiString(pstrClass).CompareNoCase(L"ActSlider") == 0)
        return new CActSliderUI;
    if (pstrClass && CDuiString(pstrClass).CompareNoCase(L"TQCheckBox") == 0)
        return new CTQCheckBoxUI;
    return nullptr;
}

void CSliderWnd::InitWindow()
{
    if (CControlUI *c = m_PaintManager.FindControl(L"ActSlider")) {
        if (auto *slider = static_cast<CActSliderUI *>(c->GetInterface(L"ActSlider"))) {
            slider->SetValue(m_volume);
            slider->SetActValue(m_activity);
        }
    }
    // Kind 1 reveals SpeakerCheck and kind 2 MicCheck. Any other kind leaves the name null, which
    // skips the lookup.
    const wchar_t *box = m_kind == 1 ? L"SpeakerCheck" : m_kind == 2 ? L"MicCheck" : nullptr;
    if (CControlUI *check = box ? m_PaintManager.FindControl(box) : nullptr)
        check->SetVisible(true);
    makeLayered(m_hWnd, 200);
}

LRESULT CSliderWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    if (uMsg == WM_MOUSELEAVE) {
        // Kept alive for the next use.
        ShowWindow(false);
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

void CSliderWnd::Notify(TNotifyUI &msg)
{
    if (msg.pSender && msg.sType == L"valuechanged" && msg.pSender->GetClass() == CDuiString(L"ActSliderUI")) {
        // Stored before the post, so volume() already returns the new value when the owner handles
        // the message. With kind 2 and a slider at 40 the owner receives 2044 with 2 and 40.
        m_volume = static_cast<CActSliderUI *>(msg.pSender->GetInterface(L"ActSlider"))->GetValue();
        ::PostMessage(m_owner, 2044, WPARAM(m_kind), LPARAM(m_volume));
        return;
    }
    if (msg.pSender && msg.sType == L"selectchanged" && msg.pSender->GetClass() == CDuiString(L"TQCheckBoxUI")) {
        const bool checked = static_cast<CTQCheckBoxUI *>(msg.pSender)->IsSelected();
        ::PostMessage(m_owner, 2045, WPARAM(m_kind), LPARAM(checked ? 1 : 0));
        return;
    }
    WindowImplBase::Notify(msg);
}

void CSliderWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    // Must stay last: the base handler above still works on this object, and no member may be
    // touched afterwards.
    delete this;
}

LRESULT CSliderWnd::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

} // namespace tessaly
