// The teacher's publish window offscreen on its skin: the local recording on a watching recorder
// table (the maximise question, the record, the sound switches with the microphone and a share,
// the clock, the stop and its tip, a failed start, the record at class begin), the chat (received
// texts, flowers, the stored font kept), gifts (the line and the lanes), the screenshot and the
// options read at the first join, and a picture set uploaded.
#include "windows/CTeacherPublicModeMainWnd.h"

#include "LegacyFileServer.h"
#include "LegacyRewardService.h"
#include "LegacyWebServer.h"
#include "MainWndTestSupport.h"
#include "RecorderWatch.h"

#include "app/CGlobalContext.h"
#include "controls/CTQTipShapeComboUI.h"
#include "controls/CTabWnd.h"
#include "docs/CDocFileManager.h"
#include "store/CSqliteMgr.h"

#include "duilib/UICombo.h"
#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"
#include "duilib/testing/SkinHarness.h"
#include "mfc/Bstr.h"
#include "mfc/FileDialog.h"
#include "win/Monitor.h"
#include "win/WinUser.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstring>

using namespace tessaly;
using qortest::LegacyRewardService;
using qortest::LegacyWebServer;
using recorderwatch::watched;

namespace {

// Fixes the shared helper's last argument at 1, so the people in these tests differ only in id,
// role and name.
UserInfo person(std::uint32_t id, int role, const wchar_t *name)
{
    return mainwndtest::person(id, role, name, 1);
}

// A visible teacher's window in a running class, with the recorder's calls noted in watched, the
// web answered by web_ and a screen of fixed size. Tests drive it by messages through send and by
// ticking boxes through check, then read the outcome from the window, watched, the log and the
// store. Members are destroyed in reverse order, so window_ goes before web_ and folder_, which it
// uses.
class TeacherPublicModeFeaturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainwndtest::useSkinsAndFreshMedia();
        ASSERT_TRUE(mainwndtest::answerWebLocally(web_));
        // Taken before the window is made, so what its creation logs belongs to the test as well.
        logStart_ = mainwndtest::logText().size();
        recorderwatch::install();
        // The first rectangle is the work area, the second the whole screen, 40 rows taller. The
        // recording test calculates its capture size from 1920 by 1040, whatever screen the test
        // runs on.
        legacy::setWorkAreaForTesting(QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1080));
        CGlobalContext *context = CGlobalContext::instance();
        context->loadEmotions(CString(QStringLiteral(TESSALY_SKIN_DIR "/Skin/Emotion")));
        context->userInfo() = person(1001, 3, L"teacher");
        context->setUserRole(3);
        context->setActFlags(0x0002);
        context->setRoomState(2);
        // The options are copied, changed and set back whole, so the fields not named here keep
        // their values. Both output paths lie in folder_, which is removed with the fixture, and
        // the size index 2 comes back below as 1080 by 720.
        OptionInfo options = context->options();
        options.recordpath = CString(folder_.filePath("Rec"));
        options.capturepath = CString(folder_.filePath("Shots"));
        options.nframerate = 8;
        options.ndatarate = 300;
        options.nvideosize_option = 2;
        context->setOptions(options);
        CSqliteMgr::instance()->open(1001);
        // The document list outlives a test in one process: an entry another left under a new
        // tab's cookie would take the new document's place and keep its own digest.
        CDocFileManager::instance().clearAll();
        window_ = std::make_unique<CTeacherPublicModeMainWnd>();
        ASSERT_TRUE(window_->Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0));
        context->setMainWindow(window_->GetHWND());
        // Smaller than the work area and not maximised, which is the state in which a recording
        // asks its question. The screenshot test also relies on the position 100, 50.
        win32::MoveWindow(window_->GetHWND(), 100, 50, 1280, 720, TRUE);
        win32::ShowWindow(window_->GetHWND(), SW_SHOW);
        // The chat page as the discussion tab shows it.
        control(L"DisucssPage")->SetVisible(true);
        duitest::layout(*window_);
        // The vector is handed over with the message and not freed here. Member 20, bob, is the
        // one who later writes, gives gifts and goes on stage.
        send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>{person(1001, 3, L"teacher"), person(20, 1, L"bob")}));
        output_ = static_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"));
        ASSERT_TRUE(output_ && output_->editor());
    }
    void TearDown() override
    {
        // Closed while the watching table is still in place, because a test may leave a recording
        // running, and ending it has to reach watched.
        mainwndtest::closeWindow(window_);
        CDocFileManager::instance().clearAll();
        RecorderCalls::replace(nullptr);
        legacy::setWorkAreaForTesting(QRect(), QRect());
    }
    LRESULT send(UINT id, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(window_->GetHWND(), id, wParam, lParam); }
    DuiLib::CControlUI *control(const wchar_t *name) { return window_->paintManager().FindControl(name); }
    DuiLib::COptionUI *check(const wchar_t *name) { return static_cast<DuiLib::COptionUI *>(control(name)); }
    QString outputText() const { return output_->editor()->toPlainText(); }
    // What the test logged: the log file lives as long as the process.
    QString newLog() const { return mainwndtest::logText().mid(logStart_); }
    // Delivers a chat text as if it came from the room. Kind 1 is a room text and is shown; the
    // chat test uses 0 and 7 for the two refusals. The record passes to the window and is not
    // freed here.
    void receive(const UserInfo &sender, const wchar_t *text, int kind = 1)
    {
        auto *r = new ChatRecord();
        r->kind = kind;
        r->sender = sender;
        r->text = text;
        r->font.size = 12;
        r->font.colour = 0xFF0099FF;
        send(WM_USER_CHAT_MESSAGE, 0, LPARAM(r));
    }
    // Ticks "RecordCheck", answering the maximise question with `answer` when it is asked.
    bool startRecording(UINT answer, bool *asked = nullptr)
    {
        // Arranged before the tick, since the question is modal and comes up as a result of it.
        // With the window already maximised no question is asked, and *asked stays as the caller
        // set it.
        duitest::answerNextModal([answer, asked](DuiLib::CWindowWnd *box) {
            if (asked)
                *asked = true;
            box->Close(answer);
        });
        check(L"RecordCheck")->Selected(true);
        duitest::settle();
        // Tells whether a recorder exists, not whether the box is ticked, so a declined question
        // and a failed start both give false.
        return window_->recorder() != nullptr;
    }

    QTemporaryDir folder_;
    qortest::LegacyWebServer web_;
    std::unique_ptr<CTeacherPublicModeMainWnd> window_;
    DuiLib::CRichEditUI *output_ = nullptr;
    int logStart_ = 0;
};

} // namespace

