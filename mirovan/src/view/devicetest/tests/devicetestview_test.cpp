// The web device test window with its shipped page: the steps in class with their reports, the
// device messages the page gets for the device under test, the page's requests checked against
// the device lists, and the page address with its report data.
#include "view/headview/tests/HeaderFixture.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/trtcadapter/TRtcStreamContext.h"
#include "adapter/zegoadapter/ZegoStreamContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "controller/devicecontroller/tests/DeviceFixture.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "view/devicetest/DeviceTestManager.h"
#include "view/devicetest/DeviceTestView.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "utils/sysinfo/SystemInfoManager.h"

#include "LoopbackPort.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <functional>

using namespace browsertest;

namespace {

// A camera capture that belongs to its engine: a call that reaches it after the engine has ended
// is one a freed capture would get.
class EngineCamera : public CaptureAdapter
{
public:
    bool engineEnded = false;
    QStringList lateCalls;

    void setDeviceId(const QString &video, const QString &audio) override
    {
        note("setDeviceId");
        CaptureAdapter::setDeviceId(video, audio);
    }
    bool addPublishStream(const QString &) override { return false; }
    void removePublishStream(const QString &) override {}
    void clearPublishStreams() override {}
    void enableSendStream(bool) override {}
    bool isPublishingStream(const QString &) override { return false; }
    void start() override
    {
        note("start");
        m_stopped = false;
    }
    void stop() override
    {
        note("stop");
        m_stopped = true;
    }
    bool isStopped() override { return m_stopped; }
    void release() override {}

private:
    void note(const char *call)
    {
        if (engineEnded)
            lateCalls << call;
    }
};

// The engine a start-page test prepares for its service, in place of the vendor's: the
// fixture's devices and a camera capture that ends with it.
class ServiceEngine : public devicetest::FakeDevices
{
public:
    EngineCamera camera;
    bool ended = false;

protected:
    CaptureAdapter *_createCameraCaptureAdapter() override { return &camera; }
    void _uninitialize() override
    {
        ended = true;
        camera.engineEnded = true;
        markInitialized(false);
    }
};

// The test settings' "TestUrl" for the life of the object.
struct ScopedTestAddress {
    explicit ScopedTestAddress(const QString &value)
    {
        QSettings(DeviceTestManager::settingsPath(), QSettings::IniFormat).setValue("config/TestUrl", value);
        DeviceTestManager::instance()->initData();
    }
    ~ScopedTestAddress()
    {
        QSettings(DeviceTestManager::settingsPath(), QSettings::IniFormat).remove("config/TestUrl");
        DeviceTestManager::instance()->initData();
    }
};

class DeviceTestViewTest : public WithPages<headertest::HeaderFixture, false>
{
protected:
    devicetest::FakeDevices devices;
    // The test settings the window reads and writes, private to the test: tests that run at
    // once, or a profile's own file, do not meet.
    QTemporaryDir configDir;
    std::unique_ptr<qortest::ScopedEnvironment> configDirVariable;

    void SetUp() override
    {
        ASSERT_TRUE(configDir.isValid());
        configDirVariable = std::make_unique<qortest::ScopedEnvironment>("XDG_CONFIG_HOME", configDir.path().toUtf8());
        HeaderFixture::SetUp();
        DeviceTestManager::instance()->initData();
        setConfig("reportServerUrl", pages->url("/report"));
        devices.makeCurrent();
        devicetest::FakeDevices::markInitialized(true);
    }

    void TearDown() override
    {
        devicetest::FakeDevices::markInitialized(false);
        engine->makeCurrent();
        HeaderFixture::TearDown();
        configDirVariable.reset();
    }

    DeviceController *controller() const { return context()->getClassController()->getDeviceController(); }

