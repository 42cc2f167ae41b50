// The main windows' timers, class time and the end of the class.
#include "MainWndBase.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQRoomListUI.h"
#include "dialogs/CExtendTimeWnd.h"
#include "dialogs/CTQMessageBox.h"
#include "docs/CDocFileManager.h"


#include "win/MessageLoop.h"
#include "win/WinUser.h"
#include "win32/shell/Shell.h"

#include <ctime>

namespace tessaly {

void MainWndBase::startTimer(UINT_PTR id, UINT ms)
{
    ::KillTimer(m_hWnd, id);
    ::SetTimer(m_hWnd, id, ms, nullptr);
}

void MainWndBase::stopTimer(UINT_PTR id)
{
    ::KillTimer(m_hWnd, id);
}

bool MainWndBase::classRunsForOwnRole() const
{
    CGlobalContext *context = CGlobalContext::instance();
    const int role = context->userRole();
    const std::uint32_t state = context->roomState();
    return (isTeacherRole(role) && state == 2) || (role == 5 && state == 5);
}

bool MainWndBase::onTimer(UINT_PTR id)
{
    CLogger &log = CLogger::instance();
    const long now = long(std::time(nullptr));
    switch (id) {
    case RelinkTimer: relink(); return true;
    case CountdownTimer: countdownTick(); return true;
    case RejoinTimer: rejoin(); return true;
    case SignUpTimer: signUpTick(); return true;
    case LeftUsersTimer: m_leftUsers.removeExpired(60000); return true;
    case ExtendAgainTimer: releaseExtendButton(); return true;
    case RecordClockTimer: recordClockTick(); return true;
    case ChatFlashTimer: flashCaption(); return true;
    case TransferParkTimer:
        stopTimer(id);
        CDocFileManager::instance().clearFinished();
        return true;
    case FollowUpTimer:
        stopTimer(id);
        showStartClassTip();
        return true;
    case MemberQueryTimer:
        if (m_flags & MembersAnswered) {
            stopTimer(id);
        } else {
            m_protocol->queryMembers();
            log.logf(L"--->timer query user:%d", int(now));
        }
        return true;
    case NotationQueryTimer:
        if (m_flags & NotationsAnswered) {
            stopTimer(id);
        } else {
            m_protocol->sendType819();
            log.logf(L"--->timer notation:%d", int(now));
        }
        return true;
    case FileQueryTimer:
        if (m_flags & FilesAnswered) {
            stopTimer(id);
        } else {
            m_protocol->queryFileDownloadData();
            log.logf(L"--->timer files:%d", int(now));
        }
        return true;
    case KeepAliveTimer:
        if (m_protocol->sendActive())
            log.logf(L"Infor : _eType_Active_Msg");
        else
            log.logf(L"Error : _eType_Active_Msg, send failed!");
        return true;
    default:
        return false;
    }
}

void MainWndBase::showCountdown(std::uint32_t seconds, const wchar_t *colour)
{
    DuiLib::CControlUI *label = control(L"TimeCountLabel");
    if (!label)
        return;
    CString text = label->GetText();
    const int blank = text.Find(L' ');
    text = blank < 0 ? CString() : text.Left(blank);
    text.AppendFormat(L" %02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    // The attribute list is parsed with quotes, so the text goes in unquoted by SetText.
    CString attributes;
    attributes.Format(L"bkcolor=\"%s\"", colour);
    label->ApplyAttributeList(attributes);
    label->SetText(text);
}

void MainWndBase::countdownTick()
{
    if (!control(L"TimeCountLabel"))
        return;
    if (m_classTime != 0) {
        const std::uint32_t before = m_classTime--;
        showCountdown(m_classTime, m_classTime > 600 || (m_classTime & 1) ? L"#FF3B4652" : L"#FFE55858");
        if (before == 600 && classRunsForOwnRole() && tellsTenMinutesLeft())
            m_protocol->sendType831(600);
        return;
    }
    stopTimer(CountdownTimer);
    showCountdown(0, L"#FFFF3333");
    CLogger::instance().logf(L"Infor : count end!");
    m_leaving = true;
    onCountdownEnd();
}

void MainWndBase::onClassCountdown(WPARAM, LPARAM lParam)
{
    const auto *value = reinterpret_cast<const std::uint32_t *>(lParam);
    if (!value)
        return;
    stopTimer(CountdownTimer);
    m_classTime = *value;
    CLogger::instance().logf(L"Infor : Msg Count Down Class Time(%lu)", m_classTime);
    startTimer(CountdownTimer, 1000);
}

void MainWndBase::onPinnedCountdown(WPARAM wParam, LPARAM lParam)
{
    onClassCountdown(wParam, lParam);
    if (lParam && isPinnedRole(CGlobalContext::instance()->userRole()))
        ::PostMessageW(m_hWnd, WM_USER_CLASS_NOTICE, 3, 0);
}

void MainWndBase::onClassNotice(WPARAM wParam, LPARAM)
{
    CGlobalContext *context = CGlobalContext::instance();
    if (context->languageTable().isEmpty())
        return;
    if (wParam == 2) {
        const CString folder = context->options().recordpath;
        CString text = languageText(353, L"");
        text.Replace(L"##", folder + L"\\\n");
        const UINT answer = showTQMessageBox(m_hWnd, text.toQString(), languageText(112, L"").toQString(), 4);
        CLogger::instance().logf(L"Infor : recording folder notice answered %u", answer);
        if (answer == 6 && !folder.IsEmpty())
            win32::ShellExecuteW(0, L"open", folder.GetString(), nullptr, nullptr, 1 /* SW_SHOWNORMAL */);
        return;
    }
    if (wParam == 3) {
        const std::uint32_t minutes = m_classTime / 60 + (m_classTime % 60 > 30 ? 1 : 0);
        CString count;
        count.Format(L"%lu", static_cast<unsigned long>(minutes));
        CString text = languageText(354, L"");
        text.Replace(L"##", count);
        AppendSystemMessage(text, true);
        CLogger::instance().logf(L"Infor : class time notice: %s", text.GetString());
    }
}

void MainWndBase::onExtendTime(WPARAM wParam, LPARAM lParam)
{
    // The class time is the room's: only the server, a teacher or the assistant may change it.
    if (!acceptCommand(m_members, std::uint32_t(wParam), WM_USER_EXTEND_TIME))
        return;
    const auto t = std::uint32_t(lParam);
    if (t == 0 || t > 86400)
        return;
    if (holdsExtendButton())
        holdExtendButton();
    CLogger &log = CLogger::instance();
    if (t <= m_classTime) {
        log.logf(L"Error : After extend class time, new left time is %lu sec, old left time is %lu sec. this is impossible",
                 t, m_classTime);
        return;
    }
    const auto added = std::uint32_t(double(t - m_classTime) / 60.0 + 0.99);
    log.logf(L"Infor : Extend Time--new left time =%lu sec, old left time =%lu sec, addtime = %lu mins", t, m_classTime,
             added);
    stopTimer(CountdownTimer);
    m_classTime = t;
    startTimer(CountdownTimer, 1000);
    if (added == 0 || !isPinnedRole(CGlobalContext::instance()->userRole()))
        return;
    CGlobalContext *context = CGlobalContext::instance();
    CString url;
    url.Format(L"http://%s:%d/ajax/live/resetEndTime?addTime=%lu&classTimeId=%lu", context->liveHost().GetString(),
               int(context->liveHostPort()), static_cast<unsigned long>(added),
               static_cast<unsigned long>(context->roomId()));
    queueWebRequest(url);
}

void MainWndBase::holdExtendButton()
{
    if (showsGrantedExtension() && extendTimeWindow())
        m_extendTimeWnd->showDonePage();
    else
        closeExtendTimeWindow();
    DuiLib::CControlUI *check = control(L"ExtendTimeCheck");
    if (!check)
        return;
    stopTimer(ExtendAgainTimer);
    check->SetAttribute(L"foreimage", L"file='Icons_new.png' source='60,420,88,448' dest='1,1,29,29'");
    check->SetToolTip(languageText(71, L""));
    check->SetEnabled(false);
    startTimer(ExtendAgainTimer, 300000);
}

void MainWndBase::releaseExtendButton()
{
    stopTimer(ExtendAgainTimer);
    DuiLib::CControlUI *check = control(L"ExtendTimeCheck");
    if (!check)
        return;
    check->SetAttribute(L"foreimage", L"file='Icons_new.png' source='30,60,58,88' dest='1,1,29,29'");
    check->SetToolTip(languageText(70, L""));
    check->SetEnabled(true);
}

void MainWndBase::classOver(bool showTip, bool tellClass)
{
    if (m_flags & ClassOverFlag)
        return;
    m_flags |= ClassOverFlag;
    showDocInMain(false);
    onClassEnding(tellClass);
    closeVideoWindowsAtClassEnd();
    closeStartClassTip();
    CLogger::instance().logf(L"Infor : Iinvalid Room Class Time(%lu)", m_classTime);
    if (auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList")))
        list->RemoveAll();
    m_protocol->stop();
    // These ticks only send on the client just stopped, or start it again: left running they would
    // log a failed send every period over the class-end cover, or rejoin a finished class. The
    // sign-up tick would hold the window in its request every period and refill the emptied list.
    // The count-down runs only while the class does: a class ended early (kick-off, a login
    // elsewhere) would otherwise count on over the cover and, at zero, end the class again on the
    // stopped client. A start-class tip still due would open over the cover, after the one closed
    // above.
    for (UINT_PTR id : {RelinkTimer, RejoinTimer, MemberQueryTimer, NotationQueryTimer, FileQueryTimer, KeepAliveTimer,
                        SignUpTimer, CountdownTimer, FollowUpTimer})
        stopTimer(id);
    onClassOver();
    if (DuiLib::CControlUI *cover = control(L"CoverClassEnd"); cover && control(L"DocTabWndContainer")) {
        placeClassEndCover();
        cover->SetVisible(true);
    }
    if (DuiLib::CControlUI *tip = control(L"classoverTip"))
        tip->SetVisible(showTip);
}

} // namespace tessaly