TEST_F(TeacherPublicModeFeaturesTest, ARecordingAsksForTheWholeScreenFramesTheWorkAreaAndFollowsTheSound)
{
    // Declining the question starts nothing.
    bool asked = false;
    EXPECT_FALSE(startRecording(IDCANCEL, &asked));
    EXPECT_TRUE(asked);
    // The tick that brought up the question has to be taken back, or the box would show a
    // recording that does not run. No recorder may have been made either, which created tells.
    EXPECT_FALSE(check(L"RecordCheck")->IsSelected());
    EXPECT_TRUE(check(L"RecordCheck")->GetText().IsEmpty());
    EXPECT_EQ(watched.created, 0);

    asked = false;
    ASSERT_TRUE(startRecording(IDOK, &asked));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(::IsZoomed(window_->GetHWND())) << "the window is maximised for the recording";
    EXPECT_FALSE(control(L"maxbtn")->IsVisible()) << "the size buttons follow the maximised frame";
    EXPECT_TRUE(control(L"restorebtn")->IsVisible());
    EXPECT_TRUE(window_->flags() & MainWndBase::RecordingFlag);
    const HWND frame = window_->recordFrameWindow();
    ASSERT_NE(frame, HWND(0));
    EXPECT_EQ(watched.param.hWnds[0], std::uint32_t(frame));
    // The border is read back from the crop instead of being fixed here. & ~3 rounds down to a
    // multiple of 4: with a border of 3, the width 1920 - 6 = 1914 becomes 1912 and the height
    // 1040 - 6 = 1034 becomes 1032.
    const int border = watched.param.nCropLeft;
    EXPECT_EQ(watched.param.nCapWidth, (1920 - 2 * border) & ~3);
    EXPECT_EQ(watched.param.nCapHeight, (1040 - 2 * border) & ~3);
    EXPECT_EQ(watched.param.nCapWidth % 4, 0);
    EXPECT_EQ(watched.param.nOutWidth, 1080) << "size index 2";
    EXPECT_EQ(watched.param.nOutHeight, 720);
    // Only the folder is compared, as the file's own name is left to the window.
    EXPECT_TRUE(QString::fromStdU16String(std::u16string(watched.param.szFileName)).startsWith(folder_.filePath("Rec") + "/"));
    EXPECT_TRUE(QDir(folder_.filePath("Rec")).exists());
    // Both lists note the calls in order. An empty one means the switch was not touched, {0} that
    // it was set to off once.
    EXPECT_TRUE(watched.speaker.empty()) << "the teacher's own class with nobody on stage and no share sound";
    EXPECT_EQ(watched.mic, std::vector<int>{0}) << "the microphone is closed";
    EXPECT_FALSE(control(L"maxbtn")->IsEnabled());
    // HTCLIENT, and not a caption or border code, means that a press there starts neither a move
    // nor a resize, so the recorded area cannot shift.
    EXPECT_EQ(send(WM_NCHITTEST, 0, 0), LRESULT(HTCLIENT)) << "the frame holds still";

    // The microphone opened and closed while recording switches the recording's sound.
    check(L"MicCheck")->Selected(false);
    // Cleared after the first untick, so that whatever it noted does not count. The list then
    // holds one tick and one untick, {1, 0}.
    watched.mic.clear();
    check(L"MicCheck")->Selected(true);
    ASSERT_TRUE(window_->micOpen());
    check(L"MicCheck")->Selected(false);
    EXPECT_EQ(watched.mic, (std::vector<int>{1, 0}));

    // Each timer message counts one second, so the clock is driven without waiting: 3723 = 1 *
    // 3600 + 2 * 60 + 3, shown as 01:02:03.
    for (int i = 0; i < 3723; ++i)
        send(WM_TIMER, MainWndBase::RecordClockTimer, 0);
    EXPECT_EQ(check(L"RecordCheck")->GetText(), DuiLib::CDuiString(L"01:02:03"));

    // 2060 unticks the box, whose notification stops the recording; the tip points at the folder.
    send(2060, 0, 0);
    EXPECT_FALSE(check(L"RecordCheck")->IsSelected());
    EXPECT_EQ(window_->recorder(), nullptr);
    // One, because the declined attempt never made a recorder that would have to be destroyed.
    EXPECT_EQ(watched.destroyed, 1);
    EXPECT_FALSE(window_->flags() & MainWndBase::RecordingFlag);
    EXPECT_TRUE(control(L"maxbtn")->IsEnabled());
    EXPECT_TRUE(check(L"RecordCheck")->GetText().IsEmpty());
    duitest::settle();
    EXPECT_EQ(window_->recordFrameWindow(), HWND(0));
    EXPECT_TRUE(newLog().contains(QStringLiteral("Infor : capture tip: ") + CGlobalContext::instance()->languageTable().text(359).toQString()
                                  + " " + folder_.filePath("Rec") + "/"))
        << "the tip points at the folder, with or without its text in the language table";

    // Ticked while maximised: no question.
    asked = false;
    // Stopping the first recording did not restore the window's size, so it is still maximised
    // here.
    ASSERT_TRUE(startRecording(IDOK, &asked));
    EXPECT_FALSE(asked);

    // A language table without the tip's text still points at the folder.
    mainwndtest::LanguageFile language({{40, QStringLiteral("Record")}});
    // The table now holds text 40 alone. Text 359 is empty in the log line, which leaves the two
    // spaces looked for below. The log's length is taken first because the earlier stop has logged
    // a tip of its own.
    const int logBefore = newLog().size();
    check(L"RecordCheck")->Selected(false);
    EXPECT_TRUE(newLog().mid(logBefore).contains(QStringLiteral("Infor : capture tip:  ") + folder_.filePath("Rec") + "/"))
        << newLog().mid(logBefore).toStdString();
}

