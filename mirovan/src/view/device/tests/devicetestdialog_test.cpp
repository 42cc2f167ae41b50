// The one-page device test: its sections by kind, the listen button (and the volume it takes
// through the slider), the speaker change while listening inside and outside the media room, a
// pulled microphone, system mutes and volume from outside, the re-check, and its refusal while
// another modal dialog is open.
#include "view/device/DeviceTestDialog.h"

#include "StepDialogFixture.h"
#include "utils/sysinfo/SystemInfoManager.h"
#include "view/MainWindow.h"
#include "view/device/DeviceSelectWidget.h"
#include "setup/VolumeIndication.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QMovie>
#include <QScreen>
#include <QtEndian>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

using namespace steptest;

namespace {

// Adds the one-page dialog to the step fixture and reuses its joined class, fake devices and
// anchor. The inherited step dialog stays null unless a test calls open().
class DeviceTestDialogTest : public StepDialogFixture
{
protected:
    std::unique_ptr<DeviceTestDialog> single;

    void TearDown() override
    {
        // The dialog works on the controller of the class, so it is destroyed before the base
        // tears that class down.
        single.reset();
        StepDialogFixture::TearDown();
    }

    // Builds and shows the dialog, then waits until a device list is filled, because the lists are
    // not read by the time show() returns.
    DeviceTestDialog *openSingle()
    {
        single = std::make_unique<DeviceTestDialog>(local(), &anchor);
        single->initView();
        single->show();
        EXPECT_TRUE(qortest::waitUntil([&] {
            // The speaker list is watched first and the camera list if there is no speaker
            // section. With neither the wait ends at once, so a dialog with only a microphone is
            // not waited for.
            DeviceSelectWidget *any = single->speakerChoice() ? single->speakerChoice() : single->cameraChoice();
            return !any || any->comboBox()->count() > 0;
        }));
        return single.get();
    }

    // The texts as the user sees them, including a placeholder entry that stands for no device.
    static QStringList entries(DeviceSelectWidget *choice)
    {
        QStringList names;
        for (int i = 0; i < choice->comboBox()->count(); ++i)
            names << choice->comboBox()->itemText(i);
        return names;
    }

    QLabel *listenText() const { return single->findChild<QLabel *>("listenButtonText"); }
};

} // namespace

TEST_F(DeviceTestDialogTest, SectionsFollowTheUsedAndListedKinds)
{
    joinAs("teacher");
    // The kinds are set before the dialog is built, since they decide which sections it creates.
    devices.setKinds({"microphone", "speaker"});
    openSingle();
    EXPECT_EQ(single->cameraChoice(), nullptr);
    ASSERT_NE(single->microphoneChoice(), nullptr);
    ASSERT_NE(single->speakerChoice(), nullptr);
    EXPECT_EQ(single->findChild<QPushButton *>("listenButton"), nullptr) << "no listening without speakerListen";
    ASSERT_NE(single->speakerVolume(), nullptr);
    EXPECT_EQ(single->speakerVolume()->value(), 40);
    EXPECT_EQ(single->microphoneChoice()->currentOption(), "mic-1");
    // The fake logs an input test as "input", the device id and further fields; the id shows which
    // microphone was opened.
    EXPECT_TRUE(devices.calls.contains("input mic-1||0")) << devices.calls.join(",").toStdString();
    // The level reaches the bar by a timer, not during the opening, so it is waited for.
    EXPECT_TRUE(qortest::waitUntil([&] { return single->levelBar()->level() == 30; }));
}

