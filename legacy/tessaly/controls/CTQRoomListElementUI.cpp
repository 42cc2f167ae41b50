/*
 * Paints one user's row in the room list and turns mouse input on it into selection, microphone
 * requests and a context menu. The row keeps its own copy of the user's data and passes
 * selections, requests and unhandled events to its owner list. DoEvent sets the hover and pushed
 * bits that the paint methods read, while PaintText sets the button rectangle that DoEvent tests,
 * so the button takes clicks only after it has been painted. A disabled row stands for a user who
 * is offline.
 */
#include "controls/CTQRoomListElementUI.h"

#include "controls/CRoomListMenuWnd.h"
#include "controls/CTQRoomListUI.h"
#include "controls/ControlHelpers.h"

#include "app/CGlobalContext.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "win/Monitor.h"
#include "win/WinUser.h"
#include "win/Window.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

namespace {

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore.
QColor argb(DWORD c)
{
    return QColor::fromRgba(c);
}

// The role icon of an online row, empty for none.
const wchar_t *roleIcon(const UserInfo &u)
{
    if (u.role == 3 || u.role == 5)
        return L"file='Icons_new.png' source='420,60,448,88'";
    // Role 129 is held back here so that the student states below are looked at first; if none
    // applies, the last line gives it this same picture.
    if (isPinnedRole(u.role) && u.role != 129)
        return L"file='Icons_new.png' source='450,60,478,88'";
    if (isStudentRole(u.role)) {
        switch (u.state1) {
        case 1:
            return L"file='Icons_new.png' source='60,450,88,478'";
        case 2:
        case 3:
        case 4:
            return L"file='Icons_new.png' source='90,450,118,478'";
        case 5:
        case 6:
            return L"file='Icons_new.png' source='330,480,358,508'";
        case 7:
            return L"file='Icons_new.png' source='480,390,508,418'";
        default:
            break;
        }
    }
    return u.role == 129 ? L"file='Icons_new.png' source='450,60,478,88'" : nullptr;
}

} // namespace

// The row owns a heap copy of the user, kept in the tag and deleted by the destructor, so the tag
// must not be overwritten from elsewhere without freeing it. A null user leaves a row without
// data, which openMenu and PaintText check for.
CTQRoomListElementUI::CTQRoomListElementUI(const UserInfo *user)
{
    m_cxyFixed.cy = 28;
    if (user) {
        m_pTag = reinterpret_cast<UINT_PTR>(new UserInfo(*user));
        m_sToolTip = user->userName;
    }
}

CTQRoomListElementUI::~CTQRoomListElementUI()
{
    // Comes first so that an open menu lets go of the row before its data is freed.
    closeMenu();
    delete user();
    m_pTag = 0;
}

LPVOID CTQRoomListElementUI::GetInterface(LPCTSTR name)
{
    return name && std::wcscmp(name, L"TQRoomListElement") == 0 ? this : nullptr;
}

bool CTQRoomListElementUI::Activate()
{
    return IsVisible() && IsEnabled();
}

void CTQRoomListElementUI::SetVisible(bool visible)
{
    CControlUI::SetVisible(visible);
    // A hidden row drops its selection mark. The test asks IsVisible() after the base call, not
    // the argument, so it follows the resulting visibility.
    if (!IsVisible())
        m_bSelected = false;
}

void CTQRoomListElementUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    // Clears the hover and pushed bits together, so a row that is enabled again starts without a
    // leftover highlight. The selection mark is kept.
    if (!enabled)
        m_uState = 0;
    Invalidate();
}

// Returns true when the row already is in the wanted state and false when it is disabled. Only
// selecting is reported to the owner, not deselecting.
bool CTQRoomListElementUI::select(bool selected)
{
    if (!IsEnabled())
        return false;
    if (m_bSelected == selected)
        return true;
    // Set before the owner is told, so that a call back into select(true) would end at the check
    // above.
    m_bSelected = selected;
    if (selected && m_pOwner)
        m_pOwner->selectItem(m_iIndex, false);
    Invalidate();
    return true;
}

void CTQRoomListElementUI::requestMicChange(bool grant)
{
    if (IsEnabled() && m_pOwner)
        m_pOwner->requestMicChange(m_iIndex, grant);
}