// The compact share strip is the one layout a recording leaves draggable by its caption.
TEST_F(TeacherPublicModeFeaturesTest, DuringARecordingOnlyTheCompactStripDragsByItsCaption)
{
    ASSERT_TRUE(startRecording(IDOK));
    // Asks what the window sees under the middle of the class name label. The label's position is
    // in client coordinates and WM_NCHITTEST carries screen coordinates, hence the conversion. The
    // position is read anew on each call, since the compact strip places the label elsewhere.
    auto captionLabelHit = [&] {
        const RECT r = control(L"ClassNameLabel")->GetPos();
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ClientToScreen(window_->GetHWND(), &p);
        return send(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    };
    EXPECT_EQ(captionLabelHit(), LRESULT(HTCLIENT)) << "the recorded frame holds still";

    send(2030, 3, LPARAM(new std::uint8_t[2]{1, 0x42}));
    // Takes an entry of the picker whose name does not begin with the word for a monitor, so what
    // gets shared is not a whole screen.
    mainwndtest::answerSharePicker([](const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); });
    check(L"ScreenShareCheck")->SetEnabled(true);
    check(L"ScreenShareCheck")->Selected(true);
    duitest::settle();
    ASSERT_TRUE(window_->compactMode()) << newLog().toStdString();
    // The recording must still run at this point. Without this check a draggable caption would
    // prove nothing, as the rule concerns the time of a recording.
    ASSERT_TRUE(window_->flags() & MainWndBase::RecordingFlag);
    // Lays the strip out before the label is measured, so that the hit test does not use the place
    // it had in the full window.
    duitest::layout(*window_);
    EXPECT_EQ(captionLabelHit(), LRESULT(HTCAPTION)) << "the strip drags by its caption";
    check(L"ScreenShareCheck")->Selected(false);
}

TEST_F(TeacherPublicModeFeaturesTest, AFailedStartLeavesNoRecorderAndTheClassEndEndsARecording)
{
    // Maximised beforehand, so the tick brings no question and the box answered below is the one
    // about the failure.
    win32::ShowWindow(window_->GetHWND(), SW_MAXIMIZE);
    watched.startResult = -2;
    bool boxShown = false;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        boxShown = true;
        box->Close(IDOK);
    });
    check(L"RecordCheck")->Selected(true);
    EXPECT_EQ(watched.created, 1);
    EXPECT_EQ(watched.destroyed, 1) << "the recorder that did not start is destroyed";
    EXPECT_EQ(window_->recorder(), nullptr);
    EXPECT_FALSE(check(L"RecordCheck")->IsSelected());
    EXPECT_FALSE(window_->flags() & MainWndBase::RecordingFlag);
    // The failure box comes after Selected has returned, by a message of its own, so it is polled
    // for. The recorder, the tick and the flag are already back to their idle state before that.
    EXPECT_TRUE(mainwndtest::waitFor([&] { return boxShown; }, 5000)) << "2033 shows the failure";
    duitest::settle();
    EXPECT_EQ(window_->recordFrameWindow(), HWND(0));

    // The options' record at class begin starts one when the class begins; the class end ends it.
    watched.startResult = 1;
    // Changed after the window was made, so the option has to be read when the class begins and
    // not when the window is created.
    OptionInfo options = CGlobalContext::instance()->options();
    options.recordauto = 1;
    CGlobalContext::instance()->setOptions(options);
    // SetUp left the room in class (state 2). It goes back to 1 so that the tick below really
    // begins a class.
    CGlobalContext::instance()->setRoomState(1);
    check(L"ClassStateCheck")->SetVisible(true);
    check(L"ClassStateCheck")->Selected(true);
    ASSERT_NE(window_->recorder(), nullptr) << "recorded from the class begin";
    EXPECT_TRUE(check(L"RecordCheck")->IsSelected());
    // With 0 seconds left, the next tick of the countdown timer ends the class.
    send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(0)));
    send(WM_TIMER, MainWndBase::CountdownTimer, 0);
    ASSERT_TRUE(window_->flags() & MainWndBase::ClassOverFlag);
    EXPECT_EQ(window_->recorder(), nullptr);
    // Two by now: the recorder that failed to start and the one the class end stopped.
    EXPECT_EQ(watched.destroyed, 2);
    EXPECT_FALSE(check(L"RecordCheck")->IsSelected());
}