TEST_F(DeviceTestDialogTest, TheListenButtonPlaysAndStopsAndAChangedSpeakerReplaysOnlyOutsideTheRoom)
{
    // join() is used instead of joinAs(), which would enter the media room; the first speaker
    // change below has to happen outside it.
    join("teacher", "me");
    local()->refreshDevices();
    devices.setKinds({"camera", "microphone", "speaker", "speakerListen"});
    openSingle();
    auto *listen = single->findChild<QPushButton *>("listenButton");
    ASSERT_NE(listen, nullptr);
    EXPECT_EQ(listenText()->text(), "点击开始试听");
    devices.calls.clear();
    // The stored value is blanked so that the 65 read below can only come from the click.
    context()->setRuntimeValue("systemVolume", "");
    // The system volume changes just before the click without any notice, so the slider gets 65
    // because listening starts by reading it.
    devices.systemVolume = 65;
    listen->click();
    EXPECT_TRUE(single->isListening());
    EXPECT_EQ(listenText()->text(), "点击停止试听");
    EXPECT_EQ(single->speakerVolume()->value(), 65);
    EXPECT_EQ(context()->getRuntimeValue("systemVolume"), "65") << "listening takes the volume through the slider";
    QLabel *icon = single->findChild<QLabel *>("listenIcon");
    ASSERT_NE(icon->movie(), nullptr);
    EXPECT_EQ(icon->movie()->state(), QMovie::Running);
    EXPECT_GT(icon->movie()->frameCount(), 1);
    // Exactly one start is logged, with the current speaker's id and the sound file.
    EXPECT_EQ(devices.calls.filter("speakerTest"), QStringList({"speakerTest " + local()->currentSpeakerId() + "|speaker_test.wav"}));
    QComboBox *speakers = single->speakerChoice()->comboBox();
    // The other of the two speakers is picked, because setting the current index again would emit
    // no change.
    const QString other = local()->currentSpeakerId() == "spk-1" ? "spk-2" : "spk-1";
    speakers->setCurrentIndex(speakers->findData(other));
    EXPECT_EQ(local()->currentSpeakerId(), other);
    EXPECT_EQ(devices.calls.filter("speakerTest").last(), "speakerTest " + other + "|speaker_test.wav");

    // From here the same kind of speaker change must not restart the sound.
    local()->setStreamRoomEntered(true);
    devices.calls.clear();
    speakers->setCurrentIndex(speakers->findData(local()->currentSpeakerId() == "spk-1" ? "spk-2" : "spk-1"));
    EXPECT_TRUE(devices.calls.filter("speakerTest").isEmpty()) << "inside the room the sound stays";

    listen->click();
    EXPECT_FALSE(single->isListening());
    EXPECT_EQ(listenText()->text(), "点击开始试听");
    // Stopping is a speaker test with an empty id and an empty file.
    EXPECT_EQ(devices.calls.filter("speakerTest"), QStringList({"speakerTest |"}));
    EXPECT_EQ(icon->movie(), nullptr) << "the still icon again";
    EXPECT_TRUE(icon->styleSheet().contains("icon_listen"));
}

TEST_F(DeviceTestDialogTest, APulledMicrophoneShowsItsRemovalAndThePlaceholder)
{
    joinAs("teacher");
    openSingle();
    // The list is emptied before the signal, since the dialog reads the devices again when the
    // signal arrives.
    devices.microphones.clear();
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeMicrophone, "mic-1",
                                                               StreamDeviceWorkingStateRemoved);
    EXPECT_EQ(entries(single->microphoneChoice()), QStringList({"没有检测到麦克风"}));
    EXPECT_EQ(single->microphoneChoice()->hintText(), "麦克风已被拔出，请尽快插入设备以免影响您使用!");
    EXPECT_TRUE(single->microphoneChoice()->isHintShown());
}

TEST_F(DeviceTestDialogTest, StreamErrorsShowUnderTheCameraChoice)
{
    joinAs("teacher");
    openSingle();
    struct Case
    {
        int code;
        const char *text;
    };
    for (const Case &c : {Case{1, "视频渲染失败，可能由于显卡不支持或显卡驱动没有安装好."},
                          Case{2, "摄像头打开失败，可能被其它软件占用或存在异常"}}) {
        // An empty error clears the hint, so a text left by the case before cannot satisfy the
        // check.
        single->cameraChoice()->showError(QString());
        emit StreamContextSignal::instance()->signal_deviceError(c.code, "from the engine");
        EXPECT_EQ(single->cameraChoice()->hintText(), c.text) << c.code;
    }
    single->cameraChoice()->showError(QString());
    qortest::LogCapture log;
    emit StreamContextSignal::instance()->signal_deviceError(3, "micro\nphone");
    EXPECT_EQ(single->cameraChoice()->hintText(), "") << "another code changes nothing";
    // The engine's text stays on its log line.
    EXPECT_EQ(log.messagesWith("DeviceTestDialog::onStreamDeviceError"),
              QStringList({R"(DeviceTestDialog::onStreamDeviceError: errorCode=3, errorString=micro\nphone)"}));
}

