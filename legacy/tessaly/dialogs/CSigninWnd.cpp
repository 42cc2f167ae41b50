/*
 * Runs a sign-in from both ends: one window starts a sign-in or answers one, and a second counts
 * down, tallies the replies and fills the result file. Starting opens a CSV file through the
 * logger, stores a nine-byte record in the global context, sends it and opens the countdown
 * window. A reply counts when its sign-in id matches the context's record. Ending, by timer or
 * button, adds the members who have not replied, sends a stop and closes the file. The windows are
 * reached through handle slots in the context, which are cleared here as soon as a close is
 * posted.
 */
#include "dialogs/CSigninWnd.h"

#include "dialogs/DialogHelpers.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "protocol/CProtocolMgr.h"
#include "protocol/ProtocolRecords.h"
#include "win32/shell/Shell.h"

#include "duilib/UICombo.h"
#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "duilib/UIRender.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <memory>

namespace tessaly {

using namespace DuiLib;

namespace {

// Posts the close instead of sending it, so a window can close itself from its own click handler
// and still finish that handler. A zero or stale handle is ignored; clearing the context's slot is
// left to the caller.
void closeSlot(HWND window)
{
    if (window && ::IsWindow(window))
        ::PostMessage(window, WM_CLOSE, 0, 0);
}

} // namespace

// The nine record bytes are copied, so the caller's buffer need not outlive the constructor. A
// null record is allowed, and a reply then carries sign-in id 0.
CSigninWnd::CSigninWnd(CProtocolMgr *protocol, int mode, const std::uint8_t *record)
    : m_protocol(protocol)
    , m_mode(mode)
{
    if (record) {
        std::copy(record, record + 9, m_record);
        m_hasRecord = true;
    }
}

QString CSigninWnd::resultFolderName(const QString &description, const QString &name)
{
    // Both texts come from the server: they must not lead the folder out of the sign-in folder.
    return safeFileComponent(description + QLatin1Char('_') + name);
}

// Returns seconds. Zero stands for a missing list, no selection or a text without leading digits,
// and makes the countdown window end the sign-in at its first tick.
int CSigninWnd::selectedDuration()
{
    CControlUI *found = m_PaintManager.FindControl(L"SigninTimeCombo");
    auto *combo = found ? static_cast<CComboUI *>(found->GetInterface(L"Combo")) : nullptr;
    if (!combo || combo->GetCurSel() < 0)
        return 0;
    CControlUI *item = combo->GetItemAt(combo->GetCurSel());
    if (!item)
        return 0;
    // The leading number of minutes ("5分钟" is 5).
    const QString text = item->GetText().toQString().trimmed();
    int digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    // "5分钟" has one leading digit, so it gives 5 * 60 = 300 seconds; with no digits the empty text
    // converts to 0.
    return text.left(digits).toInt() * 60;
}

LRESULT CSigninWnd::MessageHandler(UINT uMsg, WPARAM, LPARAM, bool &bHandled)
{
    // Only the caption double click is filtered: Escape and Enter do not close the window.
    swallowCaptionDoubleClick(uMsg, bHandled);
    return 0;
}

void CSigninWnd::InitWindow()
{
    if (auto *tabs = static_cast<CTabLayoutUI *>(m_PaintManager.FindControl(L"signinLayout")))
        if (tabs->GetInterface(L"TabLayout"))
            tabs->SelectItem(m_mode == 0 ? 0 : 1);
    // May be null if the skin has no such label, so the click handler checks it before use.
    m_stateLabel = m_PaintManager.FindControl(L"signinStateLabel");
}

void CSigninWnd::startSignin()
{
    CGlobalContext *ctx = CGlobalContext::instance();
    CLogger &logger = CLogger::instance();
    const RoomInfo &room = ctx->roomInfo();
    const QString folder = QDir(ctx->options().signinpath.toQString())
                               .filePath(resultFolderName(room.roomDescription.toQString(), room.roomName.toQString()));
    // The logger's own sign-in file operations set, open, write and close the result file.
    logger.setSigninFolder(folder.toStdWString());
    const QDateTime now = QDateTime::currentDateTime();
    // Month, day, hour and minute: 7 March, 09:05 gives "03070905.csv". Two sign-ins begun within
    // the same minute get the same name.
    const QString name = QString::asprintf("%02d%02d%02d%02d.csv", now.date().month(), now.date().day(),
                                           now.time().hour(), now.time().minute());
    if (logger.openSigninFile(name.toStdWString()) == -1)
        logger.writeSigninLine(L"\r\n");
    logger.writeSigninLine(csvRow({QStringLiteral("用户名"), QStringLiteral("昵称"), QStringLiteral("签到状态")}));

    // The tick count serves as the sign-in id that ties replies to this run.
    SigninIdRecord start{ctx->roomId(), ::GetTickCount(), 1};
    std::uint8_t bytes[9];
    start.toBytes(bytes);
    // Stored before sending, because onReply compares each reply with the context's record.
    ctx->setSigninInfo(bytes);
    ctx->setSigninSponsor(ctx->userId());
    if (m_protocol)
        m_protocol->sendSignin(bytes);

    // The folder is read back from the logger, so the window later links to the one the logger
    // really holds. The window frees itself in OnFinalMessage, hence the plain pointer.
    auto *running = new CReplySigninWnd(m_protocol, selectedDuration(), QString::fromStdWString(logger.signinFolder()));
    if (DuiLib::CWindowWnd::CreateOrDelete(running, ctx->mainWindow(), L"ReplySigninWnd", 0x96C80000, 0)) {
        running->CenterWindow();
        running->ShowWindow(true);
        ctx->setSigninWnd(running->GetHWND());
    }
    closeSlot(ctx->replySigninWnd());
    ctx->setReplySigninWnd(0);
}

void CSigninWnd::Notify(TNotifyUI &msg)
{
    if (msg.sType != L"click" || !msg.pSender) {
        WindowImplBase::Notify(msg);
        return;
    }
    CGlobalContext *ctx = CGlobalContext::instance();
    const CDuiString name = msg.pSender->GetName();
    if (name == L"cancelBtn") {
        ::PostMessage(ctx->mainWindow(), 2070, 0, 0);
    } else if (name == L"signinBtn") {
        // The button's caption is its state: the first click answers and turns it into "关闭", the
        // next one closes the prompt. Changing the caption text elsewhere would break this test.
        if (msg.pSender->GetText() == L"关闭") {
            closeSlot(ctx->replySigninWnd());
            ctx->setReplySigninWnd(0);
            return;
        }
        msg.pSender->SetText(L"关闭");
        if (m_stateLabel)
            m_stateLabel->SetText(L"签到成功");
        // The reply returns the id from the record this window was given, which the countdown
        // window needs in order to accept it.
        SigninIdRecord reply{ctx->roomId(), m_hasRecord ? SigninIdRecord::fromBytes(m_record).signinId : 0, 2};
        std::uint8_t bytes[9];
        reply.toBytes(bytes);
        if (m_protocol)
            m_protocol->sendReplySignin(bytes);
    } else if (name == L"teacherStartSigninBtn" && m_mode == 0) {
        // Only the teacher's set-up page starts a sign-in, never a student's prompt.
        startSignin();
    }
    // Other clicks stop here: the kit's default would close the window on a skin's "closebtn"
    // without the main window knowing, and its sign-in box and window record would go stale.
}

void CSigninWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    // The window owns itself from here, so it must be created with new and not touched after its
    // final message.
    delete this;
}