    // Opens the test in class and runs the driver inside it; the window is closed after it.
    void runInClass(const std::function<void(DeviceTestView *)> &driver)
    {
        QTimer::singleShot(0, [driver] {
            DeviceTestView *view = DeviceTestView::existing();
            ASSERT_NE(view, nullptr);
            struct Closer {
                DeviceTestView *view;
                ~Closer() { view->CloseWindow(); }
            } closer{view};
            ASSERT_TRUE(qortest::waitUntil([&] { return view->isVisible(); }, 10000));
            ASSERT_TRUE(qortest::waitUntil([&] { return step(view) == "video"; }, 20000));
            driver(view);
        });
        DeviceTestView::instance()->showView(QString(), mainWindow.get(), DeviceTestView::InClass);
    }

    static QString step(DeviceTestView *view)
    {
        return view->webView()->eval("window.deviceEM ? window.deviceEM.state.step : ''").toString();
    }

    // The window's calls the page received, each as [function, arguments...].
    static QJsonArray received(DeviceTestView *view)
    {
        const QVariant text = evalValue(view->webView(), "JSON.stringify(window.deviceEM.received)");
        return QJsonDocument::fromJson(text.toString().toUtf8()).array();
    }

    static bool receivedCall(DeviceTestView *view, const QJsonArray &call, int timeoutMs = 10000)
    {
        return qortest::waitUntil([&] { return received(view).contains(call); }, timeoutMs);
    }

