// The performance watch and the network quality policy.
#include "modules/performance/DefaultNetworkQualityPolicy.h"
#include "modules/performance/PerformanceCenter.h"

#include "adapter/imsession/NotificationCenter.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "mirovan/ReportBeacons.h"
#include "mirovan/StubStreamContext.h"
#include "report/ReportClock.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"
#include "report/modules/ReportNetQuality.h"

#include "TestSupport.h"
#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QCoreApplication>
#include <QNetworkConfigurationManager>
#include <QSignalSpy>
#include <QTimerEvent>
#include <gtest/gtest.h>

namespace {

// One key tip beacon cut down to the fields that the tests compare; SetUp fills it in this order.
struct KeyTip
{
    QString module, code, text;
};

// The center on a machine and a clock that the test sets, checking every few milliseconds; its
// warnings go out as beacons, on this machine through the context's settings.
class Watch : public contexttest::ContextFixture
{
protected:
    // The process-wide instance, so what one test leaves in it is seen by the next unless SetUp or
    // TearDown puts it back.
    PerformanceCenter *center = PerformanceCenter::instance();
    // In seconds. The probes read these fields through the fixture on each check, so a test
    // changes the machine or moves the clock by plain assignment.
    qint64 now = 0;
    int cpu = 0;
    int memory = 0;
    int cpuReads = 0;
    int memoryReads = 0;
    // Both checkCpu and checkMemory read the clock exactly once per completed check, which makes
    // this the count of checks that runChecks waits on.
    int clockReads = 0;
    QList<KeyTip> tips;
    QVariantMap netQuality;
    // Context of the beacon connection: it dies with the fixture and takes the connection to the
    // process-wide ReportManager with it, so the lambda never runs on a destroyed fixture.
    QObject receiver;

    void SetUp() override
    {
        // The warning times outlive a stop, so every test starts far from the others.
        static qint64 epoch = 1000000;
        // The step is far larger than the 300 s warning period and the 2000 s that the longest
        // test moves its clock.
        epoch += 1000000;
        now = epoch;
        ContextFixture::SetUp();
        start();
        // Puts the limits back to 95, 3072 and 3584, on which the figures in the tests rest.
        center->init();
        PerformanceCenter::Probes probes;
        probes.cpuUsage = [this] { ++cpuReads; return cpu; };
        probes.processMemoryMb = [this] { ++memoryReads; return memory; };
        probes.availableVirtualMemoryMb = [] { return 1234; };
        probes.nowSeconds = [this] { ++clockReads; return now; };
        probes.checkIntervalMs = 2;
        center->setProbes(probes);
        // The report filter follows the test's clock, from a clean slate.
        ReportClock::set([this] { return now * 1000; });
        FrequencyFilter::instance()->clear();
        // Connected directly, so a beacon emitted during startMonitor is already in tips when that
        // call returns; the memory test relies on this and does not wait.
        QObject::connect(
            ReportManager::instance(), &ReportManager::signal_ReportMessage, &receiver,
            [this](const QString &messageUrl) {
                const QVariantMap &f = beaconFields(messageUrl);
                if (f.value("opt") == "key_tip")
                    tips.append({f.value("module").toString(), f.value("code").toString(), f.value("message").toString()});
                if (f.value("channel") == "netQuality.gif")
                    netQuality = f;
            },
            Qt::DirectConnection);
    }

    void TearDown() override
    {
        // The probes capture this fixture. The timers have to stop and the default probes return
        // before it is destroyed, or a pending check would call into a dead object.
        center->stopAll();
        center->setProbes(PerformanceCenter::defaultProbes());
        // The clock's lambda reads the fixture's now as well, so it is dropped here for the same
        // reason.
        ReportClock::set(nullptr);
        ContextFixture::TearDown();
    }

