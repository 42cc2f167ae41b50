/*
 * Exercises the static StreamContext calls with stub engines and checks which engine answers, what
 * is stored and announced, and when objects are deleted. CountingContext records the calls that
 * reach it and opens base-class functions to the tests. The current engine, the RTMP context and
 * the two state flags are shared by the whole process, so the main fixture clears them after each
 * case. Announcements are watched on the StreamContextSignal hub. Where an object is retired with
 * a deferred delete, the test delivers that event itself, because no event loop is running.
 */
#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"
#include "adapter/qormediaadapter/QorMediaSdkHolder.h"
#include "adapter/qormediaadapter/live/KmStreamContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"

#include "TestSupport.h"
#include "tests/ContextFixture.h"
#include "mirovan/StubStreamContext.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace {

// An engine that counts its teardowns and deletions and can stand in as the RTMP context.
class CountingContext : public StubStreamContext
{
public:
    // The counter lives outside the object so that a test can still read it after the deletion;
    // null means that nobody counts.
    explicit CountingContext(int *deletions = nullptr) : m_deletions(deletions) {}
    ~CountingContext() override
    {
        if (m_deletions)
            ++*m_deletions;
    }
    static void setRtmp(StreamContext *context) { setRtmpContext(context); }
    static StreamContext *rtmp() { return rtmpContext(); }
    // Both flags are static, so this sets the state seen through every context, not that of a
    // single engine.
    static void setFlags(bool initialized, bool uninitializing)
    {
        setInitialized(initialized);
        setUninitializing(uninitializing);
    }
    void storeDown(const QString &key, const QString &qos) { m_downStreamQosTexts.insert(key, qos); }
    void announceQuality(StreamQuality quality) { setLocalStreamQuality(quality); }
    void resetQos() { _resetStreamQos(); }
    int uninitializeCalls = 0;
    int mirrorCalls = 0;
    bool lastMirror = false;
    // Starts at -1 because 0 is a mode that can really be applied; a later 0 therefore proves that
    // the call arrived.
    int lastMirrorMode = -1;
    QList<int> volumes;
    QStringList speakers;
    // Lets two engines give different answers, so a test can tell whose answer was passed on to
    // the caller.
    bool speakerAnswer = true;

protected:
    // Ends at once instead of waiting for an engine. The flag is cleared before the signal goes
    // out, so a receiver that asks isInitialized() already gets false.
    void _uninitialize() override
    {
        ++uninitializeCalls;
        setInitialized(false);
        emit StreamContextSignal::instance()->signal_uninitialized();
    }
    void _setVideoMirror(bool mirror, int mode) override
    {
        ++mirrorCalls;
        lastMirror = mirror;
        lastMirrorMode = mode;
    }
    void _setPlayVolume(int volume) override { volumes << volume; }
    bool _setCurrentSpeaker(const QString &speakerId) override
    {
        speakers << speakerId;
        return speakerAnswer;
    }

private:
    int *m_deletions;
};

// An engine whose teardown ends through the common last step, as the TRTC and Agora engines do.
class FinishingContext : public StubStreamContext
{
protected:
    void _uninitialize() override { finishUninitialize(); }
};

// A session that tells whether it was reset and when it is gone.
class ResetCountingSession : public DefaultStreamSession
{
public:
    ResetCountingSession(int *resets, bool *deleted) : m_resets(resets), m_deleted(deleted) {}
    ~ResetCountingSession() override { *m_deleted = true; }
    // Counts and then runs the inherited reset, so the session is really reset and not only
    // observed.
    void reset() override
    {
        ++*m_resets;
        DefaultStreamSession::reset();
    }

private:
    int *m_resets;
    bool *m_deleted;
};

class StreamContextTest : public ::testing::Test
{
protected:
    // The RTMP place is emptied first because several tests put an object there that they own
    // themselves, on the stack or in a unique_ptr, and destroyContexts() would delete it. The
    // flags must be cleared before the last call, since destroyContexts() deletes nothing while
    // the state is initialized.
    void TearDown() override
    {
        CountingContext::setRtmp(nullptr);
        CountingContext::setFlags(false, false);
        StreamContext::destroyContexts();
    }
};

} // namespace

