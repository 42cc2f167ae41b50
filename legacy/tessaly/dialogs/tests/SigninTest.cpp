// Sign-in: the teacher's start (folder and file, record), the count-down on the fake clock, every
// reply of the running sign-in counted and written, the members without a reply written at the
// end, the folder link, and the student's prompt.
#include "dialogs/CSigninWnd.h"
#include "dialogs/DialogHelpers.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "protocol/ProtocolRecords.h"

#include "duilib/UICombo.h"
#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "duilib/testing/SkinHarness.h"
#include "win32/msg/Timers.h"
#include "win32/shell/Shell.h"

#include "DialogTestSupport.h"
#include "Win32TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <memory>

using namespace DuiLib;
using namespace tessaly;

namespace {

// The window's userdata holds a CWindowWnd pointer, so the integer is cast to that type first and
// only then down to W. Nothing checks the kind of window: the caller must name the class that
// really made it.
template <class W>
W *windowOf(HWND hwnd)
{
    return static_cast<W *>(reinterpret_cast<CWindowWnd *>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

// The tests share the one CGlobalContext, which outlives each of them, so SetUp writes again every
// value they rely on, and TearDown closes the windows still registered there.
class SigninTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        CGlobalContext *ctx = CGlobalContext::instance();
        // User 1 is the current user and also one of the members added below. The result file
        // expected by the five-minute test has no row for this user, neither signed in nor
        // missing.
        ctx->userInfo().userId = 1;
        ctx->roomInfo().roomId = 55;
        ctx->roomInfo().roomName = CString(L"物理");
        // The description holds a path separator on purpose. The result folder is expected as
        // ".._二班_物理": the slash becomes an underscore and another joins the room name, so the
        // folder stays directly inside dir_.
        ctx->roomInfo().roomDescription = CString(L"../二班");
        OptionInfo options = ctx->options();
        options.signinpath = CString(dir_.path().toStdWString().c_str());
        ctx->setOptions(options);
        ctx->clearSigninMembers();
        // With user 1 left out, 10, 11 and 12 are the members who can appear in the result; the
        // tests use 99 as a user outside this list.
        for (std::uint32_t id : {1u, 10u, 11u, 12u}) {
            PollMember m;
            m.userId = id;
            m.name = CString(QString("user%1").arg(id).toStdWString().c_str());
            m.screenName = CString(QString("nick%1").arg(id).toStdWString().c_str());
            ctx->addSigninMember(m);
        }
        // The slots may still hold handles from an earlier test, and start() reads the running
        // window from one of them.
        ctx->setSigninWnd(0);
        ctx->setReplySigninWnd(0);
    }
    void TearDown() override
    {
        CGlobalContext *ctx = CGlobalContext::instance();
        // A slot can hold the handle of a window that is already destroyed, hence the IsWindow
        // test. The close is posted, so it takes effect in the settle below.
        for (HWND h : {ctx->signinWnd(), ctx->replySigninWnd()})
            if (h && ::IsWindow(h))
                ::PostMessage(h, WM_CLOSE, 0, 0);
        duitest::settle();
        // dir_ is removed with the fixture, after TearDown, so the result file inside it is closed
        // first.
        CLogger::instance().closeSigninFile();
        // The five-minute test installs a runner that refers to a local list of its own, so it
        // must not be left for a later test.
        win32::setShellRunnerForTesting(nullptr);
    }

    // Starts a sign-in with the combo item `item` selected (-1: none); the running window.
    CReplySigninWnd *start(int item)
    {
        auto *setup = new CSigninWnd(nullptr, 0);
        EXPECT_TRUE(setup->Create(0, L"SigninWnd", 0x96C80000, 0));
        // The set-up window goes into the replySigninWnd slot, while the running CReplySigninWnd
        // is found in the signinWnd slot. As SetUp zeroed this slot, filling it here gives the
        // check for an empty slot below something to prove.
        CGlobalContext::instance()->setReplySigninWnd(setup->GetHWND());
        duitest::layout(*setup);
        if (item >= 0)
            static_cast<CComboUI *>(setup->paintManager().FindControl(L"SigninTimeCombo"))->SelectItem(item);
        duitest::click(*setup, setup->paintManager(), "teacherStartSigninBtn");
        duitest::settle();
        EXPECT_EQ(CGlobalContext::instance()->replySigninWnd(), HWND(0));
        HWND running = CGlobalContext::instance()->signinWnd();
        EXPECT_TRUE(running);
        auto *w = windowOf<CReplySigninWnd>(running);
        duitest::layout(*w);
        return w;
    }

    // Posts one reply as two heap records, the user's in WPARAM and the sign-in's id in LPARAM.
    // release() gives both up, so the window's handler has to free them, also when it drops the
    // reply.
    void reply(CReplySigninWnd *w, std::uint32_t user, std::uint32_t id)
    {
        auto record = std::make_unique<SigninRecord>();
        // 55 is the room id from SetUp. Replies carry kind 2, whereas the record of the running
        // sign-in has kind 1.
        SigninIdRecord{55, id, 2}.toBytes(record->id);
        auto r = std::make_unique<SigninReplyRecord>();
        r->userId = user;
        if (user != 99) { // the main window leaves the names of a user outside the member list empty
            r->userName = QString("user%1").arg(user);
            // This name needs every kind of CSV care: the leading @ gets an apostrophe before it,
            // the inner quotes are doubled, and the comma makes the field quoted. @evil,"x" is
            // therefore expected as "'@evil,""x""".
            r->screenName = user == 11 ? QString("@evil,\"x\"") : QString("nick%1").arg(user);
        }
        ::PostMessage(w->GetHWND(), CReplySigninWnd::kReplyMessage, WPARAM(r.release()), LPARAM(record.release()));
        duitest::settle();
    }

    // The control must exist in the window's skin, since the result of FindControl is used
    // unchecked.
    static QString text(CReplySigninWnd *w, const wchar_t *name)
    {
        return w->paintManager().FindControl(name)->GetText().toQString();
    }

    QTemporaryDir dir_;
};

TEST_F(SigninTest, FiveMinuteSignInCountsEveryReplyAndWritesTheRest)
{
    QStringList opened;
    // Records the last argument instead of starting a program; an empty argument list would add an
    // empty string.
    win32::setShellRunnerForTesting([&](const QString &, const QStringList &args, bool) {
        opened.append(args.value(args.size() - 1));
        return 0;
    });
    // The fake clock stands before start() so that the count-down's timer runs on it from the
    // beginning.
    win32::ManualTickClock clock;
    CReplySigninWnd *w = start(2); // "5分钟"
    EXPECT_EQ(text(w, L"countTimeLabel"), " 00:05:00");
    // The id is chosen when the sign-in starts, so the test reads it back to build replies that
    // match.
    const std::uint32_t id = SigninIdRecord::fromBytes(CGlobalContext::instance()->signinInfo()).signinId;
    EXPECT_EQ(SigninIdRecord::fromBytes(CGlobalContext::instance()->signinInfo()).kind, 1);
    reply(w, 10, id);
    reply(w, 10, id);     // a second reply of one member: counted and written again
    reply(w, 99, id);     // not in the member list: counted and written without names
    reply(w, 11, id + 1); // another sign-in: dropped
    reply(w, 11, id);
    // Of the five replies the one with id + 1 is dropped, which leaves 10, 10, 99 and 11.
    EXPECT_EQ(w->signedInCount(), 4);
    EXPECT_EQ(text(w, L"signedinTextNum"), "4");
    // One second at a time, each tick handled before the next. 299 of the 300 seconds pass, so one
    // is left and the button still offers to end the sign-in.
    for (int i = 0; i < 299; ++i) {
        clock.advance(1000);
        duitest::settle();
    }
    EXPECT_EQ(text(w, L"countTimeLabel"), " 00:00:01");
    EXPECT_EQ(text(w, L"stopSigninBtn"), QStringLiteral("结束签到"));
    clock.advance(1000);
    duitest::settle();
    EXPECT_EQ(text(w, L"stopSigninBtn"), QStringLiteral("关闭"));
    EXPECT_EQ(text(w, L"signinStateLabel"), QStringLiteral("签到完成"));
    EXPECT_FALSE(w->paintManager().FindControl(L"countTimeLabel")->IsVisible());
    // A reply after the end carries the old id and is dropped.
    reply(w, 12, id);
    // User 12 therefore stays without a reply and gets the closing row of the file.
    EXPECT_EQ(w->signedInCount(), 4);

    const QString folder = QDir(dir_.path()).filePath(QStringLiteral(".._二班_物理"));
    const QStringList files = QDir(folder).entryList({"*.csv"});
    ASSERT_EQ(files.size(), 1) << folder.toStdString();
    // Only the shape of the name is checked, eight digits, so the test does not depend on the day
    // it runs.
    EXPECT_TRUE(QRegularExpression("^\\d{8}\\.csv$").match(files.first()).hasMatch());
    QFile f(QDir(folder).filePath(files.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is GBK text with CRLF line ends. Rows with a reply stand in order of arrival,
    // repeats included, and the member without one follows at the end.
    EXPECT_EQ(QTextCodec::codecForName("GBK")->toUnicode(f.readAll()),
              QStringLiteral("用户名,昵称,签到状态\r\nuser10,nick10,已签到\r\nuser10,nick10,已签到\r\n,,已签到\r\n"
                             "user11,\"'@evil,\"\"x\"\"\",已签到\r\nuser12,nick12,未签到\r\n"));

    CControlUI *link = w->paintManager().FindControl(L"SigninResultPathLabel");
    EXPECT_TRUE(link->IsVisible());
    w->paintManager().SendNotify(link, L"link");
    // The link opens the folder, not the file, and does so once.
    EXPECT_EQ(opened, QStringList{folder});
}

// The running window with its private-message entry in reach: whether it marks a message handled.
class ReplyProbe : public CReplySigninWnd
{
public:
    using CReplySigninWnd::CReplySigninWnd;
    bool handles(UINT id, WPARAM wParam, LPARAM lParam)
    {
        // Starts as FALSE, so a TRUE afterwards can only come from the handler.
        BOOL handled = FALSE;
        HandleCustomMessage(id, wParam, lParam, handled);
        return handled != FALSE;
    }
};

TEST_F(SigninTest, EveryReplyMessageIsHandledByTheRunningWindow)
{
    std::uint8_t running[9];
    SigninIdRecord{55, 7, 1}.toBytes(running);
    CGlobalContext::instance()->setSigninInfo(running);
    // No window is created: the probe calls the message entry directly, with the id taken from the
    // global sign-in info set above.
    ReplyProbe probe(nullptr, 60, QString());
    // Builds the parameter pair of one reply. Each pair may be handed over once, because the
    // handler takes ownership of both records.
    const auto replyOf = [](std::uint32_t signinId) {
        auto record = std::make_unique<SigninRecord>();
        SigninIdRecord{55, signinId, 2}.toBytes(record->id);
        auto r = std::make_unique<SigninReplyRecord>();
        r->userId = 10;
        return std::make_pair(WPARAM(r.release()), LPARAM(record.release()));
    };
    const auto ours = replyOf(7);
    EXPECT_TRUE(probe.handles(CReplySigninWnd::kReplyMessage, ours.first, ours.second));
    const auto another = replyOf(8);
    EXPECT_TRUE(probe.handles(CReplySigninWnd::kReplyMessage, another.first, another.second)) << "dropped, still handled";
    EXPECT_TRUE(probe.handles(CReplySigninWnd::kReplyMessage, 0, 0)) << "without records";
    EXPECT_EQ(probe.signedInCount(), 1);
    // A message number that is not its own stays unhandled, so the checks above do not pass merely
    // because everything is marked handled.
    EXPECT_FALSE(probe.handles(2113, 0, 0));
}

// Without a selected item the duration is zero. The sign-in still starts and shows 00:00:00, and
// it ends when the first second has passed.
TEST_F(SigninTest, WithoutADurationTheSignInEndsAtTheFirstTick)
{
    win32::ManualTickClock clock;
    // A room name that looks like markup shows in the result folder as typed.
    CGlobalContext::instance()->roomInfo().roomName = CString(L"{b}物理{n}");
    CReplySigninWnd *w = start(-1);
    EXPECT_EQ(text(w, L"countTimeLabel"), " 00:00:00");
    clock.advance(1000);
    duitest::settle();
    EXPECT_EQ(text(w, L"stopSigninBtn"), QStringLiteral("关闭"));
    // The label's text is parsed as the renderer would. Had {b} or {n} been taken as markup, a run
    // would be bold or a line break and the joined text would lack the braces.
    QString shown;
    for (const TextRun &run : CRenderEngine::parseMarkup(text(w, L"SigninResultPathLabel"))) {
        EXPECT_FALSE(run.bold || run.lineBreak) << run.text.toStdString();
        shown += run.text;
    }
    EXPECT_EQ(shown, QStringLiteral("签到结果路径： ") +
                         QDir(dir_.path()).filePath(QStringLiteral(".._二班_{b}物理{n}")));
    // Closing the ended window clears its slot.
    duitest::click(*w, w->paintManager(), "stopSigninBtn");
    duitest::settle();
    EXPECT_EQ(CGlobalContext::instance()->signinWnd(), HWND(0));
}

TEST_F(SigninTest, EscapeAndEnterLeaveTheSetUpAndTheRunningSignInOpen)
{
    auto *setup = new CSigninWnd(nullptr, 0);
    ASSERT_TRUE(setup->Create(0, L"SigninWnd", 0x96C80000, 0));
    const HWND setupHwnd = setup->GetHWND();
    CGlobalContext::instance()->setReplySigninWnd(setupHwnd);
    duitest::layout(*setup);
    // Zero means that neither key closed the window. The check is fatal because the rest of the
    // test needs the window alive.
    ASSERT_EQ(dialogtest::keyThatCloses(setupHwnd), WPARAM(0));
    ::PostMessage(setupHwnd, WM_CLOSE, 0, 0);
    // The first set-up must be gone before start() puts another one into the same slot, or
    // TearDown could no longer reach it.
    duitest::settle();

    win32::ManualTickClock clock;
    CReplySigninWnd *w = start(2);
    const HWND running = w->GetHWND();
    ASSERT_EQ(dialogtest::keyThatCloses(running), WPARAM(0));
    clock.advance(1000);
    duitest::settle();
    // One second off 300 leaves 299, that is 4:59: the sign-in itself went on, not just its
    // window.
    EXPECT_EQ(text(w, L"countTimeLabel"), " 00:04:59");
}

TEST_F(SigninTest, StudentPromptSignsInOnceThenCloses)
{
    std::uint8_t record[9];
    SigninIdRecord{55, 4242, 1}.toBytes(record);
    // Mode 1 with the teacher's record makes the same class the student's prompt; mode 0 is the
    // teacher's set-up.
    auto *w = new CSigninWnd(nullptr, 1, record);
    ASSERT_TRUE(w->Create(0, L"SigninWnd", 0x96C80000, 0));
    CGlobalContext::instance()->setReplySigninWnd(w->GetHWND());
    duitest::layout(*w);
    CPaintManagerUI &pm = w->paintManager();
    duitest::click(*w, pm, "signinBtn");
    // Read without a settle: the button changes to its closing role within the click itself.
    EXPECT_EQ(pm.FindControl(L"signinBtn")->GetText().toQString(), QStringLiteral("关闭"));
    EXPECT_EQ(pm.FindControl(L"signinStateLabel")->GetText().toQString(), QStringLiteral("签到成功"));
    // The same button now closes the prompt, so pm, which belongs to the window, is not used after
    // this click.
    duitest::click(*w, pm, "signinBtn");
    duitest::settle();
    EXPECT_EQ(CGlobalContext::instance()->replySigninWnd(), HWND(0));
}

} // namespace
