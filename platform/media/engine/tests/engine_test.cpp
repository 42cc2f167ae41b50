/*
 * Checks the media engine from capture to playback, and the relay link between processes. Most
 * tests use a fixture that starts the shared engine on fresh settings and stops it afterwards;
 * publishers and players then report to recording listeners from engine threads, while the test
 * thread polls those records with a time limit. Control plays the outside world: devices, faults,
 * the network. To show that something did not happen, several tests send a marker that must come
 * later and look at what arrived before it. The relay tests start a relay and a peer that speaks
 * its text lines over a socket.
 */
#include "media/engine/MediaEngine.h"
#include "media/engine/RelayClient.h"

#include "MediaRelay.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <mutex>
#include <tuple>
#include <thread>
#include <vector>

using namespace mediaengine;

namespace {

// Keeps everything a publisher reports. The engine writes from its own thread while the test
// reads, so direct access to the vectors needs the mutex too; has() takes it itself and must not
// be called with it held.
class RecordingPublisherListener : public PublisherListener
{
public:
    void onCaptureEvent(CaptureEvent event) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
        // Kept in step with events, one entry each, so a test can check which thread delivered
        // them.
        threads.push_back(std::this_thread::get_id());
    }
    void onPublishStats(const PublishStats &s) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        stats.push_back(s);
    }
    bool has(CaptureEvent event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Searches the whole history: an event seen once stays true, so waiting for a second one
        // of the same kind needs a count instead.
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    std::mutex mutex;
    std::vector<CaptureEvent> events;
    std::vector<std::thread::id> threads;
    std::vector<PublishStats> stats;
};

// The player's counterpart: statuses stay in order of arrival, so a test can check the sequence
// and not just the presence of a status.
class RecordingPlayerListener : public PlayerListener
{
public:
    void onPlayerStatus(PlayerStatus status) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        statuses.push_back(status);
    }
    void onPlayerError(int code) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        errors.push_back(code);
    }
    void onPlayStats(const PlayStats &s) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        stats.push_back(s);
    }
    void onRemoteFrame(const FramePtr &frame) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lastFrame = frame;
    }
    bool has(PlayerStatus status)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }
    std::mutex mutex;
    std::vector<PlayerStatus> statuses;
    std::vector<int> errors;
    std::vector<PlayStats> stats;
    FramePtr lastFrame;
};

// The engine is one shared instance, so each test resets the controls before starting it and again
// after stopping it; otherwise devices or faults set by one test would show up in the next.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Control::reset();
        // A fatal failure here makes GoogleTest skip the test body, which would otherwise run on a
        // stopped engine.
        ASSERT_TRUE(Engine::instance().start());
    }
    void TearDown() override
    {
        Engine::instance().stop();
        Control::reset();
    }
};

} // namespace

TEST(FramePattern, ReadsBackFromI420AndArgb)
{
    // The time needs more than 32 bits, so a field cut to 32 bits on its way through the picture
    // would fail the comparison below.
    const FramePtr frame = makePatternFrame("teacher-7", 42, 1700000000123, 320, 240);
    const PatternInfo fromYuv = decodePattern(*frame);
    ASSERT_TRUE(fromYuv.valid);
    EXPECT_EQ(fromYuv.userId, "teacher-7");
    EXPECT_EQ(fromYuv.frameNumber, 42u);
    EXPECT_EQ(fromYuv.timeMs, 1700000000123);

    // The second reading goes through the RGB conversion, which shows that the pattern survives
    // the change of colour format.
    const PatternInfo fromArgb = decodePattern(toImage(*frame));
    ASSERT_TRUE(fromArgb.valid);
    EXPECT_EQ(fromArgb.userId, "teacher-7");
    EXPECT_EQ(fromArgb.frameNumber, 42u);

    // A mirrored preview is not a readable pattern, and a random picture never is.
    EXPECT_FALSE(decodePattern(toImage(*frame, true)).valid);
    QImage grey(320, 240, QImage::Format_ARGB32);
    grey.fill(Qt::gray);
    EXPECT_FALSE(decodePattern(grey).valid);
}

