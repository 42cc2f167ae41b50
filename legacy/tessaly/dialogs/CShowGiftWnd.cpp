#include "dialogs/CShowGiftWnd.h"

#include "dialogs/CGiftWnd.h"

#include "common/Utilities.h"
#include "controls/CTQBkColorBtnUI.h"

#include "duilib/UIControl.h"
#include "duilib/UIRender.h"
#include "win32/msg/WindowState.h"

#include <QFont>
#include <QPainterPath>

#include <algorithm>

namespace tessaly {

using namespace DuiLib;

CShowGiftWnd::CShowGiftWnd(int left, int top, int right, int bottom) : m_area{left, top, right, bottom} {}

CControlUI *CShowGiftWnd::CreateControl(LPCTSTR pstrClass)
{
    if (pstrClass && CDuiString(pstrClass).CompareNoCase(L"TQBkColorBtn") == 0)
        return new CTQBkColorBtnUI;
    return nullptr;
}

QString CShowGiftWnd::fittedName(const QString &name)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);
    font.setPixelSize(12);
    QPainterPath path;
    path.addText(0, 0, font, name);
    const double width = path.boundingRect().width();
    if (width <= 140 || name.isEmpty())
        return name;
    const int perCharacter = int(width / name.size());
    // A name of glyphs narrower than a pixel on average is never divided by.
    if (perCharacter <= 0)
        return name;
    // Glyphs wider than 35 pixels on average keep no character rather than a negative count.
    const int keep = std::max(0, 140 / perCharacter - 4);
    return leftWholeCharacters(name, keep) + QStringLiteral("...\"");
}

POINT CShowGiftWnd::positionInParent() const
{
    RECT rc{};
    ::GetWindowRect(m_hWnd, &rc);
    POINT pt{rc.left, rc.top};
    if (HWND parent = ::GetParent(m_hWnd))
        ::ScreenToClient(parent, &pt);
    return pt;
}

void CShowGiftWnd::moveArea(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    const POINT at = positionInParent();
    win32::MoveWindow(m_hWnd, at.x + left - m_area.left, at.y + top - m_area.top, m_area.right - m_area.left,
                 m_area.bottom - m_area.top, TRUE);
    m_area = RECT{left, top, right, bottom};
}

void CShowGiftWnd::show(const GiftNoticeRequest &request)
{
    if (!request.message) {
        if (::IsWindowVisible(m_hWnd))
            ShowWindow(false);
        return;
    }
    CControlUI *notice = m_PaintManager.FindControl(L"gifFirstname");
    // Without the notice's text nothing is shown: the lane is not shown empty with no hold to hide it.
    if (!notice)
        return;
    // Shown without taking the focus, so the keys typed into the chat stay there.
    if (bool(::IsWindowVisible(m_hWnd)) != m_allowed)
        ShowWindow(m_allowed, false);
    // Names are members' and the server's own: escaped so that they show as typed, not as tags.
    const QString text = QStringLiteral("{f 0}%1{/f} {n}{f 2}{c #000000}送出{/c}{/f}{f 1} %2 {/f}{f 3} X %3{/f}")
                             .arg(CRenderEngine::EscapeHtmlText(fittedName(request.message->senderName)),
                                  CRenderEngine::EscapeHtmlText(request.gift.gift_name.toQString()),
                                  QString::number(request.message->count));
    notice->SetText(text.toStdWString().c_str());
    // Looked up where the main window downloads the pictures (the user's data folder, as the
    // program's folder is not written); only the default picture ships in the skin's "Gift".
    notice->SetBkImage(
        CGiftWnd::pictureAttribute(request.gift.gift_pngurl.toQString(), QStringLiteral("161,0,209,48")).toStdWString().c_str());
    ::SetTimer(m_hWnd, kSlideTimer, 20, nullptr);
    m_busy = true;
}

void CShowGiftWnd::slide()
{
    const POINT at = positionInParent();
    if (at.x > m_area.left) {
        win32::MoveWindow(m_hWnd, at.x - 40, at.y, m_area.right - m_area.left, m_area.bottom - m_area.top, TRUE);
        return;
    }
    ::KillTimer(m_hWnd, kSlideTimer);
    ::SetTimer(m_hWnd, kHoldTimer, 3000, nullptr);
}

void CShowGiftWnd::endHold()
{
    ShowWindow(false);
    ::KillTimer(m_hWnd, kHoldTimer);
    m_busy = false;
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessage(parent, 2058, 0, 0);
    win32::MoveWindow(m_hWnd, m_area.left, m_area.top, m_area.right - m_area.left, m_area.bottom - m_area.top, TRUE);
}

LRESULT CShowGiftWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_TIMER && wParam == kSlideTimer) {
        slide();
        return 0;
    }
    if (uMsg == WM_TIMER && wParam == kHoldTimer) {
        endHold();
        return 0;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CShowGiftWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

LRESULT CShowGiftWnd::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

void showGiftNotice(CShowGiftWnd *window, const GiftNoticeRequest &request)
{
    if (window)
        window->show(request);
}

} // namespace tessaly
