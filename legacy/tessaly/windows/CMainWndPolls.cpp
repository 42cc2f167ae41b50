// The classic window's polls and sign-ins: the start buttons, the windows opened for the
// messages of the room, and the running poll and sign-in kept in the global context.
#include "CMainWnd.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "dialogs/CAnswerOptionWnd.h"
#include "dialogs/CAnswerResultWnd.h"
#include "dialogs/CSigninWnd.h"
#include "dialogs/DialogHelpers.h"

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

// WM_CLOSE is sent rather than posted, so the window has handled it by the time this returns and
// the caller can clear its stored handle. A null handle, or one whose window is already gone, is
// passed over.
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
// The letters are the first optionCount characters of the fixed string, so a record with 4 options
// gives "ABCD" and one with 10 is capped at 8 and gives "ABCDEFGH". The same capped count limits
// the marked letters, which come from the mask.
PollLetters pollLetters(const std::uint8_t id[12])
{
    const QuizRecord quiz = QuizRecord::fromBytes(id);
    const int count = std::min<int>(quiz.optionCount, 8);
    PollLetters letters;
    letters.all = std::wstring(L"ABCDEFGH").substr(0, std::size_t(count));
    letters.marked = lettersOfMask(quiz.mask, count).toStdWString();
    return letters;
}

// The names of a member the window lists, for the sponsor's answer and reply entries.
template <typename Entry>
void fillNames(const MainWndMembers &members, std::uint32_t userId, Entry &entry)
{
    // The scan stops at the first member with this id. When none is listed the names in the entry
    // stay as they were, and the callers post the entry anyway.
    for (const UserInfo &user : members.present())
        if (user.userId == userId) {
            entry.userName = user.userName.toQString();
            entry.screenName = user.screenName.toQString();
            return;
        }
}

} // namespace