TEST(FramePattern, StreamKeyIsTheLastPathPart)
{
    EXPECT_EQ(streamKeyOf("u1_1"), "u1_1");
    EXPECT_EQ(streamKeyOf("rtmp://host/live/u1_3"), "u1_3");
    EXPECT_EQ(streamKeyOf("http://host/live/u1_3?token=x"), "u1_3");
}

// Follows one stream through the whole engine in a single process: publisher, player, render
// window. The player is given an address and the publisher a bare key; they meet because both come
// down to "t1_1".
TEST_F(EngineTest, PublishedStreamPlaysIntoTheRenderWindowOnEngineThreads)
{
    RecordingPublisherListener publisherEvents;
    auto publisher = Engine::instance().createPublisher();
    // The listener is set before anything starts, so that the first events are recorded as well.
    publisher->setListener(&publisherEvents);
    publisher->setUserId("t1");
    publisher->setCamera("camera-0");
    publisher->setMicrophone("microphone-0");
    publisher->setCaptureSize(320, 240, 15);
    publisher->setPublishKey("t1_1");
    publisher->startPreview();
    publisher->startPublish();

    RecordingPlayerListener playerEvents;
    auto player = Engine::instance().createPlayer();
    player->setListener(&playerEvents);
    player->setStreamKey("rtmp://relay/live/t1_1");
    player->setRenderWindow(77);
    player->play();

    // Polls until the window's picture decodes, since the window may have no picture, or no
    // readable one, until the first frame has been drawn. The user id read back proves that the
    // picture came from this publisher.
    ASSERT_TRUE(qortest::waitUntil([&] { return decodePattern(Engine::instance().renderedFrame(77)).valid; }, 10000));
    const PatternInfo info = decodePattern(Engine::instance().renderedFrame(77));
    EXPECT_EQ(info.userId, "t1");
    EXPECT_GT(info.frameNumber, 0u);
    // The publisher's events come on its own engine thread: a picture may be drawn before they arrive.
    EXPECT_TRUE(qortest::waitUntil([&] { return publisherEvents.has(CaptureEvent::CameraOpened); }, 10000));
    EXPECT_TRUE(qortest::waitUntil([&] { return publisherEvents.has(CaptureEvent::MicrophoneOpened); }, 10000));
    EXPECT_TRUE(qortest::waitUntil([&] { return publisherEvents.has(CaptureEvent::PublishStarted); }, 10000));
    ASSERT_TRUE(qortest::waitUntil([&] { return playerEvents.has(PlayerStatus::VideoRendering); }, 10000));
    {
        std::lock_guard<std::mutex> lock(playerEvents.mutex);
        // Guards the two indexed reads below. Three is the least possible here: Connecting,
        // Started and the VideoRendering already waited for.
        ASSERT_GE(playerEvents.statuses.size(), 3u);
        EXPECT_EQ(playerEvents.statuses[0], PlayerStatus::Connecting);
        EXPECT_EQ(playerEvents.statuses[1], PlayerStatus::Started);
    }
    {
        std::lock_guard<std::mutex> lock(publisherEvents.mutex);
        // Each recorded event has to come from a thread other than the test's, so a listener must
        // be ready for calls that run beside its owner's code.
        for (const auto &id : publisherEvents.threads)
            EXPECT_NE(id, std::this_thread::get_id());
    }
    // A volume above zero shows that the sound arrives too, not just the picture.
    EXPECT_TRUE(qortest::waitUntil([&] { return player->playVolume() > 0; }, 10000));

    publisher->stopPublish();
    EXPECT_TRUE(qortest::waitUntil([&] { return playerEvents.has(PlayerStatus::WaitingForStream); }, 10000));
    // The listeners are locals that the engine knows by plain pointer. Both objects are released
    // before the scope ends, so no callback reaches a destroyed listener.
    player->release();
    publisher->release();
}

