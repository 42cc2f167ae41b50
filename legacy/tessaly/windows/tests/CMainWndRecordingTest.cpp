// The classic window's local recording on a recorder table that watches the calls: the record as
// the recorder gets it, a failed start that leaves no recorder, the clock, the sound switches and
// the stop when the room leaves class state.
#include "MainWndTestSupport.h"

#include "windows/CMainWnd.h"
#include "RecorderWatch.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "win/Monitor.h"
#include "win/WinUser.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace tessaly;

namespace {

using recorderwatch::fieldAt;
// The tests read the recorder's calls through this one shared object. install() starts its counts
// and lists again, so a test with several cases calls it before each tick it wants to measure.
recorderwatch::Watched &g_watched = recorderwatch::watched;

// Each test gets a maximised window whose teacher runs his class in room state 2, so one tick of
// the record box starts a recording at once. Tests that need another start change only what
// differs.
class CMainWndRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainwndtest::dataFolder();
        // The watching table goes in before the window exists and comes out after the window is
        // closed, so calls the window makes at either end also reach it.
        recorderwatch::install();
        // The work area is 40 pixels lower than the screen. A recording that took the screen's
        // 1080 instead of the work area's 1040 would fail the height check.
        legacy::setWorkAreaForTesting(QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1080));
        // The path is global and the window loads its skin from it, so it must be set before
        // Create.
        DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
        CGlobalContext *context = CGlobalContext::instance();
        context->userInfo().userId = 1001;
        context->setUserRole(128);
        // Only the fields the recorder's record is checked for, and the folder, are changed. The
        // rest of the options go back as they were read.
        OptionInfo options = context->options();
        // Neither folder level exists yet in the temporary folder, so a start has to make both.
        options.recordpath = CString(folder_.filePath("Rec/2026"));
        options.nframerate = 8;
        options.ndatarate = 300;
        options.nvideosize_option = 2;
        options.recordcursor = 1;
        context->setOptions(options);
        window_ = std::make_unique<CMainWnd>();
        ASSERT_TRUE(window_->Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0));
        context->setMainWindow(window_->GetHWND());
        // A window that is not maximised asks before it records. Without this line the box would
        // be answered by a question instead of a recorder.
        win32::ShowWindow(window_->GetHWND(), SW_MAXIMIZE);
        duitest::layout(*window_);
        roomState(2);
        // The cast is not checked at run time, so the null test below catches a missing control
        // but not one of another type.
        box_ = static_cast<DuiLib::COptionUI *>(window_->paintManager().FindControl(L"RecordCheck"));
        ASSERT_NE(box_, nullptr);
    }
    void TearDown() override
    {
        mainwndtest::closeWindow(window_);
        RecorderCalls::replace(nullptr);
        legacy::setWorkAreaForTesting(QRect(), QRect());
    }
    // The message is sent, not posted, so the window has dealt with the state when this returns.
    // Nothing here frees the record, which is handed over with the message.
    void roomState(std::uint8_t state)
    {
        auto *r = new RoomStateRecord();
        r->roomState = state;
        ::SendMessageW(window_->GetHWND(), WM_USER_ROOM_STATE, 0, LPARAM(r));
    }
    DuiLib::CControlUI *control(const wchar_t *name) { return window_->paintManager().FindControl(name); }
    // Ticks the record box and unticks it again: what the stop logged. Run under
    // ASSERT_NO_FATAL_FAILURE.
    void recordAndStop(QString &stopLog)
    {
        recorderwatch::install();
        box_->Selected(true);
        // A fatal assertion leaves only this function and needs it to return void. That is why the
        // log comes back through the parameter and why callers wrap the call.
        ASSERT_NE(window_->recorder(), nullptr);
        // The mark is set after the start, so what the start logged is not taken for the stop's
        // text.
        const int logStart = mainwndtest::logText().size();
        box_->Selected(false);
        ASSERT_EQ(window_->recorder(), nullptr);
        stopLog = mainwndtest::logText().mid(logStart);
    }

    // Members are destroyed in reverse order, so the folder outlives the window that records into
    // it.
    QTemporaryDir folder_;
    std::unique_ptr<CMainWnd> window_;
    // Points at a control of window_, so it is of no use once the window is closed.
    DuiLib::COptionUI *box_ = nullptr;
};

} // namespace