// The close is posted, so the menu window can outlive this call; the handle and pointer are
// cleared at once and a second call does nothing. m_pMenu is used only while IsWindow confirms the
// handle, as the menu may have closed by itself.
void CTQRoomListElementUI::closeMenu()
{
    if (m_hMenu && ::IsWindow(m_hMenu)) {
        // A choice already queued ahead of the close must not reach a row that is gone.
        if (m_pMenu)
            m_pMenu->forgetRow();
        ::PostMessageW(m_hMenu, WM_CLOSE, 0, 0);
    }
    m_hMenu = 0;
    m_pMenu = nullptr;
}

// Opens nothing on the viewer's own row or for a student viewer. The entries depend on the row's
// role and the room: flag 0x80 offers allowing text in place of forbidding it, and the speak entry
// needs publish mode off and room state 2 or 5.
void CTQRoomListElementUI::openMenu(POINT pt)
{
    const UserInfo *u = user();
    CGlobalContext *ctx = CGlobalContext::instance();
    if (!u || u->userId == ctx->userId() || isStudentRole(ctx->userRole()) || !m_pManager)
        return;
    UINT entries = 0;
    if (isStudentRole(u->role))
        entries |= CRoomListMenuWnd::kKickOut | ((u->flags & 0x80) ? CRoomListMenuWnd::kAllowText : CRoomListMenuWnd::kForbidText);
    if ((u->role == 1 || u->role == 129 || u->role == 250) && !ctx->roomInfo().publishMode &&
        (ctx->roomState() == 2 || ctx->roomState() == 5))
        entries |= CRoomListMenuWnd::kSpeak;
    if (!entries)
        return;
    // The row tracks a single menu, so the earlier one must be closed before its handle is
    // replaced.
    closeMenu();
    auto *menu = new CRoomListMenuWnd(this, entries);
    POINT screen = pt;
    ::ClientToScreen(m_pManager->GetPaintWindow(), &screen);
    const HWND hwnd = DuiLib::CWindowWnd::CreateOrDelete(menu, m_pManager->GetPaintWindow(), L"RoomListMenu",
                                                         WS_POPUP | WS_VISIBLE, win32::WS_EX_TOOLWINDOW, screen.x, screen.y);
    // On failure the handle and pointer stay cleared from closeMenu, and the menu object must not
    // be touched.
    if (!hwnd)
        return;
    menu->ShowWindow(true, true);
    m_hMenu = hwnd;
    m_pMenu = menu;
}

// In the switch, "return" means the row has consumed the event, while "break" hands it on to the
// owner, or to the base class when there is none.
void CTQRoomListElementUI::DoEvent(TEventUI &event)
{
    const bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    if (mouse && !IsMouseEnabled()) {
        if (m_pOwner)
            m_pOwner->DoEvent(event);
        else
            CControlUI::DoEvent(event);
        return;
    }
    // The rectangle is the one from the last paint. When no button was drawn it is empty and
    // contains no point, not even 0,0.
    const bool inButton = PtInRect(&m_rcButton, event.ptMouse);
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
        m_bFocused = true;
        Invalidate();
        return;
    case UIEVENT_KILLFOCUS:
        m_bFocused = false;
        closeMenu();
        Invalidate();
        return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
        if (!IsEnabled())
            break;
        if (!m_bSelected)
            select(true);
        // The request goes out on the press, not the release: role 130 asks for the microphone to
        // be granted, role 131 and linked roles for it to be withdrawn. A press elsewhere on the
        // row opens the menu.
        if (inButton) {
            m_uState |= kButtonPushed;
            if (const UserInfo *u = user()) {
                if (u->role == 130)
                    requestMicChange(true);
                else if (u->role == 131 || isLinkedRole(u->role))
                    requestMicChange(false);
            }
            Invalidate();
        } else {
            Invalidate();
            openMenu(event.ptMouse);
        }
        return;
    case UIEVENT_BUTTONUP:
        if (IsEnabled() && inButton) {
            m_uState &= ~kButtonPushed;
            Invalidate();
        }
        break;
    case UIEVENT_MOUSEMOVE:
        if (!IsEnabled())
            break;
        if (inButton) {
            m_uState |= kOverButton;
            Invalidate();
        } else if (m_uState & kOverButton) {
            // Leaving the button clears the pushed bit as well, since a release outside it does
            // not.
            m_uState &= ~(kOverButton | kButtonPushed);
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEENTER:
        if (!IsEnabled())
            break;
        m_uState |= kOverRow;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        if (m_uState & kOverRow) {
            // The button bits are left alone here; PaintText compares the real pointer position
            // before it highlights the button.
            m_uState &= ~kOverRow;
            Invalidate();
        }
        return;
    case UIEVENT_SETCURSOR:
        if (inButton) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    default:
        break;
    }
    if (m_pOwner)
        m_pOwner->DoEvent(event);
    else
        CControlUI::DoEvent(event);
}