TEST_F(EngineTest, MissingCameraFailsToOpenAndReleaseStopsCallbacks)
{
    RecordingPublisherListener events;
    auto publisher = Engine::instance().createPublisher();
    publisher->setListener(&events);
    publisher->setCamera("no-such-camera");
    publisher->setMicrophone("no-such-microphone");
    publisher->startPreview();
    ASSERT_TRUE(qortest::waitUntil([&] { return events.has(CaptureEvent::CameraOpenFailed); }, 10000));
    // Checked without a wait of its own: the microphone's failure has to be recorded by the time
    // the camera's has been seen.
    EXPECT_TRUE(events.has(CaptureEvent::MicrophoneOpenFailed));
    EXPECT_EQ(publisher->captureVolume(), 0);

    publisher->release();
    // Taken after release() and under the lock, so it holds the final number; a single later event
    // would make the comparison at the end fail.
    const std::size_t count = [&] {
        std::lock_guard<std::mutex> lock(events.mutex);
        return events.events.size();
    }();
    // The engine thread delivers one tick's events to every publisher: once a live one has the
    // event, the released one would have had it too.
    RecordingPublisherListener marker;
    auto live = Engine::instance().createPublisher();
    live->setListener(&marker);
    Control::injectCaptureEvent("", CaptureEvent::NetworkLost);
    ASSERT_TRUE(qortest::waitUntil([&] { return marker.has(CaptureEvent::NetworkLost); }, 10000));
    live->release();
    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_EQ(events.events.size(), count);
}

// Puts faults on a running stream and checks that each reaches the side it concerns: buffering,
// loss and errors the player, network and device loss the publisher.
TEST_F(EngineTest, FaultsReachPlayersAndPublishers)
{
    RecordingPublisherListener publisherEvents;
    auto publisher = Engine::instance().createPublisher();
    publisher->setListener(&publisherEvents);
    publisher->setCamera("camera-0");
    publisher->setMicrophone("microphone-0");
    publisher->setPublishKey("s1_1");
    publisher->startPublish();
    RecordingPlayerListener playerEvents;
    auto player = Engine::instance().createPlayer();
    player->setListener(&playerEvents);
    player->setStreamKey("s1_1");
    player->play();
    // Faults are set only once the picture plays, so the statuses that follow come from the faults
    // and not from the start of playback.
    ASSERT_TRUE(qortest::waitUntil([&] { return playerEvents.has(PlayerStatus::VideoRendering); }, 10000));

    Control::setStreamLoss("s1_1", 12, 30);
    Control::setBuffering("s1_1", true);
    Control::injectPlayerError("s1_1", 3002);
    ASSERT_TRUE(qortest::waitUntil([&] { return playerEvents.has(PlayerStatus::Buffering); }, 10000));
    Control::setBuffering("s1_1", false);
    ASSERT_TRUE(qortest::waitUntil([&] { return playerEvents.has(PlayerStatus::Buffered); }, 10000));
    // Statistics arrive as repeated reports and the earlier ones may predate the fault, so the
    // test waits until the latest one shows a loss of 12.
    ASSERT_TRUE(qortest::waitUntil([&] {
        std::lock_guard<std::mutex> lock(playerEvents.mutex);
        return !playerEvents.stats.empty() && playerEvents.stats.back().loss == 12;
    }, 10000));
    {
        std::lock_guard<std::mutex> lock(playerEvents.mutex);
        // Compares the whole list, so an error delivered twice fails just as a missing one does.
        EXPECT_EQ(playerEvents.errors, std::vector<int>{3002});
    }

    // Lost and resumed are waited for one after the other; switching back at once could let the
    // engine miss the short outage.
    Control::setNetworkDown(true);
    EXPECT_TRUE(qortest::waitUntil([&] { return publisherEvents.has(CaptureEvent::NetworkLost); }, 10000));
    Control::setNetworkDown(false);
    EXPECT_TRUE(qortest::waitUntil([&] { return publisherEvents.has(CaptureEvent::NetworkResumed); }, 10000));

    // The camera is removed while it is in use, which has to be reported as a loss and not as a
    // failure to open.
    Control::removeDevice(DeviceKind::Camera, "camera-0");
    EXPECT_TRUE(qortest::waitUntil([&] { return publisherEvents.has(CaptureEvent::CameraLost); }, 10000));
    player->release();
    publisher->release();
}