CReplySigninWnd::CReplySigninWnd(CProtocolMgr *protocol, int seconds, const QString &resultFolder)
    : m_protocol(protocol)
    , m_remaining(seconds)
    , m_folder(resultFolder)
{
}

LRESULT CReplySigninWnd::MessageHandler(UINT uMsg, WPARAM, LPARAM, bool &bHandled)
{
    // Only the caption double click is filtered: Escape and Enter do not close the window.
    swallowCaptionDoubleClick(uMsg, bHandled);
    return 0;
}

void CReplySigninWnd::setText(const wchar_t *name, const QString &text)
{
    if (CControlUI *c = m_PaintManager.FindControl(name))
        c->SetText(text.toStdWString().c_str());
}

void CReplySigninWnd::InitWindow()
{
    setText(L"countTimeLabel", clockText(m_remaining));
    updateCounts();
    ::SetTimer(m_hWnd, kCountdownTimer, 1000, nullptr);
}

void CReplySigninWnd::updateCounts()
{
    CGlobalContext *ctx = CGlobalContext::instance();
    setText(L"signedinTextNum", QString::number(m_signedIn));
    // The main window's member list sets both: the other members online, the sign-ups less one.
    setText(L"studentNumTextNum", QString::number(int(ctx->signinCount())));
    setText(L"signupNumTextNum", QString::number(int(ctx->signinCount2())));
}