    // Lets the pending check run count more times.
    void runChecks(int count = 2)
    {
        // Counted from the present value, so checks that ran before the test changed its figures
        // do not count. A failed assertion here leaves only this helper, not the calling test.
        const int until = clockReads + count;
        ASSERT_TRUE(qortest::waitUntil([&] { return clockReads >= until; }));
    }
};

TEST_F(Watch, HighCpuWarnsOncePerFiveMinutes)
{
    // The spy has to exist before startMonitor, because the first check and its signal happen
    // inside that call.
    QSignalSpy high(center, &PerformanceCenter::signal_cpuHigh);
    cpu = 99;
    ReportNetQuality::instance()->report();
    center->startMonitor("cpu");
    ASSERT_EQ(high.count(), 1);
    EXPECT_EQ(high.at(0).at(0).toInt(), 99);
    ReportNetQuality::instance()->report();
    EXPECT_EQ(netQuality.value("cpu_usage"), "99");
    // 5 and 294 make 299 s since the warning, one short of the period, so the count stays at 1.
    // The further second below reaches 300 and lets the second warning through.
    now += 5;
    runChecks();
    now += 294;
    runChecks();
    EXPECT_EQ(high.count(), 1);
    now += 1;
    runChecks();
    EXPECT_EQ(high.count(), 2);
    // Both warnings have also passed the report filter, which runs on the same test clock.
    ASSERT_EQ(tips.size(), 2);
    EXPECT_EQ(tips.at(0).module, "common");
    EXPECT_EQ(tips.at(0).code, "9");
    EXPECT_EQ(tips.at(0).text, "cpu excede 75 percent");
}

TEST_F(Watch, LowCpuDoesNotWarn)
{
    QSignalSpy high(center, &PerformanceCenter::signal_cpuHigh);
    // One below the limit of 95; the limit itself would warn.
    cpu = 94;
    center->startMonitor("cpu");
    runChecks();
    EXPECT_EQ(high.count(), 0);
    EXPECT_TRUE(tips.isEmpty());
}

TEST_F(Watch, MemoryWarnsAtTwoLevels)
{
    struct Case
    {
        int usedMb;
        const char *code;
        const char *text;
    };
    // 3600 lies above the second level of 3584 and gives code 11; 3100 lies between 3072 and 3584
    // and gives code 10.
    const Case cases[] = {{3600, "11", "memery usage too high,must exit"}, {3100, "10", "memery usage is high"}};
    for (const Case &item : cases) {
        SCOPED_TRACE(item.usedMb);
        QSignalSpy high(center, &PerformanceCenter::signal_memoryHigh);
        // The list belongs to the fixture and would carry the previous case's tip over, while the
        // spy is new in each round.
        tips.clear();
        // Moves past the 300 s since the previous case's warning; otherwise the memory would not
        // even be read in the second round.
        now += 1000;
        memory = item.usedMb;
        ReportNetQuality::instance()->report();
        center->startMonitor("memory");
        ASSERT_EQ(high.count(), 1);
        EXPECT_EQ(high.at(0).at(0).toInt(), item.usedMb);
        ASSERT_EQ(tips.size(), 1);
        EXPECT_EQ(tips.at(0).code, item.code);
        EXPECT_EQ(tips.at(0).text, item.text);
        ReportNetQuality::instance()->report();
        EXPECT_EQ(netQuality.value("mem_usage"), QString::number(item.usedMb));
        EXPECT_EQ(netQuality.value("mem_free"), "1234");
        // Without the stop, the next round's startMonitor would return early for a name already
        // listed and run no immediate check.
        center->stopMonitor("memory");
    }
}

TEST_F(Watch, MemoryIsNotSampledWhileAWarningIsRecent)
{
    // Above both levels, so the first check reads the memory once, warns and begins the quiet
    // period.
    memory = 4000;
    center->startMonitor("memory");
    EXPECT_EQ(memoryReads, 1);
    // Three more checks read the clock but not the memory, as 299 s is still inside the period.
    now += 299;
    runChecks(3);
    EXPECT_EQ(memoryReads, 1);
    // At 300 s the next check reads the memory again. As 4000 is still too high it warns once
    // more, which begins another quiet period.
    now += 1;
    runChecks();
    EXPECT_GE(memoryReads, 2);
}

TEST_F(Watch, MonitorsRunFromStartToStop)
{
    // The second start finds the name listed and does nothing: one entry, one reading.
    center->startMonitor("cpu");
    center->startMonitor("cpu");
    EXPECT_EQ(center->monitors(), QStringList{"cpu"});
    EXPECT_EQ(cpuReads, 1);
    runChecks();

    center->stopMonitor("cpu");
    const int stoppedAt = cpuReads;
    // The condition is never true, so this waits out the whole 30 ms, many times the 2 ms
    // interval, in which a surviving timer would have raised cpuReads.
    qortest::waitUntil([] { return false; }, 30); // several intervals
    EXPECT_EQ(cpuReads, stoppedAt);

    center->startMonitor("other");
    EXPECT_EQ(center->monitors(), QStringList{"other"});
    center->stopAll();
    EXPECT_TRUE(center->monitors().isEmpty());
}

TEST_F(Watch, TheNetworkMonitorRunsThePolicyAndItsVerdictsAreRelayed)
{
    // The cast rests on init making this very type; the window's timer id is not part of the
    // NetworkQualityPolicy interface.
    auto *policy = static_cast<DefaultNetworkQualityPolicy *>(center->policy());
    ASSERT_NE(policy, nullptr);
    QSignalSpy quality(center, &PerformanceCenter::signal_networkQuality);
    center->startMonitor("network");
    ASSERT_NE(policy->windowTimerId(), -1);
    // Sent after the start, since a stopped policy ignores samples. One bad sample of one is a
    // share of 1, well above the allowed share.
    center->addDelaySample(4000);
    // A hand-made timer event with the window's id takes the place of the 30 s wait. sendEvent
    // delivers it synchronously, so the relayed verdict can be checked on the next line.
    QTimerEvent tick(policy->windowTimerId());
    QCoreApplication::sendEvent(policy, &tick);
    ASSERT_EQ(quality.count(), 1);
    EXPECT_EQ(quality.at(0).at(0).value<NetworkQuality>(), NetworkQualityBad);
    center->stopMonitor("network");
    EXPECT_EQ(policy->windowTimerId(), -1);
}

class Limits : public contexttest::ContextFixture
{
};

TEST_F(Limits, WarningLimitsAndPolicyThresholdsFromTheSettings)
{
    ClientContext *c = start();
    PerformanceCenter *center = PerformanceCenter::instance();
    center->init();
    struct Case
    {
        const char *key;
        const char *value;
        std::function<double()> read;
        double expected;
    };
    // Separate from the policy inside the center, so each case has to call loadConfig on both
    // objects.
    DefaultNetworkQualityPolicy policy;
    // Values are forced into a range: 10 rises to the floor of 20, a delay of 20000 falls to 5000,
    // and ratios stop at 1. Text that is no number counts as 0 and is then raised to the key's
    // lower bound, which is 50 for the delay and 0 for a ratio.
    const Case cases[] = {
        {"cpuWarningRate", "10", [&] { return center->cpuWarningRate(); }, 20},
        {"cpuWarningRate", "70", [&] { return center->cpuWarningRate(); }, 70},
        {"memoryWarningLevel1", "lots", [&] { return center->memoryWarningLevel1(); }, 300},
        {"memoryWarningLevel2", "100", [&] { return center->memoryWarningLevel2(); }, 500},
        {"badDelay", "20000", [&] { return policy.badDelay(); }, 5000},
        {"badDelay", "x", [&] { return policy.badDelay(); }, 50},
        {"badDelay", "800", [&] { return policy.badDelay(); }, 800},
        {"badLostRate", "0", [&] { return policy.badLostRate(); }, 1},
        {"badFpsRatio", "2", [&] { return policy.badFpsRatio(); }, 1},
        {"badFpsRatio", "x", [&] { return policy.badFpsRatio(); }, 0},
        {"badDelayRatio", "0.5", [&] { return policy.badDelayRatio(); }, 0.5},
        {"badLostRateRatio", "3", [&] { return policy.badLostRateRatio(); }, 1},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.key) + "=" + item.value);
        // The value stays set for the later cases, which does no harm because each getter depends
        // on its own key alone.
        c->setConfigValue(item.key, item.value);
        center->loadConfig();
        policy.loadConfig();
        EXPECT_NEAR(item.read(), item.expected, 1e-6);
    }
    // Unset keys keep what they had.
    center->init();
    // The loop left 70 in this setting. An empty text counts as unset, so the 95 that init has
    // just restored remains.
    c->setConfigValue("cpuWarningRate", "");
    center->loadConfig();
    EXPECT_EQ(center->cpuWarningRate(), 95);
}