// Nothing is waited for here: both notices must have reached the listener by the time it is taken
// off.
TEST_F(EngineTest, HotPlugReachesTheDeviceListener)
{
    struct Listener : DeviceListener
    {
        void onDeviceChanged(const Device &device, bool added) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            changes.emplace_back(device.id, added);
        }
        void onAudioStateChanged(AudioSession, int, bool) override {}
        std::mutex mutex;
        std::vector<std::pair<std::string, bool>> changes;
    } listener;
    Engine::instance().setDeviceListener(&listener);
    Control::addDevice(DeviceKind::Microphone, "mic-usb", "USB Microphone");
    // One synthetic microphone is there from the start and the plugged one makes two.
    EXPECT_EQ(Engine::instance().devices(DeviceKind::Microphone).size(), 2u);
    Control::removeDevice(DeviceKind::Microphone, "mic-usb");
    // The listener is a local, so the engine must let go of it before the scope ends.
    Engine::instance().setDeviceListener(nullptr);
    std::lock_guard<std::mutex> lock(listener.mutex);
    // Order counts: the arrival comes first with true, then the removal with false.
    const std::vector<std::pair<std::string, bool>> expected{{"mic-usb", true}, {"mic-usb", false}};
    EXPECT_EQ(listener.changes, expected);
}

// A device error has two audiences: the publishers that capture from that device, and the device
// listeners, which hear of every device, speakers included.
TEST_F(EngineTest, DeviceErrorsReachTheCapturesOfTheDeviceAndTheDeviceListeners)
{
    struct Listener : DeviceListener
    {
        void onDeviceChanged(const Device &, bool) override {}
        void onAudioStateChanged(AudioSession, int, bool) override {}
        void onDeviceError(const Device &device, int code) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            errors.emplace_back(device.name, code);
        }
        std::mutex mutex;
        std::vector<std::pair<std::string, int>> errors;
    } listener;
    Engine::instance().addDeviceListener(&listener);
    RecordingPublisherListener onCamera, onOther;
    auto camera = Engine::instance().createPublisher();
    camera->setListener(&onCamera);
    camera->setCamera("camera-0");
    camera->setMicrophone("microphone-0");
    camera->startPreview();
    auto other = Engine::instance().createPublisher();
    other->setListener(&onOther);
    // This camera does not exist, so the second publisher gets one CameraOpenFailed of its own.
    // That is why the check below expects a count of 1 and not 0; a second one would mean that
    // camera-0's error had leaked across.
    other->setCamera("camera-9");
    other->startPreview();
    ASSERT_TRUE(qortest::waitUntil([&] { return onCamera.has(CaptureEvent::CameraOpened); }, 10000));

    Control::raiseDeviceError(DeviceKind::Camera, "camera-0", -1);
    Control::raiseDeviceError(DeviceKind::Microphone, "microphone-0", 1011);
    Control::raiseDeviceError(DeviceKind::Speaker, "speaker-0", 1008);
    // The microphone's error was raised after the camera's, so once it has arrived the camera's
    // can be checked without waiting.
    ASSERT_TRUE(qortest::waitUntil([&] { return onCamera.has(CaptureEvent::MicrophoneOpenFailed); }, 10000));
    EXPECT_TRUE(onCamera.has(CaptureEvent::CameraOpenFailed));
    // The next tick's event marks that the other capture had its chance.
    Control::injectCaptureEvent("", CaptureEvent::NetworkResumed);
    ASSERT_TRUE(qortest::waitUntil([&] { return onOther.has(CaptureEvent::NetworkResumed); }, 10000));
    EXPECT_FALSE(onOther.has(CaptureEvent::MicrophoneOpenFailed));
    {
        std::lock_guard<std::mutex> lock(onOther.mutex);
        EXPECT_EQ(std::count(onOther.events.begin(), onOther.events.end(), CaptureEvent::CameraOpenFailed), 1)
            << "only its own missing camera";
    }
    Engine::instance().removeDeviceListener(&listener);
    camera->release();
    other->release();
    std::lock_guard<std::mutex> lock(listener.mutex);
    // The listener stores the device's name, not its id, and the errors are expected in the order
    // they were raised.
    const std::vector<std::pair<std::string, int>> expected{
        {"Synthetic Camera", -1}, {"Synthetic Microphone", 1011}, {"Synthetic Speaker", 1008}};
    EXPECT_EQ(listener.errors, expected);
}