    // The report beacons so far, as their query items.
    QList<QUrlQuery> beacons() const
    {
        QList<QUrlQuery> all;
        // The client's own reports go to the same server.
        for (const QString &query : pages->queries("/report/critical.gif")) {
            if (QUrlQuery(query).queryItemValue("subopt") == "device_test")
                all << QUrlQuery(query);
        }
        return all;
    }
};

TEST_F(DeviceTestViewTest, ThePageRunsEveryStepInClassReportsEachAndMarksTheTestDone)
{
    enter("student", "1vsN", 1);
    controller()->refreshDevices();
    QSignalSpy closed(DeviceTestView::instance(), &DeviceTestView::signal_close);
    runInClass([&](DeviceTestView *view) {
        EXPECT_EQ(view->startType(), "inClass");
        EXPECT_EQ(view->testKind(), DeviceTestView::TestCamera);
        const QString camera = controller()->currentCameraId();
        EXPECT_TRUE(devices.calls.contains("input |" + camera + "|1")) << devices.calls.join(",").toStdString();
        ASSERT_NE(view->preview(), nullptr);
        EXPECT_TRUE(view->preview()->isVisible());
        EXPECT_EQ(view->preview()->pos(), QPoint(197, 141));
        // The title strip sits on the window's top edge.
        EXPECT_EQ(view->titleStrip()->geometry().topLeft(), view->geometry().topLeft());

        view->webView()->executeJavaScript("window.deviceEM.answer(true)");
        ASSERT_TRUE(qortest::waitUntil([&] { return view->testKind() == DeviceTestView::TestSpeaker; }, 10000));
        EXPECT_FALSE(view->preview()->isVisible());
        view->webView()->executeJavaScript("document.getElementById('speakerPlay').click()");
        ASSERT_TRUE(qortest::waitUntil([&] { return devices.calls.contains("speakerTest spk-1|speaker_test.wav"); },
                                       10000));
        view->webView()->executeJavaScript("window.deviceEM.answer(true)");
        ASSERT_TRUE(qortest::waitUntil([&] { return view->testKind() == DeviceTestView::TestMicrophone; }, 10000));
        // Leaving the speaker step stopped its sound; the microphone step tests the current
        // microphone and polls its level.
        EXPECT_FALSE(view->isSpeakerPlaying());
        const QString microphoneTest = "input " + controller()->currentMicrophoneId() + "||0";
        ASSERT_TRUE(qortest::waitUntil([&] { return devices.calls.contains(microphoneTest); }, 10000))
            << devices.calls.join(",").toStdString();
        EXPECT_GE(devices.calls.indexOf("speakerTest |"), 0);
        EXPECT_LT(devices.calls.indexOf("speakerTest |"), devices.calls.indexOf(microphoneTest));
        EXPECT_TRUE(view->isPollTimerRunning());
        view->webView()->executeJavaScript("window.deviceEM.answer(false)");

        // The system step's four answers, then the network step, then the result.
        ASSERT_TRUE(qortest::waitUntil([&] {
            int answers = 0;
            for (const QJsonValue &call : received(view)) {
                const QString name = call.toArray().first().toString();
                answers += name.startsWith("Notify") && name != "NotifyAppLog";
            }
            return answers == 4;
        }, 10000));
        EXPECT_EQ(view->testKind(), DeviceTestView::TestNone);
        ASSERT_TRUE(qortest::waitUntil([&] { return step(view) == "result"; }, 20000));
        ASSERT_TRUE(qortest::waitUntil([&] { return !DeviceTestManager::instance()->isNeedShow(); }, 10000));
        ASSERT_TRUE(qortest::waitUntil([&] { return beacons().size() >= 5; }, 10000));
    });
    EXPECT_EQ(closed.size(), 1);
    EXPECT_TRUE(controller()->isDevicesChecked());
    EXPECT_EQ(DeviceTestView::existing(), nullptr);

    // The beacons go out in parallel: each is found by its device type.
    const QList<QUrlQuery> sent = beacons();
    ASSERT_GE(sent.size(), 5);
    auto of = [&](const QString &type) {
        for (const QUrlQuery &one : sent) {
            if (one.queryItemValue("device_type") == type)
                return one;
        }
        return QUrlQuery();
    };
    const QUrlQuery camera = of("1"), speaker = of("3"), microphone = of("2");
    EXPECT_EQ(camera.queryItemValue("test_result"), "1");
    EXPECT_EQ(camera.queryItemValue("sdk_result"), "1");
    EXPECT_EQ(camera.queryItemValue("device_id", QUrl::FullyDecoded), controller()->currentCameraId());
    EXPECT_EQ(speaker.queryItemValue("device_id", QUrl::FullyDecoded), "spk-1");
    EXPECT_EQ(speaker.queryItemValue("test_result"), "1");
    EXPECT_EQ(microphone.queryItemValue("test_result"), "2");
    EXPECT_EQ(microphone.queryItemValue("device_name", QUrl::FullyDecoded), "Microphone 1");
    // The report server answered the network step.
    EXPECT_EQ(of("5").queryItemValue("test_result"), "1");
    for (const QUrlQuery &one : sent) {
        EXPECT_EQ(one.queryItemValue("subopt"), "device_test");
        EXPECT_EQ(one.queryItemValue("uid"), "student");
        EXPECT_EQ(one.queryItemValue("course_id"), context()->getCurrentClass()->getRoomId());
        EXPECT_FALSE(one.queryItemValue("trace_id").isEmpty());
    }
}

TEST_F(DeviceTestViewTest, TheNetworkStepFailsWhenTheReportServerCannotBeReached)
{
    enter("student", "1vsN", 1);
    controller()->refreshDevices();
    setConfig("reportServerUrl", QString("http://127.0.0.1:%1/report").arg(qortest::closedPort()));
    runInClass([&](DeviceTestView *view) {
        for (int step = 0; step < 3; ++step)
            view->webView()->executeJavaScript("window.deviceEM.answer(true)");
        QString network;
        ASSERT_TRUE(qortest::waitUntil([&] {
            network = evalValue(view->webView(), "String(window.deviceEM.state.results.network)").toString();
            return network != "undefined";
        }, 20000));
        EXPECT_EQ(network, "false");
    });
}

TEST_F(DeviceTestViewTest, ThePageWearsTheStartPagesLook)
{
    enter("student", "1vsN", 1);
    controller()->refreshDevices();
    runInClass([&](DeviceTestView *view) {
        const auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 && qAbs(a.blue() - b.blue()) < 16;
        };
        // The answer button's centre, in the page's pixels, read once the page has painted its
        // style: a grab taken earlier shows the unstyled button or the button not laid out yet.
        QImage shown;
        QColor button;
        const bool styled = qortest::waitUntil([&] {
            const QJsonObject box = QJsonDocument::fromJson(
                evalValue(view->webView(),
                          "(function(){var r=document.getElementById('works').getBoundingClientRect();"
                          "return JSON.stringify({x:r.left+r.width/2,y:r.top+r.height/2});})()")
                    .toString()
                    .toUtf8()).object();
            if (box.isEmpty())
                return false;
            shown = view->webView()->grab().toImage();
            button = shown.pixelColor(int(box.value("x").toDouble()), int(box.value("y").toDouble()) + 12);
            return near(button, QColor(0x2f, 0x7c, 0xf6));
        }, 20000);
        qortest::saveArtefact(shown, QStringLiteral("device-check-camera-step"));
        EXPECT_TRUE(styled) << button.name().toStdString();
        const QColor page = shown.pixelColor(4, shown.height() / 2);
        EXPECT_TRUE(near(page, QColor(0xf4, 0xf6, 0xfa))) << page.name().toStdString();
    });
}