// With no engine set, each static call must return a fixed value instead of reaching through a
// null context. Some of these values differ from those of a current engine in the next test:
// volume 0 against -1, preview mode 1 against 0.
TEST_F(StreamContextTest, ForwardersAnswerFixedDefaultsWithoutAContext)
{
    qortest::LogCapture log;
    EXPECT_EQ(StreamContext::getSystemVolume(), 0);
    EXPECT_EQ(StreamContext::getPreviewViewMode(), 1);
    EXPECT_EQ(StreamContext::getCurrentSpeaker(), QString());
    EXPECT_TRUE(StreamContext::getCameraDevices().isEmpty());
    EXPECT_EQ(StreamContext::createPlayerAdapter(), nullptr);
    EXPECT_EQ(StreamContext::createMainStreamPlayer(), nullptr);
    EXPECT_EQ(StreamContext::makeStreamId("u1", 3), QString());
    EXPECT_FALSE(StreamContext::supportsQosItem("upFps"));
    EXPECT_FALSE(StreamContext::sendMessage("{}"));
    EXPECT_EQ(StreamContext::isLocalStream("u1_1"), 0);
    EXPECT_EQ(StreamContext::getStreamQuality(), 0);
    // The request is logged even though no engine is there to carry it out.
    StreamContext::setMicrophoneMute(true);
    EXPECT_TRUE(log.contains("micsound:setMicrophoneMute:"));

    // A quality report without a context is dropped whole: nothing is announced to the receivers.
    QSignalSpy qos(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQosUpdated);
    StreamContext::updateRemoteStreamQos("u1_1", 2, "{}");
    EXPECT_EQ(qos.count(), 0);
}

TEST_F(StreamContextTest, BaseAnswersOfACurrentContext)
{
    CountingContext context;
    context.makeCurrent();
    EXPECT_EQ(StreamContext::getSystemVolume(), -1);
    EXPECT_EQ(StreamContext::getPreviewViewMode(), 0);
    EXPECT_TRUE(StreamContext::restoresCaptureOnDeviceChange());
    EXPECT_FALSE(StreamContext::testDevicesOnJoin());
    EXPECT_EQ(StreamContext::makeStreamId("u1", 3), "u1_3");
}

// Both receivers write into one list, because two separate spies would show the counts but not
// that the quality grade comes before the JSON report.
TEST_F(StreamContextTest, RemoteQosIsStoredAndAnnouncedInOrder)
{
    CountingContext context;
    context.makeCurrent();
    QStringList order;
    auto *hub = StreamContextSignal::instance();
    // The hub outlives the test, so the lambdas are tied to this local object. It is declared
    // after the list they capture and is destroyed before it, which ends the connections in time.
    QObject receiver;
    QObject::connect(hub, &StreamContextSignal::signal_remoteStreamQualityChanged, &receiver,
                     [&](QString url, StreamQuality q) { order << "quality:" + url + ":" + QString::number(q); });
    QObject::connect(hub, &StreamContextSignal::signal_streamQosUpdated, &receiver,
                     [&](QString url, QString json) { order << "qos:" + url + ":" + json; });
    StreamContext::updateRemoteStreamQos("u2_1", 3, R"({"upFps":15})");
    EXPECT_EQ(order, (QStringList{"quality:u2_1:3", R"(qos:u2_1:{"upFps":15})"}));
    EXPECT_EQ(StreamContext::getStreamQos("u2_1"), R"({"upFps":15})");
}

TEST_F(StreamContextTest, VolumeAndSpeakerReachASeparateRtmpContextAndEachObjectOnce)
{
    CountingContext current;
    CountingContext separate;
    current.makeCurrent();
    // The two engines answer differently on purpose: the false expected below can only come from
    // the current one.
    current.speakerAnswer = false;
    separate.speakerAnswer = true;

    CountingContext::setRtmp(&separate);
    StreamContext::setPlayVolume(40);
    // The answer is the current engine's; the RTMP player only follows the choice.
    EXPECT_FALSE(StreamContext::setCurrentSpeaker("spk1"));
    EXPECT_EQ(current.volumes, QList<int>{40});
    EXPECT_EQ(separate.volumes, QList<int>{40});
    EXPECT_EQ(current.speakers, QStringList{"spk1"});
    EXPECT_EQ(separate.speakers, QStringList{"spk1"});

    // The live-mode engine as its own RTMP context hears each call once.
    CountingContext::setRtmp(&current);
    // The current engine now fills both places. Its list must grow from 40 to 40, 70 and not to
    // 40, 70, 70, while the replaced engine stays at 40.
    StreamContext::setPlayVolume(70);
    StreamContext::setCurrentSpeaker("spk2");
    EXPECT_EQ(current.volumes, (QList<int>{40, 70}));
    EXPECT_EQ(current.speakers, (QStringList{"spk1", "spk2"}));
    EXPECT_EQ(separate.volumes, QList<int>{40});
}

