/*
 * Plays one classroom scene in a single process: the teacher works through the StreamContext
 * adapters, while the student calls the SDK interfaces directly on the same engine. Each picture
 * carries the id of the user who sent it, so decoding what was rendered into a window tells who is
 * seen there. Engine work is asynchronous, so every expectation polls for up to ten seconds.
 */
#include "RtcFixture.h"

#include <QFrame>

#include <memory>

using namespace rtctest;

namespace {

class RtcClassTest : public RtcFixture
{
};

// Returns an empty string until the window holds a decodable frame, which lets the waits below
// call it before anything is drawn.
QString userShownIn(WId window)
{
    const mediaengine::PatternInfo info =
        mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(window));
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

} // namespace

// The teacher runs the RTC context; the student is another SDK user of the same engine.
TEST_F(RtcClassTest, TeacherAndStudentSeeEachOther)
{
    enterRoom();
    QFrame teacherPreview, studentSeat;
    teacherPreview.resize(320, 240);
    studentSeat.resize(320, 240);
    teacherPreview.show();
    studentSeat.show();

    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    dynamic_cast<ICameraCapture *>(camera)->setPreviewFrame(&teacherPreview);
    camera->setDeviceId("camera-0", "microphone-0");
    camera->addPublishStream(StreamContext::makeStreamId("t1", 3));
    camera->enableSendStream(true);
    camera->start();

    // The student's client: its own capture and a player of the teacher's stream.
    QorMediaSdk::SetUserId("s1");
    // The user id is a setting of the whole SDK. It is s1 only while this capture is created, then
    // t1 again; creating the capture outside that pair of calls would put the wrong user in the
    // seat.
    QorMediaSdk::IRtcCapture *studentCapture = QorMediaSdk::CreateRtcCapture();
    QorMediaSdk::SetUserId("t1");
    studentCapture->SetCamera("camera-0");
    studentCapture->SetMicrophone("microphone-0");
    studentCapture->SetCaptureSize(320, 240, 15);
    studentCapture->SetPublishUrl("s1_1");
    studentCapture->StartPublish();
    QorMediaSdk::IRtcPlayer *studentPlayer = QorMediaSdk::CreateRtcPlayer(nullptr, 0, 0, 0, 0);
    constexpr QorMediaSdk::WindowHandle kStudentWindow = 0x5eed;
    studentPlayer->SetRenderWindow(kStudentWindow);
    studentPlayer->SetUrl("t1_1");
    studentPlayer->Play();

    // Declared after studentSeat, so the adapter is destroyed before the frame it draws in.
    std::unique_ptr<PlayerAdapter> seat(StreamContext::createPlayerAdapter());
    seat->setVideoFrame(&studentSeat);
    seat->setStream("s1_1", 3);
    seat->play();

    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(studentSeat.winId()) == "s1"; }, 10000));
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(kStudentWindow) == "t1"; }, 10000));
    // The SDK draws video: Qt leaves the seat's window alone meanwhile.
    EXPECT_TRUE(qortest::waitUntil([&] { return studentSeat.testAttribute(Qt::WA_PaintOnScreen); }, 10000));
    EXPECT_TRUE(qortest::waitUntil([&] { return !StreamContext::getDownStreamQos("s1_1").isEmpty(); }, 10000));
    EXPECT_TRUE(qortest::waitUntil([&] { return !StreamContext::getStreamQos("t1_1").isEmpty(); }, 10000));

    studentPlayer->Release();
    studentCapture->Release();
}