LRESULT CReplySigninWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    // Both parameters are heap records whose ownership passes to this window. They are wrapped
    // before the null test, so one is still freed when the other is missing. The sender must not
    // delete them.
    if (uMsg == kReplyMessage) {
        std::unique_ptr<SigninReplyRecord> reply(reinterpret_cast<SigninReplyRecord *>(wParam));
        std::unique_ptr<SigninRecord> record(reinterpret_cast<SigninRecord *>(lParam));
        if (reply && record)
            onReply(*reply, record->id);
        bHandled = TRUE;
        return 0;
    }
    if (uMsg == WM_TIMER && wParam == kCountdownTimer) {
        // With 60 seconds the 60th tick reaches 0 and ends the sign-in; with 0 the first tick
        // gives -1, shown as 0, and ends it too.
        --m_remaining;
        // A sign-in without a duration ends at its first tick: the clock never shows a negative time.
        setText(L"countTimeLabel", clockText(std::max(m_remaining, 0)));
        if (m_remaining < 1)
            endSignin();
        bHandled = TRUE;
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

// Drops a reply to another sign-in. endSignin stores a record with a new id, so replies arriving
// after the end fail this test as well and are not written to the closed file.
void CReplySigninWnd::onReply(const SigninReplyRecord &reply, const std::uint8_t bytes[9])
{
    CGlobalContext *ctx = CGlobalContext::instance();
    if (SigninIdRecord::fromBytes(bytes).signinId != SigninIdRecord::fromBytes(ctx->signinInfo()).signinId)
        return;
    ++m_signedIn;
    // The context's own roster operations: flag once, copy the roster, clear every flag.
    ctx->markSigninReplied(reply.userId);
    CLogger::instance().writeSigninLine(csvRow({reply.userName, reply.screenName, QStringLiteral("已签到")}));
    updateCounts();
}

// Writes a row for each roster member still unflagged, leaving out the user who runs the sign-in.
// The flags are cleared last, since they decide who is listed, and the next sign-in then starts
// with none set.
void CReplySigninWnd::writeNotSignedIn()
{
    CGlobalContext *ctx = CGlobalContext::instance();
    const std::list<PollMember> roster = ctx->signinMembers();
    for (const PollMember &m : roster) {
        if (m.userId != ctx->userId() && m.answered == 0)
            CLogger::instance().writeSigninLine(
                csvRow({m.name.toQString(), m.screenName.toQString(), QStringLiteral("未签到")}));
    }
    ctx->resetSigninReplies();
}

// Reached from the last tick or from the stop button. The timer goes first so that the countdown
// does not end the sign-in again, and the absent members are written while the result file is
// still open.
void CReplySigninWnd::endSignin()
{
    ::KillTimer(m_hWnd, kCountdownTimer);
    writeNotSignedIn();
    CGlobalContext *ctx = CGlobalContext::instance();
    setText(L"signinStateLabel", QStringLiteral("签到完成"));
    // Notify reads this caption: from now on a click closes the window instead of ending the
    // sign-in.
    setText(L"stopSigninBtn", QStringLiteral("关闭"));
    if (CControlUI *c = m_PaintManager.FindControl(L"countTimeLabel"))
        c->SetVisible(false);
    if (CControlUI *path = m_PaintManager.FindControl(L"SigninResultPathLabel")) {
        // The folder carries the room's names: escaped so their braces show as typed.
        path->SetText(QStringLiteral("{f 1}%1{/f} {a}{f 1}{u}%2{/u}{/f}{/a}")
                          .arg(QStringLiteral("签到结果路径："), CRenderEngine::EscapeHtmlText(m_folder))
                          .toStdWString()
                          .c_str());
        path->SetVisible(true);
    }
    m_PaintManager.SetDefaultLinkFontColor(0xFF3894E5);
    m_PaintManager.SetDefaultLinkHoverFontColor(0xFF3894E5);
    // A fresh tick count replaces the running id in the context, which is what shuts out late
    // replies.
    SigninIdRecord stop{ctx->roomId(), ::GetTickCount(), 1};
    std::uint8_t bytes[9];
    stop.toBytes(bytes);
    ctx->setSigninInfo(bytes);
    ctx->setSigninSponsor(ctx->userId());
    if (m_protocol)
        m_protocol->sendStopSignin(bytes, 0);
    CLogger::instance().closeSigninFile();
}

void CReplySigninWnd::Notify(TNotifyUI &msg)
{
    CGlobalContext *ctx = CGlobalContext::instance();
    if (msg.sType == L"click" && msg.pSender) {
        const CDuiString name = msg.pSender->GetName();
        if (name == L"stopSigninBtn") {
            if (msg.pSender->GetText() != L"关闭") {
                endSignin();
                return;
            }
            // startSignin put this window's own handle in the slot, so the close below is normally
            // for this very window.
            if (ctx->signinWnd() && ::IsWindow(ctx->signinWnd())) {
                // The record is the one endSignin stored; its id is kept and the room set to the
                // current one. This second stop passes 1 where endSignin passes 0.
                SigninIdRecord running = SigninIdRecord::fromBytes(ctx->signinInfo());
                if (running.signinId != 0 && m_protocol) {
                    running.roomId = ctx->roomId();
                    std::uint8_t bytes[9];
                    running.toBytes(bytes);
                    m_protocol->sendStopSignin(bytes, 1);
                }
                closeSlot(ctx->signinWnd());
                ctx->setSigninWnd(0);
            }
            ::PostMessage(ctx->mainWindow(), 2070, 0, 0);
        } else if (name == L"minBtn") {
            // Hides the window without destroying it, so the timer keeps counting and replies are
            // still taken.
            ShowWindow(false);
        }
        return; // other clicks stop here, as in the prompt: a default close would leave stale state
    }
    if (msg.sType == L"link" && msg.pSender && msg.pSender->GetName() == L"SigninResultPathLabel") {
        if (!m_folder.isEmpty())
            win32::shellOpen(m_folder);
        return;
    }
    WindowImplBase::Notify(msg);
}

// Covers a window destroyed before its countdown has ended.
LRESULT CReplySigninWnd::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    ::KillTimer(m_hWnd, kCountdownTimer);
    return WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void CReplySigninWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

} // namespace tessaly
