/*
 * Tests how StreamContextManager chooses, starts, keeps, replaces and tears down the engine for
 * the configured service, and what its configuration texts contain. The fixture puts a fake
 * initializer behind the five engine names, so a start ends in FakeEngine::start, which records
 * vendor and text in the fixture's Log. Flags in the same Log script starts, updates and
 * teardowns, and must be set before the call they are to affect. Results reach the manager through
 * StreamContextSignal. A slow teardown ends on a 10 ms timer, so tests that use one must run the
 * event loop through waitUntil.
 */
#include "streamcontextmanager/StreamContextManager.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"

#include "mirovan/StubStreamContext.h"
#include "tests/ContextFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

namespace {

// An engine whose start and teardown the test scripts; it counts what happened per vendor.
class FakeEngine : public StubStreamContext
{
public:
    // The fixture owns the log and engines hold a bare pointer to it, so it must outlive them. A
    // successful start appends one entry to both created and configs; a failed one adds to
    // neither.
    struct Log
    {
        QStringList created;
        QStringList configs;
        int uninitialized = 0;
        bool asyncTeardown = false;
        bool failStart = false;
        // Returned by _updateConfig: true makes an update with an unchanged service create a new
        // context instead of keeping the running one.
        bool needsNewContext = false;
    };

    FakeEngine(QString vendor, Log *log) : m_vendor(std::move(vendor)), m_log(log) {}

    // Works synchronously, result signal included, so a test can check the log right after an
    // update that does not have to wait for a teardown.
    static void start(const QString &vendor, Log *log, const QString &config)
    {
        // Leaves before the running context and the log are touched: the signal is the only trace
        // of a failed start.
        if (log->failStart) {
            emit StreamContextSignal::instance()->signal_initializeFailed();
            return;
        }
        StreamContext::destroyContexts();
        log->created << vendor;
        log->configs << config;
        // The new engine is current and marked initialized before the signal goes out, so a
        // listener that looks for the context finds it ready.
        setCurrentContext(new FakeEngine(vendor, log));
        setInitialized(true);
        emit StreamContextSignal::instance()->signal_initializeSuccessed();
    }

protected:
    bool _updateConfig(const QString &) override { return m_log->needsNewContext; }
    void _uninitialize() override
    {
        // The signal comes last because a waiting service is started from inside it: clearing the
        // flags or the current context afterwards would wipe out the engine just created.
        // deleteLater is needed because this code still runs inside the object it disposes of.
        auto finish = [this] {
            ++m_log->uninitialized;
            setInitialized(false);
            setUninitializing(false);
            setCurrentContext(nullptr);
            deleteLater();
            emit StreamContextSignal::instance()->signal_uninitialized();
        };
        if (!m_log->asyncTeardown) {
            finish();
            return;
        }
        setUninitializing(true);
        // The engine is the timer's context object, so if it is destroyed before the 10 ms are
        // over, finish is not run on a dead object.
        QTimer::singleShot(10, this, finish);
    }

private:
    QString m_vendor;
    Log *m_log;
};

class StreamContextManagerTest : public contexttest::ContextFixture
{
protected:
    FakeEngine::Log log;
    StreamContextManager *manager = nullptr;

    // The context must exist before signIn, which stores the user in it. The signed-in teacher
    // "t1" is the user the configuration texts are later checked against.
    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
        manager = StreamContextManager::instance();
        // The manager is a singleton and keeps its initializers between tests. Installing all five
        // each time replaces lambdas that captured an earlier fixture, and undoes a test that put
        // in nullptr or a real engine.
        for (const char *vendor : {"agora", "zego", "rtc", "trtc", "km"}) {
            const QString name = QLatin1String(vendor);
            manager->setEngineInitializer(name, [this, name](const QString &config) {
                FakeEngine::start(name, &log, config);
            });
        }
        manager->initializeStreamContext();
    }
    // Waits for a slow teardown to end, since its timer would otherwise write to a log that is
    // gone with the fixture. The client context goes last, after the engines that ran under it.
    void TearDown() override
    {
        manager->uninitializeStreamContext();
        qortest::waitUntil([] { return StreamContext::isUninitialized(); });
        StreamContext::destroyContexts();
        // Reports a failure on purpose: it makes the singleton forget its service, so the next
        // test starts without one.
        manager->streamContextInitializeFailed();
        ContextFixture::TearDown();
    }
    void setService(const QString &service) { context()->setConfigValue("streamService", service); }
    // Text that is not a JSON object gives an empty object, so the value checks fail instead of
    // crashing.
    static QJsonObject parsed(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }
};

} // namespace