// With a limit of -0.5 even a bad share of 0 would lie above it and a faultless window would be
// judged bad. The policy therefore keeps its earlier value and logs an error.
TEST_F(Limits, NegativeSharesAreRefusedSoAWindowOfGoodSamplesStaysGood)
{
    ClientContext *c = start();
    struct Case
    {
        const char *key;
        std::function<float(const DefaultNetworkQualityPolicy &)> read;
        // The member's initial value, which a new policy still holds when it refuses the setting.
        float kept;
        std::function<void(DefaultNetworkQualityPolicy &)> feedGoodSamples;
    };
    // The frame rate case feeds nothing, as a window without samples is good too.
    const Case cases[] = {
        {"badDelayRatio", &DefaultNetworkQualityPolicy::badDelayRatio, 0.3f,
         [](DefaultNetworkQualityPolicy &p) {
             for (int i = 0; i < 3; ++i)
                 p.addDelaySample(100);
         }},
        {"badLostRateRatio", &DefaultNetworkQualityPolicy::badLostRateRatio, 0.3f,
         [](DefaultNetworkQualityPolicy &p) { p.onStreamQosUpdated("own", R"({"upLostRate":0})"); }},
        {"badFpsRatio", &DefaultNetworkQualityPolicy::badFpsRatio, 0.25f, [](DefaultNetworkQualityPolicy &) {}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.key);
        DefaultNetworkQualityPolicy policy;
        QList<NetworkQuality> verdicts;
        QObject::connect(&policy, &NetworkQualityPolicy::signal_qualityUpdated, &policy,
                         [&](NetworkQuality quality) { verdicts.append(quality); });
        c->setConfigValue(item.key, "-0.5");
        LogCapture log;
        policy.loadConfig();
        // Cleared at once, so that the next case's new policy does not load this negative value as
        // well.
        c->setConfigValue(item.key, "");
        EXPECT_FLOAT_EQ(item.read(policy), item.kept);
        EXPECT_TRUE(log.contains(QStringLiteral("error:DefaultNetworkQualityPolicy::loadConfig:negative ") + item.key));

        policy.start();
        item.feedGoodSamples(policy);
        QTimerEvent tick(policy.windowTimerId());
        QCoreApplication::sendEvent(&policy, &tick);
        policy.stop();
        EXPECT_EQ(verdicts, QList<NetworkQuality>{NetworkQualityGood});
    }
}