TEST_F(DeviceTestDialogTest, OutsideMutesAreLiftedAndOutsideVolumeMovesTheSliderWithoutAWrite)
{
    joinAs("teacher");
    openSingle();
    devices.calls.clear();
    // Two of the three signals report a mute and each is answered by an unmute, logged with 0. The
    // speaker signal carries false, so there is nothing to lift and no third call.
    emit StreamContextSignal::instance()->signal_microphoneMuteChanged(true);
    emit StreamContextSignal::instance()->signal_speakerMuteChanged(false);
    emit StreamContextSignal::instance()->signal_applicationMuteChanged(true);
    EXPECT_EQ(devices.calls.filter("Mute"), QStringList({"micMute 0", "appMute 0"}));

    // Blanked so that any write back to the stored value would be seen after the slider has
    // followed to 77.
    context()->setRuntimeValue("systemVolume", "");
    devices.systemVolume = 77;
    EXPECT_TRUE(qortest::waitUntil([&] { return single->speakerVolume()->value() == 77; }));
    EXPECT_EQ(context()->getRuntimeValue("systemVolume"), "") << "following the system never writes it back";
    // A move of the slider itself goes the other way: it sets the system volume and stores the
    // value.
    single->speakerVolume()->setValue(20);
    EXPECT_EQ(devices.systemVolume, 20);
    EXPECT_EQ(context()->getRuntimeValue("systemVolume"), "20");

    // The slider follows on the context's polling capability alone.
    class PollingOnly : public devicetest::FakeDevices
    {
    protected:
        bool _supportsSystemVolume() override { return false; }
    } polling;
    // The open dialog now talks to this second fake, so the 44 can only come from polling it.
    polling.makeCurrent();
    polling.systemVolume = 44;
    EXPECT_TRUE(qortest::waitUntil([&] { return single->speakerVolume()->value() == 44; }));
    // The dialog closes while the local fake is still alive and current. The fixture's devices
    // then take over before the local one leaves its scope.
    single.reset();
    devices.makeCurrent();
}

TEST_F(DeviceTestDialogTest, TheRecheckDisablesTheDialogWhileTheDevicesAreRead)
{
    joinAs("teacher");
    openSingle();
    // Starts as true, so the test also fails if the signal never comes.
    bool enabledDuringRecheck = true;
    // The state is sampled inside the signal, because the dialog is enabled again by the time
    // click() returns. The dialog is the connection's context, so the lambda is dropped with it.
    QObject::connect(local(), &DeviceController::signal_deviceStateChanged, single.get(),
                     [&](StreamDeviceType type, QString, StreamDeviceWorkingState state) {
                         if (type == StreamDeviceTypeAll && state == StreamDeviceWorkingState(5))
                             enabledDuringRecheck = single->isEnabled();
                     });
    // This camera is added without a signal, so only the re-check can bring it into the list.
    devices.cameras.insert("@device:pnp:cam-n", "Camera N");
    QSignalSpy rechecked(local(), &DeviceController::signal_deviceStateChanged);
    single->findChild<QPushButton *>("recheckButton")->click();
    ASSERT_FALSE(rechecked.isEmpty());
    EXPECT_FALSE(enabledDuringRecheck);
    EXPECT_TRUE(single->isEnabled());
    EXPECT_TRUE(entries(single->cameraChoice()).contains("Camera N"));
}

TEST_F(DeviceTestDialogTest, ItRunsOnlyWithoutAnotherModalDialogAndItsCloseMarksTheDevicesChecked)
{
    joinAs("teacher");
    MainWindow window;
    QDialog other;
    window.setModalDialog(&other);
    DeviceTestDialog dialog(local(), &anchor);
    dialog.initView();
    // Cleared after initView(), so the log holds only what exec() does.
    devices.calls.clear();
    // With another modal dialog registered, exec() returns 0 without showing itself or touching a
    // device.
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(devices.calls.isEmpty());

    window.setModalDialog(nullptr);
    // Reset so that the true read at the end comes from this run's close.
    local()->setDevicesChecked(false);
    QTimer closer;
    // exec() blocks, so the OK button is pressed from a timer inside its loop. The timer repeats
    // until the speaker list is filled; a single early shot could close the dialog before the
    // devices are read.
    QObject::connect(&closer, &QTimer::timeout, &dialog, [&] {
        if (dialog.speakerChoice()->comboBox()->count() > 0)
            dialog.findChild<QPushButton *>("okButton")->click();
    });
    closer.start(10);
    dialog.exec();
    EXPECT_TRUE(devices.calls.contains("stop"));
    EXPECT_TRUE(local()->isDevicesChecked());
    EXPECT_TRUE(window.hasNoModalDialog());
    EXPECT_EQ(SystemInfoManager::instance()->getSpeakerName(), local()->speakerName(local()->currentSpeakerId()));
}