// recordingParam() and recordingFileName() are static and get all they need as arguments, so this
// test runs without the fixture and its window.
TEST(RecordingRecord, TheRecordHasTheTableValuesAtTheirBytes)
{
    OptionInfo options;
    options.nframerate = 8;
    options.ndatarate = 300;
    options.nvideosize_option = 2;
    options.recordcursor = 1;
    // Most fields are read at fixed byte offsets and not by name. A member added or moved in the
    // struct then fails here even though code using the names would still compile and agree with
    // itself.
    const _RecParam p = CMainWnd::recordingParam(RECT{0, 0, 1366, 728}, 1, options, HWND(77), CString(L"/r/a.wmv"));
    EXPECT_EQ(fieldAt<std::int32_t>(p, 0), 8);
    EXPECT_EQ(fieldAt<std::int32_t>(p, 4), 300);
    EXPECT_EQ(QString::fromStdU16String(std::u16string(p.szFileName)), "/r/a.wmv");
    EXPECT_EQ(fieldAt<std::int32_t>(p, 528), 6);
    // The window handle is stored in 32 bits, so it is read as an unsigned number of that size.
    EXPECT_EQ(fieldAt<std::uint32_t>(p, 532), 77u);
    EXPECT_EQ(fieldAt<std::int32_t>(p, 572), 1);
    EXPECT_EQ(fieldAt<std::int32_t>(p, 576), 1364) << "work area less the border, a multiple of 4";
    // The border of 1 is taken off both sides: 728 - 2 is 726, cut down to 724. The width, 1366 -
    // 2 = 1364, is a multiple of 4 already and stays.
    EXPECT_EQ(fieldAt<std::int32_t>(p, 580), 724);
    for (std::size_t at : {584u, 588u, 592u, 596u})
        EXPECT_EQ(fieldAt<std::int32_t>(p, at), 1);
    EXPECT_EQ(fieldAt<std::int32_t>(p, 600), 1080) << "index 2 is 1080 by 720";
    EXPECT_EQ(fieldAt<std::int32_t>(p, 604), 720);
    EXPECT_EQ(fieldAt<std::int32_t>(p, 608), 64);
    EXPECT_EQ(fieldAt<std::int32_t>(p, 612), 5);
    EXPECT_EQ(fieldAt<std::int32_t>(p, 616), 4);
    EXPECT_EQ(fieldAt<std::int32_t>(p, 620), 1);

    // Index 2 is checked above. An index outside the table, such as 7, gets the same 640 by 480 as
    // index 0.
    const struct { int index; int width; int height; } sizes[] = {{0, 640, 480}, {1, 800, 600}, {3, 1920, 1080}, {7, 640, 480}};
    for (const auto &s : sizes) {
        options.nvideosize_option = s.index;
        const _RecParam q = CMainWnd::recordingParam(RECT{0, 0, 1366, 728}, 1, options, 0, CString());
        EXPECT_EQ(q.nOutWidth, s.width) << s.index;
        EXPECT_EQ(q.nOutHeight, s.height) << s.index;
    }
    // Sizes are cut toward zero, also for a work area narrower than its two borders.
    const _RecParam tiny = CMainWnd::recordingParam(RECT{0, 0, 5, 3}, 4, options, 0, CString());
    // With a border of 4 the width is 5 - 8 = -3, cut to 0, and the height is 3 - 8 = -5, cut to
    // -4. Masking off the low two bits would give -4 and -8 instead, so the mask agrees with this
    // rule only for sizes that are not negative.
    EXPECT_EQ(tiny.nCapWidth, 0);
    EXPECT_EQ(tiny.nCapHeight, -4);
    // Single digits are padded, so 9:05:03 becomes 09-05-03 and names sort by time. The dashes
    // also keep colons out, which Windows does not allow in a file name.
    EXPECT_EQ(CMainWnd::recordingFileName(CString(L"/d/Rec"), QDateTime(QDate(2024, 3, 2), QTime(9, 5, 3))),
              CString(L"/d/Rec/2024-03-02_09-05-03.wmv"));
}

