// The main windows' room entry: start, link and join results, reconnection, kick-off and a second
// login under the same account.
#include "MainWndBase.h"
#include "JoinReply.h"
#include "LiveServer.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "common/Utilities.h"
#include "controls/CTabWnd.h"
#include "store/CSqliteMgr.h"

#include "win32/msg/WindowState.h"

#include <cstring>

namespace tessaly {

bool MainWndBase::StartClient()
{
    CLogger &log = CLogger::instance();
    log.logf(L"Infor : %s::StartClient", windowName());
    // The main window stays hidden behind the login window until the media room is entered.
    openLoginWindow();

    CGlobalContext *context = CGlobalContext::instance();
    int parsed = 0;
    if (parsesCommandLine()) {
        parsed = context->parseCommandLine();
        if (parsed == 2)
            parsed = context->parseAdminCommandLine();
    }
    if (parsed != 0) {
        const int textId = parsed == 1 ? 1 : parsed == 2 ? 2 : 3;
        showLoginInformation(languageText(textId, L""), parsed == 1);
        log.logf(L"Error : start-up command line refused (%d)", parsed);
        return false;
    }
    startProtocol(true);
    registerMediaEvents();
    return true;
}

void MainWndBase::chooseServer(CString &host, std::uint16_t &port) const
{
    // The gateway of the settings, else the live server the web service names, else the stored one.
    CGlobalContext *context = CGlobalContext::instance();
    // A member the reply lacks keeps the stored value.
    host = context->serverAddressText();
    port = context->gatewayPort();
    if (context->gateServer().isSet())
        return;
    if (queryLiveServer(host, port) != 0) {
        host = context->serverAddressText();
        port = context->gatewayPort();
    }
}

void MainWndBase::startProtocol(bool openStore)
{
    CString host;
    std::uint16_t port = 0;
    chooseServer(host, port);
    CGlobalContext *context = CGlobalContext::instance();
    if (openStore)
        CSqliteMgr::instance()->open(context->userId());
    m_sigStamp = 0;
    if (!CSqliteMgr::instance()->GetSigInfo(m_userSig, context->userId(), m_sigStamp) || m_userSig.IsEmpty())
        m_sigStamp = 0;
    m_protocol->init(getAppVersion(), host.str(), port, std::uint32_t(m_sigStamp), std::uint32_t(m_sigStamp >> 32), 1);
}

void MainWndBase::relink()
{
    // A link that is up has sent its join (a rejoin's, or an earlier relink's): restarting the
    // protocol client would drop it with the reply on its way. A lost link closes it first.
    if (m_protocol->isLinked())
        return;
    startProtocol(false);
}

void MainWndBase::rejoin()
{
    stopTimer(RejoinTimer);
    // A relink that linked has sent its own join: rejoining would drop that link and its reply.
    if (m_protocol->isLinked())
        return;
    // The protocol client lives as long as the window, so there is no rejoin without one to log.
    if (!m_protocol->rejoinRoom())
        startTimer(RejoinTimer, 100);
}

void MainWndBase::storeRoomState(std::uint8_t state, std::uint16_t actFlags)
{
    CGlobalContext *context = CGlobalContext::instance();
    if (state <= 5)
        context->setRoomState(state);
    context->setActFlags(actFlags);
}

void MainWndBase::onLinkResult(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 0)
        return;
    if (m_flags & JoinedFlag) {
        if (!(m_flags & ClassOverFlag))
            startTimer(RelinkTimer, 5000);
        return;
    }
    const int code = int(lParam);
    CString text;
    if (code == -1)
        text = languageText(13, L"");
    // Without language text 13 the code is shown, so that a failed link never leaves the login silent.
    if (text.IsEmpty())
        text.Format(L"Server Error Code = %d", code);
    if (!showLoginInformation(text, false))
        CLogger::instance().logf(L"Error : Not Login, but no login window");
}

