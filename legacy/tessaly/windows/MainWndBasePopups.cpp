// Pop-ups of the main windows: the start-class tip at the class button, the request for more class
// time above its box, the volume slider that drops out of the speaker or microphone box while
// the pointer is over the box or the slider, and the place of the pop-ups above a box at the
// window's right edge.
#include "MainWndBase.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "dialogs/CExtendTimeWnd.h"
#include "dialogs/CMarqueeWnd.h"
#include "dialogs/CSliderWnd.h"
#include "dialogs/CStartClassTipWnd.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIControl.h"
#include "win/Monitor.h"
#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

namespace tessaly {

void MainWndBase::showStartClassTip()
{
    CGlobalContext *context = CGlobalContext::instance();
    if (context->roomState() == 2 || !isTeacherRole(context->userRole())
        || context->roomInfo().roomType == 1)
        return;
    // One tip at a time: a second would leave the first open with nothing to close it.
    if (!startClassTip()) {
        // Deletes itself when it closes; 2034 (2) or the close here forgets it.
        auto *tip = new CStartClassTipWnd(m_hWnd);
        if (!DuiLib::CWindowWnd::CreateOrDelete(tip, m_hWnd, L"StartClassTipWnd", 0x90880000, 0x80)) {
            CLogger::instance().logf(L"Error : create the start class tip failed");
            return;
        }
        m_startClassTipWindow = tip->GetHWND();
        // Made just under the class box: where the rule below leaves it, it stays by the window
        // rather than at the screen's corner.
        if (DuiLib::CControlUI *anchor = control(L"ClassStateCheck")) {
            POINT corner{anchor->GetPos().left, anchor->GetPos().bottom};
            ::ClientToScreen(m_hWnd, &corner);
            RECT own{};
            ::GetWindowRect(m_startClassTipWindow, &own);
            win32::MoveWindow(m_startClassTipWindow, corner.x, corner.y, own.right - own.left, own.bottom - own.top, TRUE);
        }
    }
    placeStartClassTip();
}

void MainWndBase::placeStartClassTip()
{
    const HWND tip = startClassTip();
    DuiLib::CControlUI *anchor = control(L"ClassStateCheck");
    if (!tip || !anchor)
        return;
    const RECT a = anchor->GetPos();
    if (a.left <= 500 || a.top <= 500)
        return;
    POINT corner{a.left, a.top};
    ::ClientToScreen(m_hWnd, &corner);
    RECT own{};
    ::GetWindowRect(tip, &own);
    const int height = own.bottom - own.top;
    win32::MoveWindow(tip, corner.x, corner.y - height, own.right - own.left, height, TRUE);
}

HWND MainWndBase::startClassTip() const
{
    return m_startClassTipWindow && ::IsWindow(m_startClassTipWindow) ? m_startClassTipWindow : HWND(0);
}

void MainWndBase::closeStartClassTip()
{
    if (const HWND tip = startClassTip())
        ::DestroyWindow(tip);
    m_startClassTipWindow = 0;
}

bool MainWndBase::onExtendTimeCheck(bool checked)
{
    closeExtendTimeWindow();
    if (!checked)
        return true;
    // Deletes itself when it closes; 2034 (1) or the close here forgets it.
    auto *window = new CExtendTimeWnd(m_protocol.get());
    if (!DuiLib::CWindowWnd::CreateOrDelete(window, m_hWnd, L"ExtentTimeWnd", 0x90000000, 8)) {
        CLogger::instance().logf(L"Error : create the extend time window failed");
        return false;
    }
    m_extendTimeWindow = window->GetHWND();
    m_extendTimeWnd = window;
    placeExtendTimeWindow();
    return true;
}

void MainWndBase::onControlPos(DuiLib::CControlUI *moved)
{
    if (!moved)
        return;
    const CString name = moved->GetName();
    if (name == L"ExtendTimeCheck") {
        placeExtendTimeWindow();
    } else if (name == L"DocTabWndContainer") {
        if (showsStudentTip()) {
            // The tip keeps its own size in the middle of the area, or at its corner when too small.
            const RECT area = moved->GetPos();
            const int width = area.right - area.left, height = area.bottom - area.top;
            const int x = width > 750 ? (width - 750) / 2 : 0;
            const int y = height > 630 ? (height - 630) / 2 : 0;
            CString image;
            image.Format(L"file='StudentTip.png' dest='%d,%d,%d,%d'", x, y, x + 750, y + 630);
            moved->SetBkImage(image);
        }
        if (DuiLib::CControlUI *cover = control(L"CoverClassEnd"); cover && cover->IsVisible())
            placeClassEndCover();
        if (CMarqueeWnd *shown = marquee()) {
            setMarqueeMargins();
            shown->relayout();
        }
        placeCaptureTip();
    } else if (name == L"ClassStateCheck") {
        placeStartClassTip();
    } else if (name == L"OutputEdit") {
        placeGiftLanes();
        placeJumpButton();
        ::PostMessageW(m_hWnd, 2024, 5, 0);
    } else if (name == L"MonitorWndContainer") {
        replaceMonitorOverlays(0, 0);
    }
}

void MainWndBase::placeClassEndCover()
{
    DuiLib::CControlUI *cover = control(L"CoverClassEnd");
    DuiLib::CControlUI *area = control(L"DocTabWndContainer");
    if (!cover || !area)
        return;
    // Everything below the title bar's controls, from the document area's top down: the class
    // end's place, kept when the area moves (a fixed top of 30 would uncover the function bar).
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    RECT target{client.left, area->GetPos().top, client.right, client.bottom};
    if (DuiLib::CControlUI *parent = cover->GetParent())
        ::OffsetRect(&target, -parent->GetPos().left, -parent->GetPos().top);
    CString pos;
    pos.Format(L"%d,%d,%d,%d", int(target.left), int(target.top), int(target.right), int(target.bottom));
    cover->SetAttribute(L"pos", pos);
}

bool MainWndBase::showsStudentTip() const
{
    const int role = CGlobalContext::instance()->userRole();
    return !isTeacherRole(role) && role != 5;
}

void MainWndBase::placeExtendTimeWindow()
{
    const HWND window = extendTimeWindow();
    DuiLib::CControlUI *box = control(L"ExtendTimeCheck");
    if (!window || !box)
        return;
    const RECT b = box->GetPos();
    POINT corner{b.left, b.top};
    ::ClientToScreen(m_hWnd, &corner);
    RECT own{};
    ::GetWindowRect(window, &own);
    const int height = own.bottom - own.top;
    win32::MoveWindow(window, corner.x, corner.y - 1 - height, own.right - own.left, height, TRUE);
}

void MainWndBase::placeAboveBoxAtRightEdge(HWND popup, const DuiLib::CControlUI &box)
{
    RECT client{}, own{};
    ::GetClientRect(m_hWnd, &client);
    ::GetWindowRect(popup, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    // Owned, not a child: placed on the screen over this window's client area.
    POINT corner{client.right - width, box.GetPos().top - 1 - height};
    ::ClientToScreen(m_hWnd, &corner);
    win32::MoveWindow(popup, corner.x, corner.y, width, height, FALSE);
}

HWND MainWndBase::extendTimeWindow() const
{
    return m_extendTimeWindow && ::IsWindow(m_extendTimeWindow) ? m_extendTimeWindow : HWND(0);
}

void MainWndBase::closeExtendTimeWindow()
{
    if (const HWND window = extendTimeWindow())
        ::DestroyWindow(window);
    m_extendTimeWindow = 0;
    m_extendTimeWnd = nullptr;
}

DuiLib::CControlUI *MainWndBase::volumeSliderAnchor(int kind)
{
    const int role = CGlobalContext::instance()->userRole();
    const wchar_t *barName = nullptr;
    if (isTeacherRole(role) || role == 5)
        barName = L"LecTeacherFunctionBar";
    else if (isStudentRole(role))
        barName = L"LecstudentFunctionBar";
    DuiLib::CControlUI *bar = barName ? control(barName) : nullptr;
    if (!bar || (kind != 1 && kind != 2))
        return nullptr;
    return m_PaintManager.FindSubControlByName(bar, kind == 1 ? L"SpeakerCheck" : L"MicCheck");
}

void MainWndBase::showVolumeSlider(int kind)
{
    DuiLib::CControlUI *box = volumeSliderAnchor(kind);
    if (!box)
        return;
    if (!volumeSlider()) {
        // Deletes itself when it closes; an existing one keeps the volume it was made with.
        auto *slider = new CSliderWnd(m_hWnd, int(kind == 1 ? m_speakerVolume : m_micVolume), kind, 0);
        if (!DuiLib::CWindowWnd::CreateOrDelete(slider, m_hWnd, L"SpeakerSliderWnd", 0x90000000, 0x80)) {
            CLogger::instance().logf(L"Error : create the volume slider failed");
            return;
        }
        m_volumeSliderWindow = slider->GetHWND();
    }
    const RECT b = box->GetPos();
    POINT corner{b.left, b.top + 28};
    ::ClientToScreen(m_hWnd, &corner);
    RECT own{};
    ::GetWindowRect(m_volumeSliderWindow, &own);
    const int height = own.bottom - own.top;
    win32::MoveWindow(m_volumeSliderWindow, corner.x, corner.y - height, own.right - own.left, height, TRUE);
    win32::ShowWindow(m_volumeSliderWindow, SW_SHOWNOACTIVATE);
}

HWND MainWndBase::volumeSlider() const
{
    return m_volumeSliderWindow && ::IsWindow(m_volumeSliderWindow) ? m_volumeSliderWindow : HWND(0);
}

void MainWndBase::closeVolumeSlider()
{
    if (const HWND slider = volumeSlider())
        ::DestroyWindow(slider);
    m_volumeSliderWindow = 0;
}

bool MainWndBase::onVolumeBoxHover(DuiLib::TNotifyUI &msg, bool micBox)
{
    const CString type = msg.sType;
    if ((type != L"mouseenter" && type != L"mouseleave") || !msg.pSender)
        return false;
    const CString name = msg.pSender->GetName();
    if (name != L"SpeakerCheck" && !(micBox && name == L"MicCheck"))
        return false;
    if (type == L"mouseenter") {
        auto *box = dynamic_cast<DuiLib::COptionUI *>(msg.pSender);
        if (!box || !box->IsSelected())
            return false;
        // A kept slider may belong to the other box or hold an old volume: always a fresh one.
        closeVolumeSlider();
        showVolumeSlider(name == L"SpeakerCheck" ? 1 : 2);
    } else if (!pointerOverVolumeSlider())
        closeVolumeSlider();
    return true;
}

bool MainWndBase::pointerOverVolumeSlider() const
{
    // The slider drops out over its box: the pointer moving onto it leaves the box to use it, and
    // the slider hides itself once the pointer leaves it.
    const HWND slider = volumeSlider();
    POINT at{};
    RECT own{};
    return slider && ::IsWindowVisible(slider) && ::GetCursorPos(&at) && ::GetWindowRect(slider, &own) &&
           ::PtInRect(&own, at);
}

} // namespace tessaly