TEST_F(EngineTest, OutsideAudioChangesAreHeardButAreNoWritesOfTheClient)
{
    struct Listener : DeviceListener
    {
        void onDeviceChanged(const Device &, bool) override {}
        void onAudioStateChanged(AudioSession session, int volume, bool muted) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Volume comes before muted here, while the calls below take muted first; the expected
            // tuples follow this order.
            changes.push_back({int(session), volume, muted});
        }
        std::mutex mutex;
        std::vector<std::tuple<int, int, bool>> changes;
    } listener;
    Engine::instance().addDeviceListener(&listener);
    // A volume of 130 from outside is capped: both audioState() and the listener show 100.
    Control::changeAudioFromOutside(AudioSession::Speaker, true, 130);
    bool muted = false;
    int volume = 0;
    Engine::instance().audioState(AudioSession::Speaker, muted, volume);
    EXPECT_TRUE(muted);
    EXPECT_EQ(volume, 100);
    // The write counter covers only changes made by the client itself. The outside change leaves
    // it at 0, setAudioState() brings it to 1, and the Application session keeps its own count at
    // 0.
    EXPECT_EQ(Control::audioStateWrites(AudioSession::Speaker), 0);
    Engine::instance().setAudioState(AudioSession::Speaker, false, 40);
    EXPECT_EQ(Control::audioStateWrites(AudioSession::Speaker), 1);
    EXPECT_EQ(Control::audioStateWrites(AudioSession::Application), 0);
    Engine::instance().removeDeviceListener(&listener);
    std::lock_guard<std::mutex> lock(listener.mutex);
    // The listener hears both changes, the outside one with the capped volume first and the
    // client's own second.
    const std::vector<std::tuple<int, int, bool>> expected{{int(AudioSession::Speaker), 100, true},
                                                           {int(AudioSession::Speaker), 40, false}};
    EXPECT_EQ(listener.changes, expected);
}

// An overlay added early stays silent until the capture runs, then counts as playing on the
// selected speaker until it is finished.
TEST_F(EngineTest, APlayingSoundIsListedWithItsSpeakerUntilItEnds)
{
    RecordingPublisherListener events;
    auto test = Engine::instance().createPublisher();
    test->setListener(&events);
    const int id = test->addOverlay("/sounds/speaker_test.wav");
    EXPECT_TRUE(Control::overlaysPlaying().empty()) << "nothing plays before the capture runs";
    Control::addDevice(DeviceKind::Speaker, "speaker-usb", "USB Speaker");
    // Selected before the preview starts, so the playback listed below must carry the new speaker
    // and not the default one.
    ASSERT_TRUE(Engine::instance().selectSpeaker("speaker-usb"));
    test->startPreview();
    // Read straight after startPreview() with no wait, so the sound has to be listed by the time
    // that call returns.
    const std::vector<Control::OverlayPlayback> playing = Control::overlaysPlaying();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].path, "/sounds/speaker_test.wav");
    EXPECT_EQ(playing[0].speaker, "speaker-usb");
    Control::finishOverlays();
    // The end is reported through the listener, so it is waited for before the list is checked to
    // be empty.
    ASSERT_TRUE(qortest::waitUntil([&] { return events.has(CaptureEvent::OverlayFinished); }, 10000));
    EXPECT_TRUE(Control::overlaysPlaying().empty());
    test->removeOverlay(id);
    test->release();
}

// Does not use the fixture, whose SetUp() would already have started the engine. The closing
// reset() keeps the forced failure from reaching later tests.
TEST(EngineStart, ControlCanMakeStartFail)
{
    Control::setStartFails(true);
    EXPECT_FALSE(Engine::instance().start());
    EXPECT_FALSE(Engine::instance().isRunning());
    Control::reset();
}

