// The PulseAudio client connection against a server of the test's own: the listing with its
// defaults and monitors, a source by a special name, volumes, events heard on the loop's thread,
// and no server at all.
#include "pulse/PulseConnection.h"

#include "PulseAudioDaemon.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>

using pulse::PulseConnection;
using pulse::PulseEndpoint;
using pulse::PulseListing;
using qortest::PulseAudioDaemon;

namespace {

// The pointer leads into the given vector, so it holds only while that list lives unchanged; null
// means no such name.
const PulseEndpoint *find(const std::vector<PulseEndpoint> &list, const std::string &name)
{
    for (const PulseEndpoint &e : list)
        if (e.name == name)
            return &e;
    return nullptr;
}

// One server serves the whole suite, so a volume or mute set in one test is still there in the
// next unless it is put back. SetUp stops a test before its body when the server is not running
// and prints its log.
class PulseConnectionTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_daemon = new PulseAudioDaemon();
    }
    static void TearDownTestSuite()
    {
        delete s_daemon;
    }
    void SetUp() override { ASSERT_TRUE(s_daemon->isRunning()) << s_daemon->log().toStdString(); }

    static PulseAudioDaemon *s_daemon;
};

PulseAudioDaemon *PulseConnectionTest::s_daemon = nullptr;

TEST_F(PulseConnectionTest, ListsTheServersDevicesWithDefaultsMonitorsAndVolumes)
{
    // Both settings are made before the listing is read, so it has to report them: half the
    // nominal volume comes back as 50, and the source as muted.
    s_daemon->pactl({"set-sink-volume", PulseAudioDaemon::kSink, "50%"});
    s_daemon->pactl({"set-source-mute", PulseAudioDaemon::kSource, "1"});
    PulseConnection connection("pulse-test");
    ASSERT_TRUE(connection.connect(5000));
    PulseListing listing;
    ASSERT_TRUE(connection.listing(listing));
    EXPECT_EQ(listing.defaultSink, PulseAudioDaemon::kSink);
    EXPECT_EQ(listing.defaultSource, PulseAudioDaemon::kSource);

    const PulseEndpoint *sink = find(listing.sinks, PulseAudioDaemon::kSink);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->description, "QorTestSink");
    EXPECT_TRUE(sink->isDefault);
    EXPECT_EQ(sink->volume, 50);
    EXPECT_FALSE(sink->muted);

    const PulseEndpoint *sine = find(listing.sources, PulseAudioDaemon::kSource);
    ASSERT_NE(sine, nullptr);
    EXPECT_TRUE(sine->isDefault);
    EXPECT_FALSE(sine->monitor);
    EXPECT_TRUE(sine->muted);
    EXPECT_EQ(sine->rate, 48000);
    // A sink's monitor is listed among the sources, so the flag is what tells it from a
    // microphone.
    const PulseEndpoint *monitor = find(listing.sources, PulseAudioDaemon::kSinkMonitor);
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->monitor);
    EXPECT_FALSE(monitor->isDefault);

    // The server's special names resolve to the device they stand for.
    PulseEndpoint found;
    ASSERT_TRUE(connection.source("@DEFAULT_MONITOR@", found));
    EXPECT_EQ(found.name, PulseAudioDaemon::kSinkMonitor);
    EXPECT_TRUE(found.monitor);
    EXPECT_GT(found.channels, 0);
    // The failed lookup is seen in the return value alone; the record still holds the monitor
    // found before.
    EXPECT_FALSE(connection.source("no_such_source", found));

    // Puts the shared server's volume and mute back for the tests that follow.
    s_daemon->pactl({"set-sink-volume", PulseAudioDaemon::kSink, "100%"});
    s_daemon->pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
}

TEST_F(PulseConnectionTest, SubscribedEventsComeOnTheLoopWhichMayListAgain)
{
    // Declared before the connection, so they outlive its loop's thread on every way out.
    std::mutex mutex;
    std::vector<std::string> sinks;
    PulseConnection connection("pulse-test");
    // Set before connect(), as the loop's thread calls it. It may only send the request: the
    // blocking listing() would wait on the very thread that has to deliver the answers.
    connection.onEvent = [&](pa_subscription_event_type_t, uint32_t) {
        connection.requestListing([&](PulseListing listing) {
            // The answer is stored on the loop's thread while the test's thread searches the same
            // vector, hence the mutex on both sides.
            std::lock_guard<std::mutex> lock(mutex);
            sinks.clear();
            for (const PulseEndpoint &e : listing.sinks)
                sinks.push_back(e.name);
        });
    };
    ASSERT_TRUE(connection.connect(5000, PA_SUBSCRIPTION_MASK_SINK));
    // pactl prints the new module's index, which is trimmed of its newline and used below to
    // unload the same module.
    const QByteArray module =
        s_daemon->pactl({"load-module", "module-null-sink", "sink_name=pulse_test_headset"}).trimmed();
    ASSERT_FALSE(module.isEmpty());
    const auto listed = [&](const std::string &name) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(sinks.begin(), sinks.end(), name) != sinks.end();
    };
    EXPECT_TRUE(qortest::waitUntil([&] { return listed("pulse_test_headset"); }, 10000));
    s_daemon->pactl({"unload-module", QString::fromUtf8(module)});
    // The lasting sink must be listed as well, so an empty list does not pass for the headset's
    // removal.
    EXPECT_TRUE(qortest::waitUntil([&] { return !listed("pulse_test_headset") && listed(PulseAudioDaemon::kSink); }, 10000));
    connection.close();
}

TEST(PulseConnectionWithoutServer, FailsWithinItsTimeAndAnswersNothing)
{
    const QByteArray saved = qgetenv("PULSE_SERVER");
    // qgetenv gives an empty array both for an unset and for an empty variable, so whether it was
    // set is kept apart for restoring it.
    const bool wasSet = qEnvironmentVariableIsSet("PULSE_SERVER");
    QTemporaryDir folder;
    // The socket path lies in a fresh, empty folder, so nothing listens there.
    qputenv("PULSE_SERVER", ("unix:" + folder.filePath("none")).toUtf8());
    PulseConnection connection("pulse-test");
    QElapsedTimer clock;
    clock.start();
    // From here on the checks are EXPECTs, which let a failing test still reach the restoring of
    // the environment at the end.
    EXPECT_FALSE(connection.connect(1000));
    // The bound is looser than the 1000 ms asked for, leaving room for a slow machine while still
    // catching a connect that hangs.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(connection.isReady());
    PulseListing listing;
    // After the failed connect both reads return false at their ready check, without touching the
    // released context.
    EXPECT_FALSE(connection.listing(listing));
    PulseEndpoint source;
    EXPECT_FALSE(connection.source("@DEFAULT_SOURCE@", source));
    if (wasSet)
        qputenv("PULSE_SERVER", saved);
    else
        qunsetenv("PULSE_SERVER");
}

} // namespace
