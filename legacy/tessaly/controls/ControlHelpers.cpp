/*
 * Turns skin attribute text into colours and rectangles, carries the press and hover behaviour of
 * button-like controls, and changes option state, text and repaint areas. Unreadable attribute
 * text is logged and read as 0, so a bad skin value does not stop loading. Button state lives in
 * the caller's UINT, which handleButtonEvent updates after handMouseEventToParent has had the
 * first look at the event. Option changes meet in applySelection, which sets the flag before it
 * touches group peers or sends a notification. The check box setter stays outside that path.
 */
#include "controls/ControlHelpers.h"

#include "app/CGlobalContext.h"

#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "win/Monitor.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QStringList>

#include <cctype>

// The cursor pictures live in this static library: registered before the first look-up.
static void initCursorResources()
{
    // A function-local static runs the lambda on the first call and not again. The function stands
    // outside the namespace because Q_INIT_RESOURCE declares an external function and does not
    // work inside one.
    static const bool done = [] {
        Q_INIT_RESOURCE(tessaly_cursors);
        return true;
    }();
    (void)done;
}

namespace tessaly {

HCURSOR programCursor(int id)
{
    initCursorResources();
    return ::LoadCursorW(DuiLib::CPaintManagerUI::GetInstance(), MAKEINTRESOURCEW(WORD(id)));
}

using namespace DuiLib;

DWORD parseHexColor(const QString &value)
{
    QString v = value.trimmed();
    if (v.startsWith(QLatin1Char('#')))
        v.remove(0, 1);
    bool ok = false;
    // Base 16 also takes a "0x" prefix. Text with anything unreadable in it, an empty string or a
    // value over 32 bits clears ok and yields 0, while "#80FF0000" gives 0x80FF0000.
    const uint c = v.toUInt(&ok, 16);
    if (!ok)
        qWarning().noquote() << "Skin: unreadable colour" << loggedMessage(value) << "(read as 0)";
    return ok ? DWORD(c) : 0;
}

DWORD parseActColor(const QString &value)
{
    int i = 0;
    while (i < value.size() && value.at(i) <= QLatin1Char(' '))
        ++i;
    if (i < value.size() && value.at(i) == QLatin1Char('#'))
        ++i;
    // Reading ends at the first character that is no hex digit, so text after the number does no
    // harm: " #FF00 x" gives 0xFF00, where parseHexColor would refuse the whole value. With no
    // digit at all the empty slice fails to convert and is logged.
    int end = i;
    while (end < value.size() && isxdigit(value.at(end).toLatin1()))
        ++end;
    bool ok = false;
    const uint c = value.mid(i, end - i).toUInt(&ok, 16);
    if (!ok)
        qWarning().noquote() << "Skin: unreadable colour" << loggedMessage(value) << "(read as 0)";
    return ok ? DWORD(c) : 0;
}

RECT parsePadding(const QString &value)
{
    RECT r{0, 0, 0, 0};
    const QStringList parts = value.split(QLatin1Char(','));
    // LONG and int have the same size on Windows, which lets the loop write the RECT's fields in
    // the order left, top, right, bottom.
    int *fields[4] = {reinterpret_cast<int *>(&r.left), reinterpret_cast<int *>(&r.top),
                      reinterpret_cast<int *>(&r.right), reinterpret_cast<int *>(&r.bottom)};
    // Fewer parts are fine (sizes and points are read with it too); a part that is no number is not.
    bool readable = parts.size() <= 4;
    // "4,2" gives left 4, top 2 and leaves the rest 0. An empty value splits into one empty part,
    // which is no number, so it is logged and the result is all zeros. A fifth part is ignored but
    // logged.
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        *fields[i] = parts.at(i).trimmed().toInt(&ok);
        readable = readable && ok;
    }
    if (!readable)
        qWarning().noquote() << "Skin: unreadable padding" << loggedMessage(value) << "(bad parts read as 0)";
    return r;
}