SIZE CTQRoomListElementUI::EstimateSize(SIZE)
{
    if (!m_pOwner)
        return SIZE{0, 0};
    SIZE size = m_cxyFixed;
    const QFont font = m_pManager ? m_pManager->GetFont(m_pOwner->itemFont()) : QFont();
    // The constructor fixes the height at 28, so this applies only once that has been reset to 0;
    // a font 16 high then gives 30.
    if (size.cy == 0)
        size.cy = QFontMetrics(font).height() + 14;
    if (size.cx == 0)
        size.cx = QFontMetrics(font).horizontalAdvance(m_sText.toQString());
    return size;
}

void CTQRoomListElementUI::PaintBkColor(HDC hDC)
{
    if (!m_pOwner)
        return;
    // With alternating backgrounds, rows 1, 3, 5 and so on start from 0 instead of the item
    // colour. Each later test overrides the earlier ones, so disabled beats selected and selected
    // beats hover.
    DWORD color = (m_pOwner->itemAltBk() && (m_iIndex % 2) == 1) ? 0 : m_pOwner->itemBkColor();
    if (m_uState & kOverRow)
        color = m_pOwner->hotBkColor();
    if (m_bSelected)
        color = m_pOwner->selectedBkColor();
    if (!IsEnabled())
        color = m_pOwner->disabledBkColor();
    fillColor(hDC, m_rcItem, color);
    if (m_pOwner->lineColor()) {
        const RECT line{m_rcItem.left, m_rcItem.bottom - 1, m_rcItem.right, m_rcItem.bottom - 1};
        CRenderEngine::DrawLine(hDC, line, 1, m_pOwner->lineColor());
    }
}