TEST_F(DeviceTestViewTest, DeviceMessagesReachThePageOnlyForTheDeviceUnderTest)
{
    enter("student", "1vsN", 1);
    controller()->refreshDevices();
    runInClass([&](DeviceTestView *view) {
        DeviceController *devices = controller();
        // The camera under test fails to open: the preview goes and the page hears it.
        emit devices->signal_deviceStateChanged(StreamDeviceTypeCamera, "cam", StreamDeviceWorkingStateDisabled);
        EXPECT_TRUE(receivedCall(view, QJsonArray{"VideoDeviceState", false, "Open failed"}));
        EXPECT_FALSE(view->preview()->isVisible());
        // A speaker message while the camera is under test is dropped; a device id with
        // backslashes and quotes arrives unchanged.
        const QString odd = QStringLiteral("\\\\?\\usb#vid_'1\"\n");
        emit devices->signal_deviceStateChanged(StreamDeviceTypeSpeaker, "spk-9", StreamDeviceWorkingStateAdded);
        emit devices->signal_deviceStateChanged(StreamDeviceTypeCamera, odd, StreamDeviceWorkingStateAdded);
        EXPECT_TRUE(receivedCall(view, QJsonArray{"VideoDeviceStateChanged", odd, 1}));
        for (const QJsonValue &call : received(view))
            EXPECT_NE(call.toArray().first().toString(), "SpeakerDeviceStateChanged");

        view->setCurrentChecking("speaker");
        EXPECT_EQ(view->testKind(), DeviceTestView::TestSpeaker);
        EXPECT_TRUE(view->isPollTimerRunning());
        // A speaker failure carries the microphone's texts; a change of the whole set goes to
        // the device under test.
        emit devices->signal_deviceStateChanged(StreamDeviceTypeSpeaker, "spk-1", StreamDeviceWorkingStateNotPresent);
        EXPECT_TRUE(receivedCall(view, QJsonArray{"SpeakerDeviceState", false, "Unauthorized"}));
        emit devices->signal_outClassDeviceStateChanged(StreamDeviceTypeAll, "", StreamDeviceWorkingStateGeneral);
        EXPECT_TRUE(receivedCall(view, QJsonArray{"SpeakerDeviceStateChanged", "", 5}));
        // The volume poll sends the system volume once it differs.
        EXPECT_TRUE(receivedCall(view, QJsonArray{"SpeakerVolumeChangedNotify", 40}));
        // A device error outside the camera test changes nothing on the page.
        emit devices->signal_deviceError(2, "camera gone");
        view->setCurrentChecking("other");
        EXPECT_EQ(view->testKind(), DeviceTestView::TestNone);
        EXPECT_FALSE(view->isPollTimerRunning());
        EXPECT_TRUE(receivedCall(view, QJsonArray{"notifyJslog", "get CurrentChecking to other"}));
        int cameraStates = 0;
        for (const QJsonValue &call : received(view))
            cameraStates += call.toArray().first().toString() == "VideoDeviceState";
        EXPECT_EQ(cameraStates, 1);
    });
    // Closed before the page reported the test done: the devices still count as checked.
    EXPECT_TRUE(controller()->isDevicesChecked());
}