void MainWndBase::onJoinRoomResult(WPARAM wParam, LPARAM lParam)
{
    CLogger &log = CLogger::instance();
    CGlobalContext *context = CGlobalContext::instance();
    if (wParam != 0 && wParam != 1) {
        log.logf(L"Error : On Join Room Result, wParam = %d", int(wParam));
        return;
    }
    // A result already on its way when the class ended: the end stands, or the join would restart
    // the count-down and the queries on the stopped client, or a refusal close over the cover.
    if (m_flags & ClassOverFlag) {
        log.logf(L"Infor : join result after the class is over, ignored");
        return;
    }
    if (wParam != 1) {
        const int code = int(std::int16_t(lParam));
        if (m_flags & JoinedFlag) {
            const CString text = codedText(163, L"%s %d", L"Error : re-Join Room Failed. Code = %d", code);
            showMessageBox(text, languageText(110, L"Error"), languageText(164, L"Program will be closed..."));
            quitClassroom(1);
            return;
        }
        CString text;
        if (code == -1993)
            text = languageText(15, L"");
        else if (code == -1990)
            text = languageText(16, L"");
        if (text.IsEmpty())
            text = codedText(17, L"%s(Error : %d)", L"Error : Login Room Failed, code = %d", code);
        if (!showLoginInformation(text, false))
            log.logf(L"Error : Login Room Failed, but can not find login window to set the error msg. (%s)",
                     text.GetString());
        return;
    }
    if (!lParam)
        return;
    const JoinReply reply = JoinReply::read(reinterpret_cast<const std::uint8_t *>(lParam));

    m_classTime = reply.classTime;
    context->setUserRole(reply.role);
    if (reply.userFlags)
        context->setUserFlags(reply.userFlags);
    startTimer(CountdownTimer, 1000);
    startTimer(KeepAliveTimer, keepAlivePeriod(reply.role));
    log.logf(L"Infor : Join Room Class Time(%ul),role(%d)", m_classTime, int(reply.role));
    if (takesJoinLiveState())
        m_liveState = reply.liveState;
    m_flags &= ~OfflineFlag;

    if (m_flags & JoinedFlag) {
        appendSystemLine(languageText(12, L"Reconnection server successfully!"), true);
        log.logf(L"Infor : Reconnection reg_server successfully!");
        stopTimer(RelinkTimer);
        const std::uint32_t before = context->actFlags();
        storeRoomState(reply.roomState, reply.actFlags);
        const int role = context->userRole();
        if (resendsMediaRoomOnRejoin() && (isTeacherRole(role) || role == 5) && (before & 0x0004)
            && !(reply.actFlags & 0x0004)) {
            context->setActFlags(context->actFlags() | 0x0004);
            RoomInfo room = context->roomInfo();
            if (!m_protocol->sendType811(room))
                log.logf(L"Error : Send create av room state failed when re-login, rid=%u, uid=%u", room.roomId,
                         context->userId());
        }
        m_membersAfterRejoin = true;
        onRejoined();
    } else {
        applyJoinRoleLayout(reply);
        // The reply's own ban, applied before its activity flags are stored.
        enableChatInput(!(reply.userFlags & 0x80));
        m_flags |= JoinedFlag;
        storeRoomState(reply.roomState, reply.actFlags);
        log.logf(L"Infor : JoinRoomResult, roomstate(%d),activesta(%d)", int(context->roomState()),
                 int(context->actFlags()));
        onFirstJoin(reply);
    }

    const int role = context->userRole();
    applyJoinTooltips(role);

    m_flags &= ~(MembersAnswered | NotationsAnswered | FilesAnswered);
    for (UINT_PTR id : {MemberQueryTimer, NotationQueryTimer, FileQueryTimer})
        stopTimer(id);
    m_protocol->queryFileDownloadData();
    m_protocol->sendType819();
    m_protocol->queryMembers();
    startTimer(MemberQueryTimer, 15000);
    if (repeatsContentQueries()) {
        startTimer(NotationQueryTimer, 15000);
        startTimer(FileQueryTimer, 15000);
    }
    if (startsSignUpTick(role))
        startTimer(SignUpTimer, 15000);
    startTimer(LeftUsersTimer, 60000);
    if (isTeacherRole(reply.role) || reply.role == 5)
        m_flags |= ManagerRole;
    else
        m_flags &= ~ManagerRole;
    reportPageView(1);
}

void MainWndBase::applyJoinTooltips(int role)
{
    if (!isTeacherRole(role))
        return;
    CGlobalContext *context = CGlobalContext::instance();
    // Without the language table text 83 is empty: the skin's own tooltips are kept, not wiped.
    if (context->roomState() != 2 && context->languageTable().isEmpty())
        return;
    const CString tip = context->roomState() == 2 ? CString() : languageText(83, L"");
    for (const wchar_t *name : {L"OutputEdit", L"InputEdit", L"RoomList", L"SearchList"})
        if (DuiLib::CControlUI *c = control(name))
            c->SetToolTip(tip);
}