// Closing the window while his class runs ends the recording there and then, before the window
// object goes.
TEST_F(TeacherPublicModeFeaturesTest, ClosingTheWindowDuringHisClassEndsTheRecording)
{
    ASSERT_TRUE(startRecording(IDOK));
    ASSERT_EQ(watched.destroyed, 0);
    ::SendMessageW(window_->GetHWND(), WM_CLOSE, 0, 0);
    // Looked at straight after the send, with no message processed in between, so the recording
    // must end within WM_CLOSE itself.
    EXPECT_EQ(watched.destroyed, 1);
    // window_ still owns the object here, so it can be asked although its window has been closed.
    EXPECT_EQ(window_->recorder(), nullptr);
}

TEST_F(TeacherPublicModeFeaturesTest, ASpeakerOnStageOrTheAssistantsClassGiveTheRecordingTheSpeakerSound)
{
    win32::ShowWindow(window_->GetHWND(), SW_MAXIMIZE);
    // A speaker on stage (asked, then linked with sound).
    const std::uint32_t room = CGlobalContext::instance()->roomId();
    // Bob is announced twice, with role 131 and then with role 2, and counts as one speaker after
    // the second. The room's id is copied as raw bytes to the start of roomBlock, so that the
    // change names the room the teacher is in.
    for (int step : {131, 2}) {
        auto *role = new RoleChangeRecord();
        std::memcpy(role->roomBlock.data(), &room, sizeof room);
        role->user = person(20, step, L"bob");
        send(WM_USER_ROLE_CHANGED, 0, LPARAM(role));
    }
    ASSERT_EQ(window_->speakers().count(), 1u);
    ASSERT_TRUE(startRecording(IDOK));
    // Switched on once at the start, because someone is already on stage.
    EXPECT_EQ(watched.speaker, std::vector<int>{1});
    // The speech ends: the last speaker gone takes the sound off.
    auto *ended = new RoleChangeRecord();
    std::memcpy(ended->roomBlock.data(), &room, sizeof room);
    // Role 1 is the one bob had in the member list, so this takes him off the stage again.
    ended->user = person(20, 1, L"bob");
    send(WM_USER_ROLE_CHANGED, 0, LPARAM(ended));
    EXPECT_EQ(window_->speakers().count(), 0u);
    // The 0 is added to the same list while the recording runs on: the sound follows the number of
    // speakers, not just the state at the start.
    EXPECT_EQ(watched.speaker, (std::vector<int>{1, 0}));
    // Ends the first recording, since the next startRecording needs an unticked box for its tick
    // to be a change.
    check(L"RecordCheck")->Selected(false);

    // The teacher in the assistant's class.
    watched.speaker.clear();
    // Nobody is on stage now, so the room state alone has to give the recording its speaker sound.
    CGlobalContext::instance()->setRoomState(5);
    ASSERT_TRUE(startRecording(IDOK));
    EXPECT_EQ(watched.speaker, std::vector<int>{1});
}