TEST_F(DeviceTestViewTest, PageRequestsAreCheckedAgainstTheListsAndTheStepUnderTest)
{
    enter("student", "1vsN", 1);
    controller()->refreshDevices();
    runInClass([&](DeviceTestView *view) {
        const QString camera = controller()->currentCameraId();
        qortest::LogCapture log;
        view->webView()->executeJavaScript("window.webAdapter.VideoDeviceChanged('@device:pnp:unknown')");
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("not a listed camera"); }, 10000));
        EXPECT_EQ(controller()->currentCameraId(), camera);
        // A volume outside the speaker step changes nothing; in it, 500 is taken as 100.
        view->webView()->executeJavaScript("window.webAdapter.SpeakerVolumeChanged(70)");
        EXPECT_TRUE(receivedCall(view, QJsonArray{"notifyJslog", "SpeakerVolumeChanged to 70"}));
        EXPECT_EQ(devices.systemVolume, 40);
        view->setCurrentChecking("speaker");
        view->webView()->executeJavaScript("window.webAdapter.SpeakerVolumeChanged(500)");
        ASSERT_TRUE(qortest::waitUntil([&] { return devices.systemVolume == 100; }, 10000));
        EXPECT_EQ(context()->getRuntimeValue("systemVolume"), "100");
        // Another listed speaker is taken; the silent test starts no sound.
        view->webView()->executeJavaScript("window.webAdapter.SpeakerDeviceChanged('spk-2')");
        ASSERT_TRUE(qortest::waitUntil([&] { return controller()->currentSpeakerId() == "spk-2"; }, 10000));
        EXPECT_FALSE(devices.calls.contains("speakerTest spk-2|speaker_test.wav"));
        // The lists answer synchronously with the current device.
        const QJsonObject list =
            QJsonDocument::fromJson(evalValue(view->webView(), "window.webAdapter.SpeakerGetDeviceList()")
                                        .toString().toUtf8()).object();
        EXPECT_EQ(list.value("currentkey").toString(), "spk-2");
        EXPECT_EQ(list.value("devicelist").toArray().size(), 2);
    });
}

// An id the lists do not hold changes no device, but the step's work goes on as for the
// current device: the camera test starts again, the speaker and microphone levels are polled.
TEST_F(DeviceTestViewTest, AnUnlistedDeviceFromThePageKeepsTheDeviceAndTheStepGoesOn)
{
    enter("student", "1vsN", 1);
    controller()->refreshDevices();
    DeviceTestView *view = DeviceTestView::instance();
    struct Case {
        const char *kind;
        QString (DeviceTestView::*list)();
        void (DeviceTestView::*change)(QString);
        QString (DeviceController::*current)() const;
    };
    for (const Case &one : {Case{"camera", &DeviceTestView::videoGetDeviceList, &DeviceTestView::slot_videoDeviceChange,
                                 &DeviceController::currentCameraId},
                            Case{"speaker", &DeviceTestView::speakerGetDeviceList,
                                 &DeviceTestView::slot_SpeakerDeviceChanged, &DeviceController::currentSpeakerId},
                            Case{"microphone", &DeviceTestView::microphoneGetDeviceList,
                                 &DeviceTestView::slot_MicrophoneDeviceChanged, &DeviceController::currentMicrophoneId}}) {
        // Asking for the list makes the kind the one under test without polling yet.
        (view->*one.list)();
        EXPECT_FALSE(view->isPollTimerRunning()) << one.kind;
        const QString before = (controller()->*one.current)();
        devices.calls.clear();
        (view->*one.change)("@device:pnp:unknown");
        EXPECT_EQ((controller()->*one.current)(), before) << one.kind;
        if (QString(one.kind) == "camera")
            EXPECT_TRUE(devices.calls.contains("input |" + before + "|1")) << devices.calls.join(",").toStdString();
        else
            EXPECT_TRUE(view->isPollTimerRunning()) << one.kind;
    }
    view->close();
}

