// The device controller, the one-page device test and the settings dialog's audio page on the RTC
// media context over the stand-in engine, driven from the engine's side: device failures, volume
// and mute changes made outside the client, and the speaker test sound as the engine plays it.
#include "view/device/DeviceTestDialog.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "adapter/qormediaadapter/rtc/tests/RtcFixture.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "setup/AudioTestView.h"
#include "setup/SpeakerTestView.h"
#include "tests/ContextFixture.h"
#include "utils/uisettings/UISettings.h"
#include "view/device/DeviceSelectWidget.h"

#include <media/engine/MediaEngine.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <gtest/gtest.h>

using mediaengine::AudioSession;
using mediaengine::Control;
using mediaengine::DeviceKind;

namespace {

// Tests inject events through the static Control and watch the controller, the dialog or the
// engine's audio state respond. SetUp only signs in and enters the class; each test then calls
// startMedia, and after it openDialog if it needs the dialog, because the dialog's lists are
// filled from the devices read there. Control is shared by the whole process, so it is reset on
// both sides of each test.
class EngineDevicesTest : public contexttest::ContextFixture
{
protected:
    QWidget anchor;
    std::unique_ptr<DeviceTestDialog> dialog;

    void SetUp() override
    {
        ContextFixture::SetUp();
        Control::reset();
        // The camera hint is compared with its Chinese text, so the language is fixed before any
        // view is built.
        UISettings::instance()->loadStrings(QStringLiteral(":/json/scripts/string-ch.json"), QStringLiteral("ch"));
        UISettings::instance()->setLanguage(QStringLiteral("ch"));
        start();
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
        // The teacher id equals the signed-in user's id, so the tests run as the teacher of this
        // class.
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"status", 2}});
        anchor.resize(1000, 700);
    }

    void TearDown() override
    {
        // The dialog goes first, while the controller and media context it works with still exist.
        // Deferred deletions are flushed between shutting the context down and destroying it, and
        // the base fixture is torn down last.
        dialog.reset();
        StreamContext::uninitialize();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StreamContext::destroyContexts();
        Control::reset();
        ContextFixture::TearDown();
    }

    DeviceController *local() const { return context()->getClassController()->getDeviceController(); }

    // The RTC context on the engine with its lists read; inside the media room when asked, where
    // the engine's device and audio notices reach the client.
    void startMedia(bool inRoom)
    {
        RtcStreamContext::initialize(R"({"appId":"app1","userId":"t1","userName":"Teacher"})");
        // A fatal assertion here leaves only this helper, not the calling test, which would carry
        // on without a context.
        ASSERT_TRUE(StreamContext::isInitialized());
        local()->refreshDevices();
        if (inRoom) {
            emit StreamSession::instance()->signal_joinRoom(QStringLiteral("r1"));
            local()->setStreamRoomEntered(true);
        }
    }

    DeviceTestDialog *openDialog()
    {
        dialog = std::make_unique<DeviceTestDialog>(local(), &anchor);
        dialog->initView();
        dialog->show();
        // The speaker list may fill after the dialog is shown, so wait for its first entry. The
        // check is non-fatal because a function that returns a value cannot use ASSERT; on a
        // timeout the dialog is still returned.
        EXPECT_TRUE(qortest::waitUntil([&] {
            return dialog->speakerChoice() && dialog->speakerChoice()->comboBox()->count() > 0;
        }));
        return dialog.get();
    }

    static bool engineMuted(AudioSession session)
    {
        bool muted = false;
        int volume = 0;
        mediaengine::Engine::instance().audioState(session, muted, volume);
        return muted;
    }

    static int engineVolume(AudioSession session)
    {
        bool muted = false;
        int volume = 0;
        mediaengine::Engine::instance().audioState(session, muted, volume);
        return volume;
    }

    // The file names the engine plays, with their speakers.
    static QStringList playing()
    {
        QStringList sounds;
        // Only the file name is kept, so expectations do not depend on the sound's folder; an
        // entry reads like "speaker_test.wav@speaker-usb".
        for (const Control::OverlayPlayback &one : Control::overlaysPlaying())
            sounds << QFileInfo(QString::fromStdString(one.path)).fileName() + "@" + QString::fromStdString(one.speaker);
        return sounds;
    }
};

} // namespace

