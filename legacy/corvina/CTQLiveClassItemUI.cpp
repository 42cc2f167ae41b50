/*
 * Draws one row of a course list and turns pointer input on it into notifications. Painting also
 * stores the button and title rectangles that the mouse, cursor and tooltip code tests later, so
 * hit areas follow the last paint. A press on a course's title goes to the list as a click; a
 * press and release on the button sends a notification chosen by the record's state flags. For a
 * class time, those flags come from comparing its start with the server time, and control timers
 * then move them on.
 */
#include "CTQLiveClassItemUI.h"

#include "CLauncherConfig.h"
#include "CTQLiveClassListUI.h"
#include "CTQOptionUI.h"

#include "common/CLogger.h"
#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "win/Monitor.h"
#include "win/WinUser.h"

#include <QCursor>
#include <QFontMetrics>

#include <ctime>

namespace corvina {

using namespace DuiLib;

namespace {

constexpr UINT DT_EDITCONTROL = 0x2000;
constexpr UINT kTimerToSoon = 2;
constexpr UINT kTimerToEnterable = 3;
const wchar_t *const kButton = L"file='Images.png' source='0,163,118,195'";
const wchar_t *const kGreyButton = L"file='Images.png' source='120,163,238,195'";
const wchar_t *const kHotButton = L"file='Images.png' source='240,163,358,195'";
constexpr DWORD kAccent = 0xFFF29438;
constexpr DWORD kGrey = 0xFF666666;
constexpr DWORD kDark = 0xFF272E38;

std::wstring text(int id)
{
    return CLauncherConfig::instance()->text(id);
}

// Seconds of a local time from digits; false when a part is out of range.
bool localSeconds(const std::wstring &digits, bool withSeconds, long long &seconds)
{
    // Gives -1 when the text is too short or holds a character that is no digit. The offsets
    // applied below keep that a failure: a bad year becomes -1901 and a bad month -2, both under
    // the lower bounds tested later.
    auto part = [&](size_t at, size_t count) {
        if (digits.size() < at + count)
            return -1;
        int value = 0;
        for (size_t i = at; i < at + count; ++i) {
            if (digits[i] < L'0' || digits[i] > L'9')
                return -1;
            value = value * 10 + (digits[i] - L'0');
        }
        return value;
    };
    // tm counts years from 1900 and months from 0, so 202405061930 becomes year 124, month 4, day
    // 6, hour 19, minute 30.
    std::tm t{};
    t.tm_year = part(0, 4) - 1900;
    t.tm_mon = part(4, 2) - 1;
    t.tm_mday = part(6, 2);
    t.tm_hour = part(8, 2);
    // A start time's minute is its last two characters; a server time's the 11th and 12th.
    t.tm_min = withSeconds ? part(10, 2) : (digits.size() >= 2 ? part(digits.size() - 2, 2) : -1);
    t.tm_sec = withSeconds ? part(12, 2) : 0;
    // On failure seconds is left untouched. The day is checked against 31 for each month alike;
    // mktime carries an excess over, so 31 April counts as 1 May.
    if (t.tm_year < 0 || t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour < 0
        || t.tm_hour > 23 || t.tm_min < 0 || t.tm_min > 59 || t.tm_sec < 0 || t.tm_sec > 59)
        return false;
    t.tm_isdst = -1;
    seconds = (long long)std::mktime(&t);
    return true;
}

// A control timer holds at most 2^31 - 1 ms. A longer wait arms nothing: cut to the maximum, both
// timers would fire together and show a class weeks ahead as enterable; a later refresh arms it.
void armTimer(CPaintManagerUI *manager, CControlUI *row, UINT id, long long minutes)
{
    // 35791 minutes give 2147460000 ms and still fit; 35792 minutes give 2147520000 ms and arm
    // nothing. The 64-bit product keeps the test itself from overflowing.
    const long long ms = minutes * 60000;
    if (manager && ms <= 0x7FFFFFFF)
        manager->SetTimer(row, id, UINT(ms));
}

RECT rectOf(int l, int t, int r, int b)
{
    return RECT{l, t, r, b};
}

} // namespace

// The row works on its own copy, so its state changes do not reach the caller's record. With a
// null record it has a zero tag, paints no content and ignores presses.
CTQLiveClassItemUI::CTQLiveClassItemUI(const LiveCourseRecord *record)
{
    if (record) {
        m_record = std::make_unique<LiveCourseRecord>(*record);
        SetToolTip(record->title.c_str());
    }
    SetTag(UINT_PTR(m_record.get()));
    SetFixedHeight(60);
}

CTQLiveClassItemUI::~CTQLiveClassItemUI() = default;

// Callers cast the result straight back to this class, so it must be exactly this pointer. Other
// names give null and are not passed on to the base class.
LPVOID CTQLiveClassItemUI::GetInterface(LPCTSTR name)
{
    return QString::fromWCharArray(name) == QLatin1String("TQLiveClassItem") ? this : nullptr;
}

void CTQLiveClassItemUI::setRowIndex(int index)
{
    if (index != m_rowIndex) {
        m_rowIndex = index;
        Invalidate();
    }
}

// Class times are separate rows of the list, so expanding a course means showing or hiding the
// rows in m_children. The result is false only when a null child is met.
bool CTQLiveClassItemUI::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return true;
    m_expanded = expanded;
    for (CTQLiveClassItemUI *child : m_children) {
        if (!child)
            return false;
        child->SetVisible(expanded);
    }
    Invalidate();
    return true;
}