bool handMouseEventToParent(CControlUI *control, TEventUI &event, bool *noParent)
{
    if (noParent)
        *noParent = false;
    // Both range markers are excluded, so focus, timer and other events outside them stay with the
    // control even while its mouse is off.
    if (control->IsMouseEnabled() || event.Type <= UIEVENT__MOUSEBEGIN || event.Type >= UIEVENT__MOUSEEND)
        return false;
    if (CControlUI *parent = control->GetParent()) {
        parent->DoEvent(event);
        return true;
    }
    if (noParent)
        *noParent = true;
    return false;
}

bool handleButtonEvent(CControlUI *control, UINT &state, TEventUI &event, bool tellEnter)
{
    bool noParent = false;
    if (handMouseEventToParent(control, event, &noParent))
        return true;
    // The mouse is off and nobody is above to take the event: returning false leaves it to the
    // caller's base class instead of running the button logic below.
    if (noParent)
        return false;
    const RECT rc = control->GetPos();
    switch (event.Type) {
    case UIEVENT_MOUSELEAVE:
        if (control->IsEnabled()) {
            // Only the hover bit goes. A captured press survives the mouse leaving, so that coming
            // back with the button down can show it pressed again.
            state &= ~UISTATE_HOT;
            control->Invalidate();
        }
        return false;
    case UIEVENT_MOUSEENTER:
        if (control->IsEnabled()) {
            state |= UISTATE_HOT;
            if (tellEnter && control->GetManager())
                control->GetManager()->SendNotify(control, L"mouseenter", 0, 0, true);
            control->Invalidate();
        }
        return false;
    case UIEVENT_MOUSEMOVE:
        // Without a capture a move changes nothing. With one, the pushed look follows the mouse in
        // and out of the rectangle while the capture stays.
        if (state & UISTATE_CAPTURED) {
            if (PtInRect(&rc, event.ptMouse))
                state |= UISTATE_PUSHED;
            else
                state &= ~UISTATE_PUSHED;
            control->Invalidate();
        }
        return true;
    case UIEVENT_BUTTONDOWN:
    // The second press of a quick pair arrives as a double click. Treating it as a press makes two
    // fast clicks activate twice.
    case UIEVENT_DBLCLICK:
        if (PtInRect(&rc, event.ptMouse) && control->IsEnabled()) {
            state |= UISTATE_PUSHED | UISTATE_CAPTURED;
            control->Invalidate();
        }
        return true;
    case UIEVENT_BUTTONUP:
        if (state & UISTATE_CAPTURED) {
            // The bits are cleared and the repaint asked for before Activate, since state may lie
            // inside the control that Activate can free. The rectangle is a copy taken earlier for
            // the hit test.
            state &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
            control->Invalidate();
            if (PtInRect(&rc, event.ptMouse))
                control->Activate(); // may free the control
        }
        return true;
    case UIEVENT_SETFOCUS:
        state |= UISTATE_FOCUSED;
        control->Invalidate();
        return true;
    case UIEVENT_KILLFOCUS:
        state &= ~UISTATE_FOCUSED;
        control->Invalidate();
        return true;
    case UIEVENT_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return true;
    default:
        return false;
    }
}

QString uiText(int id, const wchar_t *fallback)
{
    const CString text = CGlobalContext::instance()->languageTable().text(id);
    return text.IsEmpty() ? QString::fromWCharArray(fallback) : text.toQString();
}

void fillColor(HDC hDC, const RECT &rc, DWORD color)
{
    if (color)
        CRenderEngine::DrawColor(hDC, rc, color);
}

void fillAdjustedColor(HDC hDC, const CControlUI *control, DWORD color)
{
    // The whole control for opaque colours too: painting is clipped to the dirty part, so this equals filling it.
    if (color)
        CRenderEngine::DrawColor(hDC, control->GetPos(), control->GetAdjustColor(color));
}