// A policy of its own whose window is closed by hand.
class Window : public ::testing::Test
{
protected:
    DefaultNetworkQualityPolicy policy;
    QList<NetworkQuality> verdicts;

    void SetUp() override
    {
        QObject::connect(&policy, &NetworkQualityPolicy::signal_qualityUpdated, &policy,
                         [this](NetworkQuality quality) { verdicts.append(quality); });
    }

    // Closes the running window by sending its timer event, so start has to come first: a stopped
    // policy has the id -1. The result is -1 when no verdict has ever arrived, which cannot be
    // mistaken for good, whose value is 0.
    NetworkQuality closeWindow()
    {
        QTimerEvent tick(policy.windowTimerId());
        QCoreApplication::sendEvent(&policy, &tick);
        return verdicts.isEmpty() ? NetworkQuality(-1) : verdicts.last();
    }
};

TEST_F(Window, DelayShareDecides)
{
    struct Case
    {
        QList<int> delays;
        NetworkQuality quality;
    };
    // With a limit of 0.3, one bad delay in three (0.33) is bad and one in four (0.25) is good. A
    // delay of exactly 1500 ms does not count as bad, so the last window has a share of 0.
    const Case cases[] = {
        {{2000, 100, 100}, NetworkQualityBad},
        {{2000, 100, 100, 100}, NetworkQualityGood},
        {{}, NetworkQualityGood},
        {{1500, 1500}, NetworkQualityGood},
    };
    // Started once, so the cases are consecutive windows and each is judged on its own samples.
    policy.start();
    for (const Case &item : cases) {
        for (int delay : item.delays)
            policy.addDelaySample(delay);
        EXPECT_EQ(closeWindow(), item.quality);
    }
}

TEST_F(Window, LossShareDecidesAndFrameRatesAreOnlyLogged)
{
    policy.start();
    // This report goes through the signal to show that start has connected the policy; the next
    // ones call the slot directly.
    emit StreamContextSignal::instance()->signal_streamQosUpdated("own", R"({"upLostRate":30})");
    policy.onStreamQosUpdated("own", R"({"upLostRate":10})");
    // A loss rate given as text is a sample like the others. Without it the share would be 1 of 2
    // instead of 1 of 3.
    policy.onStreamQosUpdated("own", R"({"upLostRate":"5","upFps":0})");
    EXPECT_EQ(closeWindow(), NetworkQualityBad); // 1 of 3 above 20 %

    // Carries no loss rate, so the window has no loss samples, and the frame rate of 1 does not
    // affect the verdict.
    policy.onStreamQosUpdated("own", R"({"upFps":1,"upBitrate":300})");
    EXPECT_EQ(closeWindow(), NetworkQualityGood);
    // Not JSON, but it names the loss rate: a sample of 0.
    policy.onStreamQosUpdated("own", "upLostRate garbled");
    // With the sample of 0 before it, 1 of 2 is above 20 percent, a share of 0.5.
    policy.onStreamQosUpdated("own", R"({"upLostRate":90})");
    EXPECT_EQ(closeWindow(), NetworkQualityBad);

    policy.stop();
    // Emitted while the policy is stopped; if it were counted, the window opened next would be
    // bad.
    emit StreamContextSignal::instance()->signal_streamQosUpdated("own", R"({"upLostRate":99})");
    policy.start();
    EXPECT_EQ(closeWindow(), NetworkQualityGood);
}