TEST_F(TeacherPublicModeFeaturesTest, ChatTextsAndFlowersGoToTheOutputAndTheFontIsKept)
{
    // The emoticon is checked through GetTextWithCodes, which gives its code "[/flower]" back;
    // names and ordinary words can be read from the editor's plain text.
    receive(person(20, 1, L"bob"), L"hello [/flower]");
    EXPECT_TRUE(outputText().contains("♂ bob")) << outputText().toStdString();
    EXPECT_TRUE(CString(output_->GetTextWithCodes()).toQString().contains("hello [/flower]"));
    receive(person(20, 1, L"bob"), L"private", 0);
    EXPECT_FALSE(outputText().contains("private")) << "only room texts are shown";
    // A refused text leaves a line in the log with its kind and sender, so it is not dropped
    // silently. Kind 0 and an unknown kind are worded differently.
    EXPECT_TRUE(mainwndtest::logText().contains("Error : private text(0), sender(20, bob, bob)"));
    receive(person(20, 1, L"bob"), L"odd", 7);
    EXPECT_FALSE(outputText().contains("odd"));
    EXPECT_TRUE(mainwndtest::logText().contains("Error : text type error(7), sender(20, bob, bob)"));

    // The teacher's flowers are not paced; each is shown with his own line.
    output_->SetText(L"");
    duitest::click(window_->GetHWND(), window_->paintManager(), "FlowerBtn");
    duitest::click(window_->GetHWND(), window_->paintManager(), "FlowerBtn");
    EXPECT_EQ(CString(output_->GetTextWithCodes()).toQString().count("[/flower]"), 2);
    EXPECT_TRUE(outputText().contains("♂ [老师]teacher"));
    // A chosen emoticon goes into the input, and the text with it to the output.
    output_->SetText(L"");
    check(L"FaceCheck")->Selected(true);
    const CString flower = CGlobalContext::instance()->lookupText(CString(L"[/flower]"));
    // Asserted first, because an empty emoticon would put nothing into the input, and the
    // comparison below would fail for the wrong cause.
    ASSERT_FALSE(flower.IsEmpty());
    // The message carries a string from SysAllocString that the test does not free; it passes to
    // the window.
    send(2036, 0, LPARAM(::SysAllocString(flower.GetString())));
    EXPECT_FALSE(check(L"FaceCheck")->IsSelected());
    auto *input = static_cast<DuiLib::CRichEditUI *>(control(L"InputEdit"));
    EXPECT_EQ(CString(input->GetTextWithCodes()), CString(L"[/flower]"));
    duitest::click(window_->GetHWND(), window_->paintManager(), "SendTextBtn");
    EXPECT_EQ(CString(output_->GetTextWithCodes()).toQString().count("[/flower]"), 1);
    // Sending empties the input, so a second click would not repeat the text.
    EXPECT_TRUE(CString(input->GetText()).IsEmpty());
    // A student-like role: the second flower within 3000 ms only says so.
    output_->SetText(L"");
    CGlobalContext::instance()->setUserRole(2);
    duitest::click(window_->GetHWND(), window_->paintManager(), "FlowerBtn");
    duitest::click(window_->GetHWND(), window_->paintManager(), "FlowerBtn");
    // Neither of the two clicks gives a flower. The teacher's own flowers a moment ago started the
    // 3000 ms, so the first click already falls within them, and the count is 0 and not 1.
    EXPECT_EQ(CString(output_->GetTextWithCodes()).toQString().count("[/flower]"), 0) << "paced from the last one";
    // Back to the teacher before the join below, whose reply is made out for role 3.
    CGlobalContext::instance()->setUserRole(3);

    // The stored font fills the controls at the first join; an unknown colour becomes black and is
    // saved, and so is a chosen size; rates out of range go back to their defaults; the stored pen
    // goes to the document window.
    FontInfo stored;
    // A font with one value that cannot be kept: size 13 and italic are taken over as they are,
    // while the colour 0xFF123456 is not among those offered.
    stored.size = 13;
    stored.colour = 0xFF123456;
    stored.italic = 1;
    stored.family = L"DejaVu Sans";
    ASSERT_TRUE(CSqliteMgr::instance()->SaveFontInfo(stored));
    OptionInfo options = CGlobalContext::instance()->options();
    // 900 lies outside the accepted range and has to come back as 300. The frame rate 8 lies
    // within it and must survive, so a bad rate does not reset its neighbour.
    options.ndatarate = 900;
    options.nframerate = 8;
    ASSERT_TRUE(CSqliteMgr::instance()->SaveOptionInfo(options));
    PenInfo pen;
    pen.colour = 0xFF33BB44;
    pen.size = 6;
    ASSERT_TRUE(CSqliteMgr::instance()->SavePenInfo(pen));
    // The join is what makes the window read the store, so the font, options and pen all have to
    // be saved before it.
    send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(3, 0, 0x02));
    EXPECT_EQ(CGlobalContext::instance()->options().ndatarate, 300);
    CTabWnd *tabs = window_->tabWindow();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->records().freehandPen().colour, 0xFF33BB44u) << "the stored pen";
    EXPECT_EQ(tabs->records().freehandPen().width, 6);
    EXPECT_EQ(CGlobalContext::instance()->options().nframerate, 8);
    EXPECT_EQ(window_->chatFont().colour, 0xFF000000u);
    EXPECT_EQ(static_cast<CTQTipShapeComboUI *>(control(L"FontColor"))->GetCurSel(), 4);
    // The entries run from 9 to 15, so size 13 stands at index 13 - 9 = 4.
    EXPECT_EQ(static_cast<DuiLib::CComboUI *>(control(L"FontSize"))->GetCurSel(), 4) << "13 among 9 to 15";
    EXPECT_TRUE(check(L"ItalicCheck")->IsSelected());
    FontInfo saved;
    ASSERT_TRUE(CSqliteMgr::instance()->GetFontInfo(saved));
    // The black that replaced the unknown colour has been written back, so the next start does not
    // meet the old value again.
    EXPECT_EQ(saved.colour, 0xFF000000u);
    static_cast<DuiLib::CComboUI *>(control(L"FontSize"))->SelectItem(0);
    check(L"BoldCheck")->Selected(true);
    ASSERT_TRUE(CSqliteMgr::instance()->GetFontInfo(saved));
    // Entry 0 is size 9. The size and the bold tick are read from the store with no further step,
    // so each choice is saved as it is made.
    EXPECT_EQ(saved.size, 9);
    EXPECT_EQ(saved.bold, 1);
    // What he chooses is what he types in, too.
    static_cast<CTQTipShapeComboUI *>(control(L"FontColor"))->selectItem(2);
    ASSERT_TRUE(CSqliteMgr::instance()->GetFontInfo(saved));
    EXPECT_EQ(saved.colour, 0xFF33BB44u);
    DuiLib::CHARFORMAT2W format;
    ASSERT_TRUE(input->GetSelectionCharFormat(format));
    // The chosen 0xFF33BB44 loses its leading FF and is compared as red 0x33, green 0xBB and blue
    // 0x44. RGB puts them in the order of a COLORREF, with red in the lowest byte.
    EXPECT_EQ(format.crTextColor, RGB(0x33, 0xBB, 0x44));
    // yHeight is in twips, 1440 to the inch. At 96 pixels to the inch one pixel is 15 twips, so
    // size 9 gives 135.
    EXPECT_EQ(format.yHeight, 9 * 15);
    EXPECT_TRUE(format.dwEffects & DuiLib::CFE_BOLD);
    // Italic was never ticked here: it came with the stored font and must outlast the later
    // choices of size, weight and colour.
    EXPECT_TRUE(format.dwEffects & DuiLib::CFE_ITALIC);
    check(L"BoldCheck")->Selected(false);
    ASSERT_TRUE(input->GetSelectionCharFormat(format));
    EXPECT_FALSE(format.dwEffects & DuiLib::CFE_BOLD);
}