TEST_F(StreamContextTest, ResettingQosForgetsEveryTableAndTheLocalQuality)
{
    CountingContext context;
    context.makeCurrent();
    QSignalSpy local(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQualityChanged);
    context.announceQuality(2);
    // An equal grade is not announced a second time, hence one signal for two calls.
    context.announceQuality(2);
    EXPECT_EQ(local.count(), 1);
    // Fills the remote and the down-stream table as well, so the empty answers after the reset
    // show that both were cleared.
    StreamContext::updateRemoteStreamQos("u2_1", 3, "{}");
    context.storeDown("u2_1", "down");

    context.resetQos();
    EXPECT_EQ(StreamContext::getStreamQuality(), 0);
    EXPECT_EQ(StreamContext::getStreamQos("u2_1"), QString());
    EXPECT_EQ(StreamContext::getDownStreamQos("u2_1"), QString());
    // The first grade in the new room is announced again, even when it equals the old one.
    context.announceQuality(2);
    EXPECT_EQ(local.count(), 2);
    EXPECT_EQ(StreamContext::getStreamQuality(), 2);
}

// The id is split at underscores: "app1_c9_u7_1" gives app1, c9, u7 and 1, so the user is u7. An
// id with a single part has no second-to-last one, and in "_1" and "a__1" that part is empty; all
// of these give an empty user.
TEST_F(StreamContextTest, UserIdIsTheSecondToLastPart)
{
    const struct { const char *id; const char *user; } cases[] = {
        {"app1_c9_u7_1", "u7"}, {"u1_1", "u1"}, {"u1", ""}, {"_1", ""}, {"a__1", ""}, {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(StreamContext::getUserIdFromStreamId(c.id), QString(c.user)) << c.id;
}

TEST_F(StreamContextTest, DownStreamQosFallsBackToTheSeparateRtmpContextByContainment)
{
    auto *current = new CountingContext();
    auto *rtmp = new CountingContext();
    current->makeCurrent();
    // The RTMP engine files its reports under whole URLs, so the short id "u9_1" is found only
    // because the key contains it.
    rtmp->storeDown("rtmp://cdn/live/u9_1?sign=x", "rtmp-qos");
    EXPECT_EQ(StreamContext::getDownStreamQos("u9_1"), QString());
    CountingContext::setRtmp(rtmp);
    EXPECT_EQ(StreamContext::getDownStreamQos("u9_1"), "rtmp-qos");
    // Once the current engine has an entry of its own, that entry wins over the RTMP one.
    current->storeDown("u9_1", "own-qos");
    EXPECT_EQ(StreamContext::getDownStreamQos("u9_1"), "own-qos");

    // The same object as both contexts: no fallback search.
    CountingContext::setRtmp(current);
    EXPECT_EQ(StreamContext::getDownStreamQos("rtmp://cdn"), QString());
    CountingContext::setRtmp(rtmp);
}

// The RTMP context can answer without any current engine. The log is checked in both states:
// silent while neither context exists, written once there is one to ask.
TEST_F(StreamContextTest, DownStreamQosAsksTheRtmpContextWhenNoEngineIsCurrentAndLogsOnlyThen)
{
    auto rtmp = std::make_unique<CountingContext>();
    rtmp->storeDown("rtmp://cdn/live/u9_1", "rtmp-qos");
    qortest::LogCapture log;
    EXPECT_EQ(StreamContext::getDownStreamQos("u9_1"), QString());
    EXPECT_FALSE(log.contains("getDownStreamQos"));
    CountingContext::setRtmp(rtmp.get());
    EXPECT_EQ(StreamContext::getDownStreamQos("u9_1"), "rtmp-qos");
    EXPECT_TRUE(log.contains("getDownStreamQos"));
}

// Several keys may contain the same id, so the choice has to be repeatable: the lowest key wins.
TEST_F(StreamContextTest, DownStreamQosFallbackTakesTheLowestMatchingKey)
{
    auto *current = new CountingContext();
    auto rtmp = std::make_unique<CountingContext>();
    current->makeCurrent();
    CountingContext::setRtmp(rtmp.get());
    // Enough keys that a hash order would seldom put the lowest first.
    for (int line = 30; line >= 10; --line)
        rtmp->storeDown(QStringLiteral("rtmp://cdn%1/live/u9_1").arg(line), QStringLiteral("qos-%1").arg(line));
    // This key sorts before all the others but belongs to u8_1, so it must be passed over. Among
    // the 21 keys that contain u9_1 the lowest is cdn10, which gives "qos-10".
    rtmp->storeDown(QStringLiteral("rtmp://cdn05/live/u8_1"), QStringLiteral("other-user"));
    EXPECT_EQ(StreamContext::getDownStreamQos("u9_1"), "qos-10");
}

// One object in both places must not be deleted twice. The counter runs 0 while initialized, 1
// after the shared object is gone, and 3 after the two separate ones.
TEST_F(StreamContextTest, DestroyContextsDeletesEachObjectOnceAndNothingWhileInitialized)
{
    int deletions = 0;
    auto *context = new CountingContext(&deletions);
    context->makeCurrent();
    CountingContext::setRtmp(context);
    CountingContext::setFlags(true, false);
    StreamContext::destroyContexts();
    EXPECT_EQ(deletions, 0);
    CountingContext::setFlags(false, false);
    StreamContext::destroyContexts();
    EXPECT_EQ(deletions, 1);

    auto *current = new CountingContext(&deletions);
    current->makeCurrent();
    CountingContext::setRtmp(new CountingContext(&deletions));
    StreamContext::destroyContexts();
    EXPECT_EQ(deletions, 3);
    // A null player is the answer given without a context, so no pointer to the deleted engine is
    // left behind.
    EXPECT_EQ(StreamContext::createMainStreamPlayer(), nullptr);
}

TEST_F(StreamContextTest, UninitializeSkipsWhileUninitializingAndSignalsOnce)
{
    CountingContext context;
    context.makeCurrent();
    int uninitialized = 0;
    QObject receiver;
    QObject::connect(StreamContextSignal::instance(), &StreamContextSignal::signal_uninitialized, &receiver,
                     [&] { ++uninitialized; });
    // With both flags set the engine counts as neither initialized nor uninitialized. A caller
    // must not take one for the opposite of the other, and a second teardown request in this state
    // is ignored.
    CountingContext::setFlags(true, true);
    EXPECT_FALSE(StreamContext::isInitialized());
    EXPECT_FALSE(StreamContext::isUninitialized());
    StreamContext::uninitialize();
    EXPECT_EQ(context.uninitializeCalls, 0);

    // The live-mode engine is its own RTMP context: still one teardown.
    CountingContext::setRtmp(&context);
    CountingContext::setFlags(true, false);
    EXPECT_TRUE(StreamContext::isInitialized());
    StreamContext::uninitialize();
    EXPECT_EQ(context.uninitializeCalls, 1);
    EXPECT_EQ(uninitialized, 1);
    EXPECT_TRUE(StreamContext::isUninitialized());
}

// The RTMP context holds its own share of the media SDK, seen here as a reference count of 1.
// Ending the current engine must also clear the RTMP place and bring the count back to 0.
TEST_F(StreamContextTest, UninitializeAlsoEndsASeparateRtmpContextAndItsShareOfTheSdk)
{
    CountingContext current;
    current.makeCurrent();
    ASSERT_TRUE(KmStreamContext::initializeAsRtmpContext());
    ASSERT_NE(CountingContext::rtmp(), nullptr);
    ASSERT_EQ(QorMediaSdkHolder::refCount(), 1);
    CountingContext::setFlags(true, false);

    StreamContext::uninitialize();
    // Delivers the pending deferred deletes by hand; without a running event loop they would stay
    // queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(current.uninitializeCalls, 1);
    EXPECT_EQ(CountingContext::rtmp(), nullptr);
    EXPECT_EQ(QorMediaSdkHolder::refCount(), 0);
    EXPECT_TRUE(StreamContext::isUninitialized());
}

TEST_F(StreamContextTest, TheEndIsAnnouncedOnceAndOnlyWhenTheEngineItselfHasEnded)
{
    CountingContext current;
    current.makeCurrent();
    ASSERT_TRUE(KmStreamContext::initializeAsRtmpContext());
    CountingContext::setFlags(true, false);
    // Stores the state seen at each signal, so one comparison checks two things: a single entry
    // means one announcement although two contexts end, and false means the flag was already
    // cleared.
    QList<bool> initializedAtSignal;
    QObject receiver;
    QObject::connect(StreamContextSignal::instance(), &StreamContextSignal::signal_uninitialized, &receiver,
                     [&] { initializedAtSignal << StreamContext::isInitialized(); });

    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(initializedAtSignal, QList<bool>{false});
}

// The session leaves its place at once but is deleted later, so code still running on it during
// the teardown does not lose its object.
TEST_F(StreamContextTest, CommonTeardownResetsTheSessionBeforeRetiringIt)
{
    auto *context = new FinishingContext();
    // Watches the engine without owning it. The test never deletes the engine; the pointer turns
    // null once the teardown's deferred delete has run.
    QPointer<QObject> alive(context);
    context->makeCurrent();
    int resets = 0;
    bool sessionDeleted = false;
    StreamSession::setInstance(new ResetCountingSession(&resets, &sessionDeleted));
    CountingContext::setFlags(true, false);
    QSignalSpy uninitialized(StreamContextSignal::instance(), &StreamContextSignal::signal_uninitialized);

    StreamContext::uninitialize();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(StreamSession::instance(), nullptr);
    EXPECT_TRUE(StreamContext::isUninitialized());
    EXPECT_EQ(uninitialized.count(), 1);
    EXPECT_FALSE(sessionDeleted);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sessionDeleted);
    EXPECT_TRUE(alive.isNull());
}

// Without a client context there is no setting to read, yet the engine is still called once, with
// mirroring off and mode 0.
TEST_F(StreamContextTest, MirrorSettingWithoutClientContextIsOff)
{
    CountingContext context;
    context.makeCurrent();
    StreamContext::applyMirrorSetting();
    EXPECT_EQ(context.mirrorCalls, 1);
    EXPECT_FALSE(context.lastMirror);
    EXPECT_EQ(context.lastMirrorMode, 0);
}

// This fixture does not derive from StreamContextTest, so its TearDown clears neither the RTMP
// place nor the flags; a test added here that sets them must restore them itself.
class StreamContextSettingsTest : public contexttest::ContextFixture
{
protected:
    void TearDown() override
    {
        // The engines go first, while what the base fixture has set up still stands.
        StreamContext::destroyContexts();
        ContextFixture::TearDown();
    }
};

// Both settings are read as decimal numbers. Mode "01" equals 1 and switches mirroring on, while
// "yes" does not. Status "010" gives 10 and not the octal 8, and "0x1" is no decimal and gives 0.
// The status is passed on even when mirroring is off, as the row "0", "1" shows.
TEST_F(StreamContextSettingsTest, MirrorIsOnOnlyForModeOneAndTheStatusIsADecimalOrZero)
{
    start();
    CountingContext *context = new CountingContext();
    context->makeCurrent();
    const struct { const char *mode; const char *status; bool mirror; int appliedStatus; } cases[] = {
        {"1", "2", true, 2}, {"0", "1", false, 1}, {"2", "1", false, 1},
        {"yes", "0x1", false, 0}, {"", "", false, 0}, {"01", "010", true, 10}};
    for (const auto &c : cases) {
        ClientContext::instance()->setConfigValue(QStringLiteral("videomirrormode"), c.mode);
        ClientContext::instance()->setConfigValue(QStringLiteral("mirroring_status"), c.status);
        StreamContext::applyMirrorSetting();
        EXPECT_EQ(context->lastMirror, c.mirror) << c.mode << " " << c.status;
        EXPECT_EQ(context->lastMirrorMode, c.appliedStatus) << c.mode << " " << c.status;
    }
    // One engine call for each row: a setting is applied again even if the result equals the one
    // before.
    EXPECT_EQ(context->mirrorCalls, int(std::size(cases)));
}

// Receivers connect once and keep the pointer, so repeated calls must return the same object.
TEST(StreamContextSignalHub, ExistsBeforeFirstUseAndIsNeverReplaced)
{
    StreamContextSignal *first = StreamContextSignal::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(StreamContextSignal::instance(), first);
}