void MainWndBase::onFirstJoin(const JoinReply &)
{
    CGlobalContext *context = CGlobalContext::instance();
    const RoomInfo &room = context->roomInfo();
    CSqliteMgr::instance()->InsertRoomInfo(room);
    // Every window loads them, not the classic one alone: the assistant's recording and the
    // viewers' speaker read the stored options too.
    loadStoredOptions();
    initChatFont();
    if (DuiLib::CControlUI *label = control(L"ClassNameLabel")) {
        CString text;
        text.Format(L"%s(课程ID:%ld)", room.roomName.GetString(), long(room.proxyCourseId));
        label->SetText(text);
    }
    if (DuiLib::CControlUI *label = control(L"LabelUserName"))
        label->SetText(context->userName());
}

void MainWndBase::loadStoredOptions()
{
    OptionInfo options;
    CSqliteMgr::instance()->GetOptionInfo(options);
    // Rates the recorder cannot keep up with go back to their defaults together.
    if (options.ndatarate > 500 || options.nframerate > 10) {
        options.ndatarate = 300;
        options.nframerate = 8;
    }
    CGlobalContext *context = CGlobalContext::instance();
    context->setOptions(options);
    const int role = context->userRole();
    if (isTeacherRole(role) || role == 5) {
        PenInfo pen;
        CSqliteMgr::instance()->GetPenInfo(pen);
        if (CTabWnd *tabs = tabWindow())
            tabs->setPen(pen.colour, pen.style, pen.size, 0);
    }
}

void MainWndBase::onDisconnected(WPARAM, LPARAM)
{
    if (m_flags & ClassOverFlag)
        return;
    // A link lost while offline is the rejoin's or relink's own, lost before its join was
    // answered: nothing else would try again, so the rejoin does; the rest was done once.
    if (m_flags & OfflineFlag) {
        startTimer(RejoinTimer, 100);
        return;
    }
    m_flags |= OfflineFlag;
    stopTimer(KeepAliveTimer);
    appendSystemLine(languageText(42, L""), true);
    startTimer(RejoinTimer, 100);
    stopTimer(CountdownTimer);
    m_flags &= ~MediaResultSeen;
    CLogger::instance().logf(L"Error : offline from regserver. Reconnecting...");
    CGlobalContext *context = CGlobalContext::instance();
    if (!isStudentRole(context->userInfo().role))
        return;
    RoleChangeRecord record;
    const RoomInfo &room = context->roomInfo();
    std::memcpy(record.roomBlock.data(), &room.roomId, 4);
    std::memcpy(record.roomBlock.data() + 4, &room.classId, 4);
    record.user = context->userInfo();
    // Role 1, as the classic window reports it: only a plain student's record takes him off the stage.
    record.user.role = 1;
    record.sender = record.user.userId;
    applyOwnRoleChange(record);
}

void MainWndBase::onKickedOff(WPARAM wParam, LPARAM)
{
    // Only a sender the room trusts may end this session: any member could send it otherwise.
    if (!acceptCommand(m_members, std::uint32_t(wParam), WM_USER_KICKED_OFF))
        return;
    m_leaving = true;
    classOver(false, true);
    CLogger::instance().logf(L"Infor : Kick Off Time(%ul)", m_classTime);
    showMessageBox(languageText(126, L"You are Kicked off, the program will be terminated!"),
                   languageText(111, L"Warning"));
    quitClassroom(1);
}

void MainWndBase::onSameNameLogin(WPARAM, LPARAM)
{
    m_leaving = true;
    classOver(false, false);
    CLogger::instance().logf(L"Infor : Same Name kick off, Class Time(%ul)", m_classTime);
    showMessageBox(languageText(132, L"Your account has been logged in, please ensure account security"),
                   languageText(111, L"Warning"));
    quitClassroom(1);
}

void MainWndBase::onSignatureResult(WPARAM wParam, LPARAM lParam)
{
    if (int(wParam) < 0) {
        const CString text = languageText(77, L"");
        if (!showLoginInformation(text, false))
            CLogger::instance().logf(L"Error : Login Room Failed, but can not find login window to set the error msg. (%s)",
                                     text.GetString());
        return;
    }
    const auto *record = reinterpret_cast<const SignatureRecord *>(lParam);
    // Any result above 0 is a success, as the teacher's and classic windows' join steps give; the
    // viewers' steps name 1, the only success the protocol client posts, so both readings agree.
    if (int(wParam) <= 0 || !record)
        return;
    // The signature is text of at most 1024 bytes; a record without its end is cut there.
    char text[sizeof record->signature + 1] = {};
    std::memcpy(text, record->signature, sizeof record->signature);
    m_userSig = CString(ansiToWide(text).c_str());
    m_sigStamp = std::uint64_t(record->valueA) | (std::uint64_t(record->valueB) << 32);
    CSqliteMgr::instance()->SaveSigInfo(CGlobalContext::instance()->userId(), m_userSig, m_sigStamp);
}

} // namespace tessaly