TEST_F(EngineDevicesTest, EngineDeviceFailuresMarkTheDevicesAndShowUnderTheCameraChoice)
{
    startMedia(true);
    openDialog();
    ASSERT_FALSE(local()->currentCameraId().isEmpty());
    QSignalSpy errors(local(), &DeviceController::signal_deviceError);
    QSignalSpy states(local(), &DeviceController::signal_deviceStateChanged);
    // The dialog's camera test holds the camera.
    Control::raiseDeviceError(DeviceKind::Camera, std::string(), -1);
    ASSERT_TRUE(qortest::waitUntil([&] { return !errors.isEmpty(); }, 20000));
    EXPECT_EQ(errors.first().first().toInt(), 2);
    EXPECT_EQ(local()->cameraStatus(), 4);
    ASSERT_FALSE(states.isEmpty());
    // Argument 0 is the device type and argument 2 its working state. The last report is read
    // because others may have come before it.
    EXPECT_EQ(states.last().at(0).value<StreamDeviceType>(), StreamDeviceTypeCamera);
    EXPECT_EQ(states.last().at(2).value<StreamDeviceWorkingState>(), StreamDeviceWorkingStateNotPresent);
    EXPECT_EQ(dialog->cameraChoice()->hintText(), "摄像头打开失败，可能被其它软件占用或存在异常");

    // Without this the camera's error would end the next wait at once, and first() would still
    // give 2 instead of the microphone's 3.
    errors.clear();
    Control::raiseDeviceError(DeviceKind::Microphone, std::string(), -1);
    ASSERT_TRUE(qortest::waitUntil([&] { return !errors.isEmpty(); }, 20000));
    EXPECT_EQ(errors.first().first().toInt(), 3);
    EXPECT_EQ(local()->microphoneStatus(), 4);
}

TEST_F(EngineDevicesTest, OutsideMutesAreLiftedAndAnOutsideVolumeMovesTheSliderWithoutAWriteBack)
{
    startMedia(true);
    openDialog();
    Control::changeAudioFromOutside(AudioSession::Application, true, 80);
    Control::changeAudioFromOutside(AudioSession::Speaker, true, 60);
    EXPECT_TRUE(qortest::waitUntil([] {
        return !engineMuted(AudioSession::Application) && !engineMuted(AudioSession::Speaker);
    }, 20000)) << "the open dialog unmutes what was muted outside";

    // Counted after the unmuting above, whose own writes would otherwise spoil the comparison.
    const int writes = Control::audioStateWrites(AudioSession::Speaker);
    Control::changeAudioFromOutside(AudioSession::Speaker, false, 77);
    EXPECT_TRUE(qortest::waitUntil([&] { return dialog->speakerVolume()->value() == 77; }, 20000));
    EXPECT_EQ(Control::audioStateWrites(AudioSession::Speaker), writes) << "following the system writes nothing";
    // Moving the slider from the client's side does write, exactly once and before setValue
    // returns, so no wait is needed.
    dialog->speakerVolume()->setValue(20);
    EXPECT_EQ(engineVolume(AudioSession::Speaker), 20);
    EXPECT_EQ(Control::audioStateWrites(AudioSession::Speaker), writes + 1);

    // Closed, the dialog leaves outside mutes alone.
    dialog->hide();
    Control::changeAudioFromOutside(AudioSession::Application, true, 80);
    // That nothing happens cannot be waited for. The speaker change made after the application
    // mute serves as a marker: once its notice arrives, the earlier one has been handled too, and
    // the mute must still stand.
    QSignalSpy marker(StreamContextSignal::instance(), &StreamContextSignal::signal_speakerMuteChanged);
    Control::changeAudioFromOutside(AudioSession::Speaker, false, 20);
    ASSERT_TRUE(marker.wait(20000));
    EXPECT_TRUE(engineMuted(AudioSession::Application));
}