// Without a language table the window takes no combo choice: the chat font stays as it was.
TEST_F(TeacherPublicModeFeaturesTest, WithoutALanguageTableTheChatFontCombosChangeNothing)
{
    auto *colour = static_cast<CTQTipShapeComboUI *>(control(L"FontColor"));
    auto *size = static_cast<DuiLib::CComboUI *>(control(L"FontSize"));
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(size, nullptr);
    // A choice made while there is still a table shows that the combo works, and gives the colour
    // a known value to compare with later.
    colour->selectItem(0);
    ASSERT_EQ(window_->chatFont().colour, 0xFFFF5522u);
    const int fontSize = window_->chatFont().size;
    mainwndtest::LanguageFile none({});
    ASSERT_TRUE(CGlobalContext::instance()->languageTable().isEmpty());
    colour->selectItem(2);
    // Picks an entry other than the current one, 1 when it is 0 and otherwise 0. Choosing the same
    // entry again would leave the font unchanged in any case and prove nothing.
    size->SelectItem(size->GetCurSel() == 0 ? 1 : 0);
    EXPECT_EQ(window_->chatFont().colour, 0xFFFF5522u);
    EXPECT_EQ(window_->chatFont().size, fontSize);
}

TEST_F(TeacherPublicModeFeaturesTest, GiftsShowTheirLineOnAFreeLaneAndTheFourthWaits)
{
    GiftInfo gift;
    gift.gift_id = 1;
    gift.gift_name = L"鲜花";
    gift.gift_pngurl = L"http://127.0.0.1/pics/../rose.png";
    // Stored before the gifts arrive, because a gift message carries just the id and the line
    // needs the name 鲜花.
    ASSERT_TRUE(CSqliteMgr::instance()->SaveGiftInfo(gift));
    for (int i = 0; i < 4; ++i) {
        auto *r = new GiftRecord();
        r->user = person(20, 1, L"bob");
        r->giftId = 1;
        // The counts 1 to 4 tell the gifts apart in the output, where the sender and the name are
        // the same each time.
        r->count = std::uint16_t(i + 1);
        send(WM_USER_GIFT, 0, LPARAM(r));
    }
    // Still four although three are shown: a gift stays in the queue until its notice ends, so the
    // queue's length is not the number waiting.
    EXPECT_EQ(window_->queuedGifts(), 4u);
    EXPECT_EQ(outputText().count("送出"), 3) << outputText().toStdString();
    EXPECT_TRUE(outputText().contains("bob 送出 1个鲜花"));
    EXPECT_FALSE(outputText().contains("4个鲜花"));
    // The oldest lane ends its notice after its hold and frees itself (2058).
    ASSERT_TRUE(mainwndtest::waitFor([&] { return outputText().contains("4个鲜花"); })) << "shown when the front one ended";
    // An upper bound, since further notices may have ended by the time the fourth line is seen.
    EXPECT_LE(window_->queuedGifts(), 3u);
}

TEST_F(TeacherPublicModeFeaturesTest, TheCaptureButtonWritesAScreenshotIntoTheCaptureFolder)
{
    duitest::click(window_->GetHWND(), window_->paintManager(), "CaptureBtn");
    const QString shot = window_->lastScreenshot();
    ASSERT_FALSE(shot.isEmpty());
    EXPECT_EQ(QFileInfo(shot).absolutePath(), QFileInfo(folder_.filePath("Shots")).absoluteFilePath());
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    RECT rect{};
    ::GetWindowRect(window_->GetHWND(), &rect);
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    // The expected width is the part of the window on the screen. QRect::right() is the last
    // column, hence the + 1. The window spans 100 to 1380: on a screen 800 wide that leaves 800 -
    // 100 = 700, on one of 1920 the full 1280.
    EXPECT_EQ(image.width(), std::min<int>(rect.right, screen.right() + 1) - std::max<int>(rect.left, 0))
        << "the window clipped to the screen";

    // The tip pointing at the folder lies over the documents, 10 pixels in, up to 10 before their
    // right edge.
    const HWND tip = win32::findOwnWindow(QStringLiteral("__tqv3TQCaptureWndTIP__"), QStringLiteral("CapTipWnd"));
    ASSERT_NE(tip, HWND(0));
    RECT placed{};
    ::GetWindowRect(tip, &placed);
    const RECT area = control(L"DocTabWndContainer")->GetPos();
    // The container's position is in client coordinates and the tip's rectangle in screen
    // coordinates, so the corner is converted before the two are compared.
    POINT corner{area.left + 10, area.top + 10};
    ::ClientToScreen(window_->GetHWND(), &corner);
    EXPECT_EQ(placed.left, corner.x);
    EXPECT_EQ(placed.top, corner.y);
    // 10 pixels left free on either side make the tip 20 narrower than the document area.
    EXPECT_EQ(placed.right - placed.left, area.right - area.left - 20);

    // The tip moves with the window.
    win32::MoveWindow(window_->GetHWND(), 140, 80, 1280, 720, TRUE);
    duitest::settle();
    RECT moved{};
    ::GetWindowRect(tip, &moved);
    // The window went from 100, 50 to 140, 80, so the tip must shift by the same 40 and 30 and
    // keep its width.
    EXPECT_EQ(moved.left, placed.left + 40);
    EXPECT_EQ(moved.top, placed.top + 30);
    EXPECT_EQ(moved.right - moved.left, placed.right - placed.left);
}