TEST_F(CMainWndRecordingTest, AFailedStartShowsTheRecordersAnswerInItsBoxAndLeavesNoRecorder)
{
    // A recorder that could not be made is still asked to start and answers -1 for the box.
    const struct { const char *name; bool createFails; int startResult; int destroyed; const char *shown; } cases[] = {
        {"the start fails", false, -3, 1, "(-3)"},
        {"no recorder was made", true, 1, 0, "(-1)"},
    };
    // The box is recognised by its log line, built from these two texts and the recorder's answer
    // in brackets.
    mainwndtest::LanguageFile language({{119, QStringLiteral("录制失败")}, {110, QStringLiteral("错误")}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recorderwatch::install();
        // In the second case the start result of 1 must not matter: with no recorder made, the
        // answer is -1 and there is nothing to destroy.
        g_watched.createFails = c.createFails;
        g_watched.startResult = c.startResult;
        const int logStart = mainwndtest::logText().size();
        bool boxShown = false;
        // The answer is arranged before the tick, because the box comes up as a consequence of it.
        duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
            boxShown = true;
            box->Close(IDOK);
        });
        box_->Selected(true);
        EXPECT_EQ(g_watched.created, 1);
        EXPECT_EQ(g_watched.started, 1);
        EXPECT_EQ(g_watched.destroyed, c.destroyed) << "the recorder that did not start is destroyed";
        // The recorder, the box, its text and the flag must be right as soon as the tick returns.
        // The frame's handle is looked at only after settle().
        EXPECT_EQ(window_->recorder(), nullptr);
        EXPECT_FALSE(box_->IsSelected());
        EXPECT_TRUE(box_->GetText().IsEmpty());
        EXPECT_FALSE(window_->flags() & CMainWnd::RecordingFlag);
        duitest::settle();
        EXPECT_EQ(window_->recordFrameWindow(), HWND(0)) << "the frame is closed";
        // The box may come up after the tick has returned. The wait also keeps boxShown alive
        // until the handler has written to it, and the log is read only afterwards.
        EXPECT_TRUE(mainwndtest::waitFor([&] { return boxShown; }));
        const QString log = mainwndtest::logText().mid(logStart);
        EXPECT_TRUE(log.contains(QStringLiteral("message box 错误: 录制失败") + c.shown)) << log.toStdString();
    }
}

// The frame is opened before the recorder is made, since the recorder's record carries the frame's
// handle. A frame that fails must therefore end the start with no recorder created at all.
TEST_F(CMainWndRecordingTest, AFrameThatCannotOpenIsLoggedAndNoRecorderStarts)
{
    recorderwatch::install();
    const int logStart = mainwndtest::logText().size();
    {
        // No skin files: the frame cannot be made.
        QTemporaryDir empty;
        // This is asserted before the global path is changed, so leaving the test here does not
        // leave the path pointing at the wrong folder.
        ASSERT_TRUE(empty.isValid());
        DuiLib::CPaintManagerUI::SetResourcePath(empty.path().toStdWString().c_str());
        box_->Selected(true);
        // The path is restored before the folder is removed and before the checks, so the window
        // and later tests find their skin again.
        DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
    }
    EXPECT_TRUE(mainwndtest::logText().mid(logStart).contains("Error : create the recording frame window failed"));
    EXPECT_EQ(g_watched.created, 0);
    EXPECT_FALSE(box_->IsSelected());
    EXPECT_EQ(window_->recordFrameWindow(), HWND(0));
}