// Sends at most one notification, the first match winning: a record that is both enterable and
// sign-up sends enterclass, and coursedetail is left for a record with none of the three flags. A
// row with nothing to send still returns true.
bool CTQLiveClassItemUI::Activate()
{
    if (!visibleWithParents(this))
        return false;
    if (!m_pManager || !m_record)
        return true;
    const std::uint8_t state = m_record->state;
    const wchar_t *type = nullptr;
    if (state & kStateEnterable)
        type = L"enterclass";
    else if (state & kStateSignUp)
        type = L"signupclass";
    else if (state & kStateBuy)
        type = L"buyclass";
    else if (!m_record->courseUrl.empty())
        type = L"coursedetail";
    // The last argument asks for asynchronous delivery. The receiver runs after the mouse event is
    // done, so a handler that removes this row cannot do so while DoEvent still has to clear the
    // button state.
    if (type)
        m_pManager->SendNotify(this, type, 0, 0, true);
    return true;
}

DuiLib::CDuiString CTQLiveClassItemUI::GetToolTip() const
{
    POINT pt{0, 0};
    ::GetCursorPos(&pt);
    if (m_pManager)
        ::ScreenToClient(m_pManager->GetPaintWindow(), &pt);
    return PtInRect(&m_titleRect, pt) ? CControlUI::GetToolTip() : CDuiString();
}

// True in the cases where Activate has something to send. The two must change together, or the
// hand cursor would promise a click that does nothing.
bool CTQLiveClassItemUI::offersButton() const
{
    return m_record
           && ((m_record->state & (kStateEnterable | kStateSignUp | kStateBuy)) || !m_record->courseUrl.empty());
}

// Without a manager nobody is told, not even the list. When the window's notifiers run, the list
// has already handled the click, including the expanding or collapsing.
void CTQLiveClassItemUI::sendItemClick()
{
    if (!m_pManager)
        return;
    TNotifyUI msg;
    msg.sType = L"itemclick";
    msg.pSender = this;
    // The list follows its rows' notifications as if subscribed to them, and like a control's own
    // notification event it hears them before the window's notifiers.
    if (auto *list = m_pParent ? static_cast<CTQLiveClassListUI *>(m_pParent->GetInterface(L"TQLiveClassList")) : nullptr)
        list->onItemNotify(&msg);
    m_pManager->SendNotify(msg);
}