// Side data goes by stream key: the player of t1_1 gets both blocks in order, and the player of
// u9_1 gets nothing.
TEST_F(EngineTest, SideDataReachesThePlayersOfThePublishedStreamOnly)
{
    struct SideListener : RecordingPlayerListener
    {
        void onSideData(const std::vector<std::uint8_t> &data) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Each call adds one string, so {'a', 'b'} and {'c'} must arrive as "ab" and "c";
            // blocks joined on the way would show as a single "abc".
            side.emplace_back(data.begin(), data.end());
        }
        std::vector<std::string> side;
    };
    auto publisher = Control::publishUserStream("t1", 320, 240);
    SideListener of, other;
    auto player = Engine::instance().createPlayer();
    player->setListener(&of);
    player->setStreamKey("t1_1");
    player->play();
    auto elsewhere = Engine::instance().createPlayer();
    elsewhere->setListener(&other);
    elsewhere->setStreamKey("u9_1");
    elsewhere->play();
    Engine::instance().sendSideData("nobody_1", {'x'}); // nothing published under it
    Engine::instance().sendSideData("t1_1", {'a', 'b'});
    Engine::instance().sendSideData("t1_1", {'c'});
    ASSERT_TRUE(qortest::waitUntil([&] {
        std::lock_guard<std::mutex> lock(of.mutex);
        return of.side.size() == 2;
    }));
    {
        std::lock_guard<std::mutex> lock(of.mutex);
        EXPECT_EQ(of.side, (std::vector<std::string>{"ab", "c"}));
    }
    std::lock_guard<std::mutex> lock(other.mutex);
    EXPECT_TRUE(other.side.empty());
    player->release();
    elsewhere->release();
    publisher->release();
}

// Holders are known by name, not by number of calls: "a" starts twice, yet a single stopFor("a")
// lets it go. The engine stops with the last name, here "b".
TEST(EngineUsers, TheEngineRunsWhileAnyFacadeHoldsIt)
{
    Control::reset();
    ASSERT_TRUE(Engine::instance().startFor("a"));
    ASSERT_TRUE(Engine::instance().startFor("b"));
    ASSERT_TRUE(Engine::instance().startFor("a")); // a facade counts once
    Engine::instance().stopFor("a");
    EXPECT_TRUE(Engine::instance().isRunning());
    Engine::instance().stopFor("b");
    EXPECT_FALSE(Engine::instance().isRunning());
    // The failure is set for one name only, so "b" can still start the engine after "a" was
    // refused.
    Control::setStartFailsFor("a", true);
    EXPECT_FALSE(Engine::instance().startFor("a"));
    EXPECT_TRUE(Engine::instance().startFor("b"));
    Control::setStartFailsFor("a", false);
    Engine::instance().stopFor("b");
}

namespace {

// A second process on the relay, speaking its lines over a raw socket.
class RelayLinePeer
{
public:
    explicit RelayLinePeer(quint16 port)
    {
        // The peer works with blocking waits in the test's own thread, so it needs no event loop.
        // A failed connection is not reported here; it shows later as a wait that runs out.
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        socket.waitForConnected(5000);
    }
    void send(const QByteArray &line)
    {
        socket.write(line + '\n');
        socket.waitForBytesWritten(5000);
    }
    // Reads what has come; whether the text is in it at or after from (payloads included).
    bool hasText(const QByteArray &text, int from = 0)
    {
        // Gives new data up to 20 ms to arrive, which also paces the loops that call this again
        // and again.
        socket.waitForReadyRead(20);
        buffer += socket.readAll();
        return buffer.indexOf(text, from) >= 0;
    }
    // Reads until a line equal to the wanted one arrives; false when none does.
    bool waitForLine(const QByteArray &wanted)
    {
        return qortest::waitUntil([&] {
            socket.waitForReadyRead(20);
            buffer += socket.readAll();
            // Compares whole lines, so "MEMBER r1 teacher 3" does not match a longer line that
            // begins with it. Frame bytes have no newline after them and can run into the next
            // line, so streams with payloads are checked with hasText().
            return buffer.split('\n').contains(wanted);
        });
    }
    QTcpSocket socket;
    // Grows for the peer's whole life and is never cut, so positions taken from it stay valid; it
    // also means that a wait can be met by a line that came long before.
    QByteArray buffer;
};

// Every field has to match, the stream mask exactly; remote tells members of other processes from
// this engine's own.
bool hasMember(const std::string &room, const std::string &user, unsigned streams, bool remote)
{
    for (const RoomMember &member : Engine::instance().roomMembers(room))
        if (member.userId == user && member.streams == streams && member.remote == remote)
            return true;
    return false;
}

// Looks at the user id alone, so a member left over with any mask, own or remote, makes it false.
bool lacksMember(const std::string &room, const std::string &user)
{
    for (const RoomMember &member : Engine::instance().roomMembers(room))
        if (member.userId == user)
            return false;
    return true;
}

} // namespace

