// The teacher window's menus: the room's speak and chat permissions, the settings pages, the
// stage's maximum and the automatic answers.
#include "CTeacherPublicModeMainWnd.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQMenuComboUI.h"

#include "duilib/UICommonControls.h"

namespace tessaly {

namespace {
// Ties a menu item's control name to the page number that onItemSelect posts as the LPARAM of
// message 2027.
struct SettingsPage
{
    const wchar_t *item;
    LPARAM page;
};
constexpr SettingsPage kSettingsPages[] = {
    {L"RecordSetting", 4}, {L"TipsSetting", 5}, {L"CaptureSetting", 6}, {L"SigninSetting", 7},
    {L"AboutSetting", 8},  {L"DeviceTesting", 9}, {L"BeautySetting", 10},
};
} // namespace

// Tries the combo's own name first, then the item's name against the settings table, and hands
// what is left to applyPermissionItem. True means the selection was handled; a sender that is no
// menu combo, or an index without an item, gives false.
bool CTeacherPublicModeMainWnd::onItemSelect(DuiLib::TNotifyUI &msg)
{
    auto *combo = dynamic_cast<CTQMenuComboUI *>(msg.pSender);
    if (!combo)
        return false;
    DuiLib::CControlUI *item = combo->GetItemAt(int(msg.wParam));
    if (!item)
        return false;
    const CString comboName = combo->GetName();
    if (comboName == L"StreamLineCombo")
        return true;
    if (comboName == L"MaxSpeakerNumCombo") {
        // Text that is not a plain number converts to 0, and that 0 is what the stage gets as its
        // maximum.
        const int n = CString(item->GetText()).toQString().toInt();
        m_speakers.setMaximum(n);
        // The language text is outside the program: its "%d" is replaced, never used as a format.
        CString text = languageText(901, L"%d");
        CString number;
        number.Format(L"%d", n);
        text.Replace(L"%d", number.GetString());
        combo->SetText(text);
        return true;
    }
    if (comboName == L"AutoAnswerCombo") {
        combo->SetText(item->GetText());
        const int selection = combo->GetCurSel();
        // Only 1 and 2 are kept. Any other index becomes 0, also -1, which the narrowing cast
        // alone would turn into 255.
        m_autoAnswer = std::uint8_t(selection == 1 || selection == 2 ? selection : 0);
        return true;
    }
    const CString name = item->GetName();
    for (const SettingsPage &page : kSettingsPages) {
        if (name == page.item) {
            ::PostMessageW(m_hWnd, 2027, 1, page.page);
            return true;
        }
    }
    return applyPermissionItem(name);
}

// Bit 0x1 of the room's flags stands for speaking and 0x2 for chatting. Every role changes its
// local flags, but only a teacher role or role 5 sends them to the room.
bool CTeacherPublicModeMainWnd::applyPermissionItem(const CString &name)
{
    CGlobalContext *context = CGlobalContext::instance();
    const int role = context->userRole();
    const bool manager = MainWndMembers::isTeacherRole(role) || role == 5;
    const std::uint32_t flags = context->actFlags();
    // Works on the flags read at entry, so a second call in the same run would drop the first
    // one's change. An unchanged bit sends nothing; flags 0x3 with bit 0x1 turned off become 0x2.
    auto setFlag = [&](std::uint32_t bit, bool on) {
        if (bool(flags & bit) == on)
            return;
        context->setActFlags(on ? flags | bit : flags & ~bit);
        if (manager)
            m_protocol->sendType811(context->roomInfo());
    };
    auto *apply = dynamic_cast<DuiLib::COptionUI *>(control(L"ApplySpeakCheck"));
    if (name == L"AllowSpeak") {
        // Bypasses setFlag, so a manager's choice is sent even when speaking was allowed already.
        context->setActFlags(flags | 0x1);
        if (manager)
            m_protocol->sendType811(context->roomInfo());
        if (apply) {
            apply->SetEnabled(true);
            apply->Selected(false);
            apply->SetToolTip(L"");
        }
        return true;
    }
    if (name == L"NoSpeak") {
        setFlag(0x1, false);
        if (role == 130 || role == 131 || role == 2 || role == 132 || role == 133) {
            // The role is changed in a copy that goes out as a request; the context's own record
            // is not touched here.
            UserInfo self = context->userInfo();
            self.role = 1;
            m_protocol->changeRole(&self);
        }
        if (apply) {
            apply->Selected(false);
            apply->SetEnabled(false);
            apply->SetToolTip(L"老师已禁止发言");
        }
        return true;
    }
    if (name == L"AllowChat" || name == L"NoChat") {
        const bool allow = name == L"AllowChat";
        setFlag(0x2, allow);
        // With this user flag the room's bit is still changed and sent, but the input box and the
        // system message are left alone.
        if (context->userFlags() & 0x80)
            return true;
        if (DuiLib::CControlUI *input = control(L"InputEdit"))
            if (allow || (isStudentRole(role) && role != 250))
                input->SetEnabled(allow);
        appendSystemMessage(languageText(allow ? 200 : 201, L""));
        return true;
    }
    return false;
}

} // namespace tessaly