void CTQLiveClassItemUI::DoEvent(TEventUI &event)
{
    const bool pointer = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    if (!IsMouseEnabled() && pointer) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CControlUI::DoEvent(event);
        return;
    }
    const POINT pt = event.ptMouse;
    const bool inButton = PtInRect(&m_buttonRect, pt);
    const bool inTitle = PtInRect(&m_titleRect, pt);
    const std::uint8_t state = m_record ? m_record->state : 0;
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
        m_bFocused = event.Type == UIEVENT_SETFOCUS;
        Invalidate();
        return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        // A greyed button takes no press, but the press can still count for the title: on a course
        // with a badge the title area reaches the row's right edge and covers the button too. A
        // title click acts on the press, not on the release.
        if (inButton && usable() && !(state & (kStateSoon | kStateClosed | kStateFull))) {
            m_buttonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
            Invalidate();
        } else if (inTitle && isCourseRow()) {
            sendItemClick();
        }
        return;
    case UIEVENT_MOUSEMOVE:
        if (!usable())
            return;
        if (isCourseRow() && inTitle) {
            m_titleState |= UISTATE_HOT;
        } else if (inButton && offersButton()) {
            m_buttonState |= UISTATE_HOT;
            if (m_buttonState & UISTATE_CAPTURED)
                m_buttonState |= UISTATE_PUSHED;
        } else {
            // This drops the captured bit as well, so a press dragged off the button is given up:
            // a later release activates nothing, even back over the button.
            m_buttonState = 0;
            m_titleState = 0;
        }
        Invalidate();
        return;
    case UIEVENT_BUTTONUP:
        // usable() must stay first, because it also proves that m_record is not null for the
        // courseUrl test at the end.
        if (!usable() || (state & (kStateSoon | kStateClosed | kStateFull))
            || ((state & kStateLater) && m_record->courseUrl.empty()))
            return;
        if (m_buttonState & UISTATE_CAPTURED) {
            if (inButton)
                Activate();
            m_buttonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
            Invalidate();
        }
        return;
    case UIEVENT_CONTEXTMENU:
        if (IsContextMenuUsed() && m_pManager)
            m_pManager->SendNotify(this, L"menu", event.wParam, event.lParam);
        return;
    case UIEVENT_MOUSEENTER:
        if (inButton && usable() && (state & kStateEnterable)) {
            m_buttonState |= UISTATE_HOT;
            Invalidate();
        } else if (inTitle && usable() && isCourseRow()) {
            m_titleState |= UISTATE_HOT;
            Invalidate();
        }
        CControlUI::DoEvent(event);
        return;
    case UIEVENT_MOUSELEAVE:
        if (IsEnabled()) {
            m_buttonState = 0;
            m_titleState = 0;
            Invalidate();
        }
        CControlUI::DoEvent(event);
        return;
    case UIEVENT_SETCURSOR:
        if (IsEnabled())
            ::SetCursor(::LoadCursorW(nullptr, inButton && offersButton() ? IDC_HAND : IDC_ARROW));
        return;
    case UIEVENT_TIMER:
        // Each timer stands for one step, so it is killed when it fires. When both are armed, the
        // enterable one waits 1440 minus the lead, at least 1320 minutes, longer; soon is
        // therefore set before the second step clears it.
        if (event.wParam == kTimerToSoon || event.wParam == kTimerToEnterable) {
            const bool toSoon = event.wParam == kTimerToSoon;
            if (m_pManager)
                m_pManager->KillTimer(this, UINT(event.wParam));
            if (!m_record)
                return;
            if (toSoon)
                m_record->state = std::uint8_t((m_record->state & ~kStateLater) | kStateSoon);
            else
                m_record->state = std::uint8_t((m_record->state & ~kStateSoon) | kStateEnterable);
            SetTag(UINT_PTR(m_record.get()));
            Invalidate();
        }
        CControlUI::DoEvent(event);
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