// A window that goes away while its device test is open takes the dialog with it: the run still
// ends as a close does, without touching the deleted dialog.
TEST_F(DeviceTestDialogTest, ADialogDeletedWithItsParentWhileOpenStillEndsItsRunAsAClose)
{
    joinAs("teacher");
    MainWindow window;
    local()->setDevicesChecked(false);
    // The holder owns the dialog as its parent, so deleting the holder deletes the dialog inside
    // exec().
    auto *holder = new QWidget;
    auto *dialog = new DeviceTestDialog(local(), holder);
    dialog->initView();
    // The first tick of the level timer: the tests are running.
    struct FirstTick : QObject {
        // Doubles as the once-only flag: it is cleared when the deletion is queued, so later timer
        // events do nothing.
        QWidget *holder;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Timer && holder) {
                QWidget *gone = holder;
                holder = nullptr;
                // The deletion is queued because this filter runs while the dialog is receiving an
                // event; deleting it here would destroy the receiver in the middle of its
                // delivery. The queued call runs in the loop of exec().
                QMetaObject::invokeMethod(qApp, [gone] { delete gone; }, Qt::QueuedConnection);
            }
            // The event is only watched, so it goes on to the dialog.
            return false;
        }
    } firstTick;
    firstTick.holder = holder;
    dialog->installEventFilter(&firstTick);
    devices.calls.clear();
    // After this returns the dialog pointer dangles, so the checks below read only the filter, the
    // fake, the controller and the window.
    dialog->exec();
    EXPECT_EQ(firstTick.holder, nullptr);
    EXPECT_TRUE(devices.calls.contains("stop"));
    EXPECT_TRUE(local()->isDevicesChecked());
    EXPECT_TRUE(window.hasNoModalDialog());
}

namespace {
// Runs on a display of its own (the screenshot run); the offscreen platform stacks no windows.
class Screenshots : public DeviceTestDialogTest
{
protected:
    // The shadow frame is opaque white inside; on screen the dialog's own grey must show.
    void expectAboveItsFrame(QWidget *dialogShown, const char *artefact)
    {
        // A point near the dialog's top left corner, in screen coordinates, because the screen is
        // grabbed and not the widget: a widget grab would not show what covers it.
        const QPoint spot = dialogShown->mapToGlobal(QPoint(10, 10));
        QScreen *screen = QGuiApplication::primaryScreen();
        QColor shown;
        // The display stacks and paints windows in its own time, so the single pixel is grabbed
        // again until it has the dialog's grey or the wait runs out.
        const bool above = qortest::waitUntil([&] {
            shown = screen->grabWindow(0, spot.x(), spot.y(), 1, 1).toImage().pixelColor(0, 0);
            return shown == QColor(236, 236, 236);
        });
        // The whole screen is saved whether or not the colour matched, so a failed run leaves its
        // picture.
        qortest::saveArtefact(screen->grabWindow(0).toImage(), artefact);
        EXPECT_TRUE(above) << shown.name().toStdString();
    }
};
} // namespace

TEST_F(Screenshots, TheDeviceTestDialogShowsAboveItsShadowFrame)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "window stacking needs a display";
    joinAs("teacher");
    devices.setKinds({"camera", "microphone", "speaker", "speakerListen"});
    anchor.show();
    openSingle();
    expectAboveItsFrame(single.get(), "device_test_dialog");
}

TEST_F(Screenshots, TheStepDeviceTestDialogShowsAboveItsShadowFrame)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "window stacking needs a display";
    joinAs("teacher");
    anchor.show();
    open(true);
    expectAboveItsFrame(dialog.get(), "step_device_test_dialog");
}

TEST(SpeakerTestSound, TheSoundBesideTheProgramIsPlayablePcm)
{
    QFile file(QString(QOR_TEST_BIN_DIR) + "/speaker_test.wav");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The header fields read below reach up to byte 44, so a shorter file has to stop the test
    // here.
    ASSERT_GE(bytes.size(), 44);
    // WAV numbers are little-endian; the readers take them from a byte offset whatever the
    // machine's own byte order.
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1) << "PCM";
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(bytes.mid(36, 4), "data");
    // The sizes must fit the real file: a file of 96044 bytes has 96000 bytes of data here and
    // 96036 in the RIFF size, which leaves out the first 8 bytes.
    EXPECT_EQ(u32(40), quint32(bytes.size() - 44));
    EXPECT_EQ(u32(4), quint32(bytes.size() - 8));
    // Long enough to be heard, and not silent.
    EXPECT_GE(u32(40) / (u32(24) * 2), 1u);
    qint16 loudest = 0;
    // Samples of 16 bits follow the 44 header bytes, two bytes each; the check on at + 1 keeps an
    // odd last byte from being read past the end.
    for (int at = 44; at + 1 < bytes.size(); at += 2)
        loudest = qMax<qint16>(loudest, qAbs(qFromLittleEndian<qint16>(bytes.constData() + at)));
    EXPECT_GT(loudest, 8000);
}
