#pragma once
// Small pieces every custom control of the client shares: attribute values as the skins write
// them, the rule that a control with its mouse switched off hands mouse events to its parent,
// and the option helpers the windows call on any kit option or check box.
#include "duilib/UICommonControls.h"
#include "duilib/UIManager.h"

#include <QString>

namespace tessaly {

// Hexadecimal ARGB with an optional leading "#" ("FF0000" is 0x00FF0000, not opaque red).
DWORD parseHexColor(const QString &value);
// "l,t,r,b" as four decimals; missing parts stay 0.
RECT parsePadding(const QString &value);
// Leading blanks and one "#" skipped, then hexadecimal (the act colour's form).
DWORD parseActColor(const QString &value);

// True when the event is a mouse event and the control's mouse flag is off: the event went to the
// parent (when it has one) and the caller must not handle it. Without a parent the caller passes
// it to its base class itself.
bool handMouseEventToParent(DuiLib::CControlUI *control, DuiLib::TEventUI &event, bool *noParent);

// The events of a button-like control: mouse events go to the parent while its mouse is off;
// hover (with a queued "mouseenter" when `tellEnter`); a press inside captures it, it shows
// pressed while the mouse is over it, and a release over it activates it (Activate may free the
// control: nothing of it is touched after); focus and the hand cursor. False for what the caller
// passes on to its base class.
bool handleButtonEvent(DuiLib::CControlUI *control, UINT &state, DuiLib::TEventUI &event, bool tellEnter);

// A self-drawn option's selection told: "selectchanged" for each change when it stands alone; in
// a group, selecting it first deselects the group's other members of its kind (interface name
// `kind`) through their Select(false), and a deselection is not told.
template <class Option>
void tellOptionSelection(Option *option, const DuiLib::CDuiString &group, bool selected, const wchar_t *kind)
{
    DuiLib::CPaintManagerUI *manager = option->GetManager();
    if (!manager || (!group.IsEmpty() && !selected))
        return;
    if (!group.IsEmpty()) {
        if (const auto *members = manager->GetOptionGroup(group)) {
            const std::vector<DuiLib::CControlUI *> copy = *members; // Select(false) may change the group
            for (DuiLib::CControlUI *c : copy) {
                auto *other = static_cast<Option *>(c->GetInterface(kind));
                if (other && other != option)
                    other->Select(false);
            }
        }
    }
    manager->SendNotify(option, L"selectchanged");
}

// The UI text of a language id, or the built-in text when the language file has none.
QString uiText(int id, const wchar_t *fallback);
// The program's own cursors, by resource number: 129 the eraser, 130 drawing.
HCURSOR programCursor(int id);

// Fills rc with color (nothing for 0).
void fillColor(HDC hDC, const RECT &rc, DWORD color);
// Fills the control's rectangle with color as the control shows it, after its colour adjustment
// ("colorhsl"); nothing for 0.
void fillAdjustedColor(HDC hDC, const DuiLib::CControlUI *control, DWORD color);

// The kit's selection rule with a choice of notification: nothing when unchanged; else the flag
// is set, a newly selected group member deselects the others through their Selected(false), and
// "selectchanged" goes out queued (async) or at once, except for a deselected group member.
void setOptionSelected(DuiLib::COptionUI *option, bool selected, bool async);
// The flag alone: no group, no notification.
void setCheckBoxState(DuiLib::COptionUI *option, bool selected);
// As setOptionSelected, but the option itself never sends "selectchanged".
void selectOptionInGroupQuietly(DuiLib::COptionUI *option, bool selected);
void setControlTextIfChanged(DuiLib::CControlUI *control, const QString &text);
// Repaints only the part of the control its containers show (nothing when scrolled out).
void invalidateVisiblePart(DuiLib::CControlUI *control);

} // namespace tessaly