// Course rows, class times marked closed, sign-up, buy or full, and rows with a missing or
// unreadable time keep their state. With the server at 20240506080000 and a start of 202405061030
// the wait is 150 minutes: roleType 1 (lead 120) becomes soon and enterable 30 minutes later,
// another role (lead 30) becomes soon and enterable 120 minutes later.
void CTQLiveClassItemUI::updateState(const std::wstring &serverTime)
{
    if (!m_record || m_record->classTimeId == 0 || serverTime.empty() || m_record->startTime.empty()
        || (m_record->state & (kStateClosed | kStateSignUp | kStateBuy | kStateFull)))
        return;
    long long server = 0;
    long long start = 0;
    if (!localSeconds(serverTime, true, server) || !localSeconds(m_record->startTime, false, start)) {
        tessaly::CLogger::instance().logf(L"Error : class time %u, bad start or server time, state kept",
                                          m_record->classTimeId);
        return;
    }
    const long long lead = m_record->roleType == 1 ? 120 : 30;
    // A new state replaces the old one and its timers, so that no earlier timer greys a row
    // that is enterable now.
    if (m_pManager) {
        m_pManager->KillTimer(this, kTimerToSoon);
        m_pManager->KillTimer(this, kTimerToEnterable);
    }
    std::uint8_t state = 0;
    if (server >= start) {
        state = kStateEnterable;
    } else {
        // Whole minutes, rounded down: with a lead of 30, a wait of 30 minutes 59 seconds is
        // already enterable.
        const long long minutes = (start - server) / 60;
        if (minutes <= lead) {
            state = kStateEnterable;
        } else if (minutes <= 1440) {
            state = kStateSoon;
            armTimer(m_pManager, this, kTimerToEnterable, minutes - lead);
        } else {
            // A wait of 4320 minutes with a lead of 30 arms soon after 2880 minutes and enterable
            // after 4290.
            state = kStateLater;
            armTimer(m_pManager, this, kTimerToSoon, minutes - 1440);
            armTimer(m_pManager, this, kTimerToEnterable, minutes - lead);
        }
    }
    // Assigning the whole value is possible because the guard at the top has turned away rows
    // whose closed, sign-up, buy or full flag would be lost.
    m_record->state = state;
    SetTag(UINT_PTR(m_record.get()));
    Invalidate();
}

void CTQLiveClassItemUI::PaintText(HDC hDC)
{
    if (!m_record || !m_pManager)
        return;
    if (m_record->id == 0) {
        tessaly::CLogger::instance().logf(L"Error : unconfiger item, classid=%u, courseid=%u", m_record->id,
                                          m_record->classTimeId);
        return;
    }
    if (m_record->classTimeId == 0)
        paintCourse(hDC);
    else
        paintClassTime(hDC);
}

