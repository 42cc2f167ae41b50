// The main windows' drop-down menus: room permissions (chat, speaking), speaker options and the
// settings pages.
#include "MainWndBase.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQMenuComboUI.h"

#include "duilib/UICommonControls.h"

#include "win/MessageLoop.h"

#include <cwchar>

namespace tessaly {

namespace {

// Turns a pick in one of the windows' drop-down menus into its effect. The combo's own name is
// looked at first (stream line, speaker maximum, auto answer), then the picked element's name: a
// settings page, or a speaking or chat permission. A permission is a bit of the act flags in the
// global context; it is stored there first, then sent to the room, and the controls follow. Some
// branches are taken only where takesStageMenus() holds, and true means the pick was dealt with.
constexpr std::uint32_t kSpeakAllowed = 0x0001;
constexpr std::uint32_t kChatAllowed = 0x0002;

struct SettingsPage
{
    const wchar_t *element;
    int page;
    bool stageWindowsOnly; // taken only where takesStageMenus()
};
// The page number travels as the LPARAM of message 2027: picking "CaptureSetting" posts 6.
constexpr SettingsPage kSettingsPages[] = {
    {L"DeviceTesting", 9, false}, {L"TipsSetting", 5, false},   {L"CaptureSetting", 6, false},
    {L"AboutSetting", 8, false},  {L"RecordSetting", 4, true},  {L"SigninSetting", 7, true},
    {L"BeautySetting", 10, true},
};

// For other roles sendRoomState returns at once, so their permission picks change their own
// context's flags and nothing is sent.
bool managesRoom(int role) { return role == 3 || role == 128 || role == 5; }

} // namespace

void MainWndBase::sendRoomState()
{
    CGlobalContext *context = CGlobalContext::instance();
    if (!managesRoom(context->userRole()))
        return;
    const RoomInfo room = context->roomInfo();
    // A failed send is only logged: the act flags the caller has already stored stay changed.
    if (!m_protocol->sendType811(room))
        CLogger::instance().logf(L"Error : send room state failed, rid=%u", room.roomId);
}

void MainWndBase::enableChatInput(bool on)
{
    // Only while the room allows chat; the flower is a chat line too.
    if (on && !(CGlobalContext::instance()->actFlags() & kChatAllowed))
        on = false;
    // The input is hidden only when there is a label to show in its place; without one it stays
    // visible but disabled.
    if (DuiLib::CControlUI *input = control(L"InputEdit")) {
        input->SetEnabled(on);
        if (DuiLib::CControlUI *label = control(L"NoChatLabel")) {
            input->SetVisible(on);
            label->SetVisible(!on);
        }
    }
    for (const wchar_t *name : {L"SendTextBtn", L"FlowerBtn"})
        if (DuiLib::CControlUI *c = control(name))
            c->SetEnabled(on);
}

bool MainWndBase::onComboItemSelected(DuiLib::TNotifyUI &msg)
{
    CGlobalContext *context = CGlobalContext::instance();
    if (!msg.pSender || context->languageTable().isEmpty())
        return false;
    const CString cls = msg.pSender->GetClass();
    // This check is what makes the static_cast below valid.
    if (cls != L"TQMenuComboUI")
        return false; // the chat font combos are the chat's
    auto *combo = static_cast<CTQMenuComboUI *>(msg.pSender);
    DuiLib::CControlUI *element = combo->GetItemAt(int(msg.wParam));
    if (!element)
        return false;
    const CString comboName = combo->GetName();
    const bool stage = takesStageMenus();
    // Taken without any action, so the element's name is not looked up below.
    if (comboName == L"StreamLineCombo")
        return true;
    if (stage && comboName == L"MaxSpeakerNumCombo") {
        // Reads the leading digits of the item's text: "6 x" gives 6, a text that starts with no
        // number gives 0.
        const int maximum = int(std::wcstol(CString(element->GetText()).GetString(), nullptr, 10));
        setMaxSpeakers(maximum);
        // The language file's text takes the number in place of its "%d"; it is not a format.
        CString text = context->languageTable().text(901);
        CString number;
        number.Format(L"%d", maximum);
        text.Replace(L"%d", number);
        combo->SetText(text);
        return true;
    }
    if (stage && comboName == L"AutoAnswerCombo") {
        combo->SetText(element->GetText());
        const int index = combo->GetCurSel();
        // Only rows 1 and 2 keep their index; row 0 and no selection (-1) both give 0.
        setAutoAnswer(index == 1 ? 1 : index == 2 ? 2 : 0);
        if (!answerMenuGoesOnByName())
            return true;
    }

    const CString name = element->GetName();
    for (const SettingsPage &page : kSettingsPages)
        if (name == page.element && (stage || !page.stageWindowsOnly)) {
            ::PostMessageW(m_hWnd, 2027, 1, LPARAM(page.page));
            return true;
        }
    const int role = context->userRole();
    // The flags as they were before this pick; the branches below build the new value from this
    // copy.
    const std::uint32_t flags = context->actFlags();
    auto *applySpeak = dynamic_cast<DuiLib::COptionUI *>(control(L"ApplySpeakCheck"));
    if (stage && name == L"AllowSpeak") {
        context->setActFlags(flags | kSpeakAllowed);
        sendRoomState();
        if (applySpeak) {
            applySpeak->SetEnabled(true);
            applySpeak->Selected(false, false);
            applySpeak->SetToolTip(L"");
        }
        return true;
    }
    if (stage && name == L"NoSpeak") {
        // Nothing is sent when speaking is already off, but the role and the check box below are
        // still reset. With flags 3, 2 is stored and chat stays allowed.
        if (flags & kSpeakAllowed) {
            context->setActFlags(flags & ~kSpeakAllowed);
            sendRoomState();
        }
        // A user in one of these roles asks for role 1 on a copy of his own record.
        if (role == 130 || role == 131 || role == 2 || role == 132 || role == 133) {
            UserInfo self = context->userInfo();
            self.role = 1;
            m_protocol->changeRole(&self);
        }
        if (applySpeak) {
            applySpeak->Selected(false, false);
            applySpeak->SetEnabled(false);
            applySpeak->SetToolTip(L"老师已禁止发言");
        }
        return true;
    }
    // For such a user the room's flag still changes and is sent, but his input and the chat lines
    // stay as they are.
    const bool chatBanned = context->userFlags() & 0x80;
    if (name == L"AllowChat") {
        if (!(flags & kChatAllowed)) {
            context->setActFlags(flags | kChatAllowed);
            if (sendsChatPermission())
                sendRoomState();
        }
        if (chatBanned)
            return true;
        // Must follow setActFlags: enableChatInput reads the flags again and would turn true into
        // false while the chat bit is off.
        enableChatInput(true);
        appendSystemLine(context->languageTable().text(200), true);
        return true;
    }
    if (name == L"NoChat") {
        if (flags & kChatAllowed) {
            context->setActFlags(flags & ~kChatAllowed);
            if (sendsChatPermission())
                sendRoomState();
        }
        if (chatBanned)
            return true;
        // Users who are not students, and role 250, keep their input while the room's chat is off.
        if (isStudentRole(role) && role != 250)
            enableChatInput(false);
        appendSystemLine(context->languageTable().text(201), true);
        return true;
    }
    return false;
}

} // namespace tessaly
