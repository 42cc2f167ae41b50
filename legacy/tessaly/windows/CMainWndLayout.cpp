// The classic window's role layout, its settings menu and the "selectchanged" handling of its
// check boxes and side-panel options.
#include "CMainWnd.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQMenuComboUI.h"

#include "duilib/UIContainer.h"
#include "duilib/UIRichEdit.h"

#include <algorithm>
#include <cwchar>

namespace tessaly {

namespace {

// The skinned check box answers only its own interface name, so the class is asked instead.
DuiLib::COptionUI *asOption(DuiLib::CControlUI *c)
{
    return dynamic_cast<DuiLib::COptionUI *>(c);
}

} // namespace

// Exchanges the tab's words for another table text and keeps everything from the first bracket on,
// which holds the count. With a new text of "Students", "Members(12)" becomes "Students(12)". An
// empty language table leaves the tab alone, since it would otherwise lose its words.
void CMainWnd::renameAttendanceTab(int textId)
{
    if (CGlobalContext::instance()->languageTable().isEmpty())
        return;
    DuiLib::CControlUI *tab = control(L"AttendanceOp");
    if (!tab)
        return;
    const CString text = tab->GetText();
    const int open = text.Find(L'(');
    // Without a bracket there is no tail to keep, so the text stays as it is.
    if (open < 0)
        return;
    tab->SetText(CGlobalContext::instance()->languageTable().text(textId) + text.Mid(open));
}

// Teachers and role 5 get the presenter layout on page 0, student roles get page 1, and another
// role passes only through the common steps at the end. Within a branch the order matters:
// controls are shown for the role first, and publish mode then hides some of them again.
void CMainWnd::applyRoleLayout(int role)
{
    CGlobalContext *context = CGlobalContext::instance();
    const bool publishMode = context->roomInfo().publishMode != 0;
    auto *tabs = dynamic_cast<DuiLib::CTabLayoutUI *>(control(L"FunctionTabBar"));
    // A missing tab bar is logged and the rest of the layout still runs.
    auto selectPage = [&](int page) {
        if (tabs)
            tabs->SelectItem(page);
        else
            CLogger::instance().logf(L"Error : can not find  CTabLayoutUI control FunctionTabBar");
    };
    if (isTeacherRole(role) || role == 5) {
        selectPage(0);
        // An assistant begins and ends his own class with his own box.
        showControl(L"ClassStateCheck", role != 5);
        showControl(L"AssistantStateCheck", role == 5);
        showPresenterOptions(true);
        renameAttendanceTab(46);
        showControl(L"LeftBorder", true);
        showControl(L"ChatOptionCombo", true);
        showControl(L"SpeakOptionCombo", role != 5);
        // Takes away the picture that the student branch sets, so a window laid out for a student
        // before does not keep it.
        if (DuiLib::CControlUI *container = control(L"DocTabWndContainer"))
            container->SetBkImage(L"");
        fillOptionCombo(true, true);
        showControl(L"GiftCheck", role == 5);
        // Has to stay below the calls above, because SpeakOptionCombo was just shown for a
        // teacher. Role 5 keeps these controls in publish mode too.
        if (role != 5 && publishMode)
            for (const wchar_t *name : {L"MonitorBtnLayout", L"MaxSpeakerNumCombo", L"AutoAiiowSpeakCheck",
                                        L"AutoAiiowSpeakLabel", L"SpeakOptionCombo"})
                showControl(name, false);
    } else if (isStudentRole(role)) {
        selectPage(1);
        showPresenterOptions(false);
        showControl(L"ApplySpeakCheck", false);
        auto *host = asOption(control(L"HostSpeakCheck"));
        // Role 129 gets the host box, visible and switched off; the other student roles get it
        // hidden and their apply box switched off. The second argument of false suppresses the
        // change notice, so onSelectChanged does not treat the reset as a click.
        if (role == 129) {
            if (host) {
                host->SetVisible(true);
                host->Selected(false, false);
            }
        } else {
            if (auto *apply = asOption(control(L"ApplySpeakCheck")))
                apply->Selected(false, false);
            if (host)
                host->SetVisible(false);
        }
        renameAttendanceTab(role == 129 ? 46 : 47);
        showControl(L"LeftBorder", false);
        showControl(L"ChatOptionCombo", false);
        showControl(L"SpeakOptionCombo", false);
        if (DuiLib::CControlUI *container = control(L"DocTabWndContainer")) {
            container->SetBkColor(0xFFFFFFFF);
            container->SetBkImage(L"file='StudentTip.png'");
        }
        fillOptionCombo(false, !publishMode);
        if (publishMode && role != 129) {
            DuiLib::CControlUI *discuss = control(L"DisucssOp");
            // The online count moves to the discussion tab before the attendance tab disappears.
            // All three controls must exist; if one is missing, none of them is touched and the
            // count stays where it was.
            if (discuss && control(L"AttendanceOp") && control(L"ChangeLayout")) {
                showOnlineCount(discuss);
                showControl(L"AttendanceOp", false);
                showControl(L"ChangeLayout", false);
            }
            for (const wchar_t *name : {L"MonitorBtnLayout", L"ApplySpeakCheck", L"HostSpeakCheck", L"AutoAnswerLabel",
                                        L"AutoAnswerCombo"})
                showControl(name, false);
            // The students' own box: the teachers' bar holds one of the same name first.
            if (DuiLib::COptionUI *mic = MainWndDevices::ownBarCheck(m_PaintManager, role, L"MicCheck"))
                mic->SetVisible(false);
        }
    }
    if (DuiLib::CControlUI *placeholder = control(L"Extendplaceholder")) {
        // The same four roles are exempt from the hiding of ExtendTimeCheck below. Role 4 gets a
        // filler width of 40 and keeps the box as it is, while role 1, say, gets 70 and loses the
        // box. A change to this set must be made in both places.
        const bool mayExtend = role == 4 || role == 5 || role == 128 || role == 129;
        placeholder->SetFixedWidth(mayExtend ? 40 : 70);
    }
    if (!(role == 4 || role == 5 || role == 128 || role == 129))
        showControl(L"ExtendTimeCheck", false);
    // Another role (4, say) leaves the tab window as it is.
    if (isTeacherRole(role) || role == 5 || isStudentRole(role))
        applyDocWindowRole(role);
    showMemberPage(1);
}

// Picks the handler by the control's class first and its name second, so a name counts only under
// its own class: MicCheck on a CheckBoxUI is not handled. True means the change was dealt with;
// false leaves it to the caller.
bool CMainWnd::onSelectChanged(DuiLib::TNotifyUI &msg)
{
    if (!msg.pSender)
        return false;
    const CString cls = msg.pSender->GetClass();
    const CString name = msg.pSender->GetName();
    auto *box = asOption(msg.pSender);
    if (!box)
        return false;
    const bool checked = box->IsSelected();
    if (cls == L"CheckBoxUI") {
        // The chat font boxes are asked first; a false answer lets the names below have their
        // turn.
        if (onChatFontCheck(name, checked))
            return true;
        if (name == L"HostSpeakCheck") {
            onHostSpeakCheck(checked);
            return true;
        }
        if (name == L"ChangeLayout") {
            onChangeLayout(checked);
            return true;
        }
        if (name == L"AutoAiiowSpeakCheck") {
            m_bAutoAcceptSpeak = checked;
            return true;
        }
        return false;
    }
    if (cls == L"TQCheckBoxUI") {
        if (name == L"StartPollCheck") {
            onStartPollCheck(box);
            return true;
        }
        if (name == L"StartSigninCheck") {
            onStartSigninCheck(box);
            return true;
        }
        // Both microphone boxes share one handler, which reads the new state from the box it is
        // given.
        if (name == L"AssistantSpeakCheck" || name == L"MicCheck") {
            onMicCheck(box);
            return true;
        }
        if (name == L"SpeakerCheck") {
            onSpeakerCheck(box);
            return true;
        }
        if (name == L"ClassStateCheck") {
            onClassStateCheck(checked);
            return true;
        }
        if (name == L"AssistantStateCheck") {
            onAssistantStateCheck(checked);
            return true;
        }
        // Here the handler's own answer is passed on, so this box can still be reported as not
        // handled.
        if (name == L"ExtendTimeCheck")
            return onExtendTimeCheck(checked);
        if (name == L"ApplySpeakCheck") {
            onApplySpeakCheck(checked);
            return true;
        }
        return false;
    }
    if (cls == L"TQHintOptionUI")
        return onSidePanelOption(name);
    return false;
}

} // namespace tessaly