TEST_F(StreamContextManagerTest, SwitchingVendorTearsDownFirstAndCreatesOnce)
{
    setService("zego");
    EXPECT_EQ(manager->updateStreamContext(true), "zego");
    EXPECT_EQ(log.created, QStringList{"zego"});
    EXPECT_EQ(context()->getStreamService(), "zego");

    setService("trtc");
    EXPECT_EQ(manager->updateStreamContext(true), "trtc");
    EXPECT_EQ(log.uninitialized, 1);
    EXPECT_EQ(log.created, (QStringList{"zego", "trtc"}));
    EXPECT_EQ(manager->getStreamService(), "trtc");
}

TEST_F(StreamContextManagerTest, SlowTeardownCreatesTheNewEngineAfterUninitializedOnce)
{
    log.asyncTeardown = true;
    setService("zego");
    manager->updateStreamContext(true);
    setService("trtc");
    manager->updateStreamContext(true);
    // The second update has only begun the teardown of zego; trtc cannot appear until the event
    // loop runs the timer.
    EXPECT_EQ(log.created, QStringList{"zego"});
    ASSERT_TRUE(qortest::waitUntil([&] { return log.created.size() == 2; }));
    EXPECT_EQ(log.created.last(), "trtc");
    // A later teardown of the new engine does not start anything again.
    manager->uninitializeStreamContext();
    // The teardown's end and its notice come in one step: the manager has answered it by now.
    ASSERT_TRUE(qortest::waitUntil([] { return StreamContext::isUninitialized(); }));
    EXPECT_EQ(log.uninitialized, 2);
    EXPECT_EQ(log.created.size(), 2);
}

TEST_F(StreamContextManagerTest, DuringASlowTeardownTheLatestChoiceStartsOnceAndAnExitStartsNone)
{
    log.asyncTeardown = true;
    setService("zego");
    manager->updateStreamContext(true);
    setService("trtc");
    manager->updateStreamContext(true);
    setService("rtc");
    // The answer names the latest choice although its engine does not exist yet. rtc replaces the
    // waiting trtc, so created goes from zego straight to rtc.
    EXPECT_EQ(manager->updateStreamContext(true), "rtc");
    EXPECT_EQ(log.created, QStringList{"zego"});
    ASSERT_TRUE(qortest::waitUntil([&] { return log.created.size() == 2; }));
    EXPECT_EQ(log.created.last(), "rtc");
    EXPECT_EQ(manager->getStreamService(), "rtc");

    // The exit comes while a switch still waits: the waiting engine is never created.
    setService("zego");
    manager->updateStreamContext(true);
    manager->uninitializeStreamContext();
    ASSERT_TRUE(qortest::waitUntil([] { return StreamContext::isUninitialized(); }));
    EXPECT_EQ(log.created, (QStringList{"zego", "rtc"}));
    EXPECT_TRUE(manager->getStreamService().isEmpty());
}

TEST_F(StreamContextManagerTest, SameServiceUnchangedAccountKeepsTheContext)
{
    setService("rtc");
    manager->updateStreamContext(true);
    EXPECT_EQ(manager->updateStreamContext(true), "rtc");
    EXPECT_EQ(log.created, QStringList{"rtc"});
    // The service is still rtc, so the second entry in created comes from _updateConfig alone.
    log.needsNewContext = true;
    manager->updateStreamContext(true);
    EXPECT_EQ(log.created, (QStringList{"rtc", "rtc"}));
}

// With false, agora is started again even though _updateConfig asks for no new context; with true
// the running one is kept. The three updates therefore give one, one and two starts.
TEST_F(StreamContextManagerTest, AgoraWithoutRejoinAlwaysStartsAgain)
{
    setService("agora");
    manager->updateStreamContext(false);
    manager->updateStreamContext(true);
    EXPECT_EQ(log.created.size(), 1);
    manager->updateStreamContext(false);
    EXPECT_EQ(log.created.size(), 2);
}

TEST_F(StreamContextManagerTest, LiveModeServesOtherValuesOnce)
{
    for (const char *value : {"km", "", "other"}) {
        setService(value);
        manager->updateStreamContext(true);
        manager->updateStreamContext(true);
        EXPECT_EQ(log.created, QStringList{"km"}) << value;
        // Ends the engine and empties the list so that each value is counted from nothing;
        // teardown is immediate here.
        manager->uninitializeStreamContext();
        log.created.clear();
    }
}

// The first two calls both create an engine, because a live-mode engine started as "other" does
// not count as a running km. Once km is the service, the last "other" is served by the engine
// already there.
TEST_F(StreamContextManagerTest, OnlyARunningKmServiceKeepsADirectLiveModeStart)
{
    manager->initializeStreamContext(QStringLiteral("other"));
    manager->initializeStreamContext(QStringLiteral("km"));
    EXPECT_EQ(log.created, (QStringList{"km", "km"}));
    EXPECT_EQ(manager->getStreamService(), "km");
    manager->initializeStreamContext(QStringLiteral("other"));
    EXPECT_EQ(log.created, (QStringList{"km", "km"}));
}

