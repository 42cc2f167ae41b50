// The assistant's publish window records the class on the shared recording: the record box starts
// it with the speaker sound on and the microphone off, 2060 stops it, and the class end ends one,
// as does closing the window; while it runs the frame holds still.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"

#include "MainWndTestSupport.h"
#include "RecorderWatch.h"

#include "app/CGlobalContext.h"

#include "duilib/UICommonControls.h"
#include "win/Monitor.h"

#include <QTemporaryDir>

using namespace tessaly;
using recorderwatch::watched;

namespace {

// An assistant whose microphone is open when the recording starts.
class AssistantWithOpenMic : public CAssistantPublicModeMainWnd
{
public:
    AssistantWithOpenMic() { m_bMicOn = true; }
};

// A student window on the assistant's skin, which has a record box.
class StudentOnRecordingSkin : public CStudentPublicModeMainWnd
{
protected:
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"AssistantPublicMainWnd.xml"); }
};

class AssistantPublicModeRecordingTest : public mainwndtest::AnyWindowFixture
{
protected:
    void SetUp() override
    {
        AnyWindowFixture::SetUp();
        recorderwatch::install();
        legacy::setWorkAreaForTesting(QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1080));
        open<CAssistantPublicModeMainWnd>(5);
        CGlobalContext *context = CGlobalContext::instance();
        context->setUserRole(5);
        context->setRoomState(2);
        OptionInfo options = context->options();
        options.recordpath = CString(folder_.filePath("Rec"));
        context->setOptions(options);
        win32::ShowWindow(window_->GetHWND(), SW_MAXIMIZE);
    }
    void TearDown() override
    {
        AnyWindowFixture::TearDown();
        RecorderCalls::replace(nullptr);
        legacy::setWorkAreaForTesting(QRect(), QRect());
    }
    DuiLib::COptionUI *recordBox() { return static_cast<DuiLib::COptionUI *>(control(L"RecordCheck")); }

    QTemporaryDir folder_;
};

} // namespace

TEST_F(AssistantPublicModeRecordingTest, TheRecordBoxRecordsTheSpeakersButNotTheMicrophoneUntilStopOrClassEnd)
{
    ASSERT_NE(recordBox(), nullptr);
    recordBox()->Selected(true);
    ASSERT_NE(window_->recorder(), nullptr);
    EXPECT_EQ(watched.speaker, std::vector<int>{1});
    EXPECT_EQ(watched.mic, std::vector<int>{0});
    EXPECT_TRUE(window_->flags() & MainWndBase::RecordingFlag);
    EXPECT_NE(window_->recordFrameWindow(), HWND(0));

    // 2060 without a value unticks the box, which stops the recording.
    send(2060, 0, 0);
    EXPECT_FALSE(recordBox()->IsSelected());
    EXPECT_EQ(window_->recorder(), nullptr);
    EXPECT_EQ(watched.destroyed, 1);

    // Recording again; the class end ends it.
    send(2060, 0, 1);
    ASSERT_NE(window_->recorder(), nullptr);
    send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(0)));
    send(WM_TIMER, MainWndBase::CountdownTimer, 0);
    ASSERT_TRUE(window_->flags() & MainWndBase::ClassOverFlag);
    EXPECT_EQ(window_->recorder(), nullptr);
    EXPECT_EQ(watched.destroyed, 2);
}

TEST_F(AssistantPublicModeRecordingTest, AnOpenMicrophoneIsNotRecorded)
{
    open<AssistantWithOpenMic>(5);
    CGlobalContext::instance()->setRoomState(2);
    win32::ShowWindow(window_->GetHWND(), SW_MAXIMIZE);
    ASSERT_NE(recordBox(), nullptr);
    recordBox()->Selected(true);
    ASSERT_NE(window_->recorder(), nullptr);
    EXPECT_EQ(watched.speaker, std::vector<int>{1});
    EXPECT_EQ(watched.mic, std::vector<int>{0});
}

TEST_F(AssistantPublicModeRecordingTest, TheFrameHoldsStillWhileRecordingAndClosingTheWindowEndsTheRecording)
{
    ASSERT_NE(recordBox(), nullptr);
    const HWND hwnd = window_->GetHWND();
    auto hit = [&](int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(hwnd, &p);
        return send(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    };
    // A point of the caption that drags the frame while nothing records.
    const RECT caption = window_->paintManager().GetCaptionRect();
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const int y = (caption.top + caption.bottom) / 2;
    int x = client.left + caption.left;
    while (x < client.right - caption.right && hit(x, y) != HTCAPTION)
        ++x;
    ASSERT_EQ(hit(x, y), LRESULT(HTCAPTION));

    recordBox()->Selected(true);
    ASSERT_NE(window_->recorder(), nullptr);
    EXPECT_EQ(hit(x, y), LRESULT(HTCLIENT));

    // The recording ends with the window's close, before the window object goes.
    send(WM_CLOSE, 0, 0);
    ASSERT_TRUE(mainwndtest::waitFor([&] { return !::IsWindow(hwnd); }));
    EXPECT_EQ(watched.destroyed, 1);
    EXPECT_EQ(window_->recorder(), nullptr);
}

TEST_F(AssistantPublicModeRecordingTest, AStudentWindowDoesNotRecordEvenWithARecordBox)
{
    open<StudentOnRecordingSkin>(1);
    CGlobalContext::instance()->setUserRole(1);
    CGlobalContext::instance()->setRoomState(2);
    // Maximised, so a recording that wrongly starts asks nothing and shows as a recorder.
    win32::ShowWindow(window_->GetHWND(), SW_MAXIMIZE);
    ASSERT_NE(recordBox(), nullptr);
    recordBox()->Selected(true);
    EXPECT_EQ(window_->recorder(), nullptr);
    EXPECT_EQ(watched.created, 0);
    EXPECT_FALSE(window_->flags() & MainWndBase::RecordingFlag);
}
