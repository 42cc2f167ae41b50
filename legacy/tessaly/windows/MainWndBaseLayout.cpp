// The layout pieces every main window uses: the settings menu "OptionCombo", the side panel's
// pages and tab options, and the chat input's font boxes.
#include "MainWndBase.h"

#include "app/CGlobalContext.h"
#include "controls/CTQHintOptionUI.h"
#include "controls/CTQMenuComboUI.h"
#include "controls/CTQRoomListUI.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"

#include <algorithm>
#include <cwchar>

namespace tessaly {

namespace {

// The settings menu items; managers get the left column, everybody else the right one.
struct OptionItem
{
    // Attribute text in the name="value" form that ApplyAttributeList reads, so a new entry has to
    // follow the same quoting.
    const wchar_t *manager;
    const wchar_t *other; // null: managers only
};
// The table order is the menu order. Seven entries carry manager text and five carry text for the
// others, and fillOptionCombo sizes its drop box by these counts, so a new entry changes those
// numbers too.
constexpr OptionItem kOptionItems[] = {
    {L"name=\"DeviceTesting\" text=\"设备检测\" height=\"25\" bkcolor=\"#FF323C46\"",
     L"name=\"DeviceTesting\" text=\"设备检测\" height=\"25\" font=\"1\" bkcolor=\"#FF323C46\""},
    {L"name=\"TipsSetting\" text=\"提示消息\" height=\"25\" bkcolor=\"#FF323C46\"",
     L"name=\"TipsSetting\" text=\"消息提示\" height=\"25\" font=\"1\" bkcolor=\"#FF323C46\""},
    {L"name=\"CaptureSetting\" text=\"截图设置\" height=\"25\" bkcolor=\"#FF323C46\"",
     L"name=\"CaptureSetting\" text=\"截图设置\" height=\"25\" font=\"1\" bkcolor=\"#FF323C46\""},
    {L"name=\"SigninSetting\" text=\"签到设置\" height=\"25\" bkcolor=\"#FF323C46\"", nullptr},
    {L"name=\"RecordSetting\" text=\"录制设置\" height=\"25\" bkcolor=\"#FF323C46\"", nullptr},
    {L"name=\"BeautySetting\" text=\"美颜设置\" height=\"25\" bkcolor=\"#FF323C46\"",
     L"name=\"BeautySetting\" text=\"美颜设置\" height=\"25\" font=\"1\" bkcolor=\"#FF323C46\""},
    {L"name=\"AboutSetting\" text=\"版本信息\" height=\"25\" bkcolor=\"#FF323C46\"",
     L"name=\"AboutSetting\" text=\"版本信息\" height=\"25\" font=\"1\" bkcolor=\"#FF323C46\""},
};

// Null for a null control as well as for one that is no option, so callers test the result only.
DuiLib::COptionUI *asOption(DuiLib::CControlUI *c)
{
    return dynamic_cast<DuiLib::COptionUI *>(c);
}

} // namespace

// A skin without the named control is fine: the call then does nothing.
void MainWndBase::showControl(const wchar_t *name, bool show)
{
    if (DuiLib::CControlUI *c = control(name))
        c->SetVisible(show);
}

// Rebuilds the whole menu from kOptionItems. The beautyItem argument matters only for the
// non-manager menu; managers get that entry either way.
void MainWndBase::fillOptionCombo(bool managerItems, bool beautyItem)
{
    DuiLib::CControlUI *found = control(L"OptionCombo");
    // GetInterface hands back an untyped pointer for the class name asked for, so the cast must
    // name the class that belongs to that string.
    auto *combo = found ? static_cast<CTQMenuComboUI *>(found->GetInterface(L"TQMenuCombo")) : nullptr;
    if (!combo)
        return;
    // Emptied first, so a second call replaces the entries instead of doubling them.
    combo->RemoveAll();
    for (const OptionItem &item : kOptionItems) {
        const wchar_t *attributes = managerItems ? item.manager : item.other;
        // The quotes are part of the text searched for, so the whole attribute value has to match
        // and a longer name containing it would not.
        if (!attributes || (!managerItems && !beautyItem && std::wcsstr(attributes, L"\"BeautySetting\"")))
            continue;
        auto *element = new CTQTextMenuElementUI;
        element->ApplyAttributeList(attributes);
        combo->Add(element);
    }
    // The height follows from 25 per entry: seven manager entries make 175, the five others 125.
    combo->SetAttribute(L"dropboxsize", managerItems ? L"70,175" : L"70,125");
}

// Marks a tab with the number of speakers. The dot needs a CTQHintOptionUI, while the tooltip
// works on any control; with 3 speaking it is text 48 followed by "(3)".
void MainWndBase::setSpeakHint(DuiLib::CControlUI *tab, int speaking)
{
    if (!tab)
        return;
    if (auto *hinted = dynamic_cast<CTQHintOptionUI *>(tab))
        hinted->SetShowDot(speaking > 0);
    // Left empty when nobody speaks, which wipes the tooltip of an earlier count.
    CString tip;
    if (speaking > 0)
        tip.Format(L"%s(%d)", languageText(48, L"").GetString(), speaking);
    tab->SetToolTip(tip);
}

// Mode 0 is the member list, 1 the discussion, 2 the search list. All six controls are looked up
// before the first change, so a skin lacking one is left untouched rather than half switched.
void MainWndBase::showMemberPage(int mode)
{
    DuiLib::CControlUI *discuss = control(L"DisucssOp");
    DuiLib::CControlUI *discussVer = control(L"DisucssOpVer");
    DuiLib::CControlUI *members = control(L"AttendancePage");
    DuiLib::CControlUI *chat = control(L"DisucssPage");
    DuiLib::CControlUI *searchTab = control(L"SearchOp");
    DuiLib::CControlUI *attendance = control(L"AttendanceOp");
    if (!discuss || !discussVer || !members || !chat || !searchTab || !attendance)
        return;
    // Selects without raising the option's notification, since the page change is already being
    // done here.
    auto select = [](DuiLib::CControlUI *c) {
        if (auto *option = asOption(c))
            option->Selected(true, false);
    };
    // The two lists share the member page, so exactly one of them is shown.
    auto showList = [&](bool roomList) {
        showControl(L"RoomList", roomList);
        showControl(L"SearchList", !roomList);
    };
    // Tabbed: the member page and the discussion take turns, and DiscussionInView has to follow
    // which one is shown.
    if (m_flags & TabbedPanel) {
        discuss->SetVisible(true);
        discussVer->SetVisible(false);
        if (mode == 0) {
            members->SetVisible(true);
            chat->SetVisible(false);
            searchTab->SetVisible(false);
            attendance->SetVisible(true);
            select(attendance);
            m_flags &= ~DiscussionInView;
            // The list itself is in view now, so the tab no longer needs its dot and count.
            setSpeakHint(attendance, 0);
            showList(true);
            allowGiftNotices(false);
        } else if (mode == 1) {
            members->SetVisible(false);
            chat->SetVisible(true);
            select(discuss);
            m_flags |= DiscussionInView;
            // The unread lines are in view now, unless the reader scrolled away from the end.
            if (!(m_flags & OutputHeld))
                clearUnread();
            // The member tab in view beside it names those who speak or ask to.
            DuiLib::CControlUI *tab = attendance->IsVisible() ? attendance : searchTab->IsVisible() ? searchTab : nullptr;
            if (!tab)
                return;
            if (classRunsForOwnRole()) {
                auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
                // A missing room list counts as nobody speaking and clears the hint.
                setSpeakHint(tab, list ? list->speakerCount() : 0);
            }
            allowGiftNotices(true);
        } else if (mode == 2) {
            members->SetVisible(true);
            chat->SetVisible(false);
            attendance->SetVisible(false);
            searchTab->SetVisible(true);
            select(searchTab);
            setSpeakHint(searchTab, 0);
            m_flags &= ~DiscussionInView;
            showList(false);
        }
        return;
    }
    // Side by side: both pages stay in view whatever the mode, so the discussion counts as read
    // and neither member tab needs a hint.
    discuss->SetVisible(false);
    discussVer->SetVisible(true);
    members->SetVisible(true);
    chat->SetVisible(true);
    m_flags |= DiscussionInView;
    if (!(m_flags & OutputHeld))
        clearUnread();
    setSpeakHint(attendance, 0);
    setSpeakHint(searchTab, 0);
    select(attendance->IsVisible() ? attendance : searchTab);
    // Mode 1 matches neither branch and so keeps the member tab that was visible before.
    if (mode == 0) {
        searchTab->SetVisible(false);
        attendance->SetVisible(true);
        select(attendance);
        showList(true);
    } else if (mode == 2) {
        attendance->SetVisible(false);
        searchTab->SetVisible(true);
        select(searchTab);
        showList(false);
    }
}

// Sets the font for the selected text and for what is typed next, then returns the focus to the
// input, which the click on a font box took away.
void MainWndBase::applyInputFont()
{
    auto *input = dynamic_cast<DuiLib::CRichEditUI *>(control(L"InputEdit"));
    if (!input)
        return;
    const DuiLib::CHARFORMAT2W format = fontFormat(m_chatFont);
    input->SetSelectionCharFormat(format);
    input->SetDefaultCharFormat(format);
    input->Invalidate();
    input->SetFocus();
}

// True means the name belongs to the side panel, even if nothing had to change; side by side, a
// click switches no page because both are already shown.
bool MainWndBase::onSidePanelOption(const CString &name)
{
    if (name == L"DisucssOp") {
        if (m_flags & TabbedPanel) {
            showMemberPage(1);
            reportPageView(1);
        }
        return true;
    }
    if (name == L"AttendanceOp") {
        // The join sets the same bit for a teacher or an assistant, so only a student asks, once a join.
        if (!(m_flags & ManagerRole)) {
            m_protocol->sendType833();
            m_flags |= ManagerRole;
        }
        if (m_flags & TabbedPanel) {
            showMemberPage(0);
            reportPageView(2);
        }
        return true;
    }
    if (name == L"SearchOp") {
        if (m_flags & TabbedPanel)
            showMemberPage(2);
        return true;
    }
    return false;
}

// Returns true for the font boxes handled here and false for any other name. Style boxes change
// m_chatFont first, because applyInputFont builds its format from it.
bool MainWndBase::onChatFontCheck(const CString &name, bool checked)
{
    if (name == L"FontCheck") {
        showControl(L"FontOptionLayout", checked);
        return true;
    }
    if (name == L"BoldCheck" || name == L"UnderlineCheck" || name == L"ItalicCheck") {
        // The outer test admits three names only, so the last alternative can only be the italic
        // box.
        std::uint8_t &field = name == L"BoldCheck" ? m_chatFont.bold
                              : name == L"UnderlineCheck" ? m_chatFont.underline : m_chatFont.italic;
        field = checked ? 1 : 0;
        applyInputFont();
        return true;
    }
    return false;
}

// The flag has to change before showMemberPage runs, as that method picks its branch by it.
void MainWndBase::onChangeLayout(bool sideBySide)
{
    if (sideBySide)
        m_flags &= ~TabbedPanel;
    else
        m_flags |= TabbedPanel;
    showMemberPage(1);
}

// The caller must pass a control that exists; it is used without a test.
void MainWndBase::showOnlineCount(DuiLib::CControlUI *discuss)
{
    // The online count is the present members less the own user, read afresh: adding the count
    // stored at the last change to the members would grow with every change.
    const int present = int(m_members.present().size());
    CString text;
    // With 12 present it shows 11; an empty list shows 0 instead of wrapping round to a huge
    // unsigned number.
    text.Format(L"文字讨论(在线人数%u)", unsigned(present > 0 ? present - 1 : 0));
    if (discuss->GetText() != text)
        discuss->SetText(text);
}

} // namespace tessaly