TEST_F(StreamContextManagerTest, EmptyServiceIsStoredSoALaterSwitchTearsDownFirst)
{
    setService("");
    manager->updateStreamContext(true);
    EXPECT_EQ(manager->getStreamService(), "km");
    setService("zego");
    manager->updateStreamContext(true);
    EXPECT_EQ(log.uninitialized, 1);
    EXPECT_EQ(log.created, (QStringList{"km", "zego"}));
}

TEST_F(StreamContextManagerTest, EmptyServiceIsAnsweredByTheNameItRunsUnder)
{
    // The join compares the answer with the service it saw before: a second class on the
    // live-mode engine is no change of service.
    setService("");
    EXPECT_EQ(manager->updateStreamContext(false), "km");
    const QString before = manager->getStreamService();
    // Unlike agora, the live-mode engine is not started again by an update with false.
    EXPECT_EQ(manager->updateStreamContext(false), before);
    EXPECT_EQ(log.created, QStringList{"km"});
}

TEST_F(StreamContextManagerTest, FailedStartForgetsTheService)
{
    log.failStart = true;
    setService("zego");
    manager->updateStreamContext(true);
    EXPECT_EQ(manager->getStreamService(), QString());
    log.failStart = false;
    // If the failed service were still remembered, this update would count as unchanged and might
    // start nothing.
    manager->updateStreamContext(true);
    EXPECT_EQ(log.created, QStringList{"zego"});
}

// A failure while a switch waits for the old engine ends the wait: nothing starts when the
// teardown finishes, and the next update starts the chosen service from scratch.
TEST_F(StreamContextManagerTest, FailureDuringASlowTeardownStartsNothingAfterIt)
{
    log.asyncTeardown = true;
    setService("zego");
    manager->updateStreamContext(true);
    setService("trtc");
    manager->updateStreamContext(true);
    // Sent by the test itself while trtc waits, as no engine is being started at this moment.
    emit StreamContextSignal::instance()->signal_initializeFailed();
    ASSERT_TRUE(qortest::waitUntil([&] { return log.uninitialized == 1; }));
    EXPECT_EQ(log.created, QStringList{"zego"});
    EXPECT_EQ(manager->getStreamService(), QString());
    EXPECT_EQ(manager->updateStreamContext(true), "trtc");
    EXPECT_EQ(log.created, (QStringList{"zego", "trtc"}));
}

TEST_F(StreamContextManagerTest, MissingEngineFailsLikeAnEngineThatCannotStart)
{
    // An empty function counts as a missing entry, so nothing is called and the manager has to
    // report the failure itself.
    manager->setEngineInitializer("trtc", nullptr);
    setService("trtc");
    qortest::LogCapture capture;
    manager->updateStreamContext(true);
    EXPECT_TRUE(capture.contains("[ERROR] StreamContextManager::initializeStreamContext: no engine for trtc"));
    EXPECT_EQ(manager->getStreamService(), QString());
}

TEST_F(StreamContextManagerTest, SeatSizeOfTheAgoraAndTrtcTexts)
{
    // A size is read only with "*" between the numbers: "1280x720" falls back to 640 by 480. In a
    // large class, "1280*720" is kept with the backup stream off and becomes 640 by 480 with it
    // on, while 800 by 600 in a 1vsN class stays as set.
    const struct { const char *resolution; const char *category; const char *backup; int width, height; } cases[] = {
        {"1280*720", "largeClass", "true", 640, 480},
        {"1280x720", "1vsN", "false", 640, 480},
        {"800*600", "1vsN", "true", 800, 600},
        {"1280*720", "largeClass", "false", 1280, 720},
    };
    for (const auto &c : cases) {
        context()->setConfigValue("seatResolution", c.resolution);
        context()->setConfigValue("backupMixStream", c.backup);
        context()->setClassMode(c.category);
        for (const QString &json : {manager->makeAgoraConfigJson(), manager->makeTRtcConfigJson()}) {
            const QJsonObject object = parsed(json);
            // Width is written as a JSON string and height as a number; toString on a number would
            // give an empty text, so the types are checked too.
            EXPECT_EQ(object.value("width").toString(), QString::number(c.width)) << c.resolution;
            EXPECT_EQ(object.value("height").toInt(), c.height) << c.resolution;
        }
    }
}