// The number on a MEMBER line is a mask of streams. MainVideo is 1 and MainAudio 2, so the teacher
// starts with 3; SubVideo adds 4 and gives 7.
TEST_F(EngineTest, RoomMembersReachOtherProcessesThroughTheRelay)
{
    qortest::MediaRelay relay;
    ASSERT_TRUE(relay.start());
    Engine &engine = Engine::instance();
    // Set before the relay is connected, so connecting has to tell the relay of members that
    // already exist.
    engine.setRoomMember("r1", "teacher", MainVideo | MainAudio);
    ASSERT_TRUE(engine.connectRelay("127.0.0.1", relay.port()));

    // A process that joins later is told the members already announced.
    RelayLinePeer student(relay.port());
    EXPECT_TRUE(student.waitForLine("MEMBER r1 teacher 3"));
    engine.setRoomMember("r1", "teacher", MainVideo | MainAudio | SubVideo);
    EXPECT_TRUE(student.waitForLine("MEMBER r1 teacher 7"));

    student.send("MEMBER r1 student 1");
    EXPECT_TRUE(qortest::waitUntil([] { return hasMember("r1", "student", MainVideo, true); }));
    // Another process cannot replace or remove this process's own member.
    student.send("MEMBER r1 teacher 0");
    student.send("UNMEMBER r1 teacher");
    // Doubles as a marker: it follows the two teacher lines on the same connection, so once it
    // shows up they have been dealt with, and the checks after it can trust that the teacher
    // stayed.
    student.send("MEMBER r2 student 2");
    EXPECT_TRUE(qortest::waitUntil([] { return hasMember("r2", "student", MainAudio, true); }));
    EXPECT_TRUE(hasMember("r1", "teacher", MainVideo | MainAudio | SubVideo, false));
    EXPECT_TRUE(lacksMember("r2", "teacher"));

    student.send("UNMEMBER r1 student");
    EXPECT_TRUE(qortest::waitUntil([] { return lacksMember("r1", "student"); }));
    // A process that goes away leaves every room it was in.
    student.socket.abort();
    EXPECT_TRUE(qortest::waitUntil([] { return lacksMember("r2", "student"); }));

    // Joins after the teacher's change and must be told the latest mask, 7, not the first one.
    RelayLinePeer observer(relay.port());
    EXPECT_TRUE(observer.waitForLine("MEMBER r1 teacher 7"));
    engine.removeRoomMember("r1", "teacher");
    EXPECT_TRUE(observer.waitForLine("UNMEMBER r1 teacher"));
    EXPECT_TRUE(lacksMember("r1", "teacher"));
    engine.disconnectRelay();
}