// The folder's tip speaks only from the language table: a screenshot without one leaves a tip
// that is showing as it is.
TEST_F(TeacherPublicModeFeaturesTest, AScreenshotWithoutALanguageTableLeavesTheShownTipAlone)
{
    {
        // This table lasts for the block alone. The first screenshot finds text 352 in it and puts
        // up the tip that the second one has to leave alone.
        mainwndtest::LanguageFile language({{352, QStringLiteral("截图已保存到")}});
        duitest::click(window_->GetHWND(), window_->paintManager(), "CaptureBtn");
    }
    const HWND tip = win32::findOwnWindow(QStringLiteral("__tqv3TQCaptureWndTIP__"), QStringLiteral("CapTipWnd"));
    ASSERT_NE(tip, HWND(0));
    ASSERT_TRUE(::IsWindowVisible(tip));
    // Taken after the first screenshot, so that the line logged for its tip is not found by the
    // check at the end.
    const int start = mainwndtest::logText().size();
    mainwndtest::LanguageFile none({});
    ASSERT_TRUE(CGlobalContext::instance()->languageTable().isEmpty());
    duitest::click(window_->GetHWND(), window_->paintManager(), "CaptureBtn");
    EXPECT_FALSE(window_->lastScreenshot().isEmpty());
    EXPECT_TRUE(::IsWindowVisible(tip));
    EXPECT_FALSE(mainwndtest::logText().mid(start).contains(QStringLiteral("Infor : capture tip:")));
}

TEST_F(TeacherPublicModeFeaturesTest, TheFirstJoinReportsTheLoginAndTheChatPageToTheStatisticsHosts)
{
    web_.route("/appStatistic.do", LegacyWebServer::json("{}"));
    // Counts the chat page's views on both servers. The page name is compared as well, because
    // other pages report to the same path.
    const auto chatViews = [&] {
        int count = 0;
        for (const auto &r : web_.secure().requests() + web_.plain().requests())
            if (r.path == "/page.as" && QUrlQuery(QUrl(QString::fromUtf8(r.target)).query()).queryItemValue("page") == "ChatView")
                ++count;
        return count;
    };
    send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(3, 0, 0x02));
    auto reports = [&] {
        QList<qortest::TestHttpServer::Request> found;
        // target includes the query, so its beginning is compared and not the whole.
        for (const auto &r : web_.secure().requests() + web_.plain().requests())
            if (r.target.startsWith("/appStatistic.do"))
                found << r;
        return found;
    };
    const bool reported = mainwndtest::waitFor([&] { return !reports().isEmpty(); }, 10000);
    ASSERT_TRUE(reported);
    const QUrlQuery query(QUrl(QString::fromUtf8(reports()[0].target)).query());
    EXPECT_EQ(query.queryItemValue("action"), "appLoginStatistic");
    EXPECT_EQ(query.queryItemValue("appName"), "Tessaly");
    EXPECT_FALSE(query.queryItemValue("osVersion").isEmpty());
    // Waits for exactly one view, which a page reported twice over would not satisfy for long.
    EXPECT_TRUE(mainwndtest::waitFor([&] { return chatViews() == 1; }, 10000)) << "the chat page the join shows";
}