TEST_F(StreamContextManagerTest, CoHostServiceDependsOnRoleLianMaiAndBackupStream)
{
    // In a large class, teacher and assistant get zego with the backup stream off and agora with
    // it on. The student follows needLianMai instead: 1 gives zego even with the backup stream on.
    // A 1vsN class stays on agora. No two zego rows are adjacent, so each one starts a new engine;
    // a second in a row would keep the context and leave no configuration of its own to check.
    const struct { const char *user; const char *category; int lianMai; const char *backup; const char *chosen; } cases[] = {
        {"teacher", "largeClass", 0, "false", "zego"},
        {"teacher", "largeClass", 1, "true", "agora"},
        {"student", "largeClass", 1, "true", "zego"},
        {"student", "largeClass", 0, "false", "agora"},
        {"assistant", "largeClass", 1, "false", "zego"},
        {"assistant", "largeClass", 1, "true", "agora"},
        {"teacher", "1vsN", 1, "false", "agora"},
    };
    context()->setConfigValue("lianMaiStreamService", "zego");
    // Two different ids show which account a configuration was built from.
    context()->setConfigValue("streamSdkAppId", "11");
    context()->setConfigValue("lianMaiStreamSdkAppId", "22");
    for (const auto &c : cases) {
        const QString name = QStringLiteral("%1 %2 lianMai=%3 backup=%4")
                                 .arg(c.user, c.category)
                                 .arg(c.lianMai)
                                 .arg(c.backup);
        context()->clearCurentClass();
        signIn(c.user, c.user);
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"needLianMai", c.lianMai}});
        context()->setClassMode(c.category);
        context()->setConfigValue("backupMixStream", c.backup);
        setService("agora");
        EXPECT_EQ(manager->updateStreamContext(true), c.chosen) << name.toStdString();
        EXPECT_EQ(manager->getStreamService(), c.chosen) << name.toStdString();
        EXPECT_EQ(context()->getStreamService(), c.chosen) << name.toStdString();
        if (QLatin1String(c.chosen) == QLatin1String("zego")) {
            // ZEGO started as the co-host service takes the co-host account and plays the class
            // stream over RTMP for everyone but the teacher.
            const QJsonObject zego = parsed(log.configs.last());
            EXPECT_EQ(zego.value("appId").toString(), "22") << name.toStdString();
            EXPECT_EQ(zego.value("needRtmpPlayer").toString(),
                      QLatin1String(c.user) == QLatin1String("teacher") ? "false" : "true")
                << name.toStdString();
        }
    }
}

TEST_F(StreamContextManagerTest, ConfigurationTextsInOrderWithoutSecretsInTheLog)
{
    context()->setConfigValue("streamSdkAppId", "1234");
    context()->setConfigValue("agoraDynamicKey", "dyn-secret");
    context()->setConfigValue("agoraRecordingKey", "rec-secret");
    context()->setConfigValue("seatFps", "15");
    qortest::LogCapture capture;
    const QString agora = manager->makeAgoraConfigJson();
    // Compared as raw text because a parsed QJsonObject does not keep the order of the keys.
    EXPECT_TRUE(agora.startsWith(R"({"vendorKey":"1234","userId":"t1","dynamicKey":"dyn-secret",)")) << agora.toStdString();
    EXPECT_TRUE(agora.endsWith(R"("fps":"15","bitrate":"0","width":"640","height":480})")) << agora.toStdString();
    EXPECT_TRUE(capture.contains("StreamContextManager::makeAgoraConfigJson:"));
    // The keys must be in the returned text, as checked above for the dynamic key, but not in the
    // logged copy.
    EXPECT_FALSE(capture.contains("dyn-secret"));
    EXPECT_FALSE(capture.contains("rec-secret"));

    const QJsonObject rtc = parsed(manager->makeRtcConfigJson());
    EXPECT_EQ(rtc.value("appId").toString(), "1234");
    EXPECT_EQ(rtc.value("userId").toString(), "t1");
    const QJsonObject zego = parsed(manager->makeZegoConfigJson());
    EXPECT_EQ(zego.value("appId").toString(), "1234");
    EXPECT_EQ(zego.value("needRtmpPlayer").toString(), "false");
    EXPECT_EQ(zego.value("forLargeClass").toString(), "false");
}

TEST_F(StreamContextManagerTest, RtcServiceRunsTheRtcEngine)
{
    // Runs the real rtc engine instead of the fake, so the log stays empty and the checks go to
    // StreamContext and StreamSession.
    manager->setEngineInitializer("rtc", &RtcStreamContext::initialize);
    setService("rtc");
    EXPECT_EQ(manager->updateStreamContext(true), "rtc");
    EXPECT_TRUE(StreamContext::isInitialized());
    EXPECT_EQ(StreamContext::makeStreamId("t1", 3), "t1_1");
    EXPECT_NE(StreamSession::instance(), nullptr);
    manager->uninitializeStreamContext();
    // deleteLater takes effect only when deferred deletions are processed, and this test does not
    // return to an event loop, so they are run by hand before checking that the session is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(StreamContext::isUninitialized());
    EXPECT_EQ(StreamSession::instance(), nullptr);
}