TEST_F(DeviceTestViewTest, AVolumeThatIsNoWholeNumberLeavesTheSystemVolume)
{
    enter("student", "1vsN", 1);
    controller()->refreshDevices();
    runInClass([&](DeviceTestView *view) {
        view->setCurrentChecking("speaker");
        for (const char *argument : {"'70'", "55.5", ""}) {
            qortest::LogCapture log;
            view->webView()->executeJavaScript(QString("window.webAdapter.SpeakerVolumeChanged(%1)").arg(argument));
            ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("without a whole-number volume"); }, 10000))
                << argument;
            EXPECT_EQ(devices.systemVolume, 40) << argument;
        }
    });
}

TEST_F(DeviceTestViewTest, APageRequestForAnEmptySizeIsRefused)
{
    enter("student", "1vsN", 1);
    runInClass([&](DeviceTestView *view) {
        view->resizeWindow(500, 400);
        for (const QSize &empty : {QSize(0, 400), QSize(500, 0), QSize(-1, -1)}) {
            view->resizeWindow(empty.width(), empty.height());
            EXPECT_EQ(view->maximumSize(), QSize(500, 400)) << empty.width() << "x" << empty.height();
        }
    });
}

TEST_F(DeviceTestViewTest, PageTextsReachTheLogOnOneLineEach)
{
    enter("student", "1vsN", 1);
    controller()->refreshDevices();
    runInClass([&](DeviceTestView *view) {
        // As a script literal it is the page's text; as it stands it is what the log must show.
        const QString text = QStringLiteral(R"(one\ntwo\r\u0001\u001b[0m\u007f)");
        qortest::LogCapture log;
        view->webView()->executeJavaScript(QStringLiteral("window.webAdapter.NotifyAppLog('%1')").arg(text));
        view->webView()->executeJavaScript(QStringLiteral("window.webAdapter.VideoDeviceChanged('%1')").arg(text));
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("not a listed camera"); }, 10000));
        qortest::expectOneLineEach(log, {"DeviceTestView::slot_notifyAppLogApi", "fun= DeviceTestView::slot_videoDeviceChange",
                                         "not a listed camera"},
                                   text);
    });
}

TEST_F(DeviceTestViewTest, PageAddressCarriesTheReportDataOnlyToItsOwnPages)
{
    enter("student", "1vsN", 1);
    setConfig("startPageUrl", "https://start.example.com/index.html");
    DeviceTestView *view = DeviceTestView::instance();
    auto data = [](const QString &address) {
        const QString encoded = address.section("data=", 1);
        return QJsonDocument::fromJson(QUrl::fromPercentEncoding(encoded.toUtf8()).toUtf8()).object();
    };
    const QString local = view->AddPara("file:///tmp/devicetest/view/device.html");
    EXPECT_TRUE(local.startsWith("file:///tmp/devicetest/view/device.html?lang=en&data=")) << local.toStdString();
    QJsonObject fields = data(local);
    EXPECT_EQ(fields.value("url").toString(), pages->url("/report") + "/");
    EXPECT_EQ(fields.value("platform").toString(), "1");
    EXPECT_EQ(fields.value("uid").toString(), "student");
    EXPECT_FALSE(fields.contains("course_id")); // the start type is set by showView

    setLanguage("ch");
    setConfig("reportServerUrl", "https://r.example.com/a\\");
    const QString start = view->AddPara("https://start.example.com/device.html");
    EXPECT_TRUE(start.startsWith("https://start.example.com/device.html?data=")) << start.toStdString();
    EXPECT_EQ(data(start).value("url").toString(), "https://r.example.com/a\\");
    setConfig("reportServerUrl", "");
    EXPECT_TRUE(data(view->AddPara("file:///p")).value("url").toString().startsWith("https://"));
    // Another host gets the page, not the user's name, phone and device id.
    EXPECT_EQ(view->AddPara("https://other.example.net/device.html"), "https://other.example.net/device.html");
    view->close();
}