TEST_F(EngineDevicesTest, TheListenButtonPlaysTheTestSoundOnTheChosenSpeakerOfTheEngine)
{
    // Added before startMedia so that the device refresh there already lists a second speaker to
    // switch to.
    Control::addDevice(DeviceKind::Speaker, "speaker-usb", "USB Speaker");
    startMedia(false);
    openDialog();
    auto *listen = dialog->findChild<QPushButton *>(QStringLiteral("listenButton"));
    ASSERT_NE(listen, nullptr);
    EXPECT_TRUE(playing().isEmpty());
    listen->click();
    ASSERT_TRUE(dialog->isListening());
    const QString first = local()->currentSpeakerId();
    EXPECT_EQ(playing(), QStringList({"speaker_test.wav@" + first}));

    // Outside the media room another speaker plays the sound again, there.
    QComboBox *speakers = dialog->speakerChoice()->comboBox();
    // Picks whichever speaker is not current, as choosing the same index again would make the
    // combo box emit no change.
    const QString other = first == "speaker-usb" ? "speaker-0" : "speaker-usb";
    speakers->setCurrentIndex(speakers->findData(other));
    // The list holds exactly one entry, so the playback on the first speaker was stopped and not
    // merely joined by another.
    EXPECT_EQ(playing(), QStringList({"speaker_test.wav@" + other}));
    // A sound that has played starts over while the test runs.
    QSignalSpy over(rtctest::CurrentContext::get(), &QorStreamContext::signal_speakerTestPlayOver);
    Control::finishOverlays();
    // Waiting for the end notice first ties the playback found next to the restart rather than to
    // the sound that just finished.
    ASSERT_TRUE(qortest::waitUntil([&] { return over.count() > 0; }, 20000));
    EXPECT_TRUE(qortest::waitUntil([] { return !Control::overlaysPlaying().empty(); }, 20000));

    // The same button toggles: a second click ends the test and must also stop the restarted
    // sound.
    listen->click();
    EXPECT_FALSE(dialog->isListening());
    EXPECT_TRUE(playing().isEmpty());
}

TEST_F(EngineDevicesTest, TheSettingsAudioPagePlaysOnTheEngineAndLiftsOutsideMutesWhileItExists)
{
    startMedia(true);
    {
        // The inner scope destroys the page at its closing brace, while the media context lives on
        // for the check that follows.
        AudioTestView page;
        page.show();
        SpeakerTestView *speaker = page.speakerView();
        speaker->playButton()->click();
        ASSERT_TRUE(speaker->isPlaying());
        EXPECT_EQ(playing(), QStringList({"speaker_test.wav@" + local()->currentSpeakerId()}));
        Control::changeAudioFromOutside(AudioSession::Speaker, true, 50);
        EXPECT_TRUE(qortest::waitUntil([] { return !engineMuted(AudioSession::Speaker); }, 20000));

        // Behind another page of the dialog the page still exists and still lifts the mutes.
        page.hide();
        // Hiding stops the sound at once but does not end the unmuting, which lasts as long as the
        // page object.
        EXPECT_TRUE(playing().isEmpty()) << "leaving the page stops the sound";
        Control::changeAudioFromOutside(AudioSession::Application, true, 80);
        EXPECT_TRUE(qortest::waitUntil([] { return !engineMuted(AudioSession::Application); }, 20000));
    }

    // Once the page is gone an outside mute stands; the later speaker change marks that the
    // application's mute has been delivered.
    Control::changeAudioFromOutside(AudioSession::Application, true, 80);
    QSignalSpy marker(StreamContextSignal::instance(), &StreamContextSignal::signal_speakerMuteChanged);
    Control::changeAudioFromOutside(AudioSession::Speaker, false, 50);
    ASSERT_TRUE(marker.wait(20000));
    // Still muted, because the handling that lifted mutes ended with the page; anything left
    // connected would have unmuted it by now.
    EXPECT_TRUE(engineMuted(AudioSession::Application));
}
