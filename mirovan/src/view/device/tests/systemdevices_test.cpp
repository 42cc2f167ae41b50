// The device test dialog on the machine's devices as the engine lists them: a PulseAudio server of
// the test's own (a null sink and a sine source) and GStreamer's test source as a camera, chosen
// by the engine's device settings. The lists carry the server's names, a sink plugged in or
// pulled while the dialog is open shows there, the choice reaches the server, and the choice
// survives a restart of the client (or falls back, logged, when the device has gone).
#include "view/device/DeviceTestDialog.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "tests/ContextFixture.h"
#include "utils/uisettings/UISettings.h"
#include "view/device/DeviceSelectWidget.h"
#include "setup/VolumeIndication.h"

#include "PulseAudioDaemon.h"

#include <media/engine/CameraCapture.h>
#include <media/engine/MediaEngine.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>

#include <functional>
#include <gtest/gtest.h>

using mediaengine::Control;
using mediaengine::DeviceKind;
using qortest::PulseAudioDaemon;

namespace {

constexpr const char *kPlugged = "qor_plugged_headset";

class SystemDevicesDialogTest : public contexttest::ContextFixture
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir();
        s_daemon = new PulseAudioDaemon(s_folder->path());
    }
    static void TearDownTestSuite()
    {
        mediaengine::Engine::instance().setDeviceSettings({});
        delete s_daemon;
        delete s_folder;
    }

    QWidget anchor;
    std::unique_ptr<DeviceTestDialog> dialog;
    QString pluggedModule;

    void SetUp() override
    {
        ASSERT_TRUE(s_daemon->isRunning()) << s_daemon->log().toStdString();
        ContextFixture::SetUp();
        Control::reset();
        mediaengine::Engine::instance().setDeviceSettings({true, true});
        UISettings::instance()->loadStrings(QStringLiteral(":/json/scripts/string-ch.json"), QStringLiteral("ch"));
        UISettings::instance()->setLanguage(QStringLiteral("ch"));
        anchor.resize(1000, 700);
        startClient();
    }

    void TearDown() override
    {
        stopClient();
        unplug();
        Control::reset();
        ContextFixture::TearDown();
    }

    void startClient()
    {
        // A teacher's installation: the stored teacher is taken back at the next start.
        start(R"({"appId":"app1","clienttype":"teacher"})");
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"status", 2}});
    }

    void stopClient()
    {
        dialog.reset();
        StreamContext::uninitialize();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StreamContext::destroyContexts();
    }

    // The client ends (writing its local data, as on quitting) and starts again on its folders;
    // what happens in between happens while it is closed.
    void restartClient(const std::function<void()> &meanwhile = {})
    {
        stopClient();
        ClientContext::uninitialize();
        UserManager::instance()->clear();
        if (meanwhile)
            meanwhile();
        startClient();
    }

    DeviceController *local() const { return context()->getClassController()->getDeviceController(); }

    void startMedia(bool inRoom)
    {
        RtcStreamContext::initialize(R"({"appId":"app1","userId":"t1","userName":"Teacher"})");
        ASSERT_TRUE(StreamContext::isInitialized());
        local()->refreshDevices();
        if (inRoom) {
            emit StreamSession::instance()->signal_joinRoom(QStringLiteral("r1"));
            local()->setStreamRoomEntered(true);
        }
    }

    void openDialog()
    {
        dialog = std::make_unique<DeviceTestDialog>(local(), &anchor);
        dialog->initView();
        dialog->show();
        ASSERT_TRUE(qortest::waitUntil([&] { return dialog->speakerChoice()->comboBox()->count() > 0; }));
    }

    // A headset's sink plugged into the server while the client runs.
    void plug()
    {
        pluggedModule = QString::fromUtf8(s_daemon->pactl({"load-module", "module-null-sink",
                                                           QStringLiteral("sink_name=%1").arg(kPlugged),
                                                           "sink_properties=device.description=PluggedHeadset"}))
                            .trimmed();
        ASSERT_FALSE(pluggedModule.isEmpty());
        ASSERT_TRUE(qortest::waitUntil([] { return engineLists(kPlugged); }, 20000));
    }
    void unplug()
    {
        if (!pluggedModule.isEmpty())
            s_daemon->pactl({"unload-module", pluggedModule});
        pluggedModule.clear();
        EXPECT_TRUE(qortest::waitUntil([] { return !engineLists(kPlugged); }, 20000))
            << "server's sinks: " << s_daemon->pactl({"list", "short", "sinks"}).toStdString();
    }
    // The server's notices reach the engine's list on its own thread.
    static bool engineLists(const char *speaker)
    {
        for (const mediaengine::Device &device : mediaengine::Engine::instance().devices(DeviceKind::Speaker)) {
            if (device.id == speaker)
                return true;
        }
        return false;
    }

    // The combo box's entries as "id=name".
    static QStringList entries(DeviceSelectWidget *choice)
    {
        QStringList shown;
        for (int i = 0; i < choice->comboBox()->count(); ++i)
            shown << choice->comboBox()->itemData(i).toString() + "=" + choice->comboBox()->itemText(i);
        return shown;
    }

    static void choose(DeviceSelectWidget *choice, const QString &id)
    {
        const int index = choice->comboBox()->findData(id);
        ASSERT_GE(index, 0) << id.toStdString() << " not in " << entries(choice).join(", ").toStdString();
        choice->comboBox()->setCurrentIndex(index);
    }

    // The streams the server plays into the sink, by its name.
    static int streamsInto(const QString &sink)
    {
        const QString index = sinkIndex(sink);
        int count = 0;
        for (const QString &line : QString::fromUtf8(s_daemon->pactl({"list", "short", "sink-inputs"})).split('\n')) {
            const QStringList fields = line.split('\t');
            if (fields.size() > 1 && fields.at(1) == index)
                ++count;
        }
        return count;
    }
    static QString sinkIndex(const QString &sink)
    {
        for (const QString &line : QString::fromUtf8(s_daemon->pactl({"list", "short", "sinks"})).split('\n')) {
            const QStringList fields = line.split('\t');
            if (fields.size() > 1 && fields.at(1) == sink)
                return fields.at(0);
        }
        return QString();
    }

    static QTemporaryDir *s_folder;
    static PulseAudioDaemon *s_daemon;
};