// Items are laid out from both ends, and the name gets what remains between nameLeft and
// statusRight. In an enabled row from 0 to 200, the icon column moves nameLeft to 28 and the flag
// picture to 49; the button starts at 152 and moves statusRight to 150, and a status text 60 wide
// moves it to 90.
void CTQRoomListElementUI::PaintText(HDC hDC)
{
    const UserInfo *u = user();
    if (!u || !m_pOwner)
        return;
    CGlobalContext *ctx = CGlobalContext::instance();
    const int ownRole = ctx->userRole();
    const std::uint32_t roomState = ctx->roomState();
    int nameLeft = m_rcItem.left;
    int statusRight = m_rcItem.right;
    const UINT statusStyle = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
    // Measures the text first, draws it right-aligned at statusRight, then moves that edge left by
    // the measured width. The button must therefore be placed before any status is drawn.
    auto drawStatus = [&](const QString &text, DWORD color) {
        const std::wstring w = text.toStdWString();
        RECT measure{0, 0, 9999, 9999};
        CRenderEngine::DrawText(hDC, m_pManager, measure, w.c_str(), color, 1, statusStyle | DT_CALCRECT);
        RECT area{nameLeft, m_rcItem.top, statusRight, m_rcItem.bottom};
        CRenderEngine::DrawText(hDC, m_pManager, area, w.c_str(), color, 1, statusStyle);
        statusRight -= measure.right - measure.left;
    };
    // Cleared for an offline row too: a button painted before it went offline must not take clicks.
    m_rcButton = RECT{0, 0, 0, 0};
    if (IsEnabled()) {
        if (const wchar_t *icon = roleIcon(*u)) {
            CDuiString dest;
            dest.Format(L"dest='0,0,28,%d'", GetHeight());
            DrawImage(hDC, icon, dest);
        }
        // The icon column is reserved even when there is no icon, so that names line up.
        nameLeft += 28;
        const bool manager = ownRole == 3 || ownRole == 4 || ownRole == 5 || ownRole == 128 || ownRole == 129;
        if (manager && (u->flags & 0x80)) {
            CDuiString dest;
            // The destination is relative to the row, hence the subtraction of its left edge;
            // right after the icon column this gives 28 to 49.
            dest.Format(L"dest='%d,0,%d,%d'", nameLeft - m_rcItem.left, nameLeft - m_rcItem.left + 21, GetHeight());
            DrawImage(hDC, L"file='Icons_new.png' source='427,630,448,658'", dest);
            nameLeft += 21;
        }
        const bool runsClass = (isTeacherRole(ownRole) && roomState == 2) || (ownRole == 5 && roomState == 5);
        const bool micRole = u->role == 130 || u->role == 131 || isLinkedRole(u->role);
        if (runsClass && micRole) {
            const RECT button{m_rcItem.right - 3 - 45, m_rcItem.top + 2, m_rcItem.right - 3, m_rcItem.bottom - 2};
            const bool speak = u->role == 130;
            POINT pointer{};
            if (m_pManager && ::GetCursorPos(&pointer))
                ::ScreenToClient(m_pManager->GetPaintWindow(), &pointer);
            // A pushed or hovered bit left behind by a pointer that went elsewhere shows no highlight.
            const bool active = (m_uState & (kButtonPushed | kOverButton)) != 0 && PtInRect(&button, pointer);
            DWORD fill = speak ? 0xFF3894E5 : 0xFFE55858;
            DWORD label = 0xFFE5E5E5;
            if (active) {
                fill = speak ? 0xFF31A4E0 : 0xFFFF7575;
                label = 0xFFBBBBBB;
            }
            if (QPainter *p = painterOfDC(hDC)) {
                p->save();
                p->setRenderHint(QPainter::Antialiasing, true);
                p->setPen(Qt::NoPen);
                p->setBrush(argb(fill));
                p->drawRoundedRect(toQRect(button), 4, 4);
                p->restore();
            }
            RECT labelRect = button;
            const QString text = speak ? uiText(24, L"Speak") : uiText(25, L"Stop");
            CRenderEngine::DrawText(hDC, m_pManager, labelRect, text.toStdWString().c_str(), label, 1,
                                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
            // Recorded only when the button is really drawn; this is what lets DoEvent accept
            // clicks on it.
            m_rcButton = button;
            statusRight = button.left - 2;
        }
        // The room states are swapped against runsClass: a teacher has the button in state 2 and
        // this text in state 5, role 5 the other way round.
        const bool seesHands = isStudentRole(ownRole) || (isTeacherRole(ownRole) && roomState == 5) ||
                               (ownRole == 5 && roomState == 2);
        if (seesHands && u->role == 130)
            drawStatus(uiText(45, L"HandsUp"), 0xFFF35555);
        if (u->role == 131)
            drawStatus(uiText(26, L"[Connecting]"), 0xFFF35555);
        else if (u->role == 133)
            drawStatus(uiText(404, L"[ShareScream]"), 0xFFF35555);
        else if (u->role == 2 || u->role == 132)
            drawStatus(uiText(36, L"[Connecting]"), 0xFFF35555);
    }
    // The screen name is preferred and the user name stands in for an empty one; with neither, no
    // text is drawn.
    QString name = u->screenName.IsEmpty() ? u->userName.toQString() : u->screenName.toQString();
    if (name.isEmpty())
        return;
    if (isTeacherRole(u->role))
        name.prepend(QStringLiteral("[老师]"));
    if (u->role == 5)
        name.prepend(QStringLiteral("[助教]"));
    // Prepended last, so it stands in front of a role tag, as in "[离线][老师]" before the name.
    if (!IsEnabled())
        name.prepend(QStringLiteral("[离线]"));
    DWORD color = m_pOwner->itemTextColor();
    if (m_uState & kOverRow)
        color = m_pOwner->hotTextColor();
    if (m_bSelected)
        color = m_pOwner->selectedTextColor();
    if (!IsEnabled())
        color = m_pOwner->disabledTextColor();
    // An offline row skips the icon column, leaving nameLeft at the row's edge, so the name is
    // indented by 10 instead.
    RECT area{nameLeft == m_rcItem.left ? nameLeft + 10 : nameLeft, m_rcItem.top, statusRight, m_rcItem.bottom};
    // Names are drawn as typed: no prefix or markup processing.
    CRenderEngine::DrawText(hDC, m_pManager, area, name.toStdWString().c_str(), color, m_pOwner->itemFont(),
                            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

} // namespace tessaly