TEST_F(DeviceTestViewTest, AStartPageTestWithoutAUsableConfigurationOpensNoWindow)
{
    enter("student", "1vsN", 1);
    DeviceTestView *view = DeviceTestView::instance();
    QSignalSpy closed(view, &DeviceTestView::signal_close);
    // No media context runs, and the configuration the business service gives is no JSON.
    devicetest::FakeDevices::markInitialized(false);
    view->showView(QString(), mainWindow.get(), DeviceTestView::StartPage);
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(view->hasPageUrl());
    EXPECT_TRUE(closed.isEmpty());

    // The text comes from the server: a forged line end stays inside the one line it is logged on.
    service->deviceTestData = QStringLiteral("no json\nforged: line");
    qortest::LogCapture log;
    view->showView(QString(), mainWindow.get(), DeviceTestView::StartPage);
    EXPECT_FALSE(view->isVisible());
    qortest::expectOneLineEach(log, {" getdata error "}, QStringLiteral(R"(no json\nforged: line)"));
    view->close();
}

TEST_F(DeviceTestViewTest, AStartPageTestEndsTheEngineItPreparedOnlyForZego)
{
    struct Case {
        const char *service;
        bool engineEnds;
        StreamContextManager::EngineInitializer vendor;
    };
    for (const Case &c : {Case{"zego", true, &ZegoStreamContext::initialize},
                          Case{"trtc", false, &TRtcStreamContext::initialize}}) {
        enter("student", "1vsN", 1);
        ServiceEngine engine;
        StreamContextManager *manager = StreamContextManager::instance();
        manager->setEngineInitializer(c.service, [&engine](const QString &) {
            engine.makeCurrent();
            devicetest::FakeDevices::markInitialized(true);
        });
        struct Restore {
            StreamContextManager *manager;
            const Case &c;
            ~Restore() { manager->setEngineInitializer(c.service, c.vendor); }
        } restore{manager, c};
        setConfig("streamService", c.service);
        setConfig("streamSdkBusinessType", "live");
        devicetest::FakeDevices::markInitialized(false);

        QPointer<DeviceTestView> window = DeviceTestView::instance();
        QTimer::singleShot(0, [&] {
            const bool shown =
                qortest::waitUntil([&] { return window->isVisible() && step(window) == "start"; }, 20000);
            EXPECT_TRUE(shown);
            if (shown) {
                window->setCurrentChecking("video");
                EXPECT_EQ(window->testKind(), DeviceTestView::TestCamera);
            }
            // Closed by the system, not through the close button: the camera test is still marked
            // running when the window goes.
            window->close();
        });
        window->showView(QString(), mainWindow.get(), DeviceTestView::StartPage);
        EXPECT_EQ(engine.ended, c.engineEnds) << c.service;
        EXPECT_EQ(context()->getConfigValue("streamSdkBusinessType").isEmpty(), c.engineEnds) << c.service;
        EXPECT_EQ(manager->getStreamService().isEmpty(), c.engineEnds) << c.service;
        ASSERT_TRUE(qortest::waitUntil([&] { return window.isNull(); }, 20000)) << c.service;
        EXPECT_TRUE(engine.camera.lateCalls.isEmpty()) << c.service << ": " << engine.camera.lateCalls.join(",").toStdString();
        devices.makeCurrent();
    }
}

TEST_F(DeviceTestViewTest, TheInstallationsTestAddressGetsTheReportData)
{
    enter("student", "1vsN", 1);
    setConfig("startPageUrl", "https://start.example.com/index.html");
    const QString testUrl = "https://devicetest.example.org/device.html";
    ScopedTestAddress settings(testUrl);
    DeviceTestView *view = DeviceTestView::instance();
    const QString address = view->AddPara(testUrl);
    ASSERT_TRUE(address.startsWith(testUrl + "?lang=en&data=")) << address.toStdString();
    const QJsonObject data = QJsonDocument::fromJson(
        QUrl::fromPercentEncoding(address.section("data=", 1).toUtf8()).toUtf8()).object();
    EXPECT_EQ(data.value("uid").toString(), "student");
    view->close();
}