QTemporaryDir *SystemDevicesDialogTest::s_folder = nullptr;
PulseAudioDaemon *SystemDevicesDialogTest::s_daemon = nullptr;

} // namespace

TEST_F(SystemDevicesDialogTest, TheDialogListsTheServersDevicesFollowsAPlugAndPlaysOnTheChosenSink)
{
    startMedia(true);
    openDialog();
    EXPECT_TRUE(entries(dialog->speakerChoice()).contains(QStringLiteral("%1=QorTestSink").arg(PulseAudioDaemon::kSink)))
        << entries(dialog->speakerChoice()).join(", ").toStdString();
    EXPECT_TRUE(dialog->microphoneChoice()->comboBox()->findData(PulseAudioDaemon::kSource) >= 0)
        << entries(dialog->microphoneChoice()).join(", ").toStdString();
    EXPECT_TRUE(dialog->cameraChoice()->comboBox()->findData(mediaengine::kTestCameraId) >= 0)
        << entries(dialog->cameraChoice()).join(", ").toStdString();
    EXPECT_EQ(dialog->speakerChoice()->comboBox()->findData("speaker-0"), -1) << "the synthetic speaker gives way";

    // The sine reaches the level bar.
    choose(dialog->microphoneChoice(), PulseAudioDaemon::kSource);
    s_daemon->pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
    EXPECT_TRUE(qortest::waitUntil([&] { return dialog->levelBar()->level() > 50; }, 20000))
        << "level " << dialog->levelBar()->level();

    plug();
    ASSERT_TRUE(qortest::waitUntil([&] {
        return entries(dialog->speakerChoice()).contains(QStringLiteral("%1=PluggedHeadset").arg(kPlugged));
    }, 20000)) << "the open dialog shows the plugged sink: " << entries(dialog->speakerChoice()).join(", ").toStdString();

    choose(dialog->speakerChoice(), kPlugged);
    EXPECT_EQ(local()->currentSpeakerId(), kPlugged);
    auto *listen = dialog->findChild<QPushButton *>(QStringLiteral("listenButton"));
    ASSERT_NE(listen, nullptr);
    listen->click();
    EXPECT_TRUE(qortest::waitUntil([] { return streamsInto(kPlugged) > 0; }, 20000))
        << "the test sound plays into the chosen sink";
    EXPECT_EQ(streamsInto(PulseAudioDaemon::kSink), 0);
    listen->click();

    unplug();
    EXPECT_TRUE(qortest::waitUntil([&] { return dialog->speakerChoice()->comboBox()->findData(kPlugged) < 0; }, 20000))
        << entries(dialog->speakerChoice()).join(", ").toStdString();
    EXPECT_EQ(local()->currentSpeakerId(), PulseAudioDaemon::kSink) << "the pulled sink's place goes to the one left";
    EXPECT_EQ(dialog->speakerChoice()->currentOption(), PulseAudioDaemon::kSink);
}

TEST_F(SystemDevicesDialogTest, TheChoiceOutlivesARestartAndAMissingOneFallsBackWithALogLine)
{
    // A second camera sorts before the test source, so the restored choice is no first pick.
    Control::addDevice(DeviceKind::Camera, "a-usb-camera", "USB Camera");
    plug();
    startMedia(false);
    openDialog();
    ASSERT_GE(dialog->cameraChoice()->comboBox()->findData("a-usb-camera"), 0)
        << entries(dialog->cameraChoice()).join(", ").toStdString();
    choose(dialog->cameraChoice(), mediaengine::kTestCameraId);
    choose(dialog->speakerChoice(), kPlugged);
    choose(dialog->microphoneChoice(), PulseAudioDaemon::kSource);

    restartClient();
    startMedia(false);
    EXPECT_EQ(local()->currentCameraId(), mediaengine::kTestCameraId);
    EXPECT_EQ(local()->currentSpeakerId(), kPlugged);
    EXPECT_EQ(local()->currentMicrophoneId(), PulseAudioDaemon::kSource);
    openDialog();
    EXPECT_EQ(dialog->cameraChoice()->currentOption(), mediaengine::kTestCameraId);
    EXPECT_EQ(dialog->speakerChoice()->currentOption(), kPlugged);

    // The headset is pulled while the client is closed: at the next start the client takes
    // another speaker and says so.
    restartClient([this] { unplug(); });
    qortest::LogCapture log;
    startMedia(false);
    EXPECT_EQ(local()->currentSpeakerId(), PulseAudioDaemon::kSink);
    EXPECT_TRUE(log.contains(QStringLiteral("the remembered speaker \"%1\" is gone").arg(kPlugged))) << log.text().toStdString();
    EXPECT_EQ(local()->currentCameraId(), mediaengine::kTestCameraId) << "the others stay";
}