TEST_F(CMainWndRecordingTest, OnlyMembersOnTheStageBringTheirSoundIntoATeachersRecording)
{
    // The teacher records his own class (room state 2): the speakers' sound only while a member
    // speaks; a raised hand or a floor not yet taken is no speaker.
    const struct { std::uint32_t user; int role; std::vector<int> speaker; } cases[] = {
        {20, 130, {}},
        {21, 131, {}},
        {22, 132, {1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        ::SendMessageW(window_->GetHWND(), WM_USER_MEMBER_LIST, 1,
                       LPARAM(new std::vector<UserInfo>{mainwndtest::person(c.user, c.role, L"student")}));
        // Installed after the member list, so the speaker list holds only what the recording
        // itself switched.
        recorderwatch::install();
        box_->Selected(true);
        ASSERT_NE(window_->recorder(), nullptr);
        // The list keeps every value in the order the recorder got it. An empty list means the
        // switch was not touched, which is not the same as a 0 for switched off.
        EXPECT_EQ(g_watched.speaker, c.speaker);
        box_->Selected(false);
        ASSERT_EQ(window_->recorder(), nullptr);
    }
}

TEST_F(CMainWndRecordingTest, ARecordingFramesTheWorkAreaCountsItsTimeAndEndsWithTheClassState)
{
    // The state is set directly in the context and no message is sent, so the window does not
    // react to it. The start of the recording reads it from there.
    CGlobalContext::instance()->setRoomState(5);
    box_->Selected(true);
    ASSERT_NE(window_->recorder(), nullptr);
    EXPECT_TRUE(window_->flags() & CMainWnd::RecordingFlag);
    EXPECT_TRUE(QDir(folder_.filePath("Rec/2026")).exists()) << "the folder is made with its parents";
    // The name holds the time of the start, so only its folder and its ending can be checked.
    const QString file = QString::fromStdU16String(std::u16string(g_watched.param.szFileName));
    EXPECT_TRUE(file.startsWith(folder_.filePath("Rec/2026") + "/")) << file.toStdString();
    EXPECT_TRUE(file.endsWith(".wmv"));
    const HWND frame = window_->recordFrameWindow();
    ASSERT_NE(frame, HWND(0));
    EXPECT_EQ(g_watched.param.hWnds[0], std::uint32_t(frame));
    // The border comes from the record and not from a fixed number. With a border of 3, for
    // example, 1920 - 6 = 1914 would become 1912 and 1040 - 6 = 1034 would become 1032.
    const int border = g_watched.param.nCropLeft;
    EXPECT_EQ(g_watched.param.nCapWidth, (1920 - 2 * border) & ~3);
    EXPECT_EQ(g_watched.param.nCapHeight, (1040 - 2 * border) & ~3);
    EXPECT_EQ(g_watched.speaker, std::vector<int>{1}) << "a teacher recording while the assistant runs the class";
    EXPECT_EQ(g_watched.mic, std::vector<int>{0});
    EXPECT_FALSE(control(L"maxbtn")->IsEnabled());
    // Any caption or edge answer would let Windows move or size the window under the frame. The
    // point asked about is the screen's corner, which the maximised window covers.
    EXPECT_EQ(::SendMessageW(window_->GetHWND(), WM_NCHITTEST, 0, 0), LRESULT(HTCLIENT)) << "the frame holds still";

    // The clock counts timer messages, not real time, so an hour needs no waiting: 3661 is 3600 +
    // 60 + 1, shown as 01:01:01.
    for (int i = 0; i < 3661; ++i)
        ::SendMessageW(window_->GetHWND(), WM_TIMER, CMainWnd::RecordClockTimer, 0);
    EXPECT_EQ(box_->GetText(), DuiLib::CDuiString(L"01:01:01"));

    // The class runs in states 2 and 5. State 3 is neither, so this one message has to undo
    // everything the start did.
    roomState(3);
    EXPECT_FALSE(box_->IsSelected());
    EXPECT_EQ(g_watched.destroyed, 1);
    EXPECT_EQ(window_->recorder(), nullptr);
    EXPECT_FALSE(window_->flags() & CMainWnd::RecordingFlag);
    EXPECT_TRUE(control(L"maxbtn")->IsEnabled());
    EXPECT_FALSE(control(L"HorLayoutRecord")->IsVisible());
    duitest::settle();
    EXPECT_EQ(window_->recordFrameWindow(), HWND(0));
}

// The folder tip after a stop is worded by the language table; without one it is made but stays hidden.
TEST_F(CMainWndRecordingTest, TheStopsFolderTipNeedsTheLanguageTable)
{
    const struct { const char *name; std::map<int, QString> texts; bool shown; } cases[] = {
        {"no language table", {}, false},
        {"a language table", {{359, QStringLiteral("录像已保存到")}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        mainwndtest::LanguageFile language(c.texts);
        // Makes sure that the case really runs with or without a table before the tip is judged by
        // it.
        ASSERT_EQ(CGlobalContext::instance()->languageTable().isEmpty(), c.texts.empty());
        QString log;
        ASSERT_NO_FATAL_FAILURE(recordAndStop(log));
        const HWND tip = win32::findOwnWindow(QStringLiteral("__tqv3TQCaptureWndTIP__"), QStringLiteral("CapTipWnd"));
        ASSERT_NE(tip, HWND(0)) << "the tip is made either way";
        // The window function returns a BOOL, where any value but zero means true, so it is
        // compared with FALSE and not with the case's bool.
        EXPECT_EQ(::IsWindowVisible(tip) != FALSE, c.shown);
        EXPECT_EQ(log.contains(QStringLiteral("Infor : capture tip: ")), c.shown);
    }
}

// A stored folder that ends with its separator already gets no second one, in the recording's
// file name nor in the links of the recording's tip and of the recording folder's button.
TEST_F(CMainWndRecordingTest, AFolderEndingInItsSeparatorGetsNoSecondOne)
{
    // The tip logs its text only when the language table has one, and the check below reads that
    // log line.
    mainwndtest::LanguageFile language({{359, QStringLiteral("录像已保存到")}});
    const QString folder = folder_.filePath("Rec/2026");
    for (const QString &stored : {folder, folder + "/"}) {
        SCOPED_TRACE(stored.toStdString());
        EXPECT_EQ(CMainWnd::recordingFileName(CString(stored), QDateTime(QDate(2024, 3, 2), QTime(9, 5, 3))),
                  CString(folder + "/2024-03-02_09-05-03.wmv"));
        OptionInfo options = CGlobalContext::instance()->options();
        options.recordpath = CString(stored);
        CGlobalContext::instance()->setOptions(options);
        QString log;
        ASSERT_NO_FATAL_FAILURE(recordAndStop(log));
        // The line break belongs to the check: with a second separator the folder would be
        // followed by two slashes, and this text would not be found.
        EXPECT_TRUE(log.contains(QStringLiteral("Infor : capture tip: 录像已保存到 ") + folder + "/\n"))
            << log.toStdString();
        // The classic skin has no such button; its click is handled all the same.
        DuiLib::CButtonUI answer;
        // The click is recognised by the sender's name and the kind of notification, so a loose
        // button that belongs to no window is enough.
        answer.SetName(L"RecordAnswerBtn");
        DuiLib::TNotifyUI click;
        click.sType = L"click";
        click.pSender = &answer;
        // The tip has just logged the same folder, so the log is marked again to let only the
        // click's own line count.
        const int start = mainwndtest::logText().size();
        window_->paintManager().SendNotify(click);
        const QString answerLog = mainwndtest::logText().mid(start);
        EXPECT_TRUE(answerLog.contains(" " + folder + "/\n")) << answerLog.toStdString();
    }
}

// A share with its sound brings the speakers' sound into a running recording until it ends, and
// the window it shrank comes back maximised with its size buttons still off.
TEST_F(CMainWndRecordingTest, AShareWithSoundDuringARecordingComesBackMaximisedAndTakesItsSoundAlong)
{
    box_->Selected(true);
    ASSERT_NE(window_->recorder(), nullptr);
    // An empty list here means that the 1 seen later can come only from the share.
    ASSERT_TRUE(g_watched.speaker.empty()) << "nobody on the stage";
    bool picked = false;
    // A window, not a screen: a screen would bring the drawing program.
    mainwndtest::answerSharePicker(
        [&](const QString &name) { return picked = !name.startsWith(QStringLiteral("显示器-")); }, true);
    auto *share = static_cast<DuiLib::COptionUI *>(control(L"ScreenShareCheck"));
    ASSERT_NE(share, nullptr);
    share->Selected(true);
    ASSERT_TRUE(picked);
    ASSERT_TRUE(window_->compactMode());
    EXPECT_FALSE(::IsZoomed(window_->GetHWND())) << "the strip";
    EXPECT_EQ(g_watched.speaker, std::vector<int>{1});

    share->Selected(false);
    EXPECT_FALSE(window_->compactMode());
    // The whole history since the start: 1 from the share's beginning, 0 from its end.
    EXPECT_EQ(g_watched.speaker, (std::vector<int>{1, 0}));
    EXPECT_TRUE(::IsZoomed(window_->GetHWND()));
    // Both size buttons are off for as long as a recording runs, so coming back from the strip
    // must not switch them on again.
    EXPECT_FALSE(control(L"restorebtn")->IsEnabled());
    EXPECT_FALSE(control(L"maxbtn")->IsEnabled());
    EXPECT_NE(window_->recorder(), nullptr) << "the recording goes on";
    box_->Selected(false);
}

// The end of a share with its sound takes only the share's sound away: a stage that asks for the
// speaker sound keeps it in the recording.
TEST_F(CMainWndRecordingTest, TheEndOfAShareWithSoundLeavesTheSoundTheStageStillAsksFor)
{
    // There are two separate reasons for the speaker sound: somebody on the stage in the teacher's
    // own class, or the assistant's class, where the plain member of role 1 adds nothing.
    const struct { const char *name; std::uint8_t state; int memberRole; } cases[] = {
        {"a member on the stage", 2, 132},
        {"the assistant runs the class", 5, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        roomState(c.state);
        ::SendMessageW(window_->GetHWND(), WM_USER_MEMBER_LIST, 1,
                       LPARAM(new std::vector<UserInfo>{mainwndtest::person(30, c.memberRole, L"student")}));
        recorderwatch::install();
        box_->Selected(true);
        ASSERT_NE(window_->recorder(), nullptr);
        ASSERT_EQ(g_watched.speaker, std::vector<int>{1});
        mainwndtest::answerSharePicker([](const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); },
                                       true);
        auto *share = static_cast<DuiLib::COptionUI *>(control(L"ScreenShareCheck"));
        ASSERT_NE(share, nullptr);
        share->Selected(true);
        ASSERT_TRUE(window_->compactMode());
        share->Selected(false);
        ASSERT_FALSE(window_->compactMode());
        // The start gives the first 1. Over the whole share only one more 1 follows and no 0, so
        // the speakers are not lost when it ends.
        EXPECT_EQ(g_watched.speaker, (std::vector<int>{1, 1}));
        box_->Selected(false);
        ASSERT_EQ(window_->recorder(), nullptr);
    }
}

// The countdown is set to 0 and one tick of its timer is sent by hand, which ends the class
// without waiting. The recording must then stop just as it does on a change of state.
TEST_F(CMainWndRecordingTest, TheEndOfTheClassEndsARecording)
{
    box_->Selected(true);
    ASSERT_NE(window_->recorder(), nullptr);
    ::SendMessageW(window_->GetHWND(), WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(0)));
    ::SendMessageW(window_->GetHWND(), WM_TIMER, CMainWnd::CountdownTimer, 0);
    ASSERT_TRUE(window_->flags() & CMainWnd::ClassOverFlag);
    EXPECT_EQ(window_->recorder(), nullptr);
    EXPECT_EQ(g_watched.destroyed, 1);
    EXPECT_FALSE(box_->IsSelected());
    EXPECT_FALSE(window_->flags() & CMainWnd::RecordingFlag);
}

TEST_F(CMainWndRecordingTest, TheEndOfTheClassUnticksARecordBoxWithNoRecorderBehindIt)
{
    // The second argument keeps the tick from being announced, so the box is ticked but no
    // recording starts.
    box_->Selected(true, false);
    ASSERT_EQ(window_->recorder(), nullptr);
    ::SendMessageW(window_->GetHWND(), WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(0)));
    ::SendMessageW(window_->GetHWND(), WM_TIMER, CMainWnd::CountdownTimer, 0);
    ASSERT_TRUE(window_->flags() & CMainWnd::ClassOverFlag);
    EXPECT_FALSE(box_->IsSelected());
}

// A window that is not maximised asks first: declined, nothing starts; granted, it is maximised
// and records. Stopped while minimised, no folder tip comes up over the taskbar.
TEST_F(CMainWndRecordingTest, ARestoredWindowAsksBeforeRecordingAndAMinimisedOneStopsWithoutATip)
{
    // Text 359 is there so that a missing tip at the end is due to the minimised window and not to
    // a missing text.
    mainwndtest::LanguageFile language({{118, QStringLiteral("录制需要最大化窗口")}, {359, QStringLiteral("录像已保存到")}});
    win32::ShowWindow(window_->GetHWND(), SW_RESTORE);
    ASSERT_FALSE(::IsZoomed(window_->GetHWND()));
    // The order matters: the granted case leaves the window maximised and recording, so it must
    // come last. The lines after the loop go on with that recording.
    const struct { const char *name; UINT answer; bool records; } cases[] = {
        {"declined", IDCANCEL, false},
        {"granted", IDOK, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recorderwatch::install();
        bool asked = false;
        duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
            asked = true;
            box->Close(c.answer);
        });
        box_->Selected(true);
        EXPECT_TRUE(asked);
        EXPECT_EQ(g_watched.created, c.records ? 1 : 0);
        EXPECT_EQ(window_->recorder() != nullptr, c.records);
        EXPECT_EQ(box_->IsSelected(), c.records);
        EXPECT_EQ(box_->GetText().IsEmpty(), !c.records);
        EXPECT_EQ(::IsZoomed(window_->GetHWND()) != FALSE, c.records);
    }
    ASSERT_NE(window_->recorder(), nullptr);
    win32::ShowWindow(window_->GetHWND(), SW_MINIMIZE);
    ASSERT_TRUE(::IsIconic(window_->GetHWND()));
    box_->Selected(false);
    EXPECT_EQ(window_->recorder(), nullptr);
    // The tip is not even made here, whereas a stop without a language table makes one and keeps
    // it hidden.
    EXPECT_EQ(win32::findOwnWindow(QStringLiteral("__tqv3TQCaptureWndTIP__"), QStringLiteral("CapTipWnd")), HWND(0));
}
