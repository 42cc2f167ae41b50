// The classic window's polls and sign-ins: the windows opened for the room's messages, the start
// buttons, and the stop a sponsor's window sends when it closes.
#include "MainWndTestSupport.h"

#include "dialogs/CAnswerOptionWnd.h"
#include "dialogs/CAnswerResultWnd.h"
#include "dialogs/CSigninWnd.h"
#include "dialogs/DialogHelpers.h"

#include "win/Window.h"

#include <QTemporaryDir>

#include <functional>

using namespace tessaly;
using namespace mainwndtest;

namespace {

// Builds a poll for room 5001 with its id packed into bytes as the wire carries it. The count is
// narrowed to one byte, so 255 is the largest that survives. The tests send the record to the
// window and never delete it.
PollRecord *pollRecord(std::uint32_t quizId, int count, std::uint16_t mask)
{
    auto *record = new PollRecord();
    QuizRecord{5001, quizId, 0, std::uint8_t(count), mask}.toBytes(record->id);
    return record;
}

// A null or destroyed handle counts as closed. A hidden window still counts as open, so visibility
// has to be checked separately.
bool isOpen(HWND window) { return window && ::IsWindow(window); }

// Adds nothing to the base fixture; it only gives these tests their own suite name.
class CMainWndPollsTest : public MainWndFixture
{
};

} // namespace

