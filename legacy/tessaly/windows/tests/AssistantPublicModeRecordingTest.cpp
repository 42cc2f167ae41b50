// The assistant's publish window records the class on the shared recording: the record box starts
// it with the speaker sound on and the microphone off, 2060 stops it, and the class end ends one.
#include "windows/CAssistantPublicModeMainWnd.h"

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