namespace {

// Deselects the other members of the option's group through their own Selected(false).
void deselectGroupPeers(COptionUI *option)
{
    CPaintManagerUI *pm = option->GetManager();
    const CDuiString group = option->GetGroup();
    if (!pm || group.IsEmpty())
        return;
    const auto *members = pm->GetOptionGroup(group);
    if (!members)
        return;
    // Iterates over a copy because Selected(false) may change the group's list.
    const std::vector<CControlUI *> copy = *members;
    for (CControlUI *c : copy) {
        auto *other = static_cast<COptionUI *>(c->GetInterface(L"Option"));
        if (other && other != option && other->IsSelected())
            other->Selected(false, false);
    }
}

void applySelection(COptionUI *option, bool selected, bool notify, bool async)
{
    if (!option || option->IsSelected() == selected)
        return;
    // The flag is set before peers and listeners hear of it, so a nested call for the same option
    // and value ends at the check above instead of looping.
    option->SetSelectedFlag(selected);
    if (CPaintManagerUI *pm = option->GetManager()) {
        const bool grouped = !CDuiString(option->GetGroup()).IsEmpty();
        if (grouped && selected)
            deselectGroupPeers(option);
        // Moving a group from A to B sends one message for B; a grouped option being deselected
        // sends none from here. Without a manager the flag still changes, but peers stay as they
        // are and nothing is sent.
        if (notify && (!grouped || selected))
            pm->SendNotify(option, L"selectchanged", 0, 0, async);
    }
    // The option is used again after a notification that may have run at once, so a handler must
    // not destroy it.
    option->Invalidate();
}

} // namespace

void setOptionSelected(COptionUI *option, bool selected, bool async)
{
    applySelection(option, selected, true, async);
}

void selectOptionInGroupQuietly(COptionUI *option, bool selected)
{
    applySelection(option, selected, false, false);
}

void setCheckBoxState(COptionUI *option, bool selected)
{
    if (!option || option->IsSelected() == selected)
        return;
    option->SetSelectedFlag(selected);
    option->Invalidate();
}

void setControlTextIfChanged(CControlUI *control, const QString &text)
{
    // Comparing first spares a repaint when callers set the same text again and again.
    if (!control || control->GetText().toQString() == text)
        return;
    const std::wstring w = text.toStdWString();
    control->SetText(w.c_str());
    control->Invalidate();
}

void invalidateVisiblePart(CControlUI *control)
{
    if (!control || !control->IsVisible())
        return;
    CControlUI *parent = control->GetParent();
    if (!parent || !parent->GetInterface(L"Container")) {
        control->Invalidate();
        return;
    }
    RECT rc = control->GetPos();
    auto *container = static_cast<CContainerUI *>(parent->GetInterface(L"Container"));
    // Example: a parent spanning x 0 to 200 with insets of 10 and a visible vertical bar 8 wide
    // leaves 10 to 182. A control at 150 to 300 is then repainted from 150 to 182.
    RECT client = parent->GetPos();
    const RECT inset = container->GetInset();
    client.left += inset.left;
    client.top += inset.top;
    client.right -= inset.right;
    client.bottom -= inset.bottom;
    // The scroll bars cover the client area's edges.
    if (CScrollBarUI *bar = container->GetVerticalScrollBar(); bar && bar->IsVisible())
        client.right -= bar->GetFixedWidth();
    if (CScrollBarUI *bar = container->GetHorizontalScrollBar(); bar && bar->IsVisible())
        client.bottom -= bar->GetFixedHeight();
    RECT clipped;
    if (!IntersectRect(&clipped, &rc, &client))
        return;
    rc = clipped;
    // Higher ancestors clip with their full rectangles, without insets or scroll bars. An empty
    // intersection at any level means nothing shows, so the repaint is dropped.
    for (CControlUI *up = parent->GetParent(); up; up = up->GetParent()) {
        const RECT pos = up->GetPos();
        if (!IntersectRect(&clipped, &rc, &pos))
            return;
        rc = clipped;
    }
    if (CPaintManagerUI *pm = control->GetManager())
        pm->Invalidate(rc);
}

} // namespace tessaly