// Last step of drawing a button in both painters. Disabling replaces the other bits, so a row
// disabled under the pointer loses its hot look. A hot or pushed button overrides the caller's
// picture and colour, even an empty picture; otherwise an empty picture or label is simply not
// drawn.
void CTQLiveClassItemUI::finishButton(HDC hDC, const RECT &rc, QString image, DWORD color, const std::wstring &label)
{
    if (IsEnabled())
        m_buttonState &= ~UISTATE_DISABLED;
    else
        m_buttonState = UISTATE_DISABLED;
    if (m_buttonState & (UISTATE_HOT | UISTATE_PUSHED)) {
        image = QString::fromWCharArray(kHotButton);
        color = kDark;
    } else if (m_buttonState & UISTATE_DISABLED) {
        image = QString::fromWCharArray(kGreyButton);
        color = kGrey;
    }
    if (!image.isEmpty())
        CRenderEngine::DrawImageString(hDC, m_pManager, rc, rc, CDuiString(image));
    if (!label.empty()) {
        RECT text = rc;
        CRenderEngine::DrawText(hDC, m_pManager, text, label.c_str(), color, -1,
                                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
}

// With r.right at 600 and a button, the button spans 477 to 595 and the title ends at 411; without
// a button the title ends at 529.
void CTQLiveClassItemUI::paintCourse(HDC hDC)
{
    const RECT &r = m_rcItem;
    const std::uint8_t state = m_record->state;
    const RECT icon = rectOf(r.left + 25, r.top + 7, r.left + 39, r.top + 22);
    const wchar_t *iconImage = m_expanded ? L"file='Images.png' source='8,68,22,83'"
                               : (m_titleState & UISTATE_HOT) ? L"file='Images.png' source='69,67,83,82'"
                                                              : L"file='Images.png' source='39,67,53,82'";
    CRenderEngine::DrawImageString(hDC, m_pManager, icon, icon, iconImage);

    const bool button = (state & (kStateClosed | kStateSignUp | kStateBuy | kStateFull)) || !m_record->courseUrl.empty();
    int right = r.right - 5;
    if (button) {
        const RECT rc = rectOf(r.right - 123, r.top, r.right - 5, r.top + 32);
        QString image = QString::fromWCharArray(kButton);
        DWORD color = kAccent;
        std::wstring label;
        if (state & kStateSignUp) {
            label = text(1);
        } else if (state & kStateBuy) {
            label = text(4);
        } else if (state & kStateFull) {
            label = text(11);
            image = QString::fromWCharArray(kGreyButton);
            color = kGrey;
        } else if (state & kStateClosed) {
            label = text(5);
            image = QString::fromWCharArray(kGreyButton);
            color = kGrey;
        } else {
            label = text(12);
        }
        if (!CLauncherConfig::instance()->hasTexts()) {
            label.clear();
            image = QString::fromWCharArray(kGreyButton);
            color = kGrey;
        }
        finishButton(hDC, rc, image, color, label);
        m_buttonRect = rc;
        right = rc.left;
    } else {
        m_buttonRect = RECT{0, 0, 0, 0}; // no button now: pointer tests must not find an earlier one
    }
    // 0 stands for no accent; the title and the id line then each fall back to their own colour.
    const DWORD accent = m_expanded ? kAccent : (m_titleState & UISTATE_HOT) ? 0xFFECA55F : 0;
    RECT title = rectOf(r.left + 40, r.top, right - 66, r.top + 50);
    CRenderEngine::DrawText(hDC, m_pManager, title, m_record->title.c_str(), accent ? accent : 0xFFFFFFFF, 4,
                            DT_BOTTOM | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS);

    RECT idRect = rectOf(r.left + 40, r.bottom - 30, right - 66, r.bottom);
    const std::uint8_t room = m_record->roomType;
    // The three room types win over publicOpenflag, whose picture is the last choice. A badge
    // moves the start of the id text from 40 to 87.
    if (room == 4 || room == 5 || room == 7 || m_record->publicOpenflag) {
        const RECT badge = rectOf(r.left + 40, r.bottom - 30, r.left + 84, r.bottom);
        const wchar_t *image = room == 4   ? L"file='Images.png' source='397,125,441,147' dest='0,0,44,23'"
                               : room == 5 ? L"file='Images.png' source='397,95,441,117' dest='0,0,44,23'"
                               : room == 7 ? L"file='Images.png' source='397,65,441,87' dest='0,0,44,23'"
                                           : L"file='Images.png' source='307,275,350,298' dest='0,0,43,23'";
        CRenderEngine::DrawImageString(hDC, m_pManager, badge, badge, image);
        idRect = rectOf(r.left + 87, r.bottom - 30, r.right, r.bottom);
    }
    CDuiString id;
    id.Format(L"课程ID:%d", int(m_record->id));
    RECT idText = idRect;
    CRenderEngine::DrawText(hDC, m_pManager, idText, id, accent ? accent : 0xFFDEDEDE, 6, 0);
    // The title area takes in the icon and the full row height, so a press on the icon or the id
    // line toggles the course too.
    m_titleRect = rectOf(r.left + 25, r.top, idRect.right, r.bottom);
}

void CTQLiveClassItemUI::paintClassTime(HDC hDC)
{
    const RECT &r = m_rcItem;
    const std::uint8_t state = m_record->state;
    int first = -1;
    int last = -1;
    if (m_parentRow) {
        // Class times stand directly below their course, so the ends of the connecting line follow
        // from the course's index: with the course at 5 and three children, row 6 draws no line
        // above its node and row 8 none below. This needs children() to match the rows in the
        // list.
        first = m_parentRow->rowIndex() + 1;
        last = m_parentRow->rowIndex() + int(m_parentRow->children().size());
    }
    if (m_rowIndex != first)
        CRenderEngine::DrawLine(hDC, rectOf(r.left + 55, r.top, r.left + 55, r.top + 9), 1, kAccent);
    const RECT node = rectOf(r.left + 48, r.top + 9, r.left + 62, r.top + 23);
    CRenderEngine::DrawImageString(hDC, m_pManager, node, node, L"file='Images.png' source='126,277,140,291'");
    if (m_rowIndex != last)
        CRenderEngine::DrawLine(hDC, rectOf(r.left + 55, r.top + 23, r.left + 55, r.bottom), 1, kAccent);

    const QString start = QString::fromStdWString(m_record->startTime);
    if (!start.isEmpty()) {
        const QString day = start.left(4) + "." + start.mid(4, 2) + "." + start.mid(6, 2);
        RECT rc = rectOf(r.left + 70, r.top, r.left + 190, r.top + 32);
        CRenderEngine::DrawText(hDC, m_pManager, rc, CDuiString(day), 0xFFFFFFFF, 4,
                                DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    const RECT clock = rectOf(r.left + 172, r.top, r.left + 238, r.top + 28);
    CRenderEngine::DrawImageString(hDC, m_pManager, clock, clock, L"file='Images.png' source='25,270,93,298'");
    // The last four characters are hour and minute, so 202405061930 shows as 19:30:00; the seconds
    // are fixed text.
    const QString hm = start.right(4);
    RECT clockText = clock;
    CRenderEngine::DrawText(hDC, m_pManager, clockText, CDuiString(hm.left(2) + ":" + hm.mid(2) + ":00"), kDark, 1,
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);

    int right = r.right - 5;
    if (state & (kStateEnterable | kStateLater | kStateSoon | kStateClosed)) {
        const RECT rc = rectOf(r.right - 123, r.top, r.right - 5, r.top + 32);
        QString image;
        DWORD color = kAccent;
        std::wstring label;
        if ((state & 0x62) == kStateEnterable) {
            image = QString::fromWCharArray(kButton);
            label = text(0);
        }
        // An enterable class time that also carries sign-up, buy or full has its own label, so
        // this case must be tried before the single states.
        if ((state & kStateEnterable) && (state & (kStateSignUp | kStateBuy | kStateFull))) {
            label = text(7);
        } else if (state & kStateLater) {
            image = QString::fromWCharArray(kGreyButton);
            color = kGrey;
            label = text(2);
        } else if (state & kStateSoon) {
            image = QString::fromWCharArray(kGreyButton);
            color = kGrey;
            label = text(3);
        } else if (state & kStateClosed) {
            image = QString::fromWCharArray(kGreyButton);
            color = kGrey;
            label = text(6);
        }
        if (state & 0xF0) {
            image.clear();
            color = kGrey;
        }
        finishButton(hDC, rc, image, color, label);
        // Sign-up, buy and full show a label in the button's place but offer nothing to press, so
        // their area is empty for the pointer tests. The title still ends left of the label.
        m_buttonRect = (state & (kStateSignUp | kStateBuy | kStateFull)) ? RECT{0, 0, 0, 0} : rc;
        right = rc.left;
    } else {
        m_buttonRect = RECT{0, 0, 0, 0}; // no button now: pointer tests must not find an earlier one
    }
    RECT title = rectOf(r.left + 256, r.top + 4, right, r.top + GetFixedHeight());
    CRenderEngine::DrawText(hDC, m_pManager, title, m_record->title.c_str(), 0xFFFFFFFF, 1,
                            DT_VCENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS);
    // For a class time this area serves the tooltip alone, as title clicks and the hot title are
    // limited to course rows.
    m_titleRect = rectOf(r.left + 256, r.top + 4, right, r.top + GetFixedHeight());
}

} // namespace corvina