// A withdrawn stream sends nothing more: a frame, sound or side data after its UNPUB would bring
// it back at the receivers, with nothing to withdraw it again. Announced again, it is sent again.
TEST(RelayClientTest, NothingOfAWithdrawnStreamFollowsItsWithdrawal)
{
    qortest::MediaRelay relay;
    ASSERT_TRUE(relay.start());
    RelayLinePeer receiver(relay.port());
    receiver.send("SUB u8_1");
    RelayClient sender;
    ASSERT_TRUE(sender.connect("127.0.0.1", relay.port()));
    auto frame = std::make_shared<I420Frame>();
    // A 4 by 4 picture has 16 luma bytes and two chroma planes of 2 by 2, which makes 16 + 4 + 4 =
    // 24 bytes of payload.
    frame->width = frame->height = 4;
    frame->y.assign(16, 0);
    frame->u.assign(4, 0);
    frame->v.assign(4, 0);
    const std::vector<std::int16_t> sound(480, 0);
    const std::vector<std::uint8_t> side{'s'};

    sender.announce("u8_1");
    // Until the relay has the subscription: the first frames may come before it.
    ASSERT_TRUE(qortest::waitUntil([&] {
        // Sends a new frame on every poll, so the loop ends once one is sent after the
        // subscription took hold.
        sender.sendFrame("u8_1", frame, 15, -1);
        return receiver.hasText("FRAME u8_1 ");
    }));

    sender.withdraw("u8_1");
    sender.sendFrame("u8_1", frame, 15, -1);
    sender.sendAudio("u8_1", sound);
    sender.sendSideData("u8_1", side);
    sender.announceMember("r1", "marker", 1); // comes after whatever was sent before it
    ASSERT_TRUE(qortest::waitUntil([&] { return receiver.hasText("MEMBER r1 marker 1\n"); }));
    // Position of the marker, used at the end so that only a frame sent after the withdrawal can
    // satisfy the search.
    const int marker = receiver.buffer.indexOf("MEMBER r1 marker 1\n");
    const int withdrawn = receiver.buffer.indexOf("UNPUB u8_1\n");
    ASSERT_GE(withdrawn, 0);
    // Starts at the UNPUB line, so the frames sent before the withdrawal do not count.
    const QByteArray after = receiver.buffer.mid(withdrawn);
    for (const char *kind : {"FRAME u8_1", "AUDIO u8_1", "SIDE u8_1"})
        EXPECT_FALSE(after.contains(kind)) << kind;

    sender.announce("u8_1");
    sender.sendFrame("u8_1", frame, 15, -1);
    // The receiver does not subscribe again: its first SUB has to outlast the withdrawal of the
    // stream.
    EXPECT_TRUE(qortest::waitUntil([&] { return receiver.hasText("FRAME u8_1 ", marker); }));
    sender.disconnect();
}

// Two publishers of one stream: it stays, and is not withdrawn, until the last of them stops.
TEST_F(EngineTest, AStreamOfTwoPublishersGoesWithTheLast)
{
    qortest::MediaRelay relay;
    ASSERT_TRUE(relay.start());
    Engine &engine = Engine::instance();
    ASSERT_TRUE(engine.connectRelay("127.0.0.1", relay.port()));
    RelayLinePeer watcher(relay.port());
    watcher.send("SUB t2_1");
    auto first = engine.createPublisher();
    auto second = engine.createPublisher();
    for (const auto &publisher : {first, second}) {
        publisher->setCamera("camera-0");
        publisher->setPublishKey("t2_1");
        publisher->startPreview();
        publisher->startPublish();
    }
    // Shows that the stream is running and the watcher subscribed, without which the missing UNPUB
    // below would prove nothing.
    ASSERT_TRUE(qortest::waitUntil([&] { return watcher.hasText("FRAME t2_1 "); }));
    // Asks the engine itself, so the test checks its own list of streams as well as what goes out
    // over the relay.
    const auto published = [&] {
        const auto streams = engine.publishedStreams();
        return std::find(streams.begin(), streams.end(), "t2_1") != streams.end();
    };

    first->stopPublish();
    engine.setRoomMember("r9", "marker", MainVideo); // comes after whatever the stop sent
    ASSERT_TRUE(qortest::waitUntil([&] { return watcher.hasText("MEMBER r9 marker 1\n"); }));
    EXPECT_FALSE(watcher.buffer.contains("UNPUB t2_1"));
    EXPECT_TRUE(published());

    second->stopPublish();
    EXPECT_TRUE(qortest::waitUntil([&] { return watcher.hasText("UNPUB t2_1\n"); }));
    EXPECT_FALSE(published());
    first->release();
    second->release();
    // Takes the marker out of the shared engine again before the link is closed.
    engine.removeRoomMember("r9", "marker");
    engine.disconnectRelay();
}