void CMainWnd::restoreIfMinimised()
{
    // Sent, so the main window is back on screen before the callers create their dialog over it
    // and centre it.
    if (::IsIconic(m_hWnd))
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void CMainWnd::onStartPollCheck(DuiLib::COptionUI *box)
{
    CGlobalContext *context = CGlobalContext::instance();
    if (!box->IsSelected()) {
        // Unticking ends the poll only for the user stored as its sponsor. The 1 in wParam is what
        // makes onPollStop tell the room, and posting it lets this handler return first.
        if (context->pollSponsor() == context->userId())
            ::PostMessageW(m_hWnd, WM_USER_POLL_STOP, 1, 0);
        return;
    }
    auto *poll = new CAnswerOptionWnd(m_protocol.get(), CAnswerOptionWnd::SetUp);
    if (!poll->Create(m_hWnd, L"PollWnd", kDialogStyle, 0)) {
        delete poll;
        return;
    }
    poll->CenterWindow();
    poll->ShowWindow(true);
    // The context is written only after Create has succeeded, so a failed Create leaves the former
    // handle, sponsor and poll info as they were.
    context->setPollWnd(poll->GetHWND());
    context->setPollSponsor(context->userId());
    context->setPollInfo(kNoPoll);
}

void CMainWnd::onStartSigninCheck(DuiLib::COptionUI *box)
{
    CGlobalContext *context = CGlobalContext::instance();
    // The running sign-in collects the replies; the set-up window comes before it.
    HWND open = ::IsWindow(context->signinWnd()) ? context->signinWnd() : HWND(0);
    // The prompt of onSigninStart is kept in this same handle, so the sponsor check is what tells
    // the own set-up window from a prompt to answer someone else's sign-in.
    if (!open && context->signinSponsor() == context->userId() && ::IsWindow(context->replySigninWnd()))
        open = context->replySigninWnd();
    if (!box->IsSelected()) {
        if (open) {
            // Unticking does not end a sign-in whose window is still open: the box is ticked again
            // and the window brought up. The cancel message is posted only when no such window
            // exists and the user is the sponsor.
            box->Selected(true, false);
            win32::ShowWindow(open, SW_SHOWNORMAL);
        } else if (context->signinSponsor() == context->userId()) {
            ::PostMessageW(m_hWnd, WM_USER_SIGNIN_CANCEL, 1, 0);
        }
        return;
    }
    // A tick while a window is open creates nothing, which keeps a second set-up window from
    // replacing the stored handle.
    if (open)
        return;
    auto *signin = new CSigninWnd(m_protocol.get(), 0);
    if (!signin->Create(m_hWnd, L"SigninWnd", kDialogStyle, 0)) {
        delete signin;
        return;
    }
    signin->CenterWindow();
    signin->ShowWindow(true);
    context->setReplySigninWnd(signin->GetHWND());
    context->setSigninSponsor(context->userId());
    context->setSigninInfo(kNoSignin);
}

void CMainWnd::onPollStart(WPARAM, LPARAM lParam)
{
    CGlobalContext *context = CGlobalContext::instance();
    setStartButton(L"StartPollCheck", false, false);
    // Windows of the previous poll are closed and their handles cleared before the record is
    // looked at, so a null record still leaves no old poll window behind.
    closeWindow(context->pollResultWnd());
    context->setPollResultWnd(0);
    closeWindow(context->pollWnd());
    context->setPollWnd(0);
    // While the state stays 3, onPollResult opens its window in mode 2.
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
    if (!poll->Create(m_hWnd, L"PollWnd", kDialogStyle, 0)) {
        delete poll;
        return;
    }
    poll->CenterWindow();
    poll->ShowWindow(true);
    context->setPollWnd(poll->GetHWND());
}

void CMainWnd::onPollAnswer(WPARAM wParam, LPARAM lParam)
{
    // The record goes on to the result window, which frees it with the entry.
    std::unique_ptr<PollRecord> record(reinterpret_cast<PollRecord *>(lParam));
    CGlobalContext *context = CGlobalContext::instance();
    const HWND result = context->pollResultWnd();
    // Without a live result window there is nowhere to list the answer. The record is freed on
    // return, and the cleared sponsor means that unticking the start box no longer posts a stop.
    if (!result || !::IsWindow(result)) {
        context->setPollSponsor(0);
        return;
    }
    auto entry = std::make_unique<QuizAnswerRecord>();
    entry->userId = std::uint32_t(wParam);
    fillNames(m_members, entry->userId, *entry);
    // Posting only queues the two pointers, so the objects must outlive this call. They are
    // released only when the post succeeds; if it fails, both are freed here.
    if (::PostMessageW(result, CAnswerResultWnd::kAnswerMessage, WPARAM(entry.get()), LPARAM(record.get()))) {
        entry.release();
        record.release();
    }
}

void CMainWnd::onPollResult(WPARAM wParam, LPARAM lParam)
{
    CGlobalContext *context = CGlobalContext::instance();
    setStartButton(L"StartPollCheck", false, false);
    closeWindow(context->pollWnd());
    context->setPollWnd(0);
    const auto *results = reinterpret_cast<const PollResultRecord *>(lParam);
    // The answer window is already closed at this point, so results that arrive with no stored
    // poll still end the answering but show nothing.
    if (!results || !pollStored(context->pollInfo()))
        return;
    std::uint8_t id[12];
    std::copy(context->pollInfo(), context->pollInfo() + 12, id);
    const PollLetters letters = pollLetters(id);
    // State 2 gives mode 1; every other state, such as the 3 set by onPollStart, gives mode 2.
    const int mode = context->pollState() == 2 ? 1 : 2;
    auto *window = new CAnswerResultWnd(m_protocol.get(), mode, id, std::uint16_t(wParam));
    window->setOptions(letters.all.c_str(), int(letters.all.size()));
    window->setMarkedOptions(letters.marked.c_str(), int(letters.marked.size()));
    window->setTotal(int(context->pollCount()));
    window->setResults(results->counters);
    if (!window->Create(context->mainWindow(), L"PollWnd", kDialogStyle, 0)) {
        delete window;
        return;
    }
    ::SetWindowPos(window->GetHWND(), 0, 0, 0, 340, 366, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Centred only after the resize, because the position depends on the final 340 by 366 size.
    window->CenterWindow();
    window->ShowWindow(true);
    context->setPollResultWnd(window->GetHWND());
}

void CMainWnd::onPollStop(WPARAM wParam, LPARAM)
{
    CGlobalContext *context = CGlobalContext::instance();
    const HWND result = context->pollResultWnd();
    if (result && ::IsWindow(result)) {
        // Only a stop with wParam 1, as onStartPollCheck posts it, is sent to the room, and only
        // while a result window is open and a poll is stored. Other stops just close the windows.
        if (wParam == 1 && pollStored(context->pollInfo())) {
            QuizRecord quiz = QuizRecord::fromBytes(context->pollInfo());
            // The stop goes out under the current room's id, with the rest of the stored record
            // unchanged.
            quiz.roomId = context->roomId();
            std::uint8_t bytes[12];
            quiz.toBytes(bytes);
            m_protocol->sendStopPoll(bytes, 1);
            // The kit keeps each window's object with its handle.
            auto *object = reinterpret_cast<DuiLib::CWindowWnd *>(::GetWindowLongPtrW(result, GWLP_USERDATA));
            if (auto *window = dynamic_cast<CAnswerResultWnd *>(object))
                window->writeUnanswered();
        }
        // Closing comes last, since writeUnanswered needs the window's object, which is reached
        // through this handle.
        closeWindow(result);
    }
    context->setPollResultWnd(0);
    closeWindow(context->pollWnd());
    context->setPollWnd(0);
    setStartButton(L"StartPollCheck", false, true);
}

void CMainWnd::onSigninStart(WPARAM, LPARAM lParam)
{
    CGlobalContext *context = CGlobalContext::instance();
    setStartButton(L"StartSigninCheck", false, false);
    // Both the running sign-in and the set-up window or older prompt go before the new prompt
    // takes over the replySigninWnd handle.
    closeWindow(context->signinWnd());
    context->setSigninWnd(0);
    closeWindow(context->replySigninWnd());
    context->setReplySigninWnd(0);
    const auto *record = reinterpret_cast<const SigninRecord *>(lParam);
    if (!record)
        return;
    context->setSigninInfo(record->id);
    restoreIfMinimised();
    auto *prompt = new CSigninWnd(m_protocol.get(), 1, record->id);
    if (!prompt->Create(m_hWnd, L"SigninWnd", kDialogStyle, 0)) {
        delete prompt;
        return;
    }
    prompt->CenterWindow();
    prompt->ShowWindow(true);
    context->setReplySigninWnd(prompt->GetHWND());
}

void CMainWnd::onSigninReply(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<SigninRecord> record(reinterpret_cast<SigninRecord *>(lParam));
    CGlobalContext *context = CGlobalContext::instance();
    const HWND running = context->signinWnd();
    // As with poll answers, a reply with no running window is dropped and freed, and the sponsor
    // is cleared.
    if (!running || !::IsWindow(running)) {
        context->setSigninSponsor(0);
        return;
    }
    auto entry = std::make_unique<SigninReplyRecord>();
    entry->userId = std::uint32_t(wParam);
    fillNames(m_members, entry->userId, *entry);
    // Ownership of both objects passes to the running window only if the post succeeds.
    if (::PostMessageW(running, CReplySigninWnd::kReplyMessage, WPARAM(entry.get()), LPARAM(record.get()))) {
        entry.release();
        record.release();
    }
}

void CMainWnd::onSigninStop(WPARAM, LPARAM)
{
    CGlobalContext *context = CGlobalContext::instance();
    setStartButton(L"StartSigninCheck", false, false);
    // The running window in signinWnd is left open, so the replies collected there stay visible
    // after the stop. The other window is closed only while a sign-in is stored.
    if (signinStored(context->signinInfo())) {
        closeWindow(context->replySigninWnd());
        context->setReplySigninWnd(0);
    }
}

void CMainWnd::onSigninCancel(WPARAM, LPARAM)
{
    CGlobalContext *context = CGlobalContext::instance();
    // Unlike onSigninStop, this closes the window whether or not a sign-in is stored.
    closeWindow(context->replySigninWnd());
    context->setReplySigninWnd(0);
    setStartButton(L"StartSigninCheck", false, true);
}

} // namespace tessaly