// The limit of eight applies to the window, not to the stored record: a count of 12 opens eight
// letters while the context keeps 12. The box is off and locked for as long as somebody else's
// poll runs.
TEST_F(CMainWndPollsTest, AnotherMembersPollOpensTheAnsweringWindowWithAtMostEightLetters)
{
    CGlobalContext *context = CGlobalContext::instance();
    join(1);
    const struct { int count; int letters; } cases[] = {{3, 3}, {12, 8}, {255, 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        send(WM_USER_POLL_START, 0, LPARAM(pollRecord(77, c.count, 0b101)));
        EXPECT_TRUE(isOpen(context->pollWnd()));
        EXPECT_EQ(CAnswerOptionWnd::lastOptionCount(), c.letters);
        EXPECT_EQ(QuizRecord::fromBytes(context->pollInfo()).optionCount, c.count) << "stored as it came";
        EXPECT_EQ(context->pollState(), 3u);
        EXPECT_FALSE(option(L"StartPollCheck")->IsSelected());
        EXPECT_FALSE(option(L"StartPollCheck")->IsEnabled());
    }
    // The handle is kept before the stop is sent, so that the check afterwards asks about this
    // very window and not about whatever the context holds by then.
    const HWND answering = context->pollWnd();
    // The sponsor's stop from the wire closes it and frees the button.
    send(WM_USER_POLL_STOP, 0, 0);
    duitest::settle();
    EXPECT_FALSE(isOpen(answering));
    EXPECT_TRUE(option(L"StartPollCheck")->IsEnabled());
}

// The same answering window and the same click are tried twice, with only the stored sponsor
// changed in between, so the sponsor alone decides whether the poll stops.
TEST_F(CMainWndPollsTest, OnlyThePollSponsorStopsThePollWithTheButton)
{
    CGlobalContext *context = CGlobalContext::instance();
    join(3);
    send(WM_USER_POLL_START, 0, LPARAM(pollRecord(77, 4, 1)));
    const HWND answering = context->pollWnd();
    context->setPollSponsor(55);
    // The poll's start locked the box, so it is unlocked by hand to make the click possible.
    option(L"StartPollCheck")->SetEnabled(true);
    // The box is first ticked without notifying. Selecting a state it already has would raise no
    // event, so the next line needs a real change from on to off.
    option(L"StartPollCheck")->Selected(true, false);
    option(L"StartPollCheck")->Selected(false);
    duitest::settle();
    EXPECT_TRUE(isOpen(answering)) << "a poll of somebody else stays";

    context->setPollSponsor(context->userId());
    option(L"StartPollCheck")->Selected(true, false);
    option(L"StartPollCheck")->Selected(false);
    // Here the closing is expected, so it is waited for with a limit; above, settling was enough
    // to show that nothing closed.
    EXPECT_TRUE(waitFor([&] { return !isOpen(answering); }, 3000));
    EXPECT_EQ(context->pollWnd(), HWND(0));
}

TEST_F(CMainWndPollsTest, AButtonStateSetsTheBoxAsAClickAndTheSetUpsCloseButtonEndsIt)
{
    CGlobalContext *context = CGlobalContext::instance();
    join(3);
    // State 2 switches the box off and locks it, 1 switches it on, and 0 as well as the unlisted 7
    // leave it off but usable. State 1 comes last because it opens the set-up windows which the
    // rest of the test closes.
    const struct { LPARAM state; bool checked; bool enabled; } cases[] = {{2, false, false}, {0, false, true},
                                                                           {7, false, true}, {1, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        // Message 2064 drives the poll box and 2070 the sign-in box, both with the state in the
        // second parameter.
        send(2064, 0, c.state);
        send(2070, 0, c.state);
        for (const wchar_t *name : {L"StartPollCheck", L"StartSigninCheck"}) {
            EXPECT_EQ(option(name)->IsSelected(), c.checked);
            EXPECT_EQ(option(name)->IsEnabled(), c.enabled);
        }
    }
    // Switched on, the boxes opened the own set-up windows as a click does.
    const HWND pollSetUp = context->pollWnd();
    const HWND signinSetUp = context->replySigninWnd();
    ASSERT_TRUE(isOpen(pollSetUp));
    ASSERT_TRUE(isOpen(signinSetUp));
    // Their close and cancel buttons post 0: the boxes go off and the set-ups close.
    send(2064, 0, 0);
    send(2070, 0, 0);
    // Both windows must be gone before the context is read, because its two handles are expected
    // to be zero only after the closing.
    EXPECT_TRUE(waitFor([&] { return !isOpen(pollSetUp) && !isOpen(signinSetUp); }, 3000));
    EXPECT_EQ(context->pollWnd(), HWND(0));
    EXPECT_EQ(context->replySigninWnd(), HWND(0));
    for (const wchar_t *name : {L"StartPollCheck", L"StartSigninCheck"}) {
        EXPECT_FALSE(option(name)->IsSelected());
        EXPECT_TRUE(option(name)->IsEnabled());
    }
}

TEST_F(CMainWndPollsTest, APollOrSignInWindowThatCannotOpenIsLogged)
{
    CGlobalContext *context = CGlobalContext::instance();
    join(3);
    // The first and third rows log the same text, which is why the messages are counted before and
    // after instead of merely searched for.
    const struct { const char *what; std::function<void()> open; const char *logged; } cases[] = {
        {"poll set-up", [&] { option(L"StartPollCheck")->Selected(true); }, "Error : create the PollWnd window failed"},
        {"sign-in set-up", [&] { option(L"StartSigninCheck")->Selected(true); },
         "Error : create the SigninWnd window failed"},
        {"answering", [&] { send(WM_USER_POLL_START, 0, LPARAM(pollRecord(78, 3, 0b1))); },
         "Error : create the PollWnd window failed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = int(newLog().count(c.logged));
        {
            // No skin files: no dialog can be made.
            QTemporaryDir empty;
            ASSERT_TRUE(empty.isValid());
            // The resource path is shared by the whole process. It is put back before the block
            // ends, since the empty folder is removed there and later windows need the real skin.
            DuiLib::CPaintManagerUI::SetResourcePath(empty.path().toStdWString().c_str());
            c.open();
            DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
        }
        // Exactly one more: a failure that went unlogged and one logged twice would both show up
        // here.
        EXPECT_EQ(int(newLog().count(c.logged)), before + 1);
        EXPECT_FALSE(isOpen(context->pollWnd()));
        EXPECT_FALSE(isOpen(context->replySigninWnd()));
    }
}

// Covers both uses of the same handle in the context: the prompt for somebody else's sign-in,
// ended by a cancel message, and the own set-up window, ended by the box.
TEST_F(CMainWndPollsTest, SignInsOpenThePromptAndTheOwnSetUpCloses)
{
    CGlobalContext *context = CGlobalContext::instance();
    join(1);
    auto *start = new SigninRecord();
    SigninIdRecord{5001, 99, 1}.toBytes(start->id);
    send(WM_USER_SIGNIN_START, 0, LPARAM(start));
    const HWND prompt = context->replySigninWnd();
    EXPECT_TRUE(isOpen(prompt));
    EXPECT_FALSE(option(L"StartSigninCheck")->IsEnabled());
    send(WM_USER_SIGNIN_CANCEL, 0, 0);
    duitest::settle();
    EXPECT_FALSE(isOpen(prompt));
    EXPECT_TRUE(option(L"StartSigninCheck")->IsEnabled());

    // The own set-up window: unchecking the box while no sign-in runs closes it.
    option(L"StartSigninCheck")->Selected(true);
    const HWND setUp = context->replySigninWnd();
    ASSERT_TRUE(isOpen(setUp));
    // Opening the set-up already makes this user the sponsor, before any sign-in has been sent.
    EXPECT_EQ(context->signinSponsor(), context->userId());
    option(L"StartSigninCheck")->Selected(false);
    EXPECT_TRUE(waitFor([&] { return !isOpen(setUp); }, 3000));
    EXPECT_FALSE(option(L"StartSigninCheck")->IsSelected());
    EXPECT_TRUE(option(L"StartSigninCheck")->IsEnabled());
    // A reply without the collecting window is dropped and forgets the sponsor.
    auto *reply = new SigninRecord();
    // No collecting window was opened in this test, so the reply has nowhere to go; the sponsor
    // stored above drops back to 0.
    send(WM_USER_SIGNIN_REPLY, 20, LPARAM(reply));
    EXPECT_EQ(context->signinSponsor(), 0u);
}


// Unticking the box has two meanings: with only a set-up open it closes that window, but with a
// sign-in running it ticks itself again and shows the collecting window.
TEST_F(CMainWndPollsTest, UncheckingTheSigninBoxWhileTheSigninRunsBringsItsWindowBack)
{
    CGlobalContext *context = CGlobalContext::instance();
    join(3);
    // The own sign-in, sent and collecting replies, its window hidden behind the class.
    auto *running = new CSigninWnd(&window_->protocol(), 0);
    ASSERT_TRUE(running->Create(window_->GetHWND(), L"SigninWnd", 0x96C80000, 0));
    const HWND collecting = running->GetHWND();
    // The collecting window has its own place in the context, apart from replySigninWnd, which
    // holds prompts and set-ups. Together with the sponsor it marks the sign-in as the user's own
    // and running.
    context->setSigninWnd(collecting);
    context->setSigninSponsor(context->userId());
    // Hidden first, so that its being visible at the end can only come from the click.
    running->ShowWindow(false);
    ASSERT_FALSE(::IsWindowVisible(collecting));
    option(L"StartSigninCheck")->SetEnabled(true);
    option(L"StartSigninCheck")->Selected(true, false);

    option(L"StartSigninCheck")->Selected(false);
    duitest::settle();
    EXPECT_TRUE(option(L"StartSigninCheck")->IsSelected());
    EXPECT_TRUE(::IsWindowVisible(collecting));
    EXPECT_EQ(context->signinWnd(), collecting) << "the running sign-in is not cancelled";
    EXPECT_EQ(context->replySigninWnd(), HWND(0)) << "no second set-up is opened";
}

// Runs against the test server instead of sending messages by hand, because what counts is the
// stop the server receives while the window is closing.
TEST_F(CMainWndRoomTest, ClosingDuringTheOwnPollStopsItBeforeTheWindowCloses)
{
    ASSERT_TRUE(server_.control({{"action", "join"}, {"role", 3}, {"roomState", 2}}).value("ok").toBool());
    ASSERT_TRUE(start(1001, 1));
    ASSERT_TRUE(waitFor([&] { return bool(window_->flags() & CMainWnd::JoinedFlag); }));
    // Closing has to leave the media room first, so the test waits until the window is really in
    // it.
    ASSERT_TRUE(waitFor([&] { return bool(window_->flags() & CMainWnd::InMediaRoom); })) << "the media room was entered";
    CGlobalContext *context = CGlobalContext::instance();
    // The own running poll: the box checked, an id stored and the result window open.
    auto *box = dynamic_cast<DuiLib::COptionUI *>(window_->paintManager().FindControl(L"StartPollCheck"));
    ASSERT_NE(box, nullptr);
    // Ticked without notifying, so that no set-up window opens beside the poll prepared here.
    box->Selected(true, false);
    std::uint8_t id[12];
    // The room id is left at 0 on purpose: the 5001 expected in the payload can then only have
    // been filled in when the stop was sent.
    QuizRecord{0, 4242, 0, 4, 0b0010}.toBytes(id);
    context->setPollInfo(id);
    context->setPollSponsor(context->userId());
    auto *result = new CAnswerResultWnd(&window_->protocol(), 0, id, 0);
    ASSERT_TRUE(result->Create(window_->GetHWND(), L"PollWnd", 0x96C80000, 0));
    context->setPollResultWnd(result->GetHWND());

    ASSERT_TRUE(duitest::click(window_->GetHWND(), window_->paintManager(), "closebtn"));
    ASSERT_TRUE(waitFor([&] { return !::IsWindow(window_->GetHWND()); })) << "closed once the media room is left";
    // The message may reach the server's record after the window is gone, so it is waited for too;
    // a size of exactly one also rules out a second stop.
    ASSERT_TRUE(waitFor([&] { return sent(844).size() == 1; }));
    const QJsonObject stop = sent(844).at(0).toObject();
    EXPECT_EQ(stop.value("argument").toInt(), 1) << "stopped without results";
    const QByteArray payload = QByteArray::fromHex(stop.value("payload").toString().toLatin1());
    // The record takes 12 bytes, and fromBytes gets a bare pointer without a length, so a shorter
    // payload must end the test here.
    ASSERT_GE(payload.size(), 12);
    EXPECT_EQ(QuizRecord::fromBytes(reinterpret_cast<const std::uint8_t *>(payload.constData())).roomId, 5001u)
        << "the room id put into the record";
    EXPECT_EQ(QuizRecord::fromBytes(reinterpret_cast<const std::uint8_t *>(payload.constData())).quizId, 4242u);
}

// The quiz and sign-in values a message brings reach the context: another member's poll is his to
// stop, and a result carries the room's quiz, its sponsor and its count.
TEST_F(CMainWndPollsTest, QuizAndSignInMessagesStoreTheirSponsorQuizAndCount)
{
    CGlobalContext *context = CGlobalContext::instance();
    join(3);
    // Starting from the own id makes the 55 below proof that the message replaced the sponsor.
    context->setPollSponsor(context->userId()); // an own poll before
    PollRecord *start = pollRecord(77, 4, 1);
    start->sender = 55;
    send(WM_USER_POLL_START, 0, LPARAM(start));
    EXPECT_EQ(context->pollSponsor(), 55u);
    const HWND answering = context->pollWnd();
    option(L"StartPollCheck")->SetEnabled(true);
    option(L"StartPollCheck")->Selected(true, false);
    option(L"StartPollCheck")->Selected(false);
    duitest::settle();
    EXPECT_TRUE(isOpen(answering)) << "the own box stops no poll of somebody else";

    auto *result = new PollResultRecord();
    QuizRecord{5001, 78, 0, 3, 1}.toBytes(result->poll.id);
    result->poll.sender = 56;
    result->total = 9;
    result->answered = 4;
    result->counters = {4, 0, 0};
    send(WM_USER_POLL_RESULT, 44, LPARAM(result));
    EXPECT_EQ(QuizRecord::fromBytes(context->pollInfo()).quizId, 78u);
    EXPECT_EQ(context->pollSponsor(), 56u);
    // The stored count is the result's total of 9, not the 4 who answered.
    EXPECT_EQ(context->pollCount(), 9u);
    send(WM_USER_POLL_STOP, 0, 0);

    auto *signin = new SigninRecord();
    SigninIdRecord{5001, 99, 1}.toBytes(signin->id);
    signin->sender = 57;
    send(WM_USER_SIGNIN_START, 0, LPARAM(signin));
    EXPECT_EQ(context->signinSponsor(), 57u);
    auto *stop = new SigninRecord();
    // The stop carries another id and another sender than the start, so the values read back below
    // must come from the stop itself.
    SigninIdRecord{5001, 100, 1}.toBytes(stop->id);
    stop->sender = 58;
    send(WM_USER_SIGNIN_STOP, 58, LPARAM(stop));
    EXPECT_EQ(context->signinSponsor(), 58u);
    EXPECT_EQ(SigninIdRecord::fromBytes(context->signinInfo()).signinId, 100u);
    EXPECT_FALSE(isOpen(context->replySigninWnd())) << "the stop closes the prompt";
}

// Every row ends with the set-up closed and the box off and locked. Whether results appear needs
// both a quiz id other than 0 and a record with counters, which only the last row has.
TEST_F(CMainWndPollsTest, AResultClosesTheOpenPollWindowAndShowsResultsOnlyForAStoredQuiz)
{
    CGlobalContext *context = CGlobalContext::instance();
    join(3);
    // quizId 0 is no stored quiz; withRecord false is a result message without its counters.
    const struct { std::uint32_t quizId; bool withRecord; bool resultShown; } cases[] = {
        {0, true, false}, {78, false, false}, {78, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.quizId << " " << c.withRecord);
        // The row before left the box locked and may have left results open; the stop clears the
        // way so that state 1 can open a new set-up.
        send(WM_USER_POLL_STOP, 0, 0);
        send(2064, 0, 1);
        const HWND setUp = context->pollWnd();
        ASSERT_TRUE(isOpen(setUp));
        std::uint8_t id[12];
        QuizRecord{5001, c.quizId, 0, 3, 1}.toBytes(id);
        // Stored before the result arrives, so the row without a record still has quiz 78 in the
        // context and shows that a stored quiz alone is not enough.
        context->setPollInfo(id);
        PollResultRecord *result = nullptr;
        if (c.withRecord) {
            result = new PollResultRecord();
            std::copy(id, id + 12, result->poll.id);
            result->poll.sender = 56;
            result->total = 9;
            result->answered = 4;
            result->counters = {4, 0, 0};
        }
        // Without a record the parameter is a null pointer, which the window has to accept as a
        // result without counters.
        send(WM_USER_POLL_RESULT, 44, LPARAM(result));
        duitest::settle();
        EXPECT_FALSE(isOpen(setUp)) << "the button is off, so no window may go on with the poll";
        EXPECT_EQ(context->pollWnd(), HWND(0));
        EXPECT_EQ(isOpen(context->pollResultWnd()), c.resultShown);
        EXPECT_FALSE(option(L"StartPollCheck")->IsSelected());
        EXPECT_FALSE(option(L"StartPollCheck")->IsEnabled());
    }
    send(WM_USER_POLL_STOP, 0, 0);
}
