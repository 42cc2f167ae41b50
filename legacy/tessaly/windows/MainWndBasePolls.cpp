// The main windows' polls and sign-ins: the start buttons, the windows opened for the messages
// of the room, and the running poll and sign-in kept in the global context.
#include "MainWndBase.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "dialogs/CAnswerOptionWnd.h"
#include "dialogs/CAnswerResultWnd.h"
#include "dialogs/CSigninWnd.h"
#include "dialogs/DialogHelpers.h"

#include "duilib/UICommonControls.h"

#include "win/MessageLoop.h"
#include "win/Window.h"
#include "win32/msg/WindowState.h"

#include <algorithm>
#include <memory>

namespace tessaly {

namespace {

constexpr DWORD kDialogStyle = 0x96C80000;
constexpr std::uint8_t kNoPoll[12] = {};
constexpr std::uint8_t kNoSignin[9] = {};

void closeWindow(HWND window)
{
    if (window && ::IsWindow(window))
        ::SendMessageW(window, WM_CLOSE, 0, 0);
}

// A poll or sign-in is stored when the upper half of its key (the id after the room) is set.
bool pollStored(const std::uint8_t *id) { return QuizRecord::fromBytes(id).quizId != 0; }
bool signinStored(const std::uint8_t *id) { return SigninIdRecord::fromBytes(id).signinId != 0; }

// The letters of a poll record and its marked ones; never more than "ABCDEFGH".
struct PollLetters
{
    std::wstring all;
    std::wstring marked;
};
PollLetters pollLetters(const std::uint8_t id[12])
{
    const QuizRecord quiz = QuizRecord::fromBytes(id);
    const int count = std::min<int>(quiz.optionCount, 8);
    PollLetters letters;
    letters.all = std::wstring(L"ABCDEFGH").substr(0, std::size_t(count));
    letters.marked = lettersOfMask(quiz.mask, count).toStdWString();
    return letters;
}

// A member's poll answer or sign-in reply goes on to the sponsor's collecting window with an
// entry naming him (from the present members, empty when unknown); that window frees both. Without
// it the sponsor is forgotten and the record freed.
template <typename Entry, typename Received>
void forwardToCollector(const MainWndMembers &members, HWND collector, UINT message, WPARAM userId, LPARAM lParam,
                        void (CGlobalContext::*forgetSponsor)(std::uint32_t))
{
    std::unique_ptr<Received> record(reinterpret_cast<Received *>(lParam));
    if (!collector || !::IsWindow(collector)) {
        (CGlobalContext::instance()->*forgetSponsor)(0);
        return;
    }
    auto entry = std::make_unique<Entry>();
    entry->userId = std::uint32_t(userId);
    for (const UserInfo &user : members.present())
        if (user.userId == entry->userId) {
            entry->userName = user.userName.toQString();
            entry->screenName = user.screenName.toQString();
            break;
        }
    if (::PostMessageW(collector, message, WPARAM(entry.get()), LPARAM(record.get()))) {
        entry.release();
        record.release();
    }
}

// Creates a poll or sign-in window as a captioned popup of `owner`, centred and shown; its handle,
// or 0 (the object deleted) when it could not be created.
template <typename Dialog>
HWND openDialog(Dialog *dialog, HWND owner, const wchar_t *name)
{
    if (!DuiLib::CWindowWnd::CreateOrDelete(dialog, owner, name, kDialogStyle, 0)) {
        CLogger::instance().logf(L"Error : create the %s window failed", name);
        return 0;
    }
    dialog->CenterWindow();
    dialog->ShowWindow(true);
    return dialog->GetHWND();
}

} // namespace

void MainWndBase::restoreIfMinimised()
{
    if (::IsIconic(m_hWnd))
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void MainWndBase::onStartPollCheck(DuiLib::COptionUI *box)
{
    CGlobalContext *context = CGlobalContext::instance();
    if (!box->IsSelected()) {
        if (context->pollSponsor() == context->userId())
            ::PostMessageW(m_hWnd, WM_USER_POLL_STOP, 1, 0);
        return;
    }
    const HWND poll = openDialog(new CAnswerOptionWnd(m_protocol.get(), CAnswerOptionWnd::SetUp), m_hWnd, L"PollWnd");
    if (!poll)
        return;
    context->setPollWnd(poll);
    context->setPollSponsor(context->userId());
    context->setPollInfo(kNoPoll);
}

void MainWndBase::onStartSigninCheck(DuiLib::COptionUI *box)
{
    CGlobalContext *context = CGlobalContext::instance();
    // The running sign-in collects the replies; switched off, the box closes a set-up instead.
    const HWND open = ::IsWindow(context->signinWnd()) ? context->signinWnd() : HWND(0);
    if (!box->IsSelected()) {
        if (open) {
            box->Selected(true, false);
            win32::ShowWindow(open, SW_SHOWNORMAL);
        } else if (context->signinSponsor() == context->userId()) {
            ::PostMessageW(m_hWnd, WM_USER_SIGNIN_CANCEL, 1, 0);
        }
        return;
    }
    if (open)
        return;
    const HWND signin = openDialog(new CSigninWnd(m_protocol.get(), 0), m_hWnd, L"SigninWnd");
    if (!signin)
        return;
    // The set-up window, until it sends the sign-in and keeps itself as the sign-in window that
    // collects the replies: no reply reaches a sign-in that was not sent.
    context->setReplySigninWnd(signin);
    context->setSigninSponsor(context->userId());
    context->setSigninInfo(kNoSignin);
}

void MainWndBase::onPollStart(WPARAM, LPARAM lParam)
{
    CGlobalContext *context = CGlobalContext::instance();
    // Quietly: the box's own handler would end, as its sponsor, the quiz this message starts.
    setStartButton(L"StartPollCheck", false, false);
    closeWindow(context->pollResultWnd());
    context->setPollResultWnd(0);
    closeWindow(context->pollWnd());
    context->setPollWnd(0);
    context->setPollState(3);
    const auto *record = reinterpret_cast<const PollRecord *>(lParam);
    if (!record)
        return;
    context->setPollInfo(record->id);
    const PollLetters letters = pollLetters(record->id);
    restoreIfMinimised();
    auto *poll = new CAnswerOptionWnd(m_protocol.get(), CAnswerOptionWnd::Answering, record->id);
    poll->setOptions(letters.all.c_str(), int(letters.all.size()));
    poll->setMarkedOptions(letters.marked.c_str(), int(letters.marked.size()));
    context->setPollWnd(openDialog(poll, m_hWnd, L"PollWnd"));
}

void MainWndBase::onPollAnswer(WPARAM wParam, LPARAM lParam)
{
    forwardToCollector<QuizAnswerRecord, PollRecord>(m_members, CGlobalContext::instance()->pollResultWnd(),
                                                     CAnswerResultWnd::kAnswerMessage, wParam, lParam,
                                                     &CGlobalContext::setPollSponsor);
}

void MainWndBase::onPollResult(WPARAM wParam, LPARAM lParam)
{
    CGlobalContext *context = CGlobalContext::instance();
    // Quietly: the box's own handler would stop the quiz and close the result window opened below.
    setStartButton(L"StartPollCheck", false, false);
    // Closed even without a stored quiz: with its box off and disabled nothing could end it.
    closeWindow(context->pollWnd());
    context->setPollWnd(0);
    const auto *results = reinterpret_cast<const PollResultRecord *>(lParam);
    if (!results || !pollStored(context->pollInfo()))
        return;
    std::uint8_t id[12];
    std::copy(context->pollInfo(), context->pollInfo() + 12, id);
    const PollLetters letters = pollLetters(id);
    const int mode = context->pollState() == 2 ? 1 : 2;
    auto *window = new CAnswerResultWnd(m_protocol.get(), mode, id, std::uint16_t(wParam));
    window->setOptions(letters.all.c_str(), int(letters.all.size()));
    window->setMarkedOptions(letters.marked.c_str(), int(letters.marked.size()));
    window->setTotal(int(context->pollCount()));
    window->setResults(results->counters);
    if (!DuiLib::CWindowWnd::CreateOrDelete(window, context->mainWindow(), L"PollWnd", kDialogStyle, 0)) {
        CLogger::instance().logf(L"Error : create the poll result window failed");
        return;
    }
    ::SetWindowPos(window->GetHWND(), 0, 0, 0, 340, 366, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    window->CenterWindow();
    window->ShowWindow(true);
    context->setPollResultWnd(window->GetHWND());
}

void MainWndBase::onPollStop(WPARAM wParam, LPARAM)
{
    CGlobalContext *context = CGlobalContext::instance();
    const HWND result = context->pollResultWnd();
    if (result && ::IsWindow(result)) {
        if (wParam == 1 && pollStored(context->pollInfo())) {
            QuizRecord quiz = QuizRecord::fromBytes(context->pollInfo());
            quiz.roomId = context->roomId();
            std::uint8_t bytes[12];
            quiz.toBytes(bytes);
            m_protocol->sendStopPoll(bytes, 1);
            // The kit keeps each window's object with its handle. writeUnanswered is the result
            // window's own name for writing down who did not answer.
            auto *object = reinterpret_cast<DuiLib::CWindowWnd *>(::GetWindowLongPtrW(result, GWLP_USERDATA));
            if (auto *window = dynamic_cast<CAnswerResultWnd *>(object))
                window->writeUnanswered();
        }
        closeWindow(result);
    }
    context->setPollResultWnd(0);
    closeWindow(context->pollWnd());
    context->setPollWnd(0);
    // Quietly: the box's own handler would ask for this same stop once more.
    setStartButton(L"StartPollCheck", false, true);
}

void MainWndBase::onSigninStart(WPARAM, LPARAM lParam)
{
    CGlobalContext *context = CGlobalContext::instance();
    // Quietly: the box's own handler would tick it again over the sponsor's open sign-in window.
    setStartButton(L"StartSigninCheck", false, false);
    closeWindow(context->signinWnd());
    context->setSigninWnd(0);
    closeWindow(context->replySigninWnd());
    context->setReplySigninWnd(0);
    const auto *record = reinterpret_cast<const SigninRecord *>(lParam);
    if (!record)
        return;
    context->setSigninInfo(record->id);
    restoreIfMinimised();
    context->setReplySigninWnd(openDialog(new CSigninWnd(m_protocol.get(), 1, record->id), m_hWnd, L"SigninWnd"));
}

void MainWndBase::onSigninReply(WPARAM wParam, LPARAM lParam)
{
    forwardToCollector<SigninReplyRecord, SigninRecord>(m_members, CGlobalContext::instance()->signinWnd(),
                                                        CReplySigninWnd::kReplyMessage, wParam, lParam,
                                                        &CGlobalContext::setSigninSponsor);
}

void MainWndBase::onSigninStop(WPARAM, LPARAM)
{
    CGlobalContext *context = CGlobalContext::instance();
    // Quietly, as at the start: the box's own handler would tick it again over the open sign-in window.
    setStartButton(L"StartSigninCheck", false, false);
    if (signinStored(context->signinInfo())) {
        closeWindow(context->replySigninWnd());
        context->setReplySigninWnd(0);
    }
}

void MainWndBase::onSigninCancel(WPARAM, LPARAM)
{
    CGlobalContext *context = CGlobalContext::instance();
    closeWindow(context->replySigninWnd());
    context->setReplySigninWnd(0);
    // Quietly: the box's own handler would tick it again over a sign-in window still open.
    setStartButton(L"StartSigninCheck", false, true);
}

} // namespace tessaly