// An engine that publishes the stream "own" at 15 frames per second.
class PublishingContext : public StubStreamContext
{
protected:
    int _isLocalStream(const QString &streamId) override { return streamId == "own" ? 15 : 0; }
};

TEST_F(Window, FrameRatesAreMeasuredAgainstThePublishedRate)
{
    struct Case
    {
        const char *stream;
        int upFps;
        const char *logged;
    };
    // Against 15 published frames, 2 is a ratio of 0.13 and 10 is 0.67, with the limit at 0.25.
    // The loss rate of 90 in each report makes every verdict bad, so the frame rate result can be
    // told only from the log.
    const Case cases[] = {
        {"own", 2, "fpsIsBad=true"},    // 2 of 15 is below a quarter
        {"own", 10, "fpsIsBad=false"},
        {"other", 2, "fpsIsBad=false"}, // not published here: nothing is expected of it
    };
    PublishingContext engine;
    engine.makeCurrent();
    policy.start();
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.stream) + " " + std::to_string(item.upFps));
        // A new capture for each case, so a line logged by an earlier one cannot satisfy the
        // check.
        LogCapture log;
        policy.onStreamQosUpdated(item.stream, QStringLiteral(R"({"upFps":%1,"upLostRate":90})").arg(item.upFps));
        EXPECT_EQ(closeWindow(), NetworkQualityBad);
        EXPECT_TRUE(log.contains(item.logged));
    }
    // The engine is a local and is destroyed before the fixture's policy, so the policy is stopped
    // while the engine still exists.
    policy.stop();
}

TEST_F(Window, SamplesBeforeStartOrAfterStopAreIgnored)
{
    // Had these three counted, the window below would hold 3 bad delays of 4 and be judged bad.
    for (int i = 0; i < 3; ++i)
        policy.addDelaySample(4000);
    EXPECT_EQ(policy.windowTimerId(), -1);
    policy.start();
    policy.addDelaySample(10);
    EXPECT_EQ(closeWindow(), NetworkQualityGood);
    // Left in an open window: the stop and restart have to discard it, or the next verdict would
    // rest on 1 bad delay of 1.
    policy.addDelaySample(4000);
    policy.stop();
    policy.start();
    EXPECT_EQ(closeWindow(), NetworkQualityGood);
}

// The bearer watcher is not made with the policy (the client's start does without it): the
// client asks for it once its start page has painted, and a started policy has it.
TEST_F(Window, OnlineStateIsWatchedFromTheFirstAskOrTheStartOnly)
{
    // Counts the bearer managers among the policy's child objects. The warning is switched off
    // around the call because Qt marks that class as deprecated.
    const auto watchers = [](const QObject &owner) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        return owner.findChildren<QNetworkConfigurationManager *>().size();
        QT_WARNING_POP
    };
    EXPECT_EQ(watchers(policy), 0);
    policy.watchOnlineState();
    // The second call must reuse the first watcher, not add another child.
    policy.watchOnlineState();
    EXPECT_EQ(watchers(policy), 1);
    DefaultNetworkQualityPolicy started;
    started.start();
    EXPECT_EQ(watchers(started), 1);
    started.stop();
}

TEST_F(Window, OnlineStateGoesToTheNotificationCenter)
{
    QSignalSpy changed(NotificationCenter::instance(), &NotificationCenter::signal_networkStateChanged);
    LogCapture log;
    // The slot is called directly, so the test depends neither on the machine's network nor on a
    // started policy.
    policy.onNetworkStateChanged(false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    EXPECT_TRUE(log.contains("DefaultNetworkQualityPolicy::onNetworkStateChanged: connected=false"));
}

} // namespace