TEST_F(TeacherPublicModeFeaturesTest, TheStartClassTipWaitsForTheClassAndTheVolumeSliderFollowsThePointer)
{
    // In class (state 2) the follow-up shows no tip; outside class it does, until the class begins.
    send(WM_TIMER, MainWndBase::FollowUpTimer, 0);
    EXPECT_EQ(window_->startClassTip(), HWND(0));
    CGlobalContext::instance()->setRoomState(1);
    send(WM_TIMER, MainWndBase::FollowUpTimer, 0);
    // Kept in a variable because the window forgets the handle when the class begins. The old
    // handle then shows that the tip was really destroyed and not just forgotten.
    const HWND tip = window_->startClassTip();
    ASSERT_NE(tip, HWND(0));
    EXPECT_TRUE(::IsWindowVisible(tip));
    check(L"ClassStateCheck")->SetVisible(true);
    check(L"ClassStateCheck")->Selected(true);
    EXPECT_EQ(window_->startClassTip(), HWND(0));
    EXPECT_FALSE(::IsWindow(tip)) << "closed at class begin";
    // Told closed (2034, 2): forgotten.
    CGlobalContext::instance()->setRoomState(4);
    send(WM_TIMER, MainWndBase::FollowUpTimer, 0);
    // State 4 is outside class too, so the follow-up puts up a new tip for the next message to
    // take away.
    ASSERT_NE(window_->startClassTip(), HWND(0));
    send(2034, 2, 0);
    EXPECT_EQ(window_->startClassTip(), HWND(0));

    // The pointer over the microphone box drops the slider out of it; leaving closes it.
    duitest::layout(*window_);
    DuiLib::CControlUI *mic = control(L"MicCheck");
    ASSERT_TRUE(mic && mic->IsVisible());
    const RECT b = mic->GetPos();
    // Points at the middle of the box, as its position on the skin is not fixed here.
    duitest::hoverAt(window_->GetHWND(), POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    const HWND slider = window_->volumeSlider();
    ASSERT_NE(slider, HWND(0));
    EXPECT_TRUE(::IsWindowVisible(slider));
    RECT own{};
    ::GetWindowRect(slider, &own);
    // The slider's left edge lines up with the box's, and its bottom is 28 pixels below the box's
    // top. Its height is not tested.
    POINT corner{b.left, b.top + 28};
    ::ClientToScreen(window_->GetHWND(), &corner);
    EXPECT_EQ(own.left, corner.x);
    EXPECT_EQ(own.bottom, corner.y) << "its bottom 28 pixels below the box's top";
    const RECT away = control(L"OutputEdit")->GetPos();
    duitest::hoverAt(window_->GetHWND(), POINT{(away.left + away.right) / 2, (away.top + away.bottom) / 2});
    EXPECT_EQ(window_->volumeSlider(), HWND(0));
    // Both are checked: the window holds no slider any more, and the one it had is destroyed and
    // not merely hidden.
    EXPECT_FALSE(::IsWindow(slider));

    // The speaker's slider goes with the speaker switched off.
    const RECT s = control(L"SpeakerCheck")->GetPos();
    duitest::hoverAt(window_->GetHWND(), POINT{(s.left + s.right) / 2, (s.top + s.bottom) / 2});
    ASSERT_NE(window_->volumeSlider(), HWND(0));
    // The pointer is still over the speaker box, so it is the switch and not the pointer leaving
    // that closes the slider.
    check(L"SpeakerCheck")->Selected(false);
    EXPECT_EQ(window_->volumeSlider(), HWND(0));
}

TEST_F(TeacherPublicModeFeaturesTest, TheGiftCatalogueIsStoredAndItsPicturesLandInThePerUserFolder)
{
    LegacyRewardService service(web_);
    // The second gift names ".." as its picture, which as a file name would lead out of the
    // folder. It has to stay in the catalogue while its picture writes nothing.
    service.setGifts({{1, "鲜花", 1, "rose.png"}, {2, "坏名字", 2, ".."}});
    // The folder outlives a test in one process: only what this test wrote is looked at.
    const QString folder = QString::fromStdWString(getAppDataDir()) + "Gift";
    const QStringList before = QDir(folder).entryList(QDir::Files);
    send(2055, 0, 0);
    const bool fetched = mainwndtest::waitFor([&] {
        // Waits for two such log lines besides the file, so that the folder is not looked at
        // before the second picture has been dealt with.
        return QFile::exists(folder + "/rose.png") && newLog().count("DownLoad Gift Image error code") >= 2;
    });
    ASSERT_TRUE(fetched) << newLog().toStdString();
    ASSERT_EQ(window_->gifts().size(), 2u);
    GiftInfo stored;
    ASSERT_TRUE(CSqliteMgr::instance()->GetGiftInfo(stored, 1));
    EXPECT_EQ(stored.gift_name, CString(L"鲜花"));
    EXPECT_FALSE(QFile::exists(QString::fromStdWString(getModuleDir()) + "Skin/Gift/rose.png"))
        << "the program folder is never written";
    // Takes the files from before and rose.png out of the listing; anything that remains was
    // written by this test for the second gift.
    QStringList written = QDir(folder).entryList(QDir::Files);
    for (const QString &name : before + QStringList{"rose.png"})
        written.removeAll(name);
    EXPECT_TRUE(written.isEmpty()) << written.join(',').toStdString() << ": the \"..\" picture wrote nothing";
}

TEST_F(TeacherPublicModeFeaturesTest, APictureSetIsUploadedToTheFileServerOnceAndItsPackageRemoved)
{
    qortest::LegacyFileServer files;
    ASSERT_TRUE(files.start());
    mainwndtest::assignFileServer(files.port());
    CTabWnd *tabs = window_->tabWindow();
    ASSERT_NE(tabs, nullptr);

    QStringList chosen;
    for (const char *name : {"one.jpg", "two.png"}) {
        QFile f(folder_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Fills each file with the second letter of its name, 'n' and 'w', so the two differ in
        // content. They are not real pictures, as the upload is what is tested.
        f.write(QByteArray(5000, name[1]));
        chosen << f.fileName();
    }
    mfc::setDialogAnswerer([&](const mfc::DialogRequest &request) {
        EXPECT_TRUE(request.multiple);
        return chosen;
    });
    window_->paintManager().SendNotify(control(L"UploadImageBtn"), L"click");
    const QString package = MainWndBase::downloadFolder().toQString() + "图片集1.tql";
    // The pictures are first packed into one .tql file in the download folder, and it is this
    // package and not the single pictures that is uploaded.
    EXPECT_TRUE(newLog().contains("Infor : upload file(" + package + ")")) << newLog().toStdString();
    EXPECT_EQ(tabs->imageTabCount(), 1);
    // The transfer's progress comes back through the window and ends the upload.
    ASSERT_TRUE(mainwndtest::waitFor([&] { return newLog().contains("Infor : file send finish"); }))
        << newLog().toStdString();
    ASSERT_TRUE(mainwndtest::waitFor([&] { return !QFile::exists(package); })) << "the uploaded package is removed";
    bool reached = false;
    for (const qortest::LegacyFileServer::Request &r : files.requests()) {
        const QByteArray held = files.file(r.fileId);
        // The held file must begin with "tql" and exceed 10000 bytes, more than the two pictures
        // of 5000 each. Requests with file id 0 are left out, since they name no file.
        reached = reached || (r.fileId && held.startsWith("tql") && held.size() > 10000);
    }
    EXPECT_TRUE(reached) << "the whole package reached the file server under its id";

    // The same pictures again are refused by their digest, and no second tab is made.
    int boxes = 0;
    // The answerer still returns the same two files, so the second click offers an identical set,
    // and the one box to expect is the refusal.
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        ++boxes;
        box->Close(IDOK);
    });
    window_->paintManager().SendNotify(control(L"UploadImageBtn"), L"click");
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(tabs->imageTabCount(), 1);
    // Counted over the whole test: the one upload is the first, so the refusal came before a
    // second was begun.
    EXPECT_EQ(newLog().count("Infor : upload file("), 1);
    // The answerer refers to chosen, a local of this test, and TearDown does not take it out.
    mfc::setDialogAnswerer({});
}