TEST_F(DeviceTestViewTest, OnlyATestAddressOfSixOrMoreCharactersReplacesTheCallersPage)
{
    enter("student", "1vsN", 1);
    const QString caller = pages->url("/caller.html");
    const QString other = pages->url("/other.html");
    struct Case {
        QString testUrl;
        QString page;
    };
    for (const Case &c : {Case{"-1", caller}, Case{"a.htm", caller}, Case{"b.html", "b.html"}, Case{other, other}}) {
        ScopedTestAddress settings(c.testUrl);
        QPointer<DeviceTestView> window = DeviceTestView::instance();
        QString shown;
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(qortest::waitUntil([&] { return window->isVisible(); }, 20000));
            shown = window->pageAddress();
            window->CloseWindow();
        });
        window->showView(caller, mainWindow.get(), DeviceTestView::StartPage);
        EXPECT_EQ(shown.section('?', 0, 0).toStdString(), c.page.toStdString()) << c.testUrl.toStdString();
        ASSERT_TRUE(qortest::waitUntil([&] { return window.isNull(); }, 20000));
    }
}

TEST_F(DeviceTestViewTest, WithoutADataFolderThePageIsNotUnpackedAtTheRoot)
{
    enter("student", "1vsN", 1);
    DeviceTestView *view = DeviceTestView::instance();
    // A file where the data folder would be: no assets folder can be made below it.
    const QString blocked = temp->filePath("blocked");
    ASSERT_TRUE(qortest::writeFile(blocked, "not a folder"));
    const bool rootHadOne = QFileInfo::exists("/devicetest");
    {
        qortest::ScopedEnvironment noData("XDG_DATA_HOME", blocked.toUtf8());
        EXPECT_EQ(view->unpackTestPage().toStdString(), "");
    }
    EXPECT_EQ(QFileInfo::exists("/devicetest"), rootHadOne);
    view->close();
}

TEST_F(DeviceTestViewTest, TheMemoryAnswerLogsTheSizeInMegabytes)
{
    enter("student", "1vsN", 1);
    DeviceTestView *view = DeviceTestView::instance();
    const int megabytes = SystemInfoManager::instance()->getMemorySize();
    qortest::LogCapture log;
    view->slot_getRAM();
    EXPECT_EQ(log.messagesWith("DeviceTestView::slot_getRAM").join('\n').toStdString(),
              QString("DeviceTestView::slot_getRAM %1M").arg(megabytes).toStdString());
    view->close();
}

struct SystemCase {
    const char *version;
    bool supported;
};

TEST(DeviceTestSystemStep, TheSystemAndMemoryTexts)
{
    for (const SystemCase &one : {SystemCase{"6.1.0-18-amd64_x64", true}, SystemCase{"3.10.0_x64", false},
                                  SystemCase{"", false}}) {
        bool supported = !one.supported;
        const QString text = DeviceTestView::systemText("Debian GNU/Linux 12 (bookworm)", one.version, &supported);
        EXPECT_EQ(text, QString("Debian GNU/Linux 12 (bookworm) (%1)").arg(one.version));
        EXPECT_EQ(supported, one.supported) << one.version;
    }
    bool enough = true;
    EXPECT_EQ(DeviceTestView::ramText(1024, &enough), "1024M");
    EXPECT_FALSE(enough);
    EXPECT_EQ(DeviceTestView::ramText(7900, &enough), "8G");
    EXPECT_EQ(DeviceTestView::ramText(3900, &enough), "4G");
    EXPECT_EQ(DeviceTestView::scriptString("a\\b'c"), "'a\\\\b\\'c'");
}

} // namespace
