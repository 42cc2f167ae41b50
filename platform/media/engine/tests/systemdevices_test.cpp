// The engine on the machine's devices: a PulseAudio server of the test's own (a null sink and a
// sine source) and GStreamer's test source as the camera, both chosen by the engine's settings.
#include "media/engine/AudioFileDecoder.h"
#include "media/engine/CameraCapture.h"
#include "media/engine/MediaEngine.h"
#include "media/engine/PulseAudioDevices.h"
#include "media/engine/RelayClient.h"

#include "MediaPeerProcess.h"
#include "MediaRelay.h"
#include "PulseAudioDaemon.h"
#include "TestBars.h"
#include "TestSupport.h"
#include "ToneShare.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

using namespace mediaengine;
using qortest::PulseAudioDaemon;

namespace {

using qortest::toneShare;

// Looks at the list as the engine returns it at the moment of the call, so a test that expects a
// change waits for the listener's report before it asks here.
bool hasDevice(DeviceKind kind, const std::string &id)
{
    const auto list = Engine::instance().devices(kind);
    return std::any_of(list.begin(), list.end(), [&](const Device &d) { return d.id == id; });
}

// A WAV file of a sine tone: 16-bit stereo at 44.1 kHz, so the engine converts both.
QByteArray sineWav(double hz, double seconds)
{
    // The frame count is cut to a whole number. 3.0 seconds give 132300 frames, which at 4 bytes a
    // frame make 529200 bytes of samples.
    const int rate = 44100, frames = int(rate * seconds);
    QByteArray pcm;
    for (int i = 0; i < frames; ++i) {
        // A peak of 20000 stays below the 16-bit limit of 32767, so the cast cannot overflow.
        const auto value = std::int16_t(std::lround(20000 * std::sin(2 * M_PI * hz * i / rate)));
        // Both channels carry the same sample, low byte first as WAV requires: 20000 is 0x4E20 and
        // is stored as 0x20, 0x4E. Equal channels keep the tone whole when the engine mixes them
        // down to mono.
        for (int channel = 0; channel < 2; ++channel) {
            pcm.append(char(value & 0xff));
            pcm.append(char((value >> 8) & 0xff));
        }
    }
    // These copy the value's bytes as they lie in memory, which is the order a WAV header needs on
    // a little-endian host. The sample loop above does not depend on the host's order.
    const auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    const auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    // The RIFF size counts what follows its own field: 36 bytes of header plus the samples. The
    // byte rate is 44100 * 4 = 176400 and the block size 4, from two channels of two bytes, so a
    // change of format above must be carried into these fields too.
    return "RIFF" + le32(quint32(36 + pcm.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(rate)
           + le32(rate * 4) + le16(4) + le16(16) + "data" + le32(quint32(pcm.size())) + pcm;
}

// What the sink's monitor reads back until pred holds on the newest half second.
bool hearUntil(PulseRecorder &monitor, std::vector<std::int16_t> &heard,
               const std::function<bool(const std::vector<std::int16_t> &)> &pred, int timeoutMs)
{
    // The caller owns heard and it is kept between calls, so a later call starts with what the
    // last one left. After a change of sound the old samples must first be pushed out of the
    // window before pred can hold.
    return qortest::waitUntil([&] {
        for (const auto &chunk : monitor.take())
            heard.insert(heard.end(), chunk.begin(), chunk.end());
        // Only the newest half second is judged. At 48 kHz that is 24000 samples, so a window
        // grown to 30000 loses its first 6000.
        if (heard.size() > std::size_t(kAudioRate / 2))
            heard.erase(heard.begin(), heard.end() - kAudioRate / 2);
        // Pred is not asked before a quarter second has gathered, 12000 samples at 48 kHz. Without
        // this floor it would judge an empty or tiny window, where the share of a tone says
        // nothing.
        return heard.size() >= std::size_t(kAudioRate / 4) && pred(heard);
    }, timeoutMs);
}

// The engine's device listener while it lives: the engine's threads call it until it is taken
// off, which its destructor does before its members go.
class RecordingDeviceListener : public DeviceListener
{
public:
    // The members are already constructed when this body runs, so a report may arrive as soon as
    // the listener is set.
    RecordingDeviceListener() { Engine::instance().setDeviceListener(this); }
    ~RecordingDeviceListener() override { Engine::instance().setDeviceListener(nullptr); }
    void onDeviceChanged(const Device &device, bool added) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        changes.emplace_back(device.id, added);
    }
    void onAudioStateChanged(AudioSession session, int volume, bool muted) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        audio.push_back({session, volume, muted});
    }
    // Searches the whole history, which is not cleared, so a report that came before the call
    // counts too. The direction is part of the match: a device that was added has not thereby been
    // heard leaving.
    bool heard(const std::string &id, bool added)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(changes.begin(), changes.end(), std::make_pair(id, added)) != changes.end();
    }
    // All three values must come from one and the same report. A volume of 30 reported while muted
    // does not satisfy a search for 30 unmuted.
    bool heardAudio(AudioSession session, int volume, bool muted)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::any_of(audio.begin(), audio.end(), [&](const auto &a) {
            return a.session == session && a.volume == volume && a.muted == muted;
        });
    }
    struct Audio
    {
        AudioSession session;
        int volume;
        bool muted;
    };
    // Guards changes and audio, which the engine's threads append to while the test's thread
    // searches them.
    std::mutex mutex;
    // The device's id with true for added and false for gone, in order of arrival.
    std::vector<std::pair<std::string, bool>> changes;
    std::vector<Audio> audio;
};

// Keeps what a publisher reports, so that the test's thread can poll for it. The publisher is
// given a plain pointer, which is why the tests end with release() while the listener is still in
// scope.
class FrameListener : public PublisherListener
{
public:
    void onCaptureEvent(CaptureEvent event) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }
    void onPublishStats(const PublishStats &) override {}
    void onLocalFrame(const FramePtr &frame) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        last = frame;
        ++frames;
    }
    // Null until the first frame has come. The caller gets a pointer of its own, so its frame
    // stays valid when a newer one replaces last.
    FramePtr lastFrame()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return last;
    }
    // Events are kept for the listener's whole life, so one that came before the call is found as
    // well. It cannot tell a second occurrence from the first.
    bool has(CaptureEvent event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    std::mutex mutex;
    std::vector<CaptureEvent> events;
    FramePtr last;
    int frames = 0;
};

// The tests of the suite share one PulseAudio server, and with it the volumes and mutes that
// earlier tests left there, so a test that depends on the mixer sets it first. The engine is one
// instance too: SetUp gives it the settings again and starts it, and TearDown takes off any device
// listener.
class SystemDevicesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder comes first because the server is given its path; the suite's teardown
        // deletes them in the opposite order.
        s_folder = new QTemporaryDir();
        s_daemon = new PulseAudioDaemon(s_folder->path());
    }
    static void TearDownTestSuite()
    {
        // The engine goes back to its default settings and stops before the server is deleted, so
        // it is not left using the devices of a server that has ended.
        Engine::instance().setDeviceSettings({});
        Engine::instance().stop();
        delete s_daemon;
        delete s_folder;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs without
        // the server.
        ASSERT_TRUE(s_daemon->isRunning()) << "pulseaudio did not start: " << s_daemon->log().toStdString();
        // The first value asks for the system's devices, the second for the test source as a
        // camera. Some tests leave {true, false} behind, so both are set again before each test.
        Engine::instance().setDeviceSettings({true, true});
        Control::reset();
        ASSERT_TRUE(Engine::instance().start());
    }
    void TearDown() override
    {
        Engine::instance().setDeviceListener(nullptr);
        Control::reset();
    }
    PulseAudioDaemon &daemon() { return *s_daemon; }

    // Plain pointers, so that folder and server live from the suite's setup to its teardown and
    // not from program start to exit.
    static QTemporaryDir *s_folder;
    static PulseAudioDaemon *s_daemon;
};

QTemporaryDir *SystemDevicesTest::s_folder = nullptr;
PulseAudioDaemon *SystemDevicesTest::s_daemon = nullptr;

TEST_F(SystemDevicesTest, ListsTheMachinesDevicesInsteadOfTheSyntheticOnes)
{
    // PulseAudio lists a sink's monitor as a source as well. The server therefore offers more than
    // one source, and a count of 1 shows that the engine left the monitor out.
    const auto microphones = Engine::instance().devices(DeviceKind::Microphone);
    ASSERT_EQ(microphones.size(), 1u) << "the sink's monitor is no microphone";
    EXPECT_EQ(microphones[0].id, PulseAudioDaemon::kSource);
    EXPECT_TRUE(microphones[0].isDefault);
    const auto speakers = Engine::instance().devices(DeviceKind::Speaker);
    ASSERT_EQ(speakers.size(), 1u);
    EXPECT_EQ(speakers[0].id, PulseAudioDaemon::kSink);
    EXPECT_EQ(speakers[0].name, "QorTestSink");
    // This test selects no speaker itself, so the engine must hold the sink as its selection
    // already.
    EXPECT_EQ(Engine::instance().selectedSpeaker(), PulseAudioDaemon::kSink);
    EXPECT_TRUE(hasDevice(DeviceKind::Camera, kTestCameraId));
    EXPECT_FALSE(hasDevice(DeviceKind::Camera, "camera-0")) << "the test source is a camera of the machine";
}

TEST_F(SystemDevicesTest, WithoutAServerTheSyntheticMicrophoneAndSpeakerStay)
{
    // Points PulseAudio clients at a socket in the test's folder that no server listens on, so
    // that connecting fails while the settings are applied.
    qputenv("PULSE_SERVER", "unix:" + QDir(s_folder->path()).absoluteFilePath("nobody").toUtf8());
    Engine::instance().setDeviceSettings({true, false});
    // Put back at once, because the variable belongs to the whole process and the tests that
    // follow need the suite's server.
    qputenv("PULSE_SERVER", daemon().server().toUtf8());
    EXPECT_TRUE(hasDevice(DeviceKind::Microphone, "microphone-0"));
    EXPECT_TRUE(hasDevice(DeviceKind::Speaker, "speaker-0"));
    EXPECT_EQ(Engine::instance().selectedSpeaker(), "speaker-0");
    // No camera and no test source asked: the synthetic camera too.
    if (listCameras(false).empty())
        EXPECT_TRUE(hasDevice(DeviceKind::Camera, "camera-0"));
}

TEST_F(SystemDevicesTest, SpeakersAndMicrophonesPluggedInAndOutReachTheDeviceListener)
{
    // Listening starts before the sink is loaded, so its report cannot be missed.
    RecordingDeviceListener listener;
    // pactl prints the index of the loaded module followed by a line break. The trimmed index is
    // what unload-module needs below to take this sink away again.
    const QByteArray module = daemon().pactl({"load-module", "module-null-sink", "sink_name=qor_headset"}).trimmed();
    ASSERT_FALSE(module.isEmpty());
    EXPECT_TRUE(qortest::waitUntil([&] { return listener.heard("qor_headset", true); }, 5000));
    // There is no second wait here: by the time the listener hears of the sink, the engine's list
    // must already contain it. The same holds for its removal below.
    EXPECT_TRUE(hasDevice(DeviceKind::Speaker, "qor_headset"));
    daemon().pactl({"unload-module", QString::fromLatin1(module)});
    EXPECT_TRUE(qortest::waitUntil([&] { return listener.heard("qor_headset", false); }, 5000));
    EXPECT_FALSE(hasDevice(DeviceKind::Speaker, "qor_headset"));
}

TEST_F(SystemDevicesTest, VolumeAndMuteAreTheSystemMixersBothWays)
{
    RecordingDeviceListener listener;
    // The client's write lands in the mixer.
    Engine::instance().setAudioState(AudioSession::Speaker, true, 30);
    // The mixer is read directly after the write, so the write must have taken effect when
    // setAudioState returns. The space before the number keeps a value such as 130% from matching.
    EXPECT_TRUE(daemon().pactl({"get-sink-volume", PulseAudioDaemon::kSink}).contains(" 30%"));
    EXPECT_TRUE(daemon().pactl({"get-sink-mute", PulseAudioDaemon::kSink}).contains("yes"));
    Engine::instance().setAudioState(AudioSession::Microphone, false, 65);
    EXPECT_TRUE(daemon().pactl({"get-source-volume", PulseAudioDaemon::kSource}).contains(" 65%"));

    // A change in the mixer reaches the listener and the engine's state, but is no client write.
    const int writes = Control::audioStateWrites(AudioSession::Microphone);
    // pactl acts as another program at the mixer. The count of client writes was taken just
    // before, so the comparison below shows that the engine does not take this change for one of
    // its client's.
    daemon().pactl({"set-source-volume", PulseAudioDaemon::kSource, "45%"});
    EXPECT_TRUE(qortest::waitUntil([&] { return listener.heardAudio(AudioSession::Microphone, 45, false); }, 5000));
    // Both start with values other than the expected ones, so the checks cannot pass if audioState
    // leaves them untouched.
    bool muted = true;
    int volume = 0;
    Engine::instance().audioState(AudioSession::Microphone, muted, volume);
    EXPECT_EQ(volume, 45);
    EXPECT_FALSE(muted);
    EXPECT_EQ(Control::audioStateWrites(AudioSession::Microphone), writes);
    daemon().pactl({"set-sink-mute", PulseAudioDaemon::kSink, "0"});
    // The volume is still the 30 written at the start of the test; the mixer changed only the
    // mute.
    EXPECT_TRUE(qortest::waitUntil([&] { return listener.heardAudio(AudioSession::Speaker, 30, false); }, 5000));
}

TEST_F(SystemDevicesTest, MicrophoneLevelComesFromItsSamples)
{
    // The server may carry state from an earlier test: the volume test leaves this source at 45%.
    daemon().pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
    daemon().pactl({"set-source-volume", PulseAudioDaemon::kSource, "100%"});
    auto publisher = Engine::instance().createPublisher();
    FrameListener listener;
    publisher->setListener(&listener);
    publisher->setMicrophone(PulseAudioDaemon::kSource);
    // A preview is enough to open the microphone; nothing is published in this test.
    publisher->startPreview();
    EXPECT_TRUE(qortest::waitUntil([&] { return listener.has(CaptureEvent::MicrophoneOpened); }, 5000));
    EXPECT_TRUE(qortest::waitUntil([&] { return publisher->captureVolume() > 50; }, 5000))
        << "a sine at full scale, level " << publisher->captureVolume();
    // The mixer's mute silences the samples themselves.
    daemon().pactl({"set-source-mute", PulseAudioDaemon::kSource, "1"});
    // The level must reach exactly 0, because a muted PulseAudio source delivers silence and not
    // just a quieter tone. Waiting is needed since samples from before the mute may still be on
    // their way.
    EXPECT_TRUE(qortest::waitUntil([&] { return publisher->captureVolume() == 0; }, 5000));
    daemon().pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
    EXPECT_TRUE(qortest::waitUntil([&] { return publisher->captureVolume() > 50; }, 5000));
    publisher->release();
}

TEST_F(SystemDevicesTest, TheTestCameraCapturesAtTheAskedSizeIntoThePreview)
{
    auto publisher = Engine::instance().createPublisher();
    FrameListener listener;
    publisher->setListener(&listener);
    publisher->setCamera(kTestCameraId);
    publisher->setCaptureSize(320, 240, 30);
    // The test creates no window. The number serves as the key under which renderedFrame gives the
    // picture back.
    publisher->setPreviewWindow(0x4711);
    publisher->setMirror(true);
    publisher->startPreview();
    EXPECT_TRUE(qortest::waitUntil([&] { return listener.has(CaptureEvent::CameraOpened); }, 5000));
    ASSERT_TRUE(qortest::waitUntil([&] { return listener.lastFrame() != nullptr; }, 10000));
    const FramePtr frame = listener.lastFrame();
    EXPECT_EQ(frame->width, 320);
    EXPECT_EQ(frame->height, 240);
    EXPECT_FALSE(decodePattern(*frame).valid) << "a camera's picture, not the synthetic pattern";
    // GStreamer's bars: white at the left, blue at the right of the top row; mirrored in the preview.
    const QImage preview = Engine::instance().renderedFrame(0x4711);
    ASSERT_EQ(preview.size(), QSize(320, 240));
    qortest::saveArtefact(preview, "engine_test_camera_preview");
    // Both points lie 5 pixels from an edge, since 319 - 314 = 5, and so well inside the outermost
    // bars. White has high red as well as high blue, so the low red at the left is what tells the
    // blue bar from the white one.
    const QColor left = preview.pixelColor(5, 5), right = preview.pixelColor(314, 5);
    EXPECT_GT(left.blue(), 150);
    EXPECT_LT(left.red(), 80) << "the mirror puts the blue bar at the left";
    EXPECT_GT(right.red(), 150);
    EXPECT_GT(right.green(), 150);
    publisher->release();
}

TEST_F(SystemDevicesTest, ACameraThatGoesAwayUnderACaptureIsLost)
{
    auto publisher = Engine::instance().createPublisher();
    FrameListener listener;
    publisher->setListener(&listener);
    publisher->setCamera(kTestCameraId);
    publisher->setCaptureSize(160, 120, 30);
    publisher->startPreview();
    ASSERT_TRUE(qortest::waitUntil([&] { return listener.lastFrame() != nullptr; }, 10000));
    // Registered while the capture is already running, just before the change of settings whose
    // report it has to catch.
    RecordingDeviceListener devices;
    Engine::instance().setDeviceSettings({true, false}); // the test source leaves the list
    // Checked without waiting, so the engine must report the removed device before
    // setDeviceSettings returns. The loss in the capture itself may come later and is waited for.
    EXPECT_TRUE(devices.heard(kTestCameraId, false));
    EXPECT_TRUE(qortest::waitUntil([&] { return listener.has(CaptureEvent::CameraLost); }, 5000));
    publisher->release();
}

TEST_F(SystemDevicesTest, CameraPicturesTurnWithTheRotation)
{
    auto publisher = Engine::instance().createPublisher();
    FrameListener listener;
    publisher->setListener(&listener);
    publisher->setCamera(kTestCameraId);
    publisher->setCaptureSize(320, 240, 30);
    publisher->setRotation(90);
    publisher->startPreview();
    ASSERT_TRUE(qortest::waitUntil([&] { return listener.lastFrame() != nullptr; }, 10000));
    const FramePtr frame = listener.lastFrame();
    // A quarter turn swaps the sides: 320 x 240 becomes 240 x 320.
    EXPECT_EQ(frame->width, 240);
    EXPECT_EQ(frame->height, 320);
    // The top row of bars (white at the left, blue at the right) turns into the right column.
    const QImage picture = toImage(*frame);
    // Turned clockwise, a source pixel (x, y) lands at (239 - y, x). So (120, 5) shows the
    // source's (5, 119), still in the tall white bar at the left, and (235, 314) shows (314, 4) in
    // the blue bar at the right.
    const QColor top = picture.pixelColor(120, 5), bottom = picture.pixelColor(235, 314);
    EXPECT_GT(top.red() + top.green() + top.blue(), 450);
    EXPECT_GT(bottom.blue(), 150);
    EXPECT_LT(bottom.red(), 80);
    publisher->release();
}

TEST_F(SystemDevicesTest, PlayedSoundReachesTheChosenSpeaker)
{
    // Sink and source belong to the suite's shared server, so mute and volume are set here and not
    // taken as earlier tests left them.
    daemon().pactl({"set-sink-mute", PulseAudioDaemon::kSink, "0"});
    daemon().pactl({"set-sink-volume", PulseAudioDaemon::kSink, "100%"});
    daemon().pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
    auto publisher = Engine::instance().createPublisher();
    publisher->setMicrophone(PulseAudioDaemon::kSource);
    publisher->setPublishKey("u7_1");
    publisher->startPublish();
    auto player = Engine::instance().createPlayer();
    // The player takes the key published just above, and no relay is connected in this test. The
    // tone runs from the source through publisher and player to the sink, whose monitor the
    // recorder reads.
    player->setStreamKey("u7_1");
    player->play();
    PulseRecorder monitor(PulseAudioDaemon::kSinkMonitor);
    ASSERT_TRUE(monitor.isOpen());
    std::vector<std::int16_t> heard;
    EXPECT_TRUE(hearUntil(monitor, heard, [](const auto &h) { return toneShare(h, 440) > 0.8; }, 10000))
        << "440 Hz share " << toneShare(heard, 440) << " of " << heard.size() << " samples";
    // The counter-check: a tone that the source does not play must have almost no share, so loud
    // sound of any pitch would not pass.
    EXPECT_LT(toneShare(heard, 1000), 0.05);
    player->release();
    publisher->release();
}

TEST_F(SystemDevicesTest, EchoPlaybackPlaysTheMicrophoneOnTheChosenSpeakerWhileOn)
{
    daemon().pactl({"set-sink-mute", PulseAudioDaemon::kSink, "0"});
    daemon().pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
    ASSERT_TRUE(Engine::instance().selectSpeaker(PulseAudioDaemon::kSink));
    auto publisher = Engine::instance().createPublisher();
    publisher->setMicrophone(PulseAudioDaemon::kSource);
    publisher->startPreview();
    PulseRecorder monitor(PulseAudioDaemon::kSinkMonitor);
    ASSERT_TRUE(monitor.isOpen());
    std::vector<std::int16_t> heard;
    // The two limits lie far apart, so a window that holds part tone and part silence need satisfy
    // neither, and the wait goes on until the change is complete.
    const auto quiet = [](const auto &h) { return toneShare(h, 440) < 0.05; };
    const auto echo = [](const auto &h) { return toneShare(h, 440) > 0.8; };
    // Capturing alone plays nothing.
    EXPECT_TRUE(qortest::waitUntil([&] { return publisher->captureVolume() > 50; }, 5000));
    // The level was awaited first, so the microphone is known to deliver its tone. Silence on the
    // speaker then means that the tone is not played, not that it has yet to start.
    EXPECT_TRUE(hearUntil(monitor, heard, quiet, 5000)) << "440 Hz share " << toneShare(heard, 440);
    publisher->setEchoPlayback(true);
    EXPECT_TRUE(hearUntil(monitor, heard, echo, 10000)) << "440 Hz share " << toneShare(heard, 440);
    publisher->setEchoPlayback(false);
    EXPECT_TRUE(hearUntil(monitor, heard, quiet, 10000)) << "440 Hz share " << toneShare(heard, 440);
    // Nor without a preview or publication.
    publisher->setEchoPlayback(true);
    // Echo playback stays switched on here, so the silence expected below must come from the end
    // of the preview alone.
    publisher->stopPreview();
    // What the monitor recorded before the stop drains meanwhile; no sign of its end reaches the test.
    QThread::msleep(500);
    // The window still holds the quiet samples that ended the step before. Emptied, it needs at
    // least a quarter second of newly taken samples before quiet can hold.
    heard.clear();
    EXPECT_TRUE(hearUntil(monitor, heard, quiet, 5000)) << "440 Hz share " << toneShare(heard, 440);
    publisher->release();
}

TEST_F(SystemDevicesTest, SpeakerTestPlaysItsFileThroughTheChosenSpeaker)
{
    daemon().pactl({"set-sink-mute", PulseAudioDaemon::kSink, "0"});
    daemon().pactl({"set-sink-volume", PulseAudioDaemon::kSink, "100%"});
    const QString file = QDir(s_folder->path()).absoluteFilePath("speakertest.wav");
    ASSERT_TRUE(qortest::writeFile(file, sineWav(1000, 3.0)));
    // Recording starts before the preview does, so the beginning of the tone is not lost.
    PulseRecorder monitor(PulseAudioDaemon::kSinkMonitor);
    ASSERT_TRUE(monitor.isOpen());
    auto capture = Engine::instance().createPublisher();
    FrameListener listener;
    capture->setListener(&listener);
    capture->addOverlay(file.toStdString());
    QElapsedTimer started;
    started.start();
    capture->startPreview();
    // Asked straight after startPreview without waiting: the overlay added before must be playing
    // when that call returns.
    const auto playing = Control::overlaysPlaying();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].speaker, PulseAudioDaemon::kSink);
    std::vector<std::int16_t> heard;
    EXPECT_TRUE(hearUntil(monitor, heard, [](const auto &h) { return toneShare(h, 1000) > 0.8; }, 10000))
        << "1000 Hz share " << toneShare(heard, 1000);
    // The end is reported once the file has played, not after a fixed time.
    EXPECT_TRUE(qortest::waitUntil([&] { return listener.has(CaptureEvent::OverlayFinished); }, 8000));
    // The file lasts 3000 ms, and the 100 ms below that leave room for buffering. An end reported
    // as soon as the file was decoded would come far too early.
    EXPECT_GE(started.elapsed(), 2900);
    capture->release();
}

TEST_F(SystemDevicesTest, RelayCarriesSoundBesideVideo)
{
    qortest::MediaRelay relay;
    ASSERT_TRUE(relay.start());
    // Declared before the clients, so they outlive the reader thread that fills them.
    std::mutex mutex;
    std::vector<std::int16_t> received;
    RelayClient sender, receiver;
    // Set before connect, so that the reader thread finds the handler in place from its first
    // message on.
    receiver.onAudio = [&](const std::string &key, std::vector<std::int16_t> samples) {
        std::lock_guard<std::mutex> lock(mutex);
        if (key == "u9_1")
            received.insert(received.end(), samples.begin(), samples.end());
    };
    ASSERT_TRUE(receiver.connect("127.0.0.1", relay.port()));
    receiver.subscribe("u9_1");
    ASSERT_TRUE(sender.connect("127.0.0.1", relay.port()));
    sender.announce("u9_1");
    std::vector<std::int16_t> chunk(kAudioChunkSamples);
    // Even positions count down from 32767 and odd ones up from -32768: 32767, -32767, 32765,
    // -32765 and so on. Swapped bytes would show at once, as 0x7FFF would turn into 0xFF7F, which
    // is -129.
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = std::int16_t(i % 2 ? -32768 + int(i) : 32767 - int(i)); // both byte orders matter
    // Each poll sends the chunk again, so the test does not depend on the relay knowing the
    // subscription before the first one arrives.
    EXPECT_TRUE(qortest::waitUntil([&] {
        sender.sendAudio("u9_1", chunk);
        std::lock_guard<std::mutex> lock(mutex);
        return !received.empty();
    }, 5000));
    // The reader thread may still append repeated chunks, so the lock is held for the comparison.
    // Being declared last, it is let go before the clients are destroyed.
    std::lock_guard<std::mutex> lock(mutex);
    // std::equal reads as many samples from received as chunk has, so the size must be assured
    // first. Whatever follows the first chunk is not compared.
    ASSERT_GE(received.size(), chunk.size());
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), received.begin()));
}

// Two clients, each on a PulseAudio server of its own with its own tone, through the relay:
// each hears the other's tone on its speaker and sees the other's test source.
TEST(TwoClientsOnSystemDevices, EachHearsTheOthersToneAndSeesItsCamera)
{
    QTemporaryDir folder;
    // The order of the two matters: the server built last is the one PULSE_SERVER names when the
    // peer starts, and the peer inherits that.
    PulseAudioDaemon own(QDir(folder.path()).absoluteFilePath("own"), 440);
    PulseAudioDaemon other(QDir(folder.path()).absoluteFilePath("other"), 660);
    ASSERT_TRUE(own.isRunning()) << own.log().toStdString();
    ASSERT_TRUE(other.isRunning()) << other.log().toStdString();
    qortest::MediaRelay relay;
    ASSERT_TRUE(relay.start());

    // The peer takes the other server (PULSE_SERVER names it now) and the device settings.
    qputenv("QOR_MEDIA_DEVICES", "system,test-camera");
    qortest::MediaPeerProcess peer;
    // The keys cross over: this process publishes u1_1 and plays u2_1, and the peer is given the
    // two for the opposite roles.
    ASSERT_TRUE(peer.start("engine_device_peer", {QString::number(relay.port()), "u2", "u2_1", "u1_1"}))
        << peer.errorOutput().toStdString();
    // The child took its copy of the environment when it started. Removed here, the setting does
    // not reach anything this process does later.
    qunsetenv("QOR_MEDIA_DEVICES");
    qputenv("PULSE_SERVER", own.server().toUtf8());
    // The other speaker's monitor, opened on the other server.
    qputenv("PULSE_SERVER", other.server().toUtf8());
    PulseRecorder otherMonitor(PulseAudioDaemon::kSinkMonitor);
    // A recorder connects to the server that the variable names when it is built. From here on it
    // stays at this client's own server, which the engine must also find when its settings are
    // applied below.
    qputenv("PULSE_SERVER", own.server().toUtf8());
    PulseRecorder ownMonitor(PulseAudioDaemon::kSinkMonitor);
    ASSERT_TRUE(otherMonitor.isOpen() && ownMonitor.isOpen());

    Engine &engine = Engine::instance();
    engine.setDeviceSettings({true, true});
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(engine.connectRelay("127.0.0.1", relay.port()));
    auto publisher = engine.createPublisher();
    publisher->setUserId("u1");
    publisher->setCamera(kTestCameraId);
    publisher->setMicrophone(PulseAudioDaemon::kSource);
    publisher->setCaptureSize(320, 240, 15);
    publisher->setPublishKey("u1_1");
    publisher->startPublish();
    auto player = engine.createPlayer();
    player->setStreamKey("u2_1");
    player->setRenderWindow(0x51);
    player->play();

    EXPECT_TRUE(qortest::waitUntil([&] { return mediatest::showsTestBars(engine.renderedFrame(0x51)); }, 15000));
    qortest::saveArtefact(engine.renderedFrame(0x51), "engine_two_clients_seen_camera");
    // The peer's pictures are in another process, so it tells by its output that it has seen the
    // bars.
    EXPECT_TRUE(peer.waitForOutput("BARS"));
    std::vector<std::int16_t> heardHere, heardThere;
    // The pitch tells whose microphone is heard: 440 Hz comes from this client's source and 660 Hz
    // from the peer's.
    EXPECT_TRUE(hearUntil(ownMonitor, heardHere, [](const auto &h) { return toneShare(h, 660) > 0.8; }, 15000))
        << "660 Hz share here " << toneShare(heardHere, 660);
    EXPECT_LT(toneShare(heardHere, 440), 0.05) << "one's own microphone is not played back";
    EXPECT_TRUE(hearUntil(otherMonitor, heardThere, [](const auto &h) { return toneShare(h, 440) > 0.8; }, 15000))
        << "440 Hz share there " << toneShare(heardThere, 440);

    // Player and publisher go first, then the relay, the devices and the engine, all while both
    // servers are still running. The peer is asked to finish last.
    player->release();
    publisher->release();
    engine.disconnectRelay();
    engine.setDeviceSettings({});
    engine.stop();
    EXPECT_TRUE(peer.finish(10000));
}

TEST(AudioFileDecoder, ConvertsALocalFileAndOpensNothingElse)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).absoluteFilePath("tone.wav");
    ASSERT_TRUE(qortest::writeFile(file, sineWav(1000, 1.0)));
    const std::vector<std::int16_t> samples = decodeAudioFile(file.toStdString());
    // The tolerance of 1 percent, 480 samples at 48 kHz, allows for what the resampler adds or
    // drops at the ends.
    EXPECT_NEAR(double(samples.size()), double(kAudioRate), kAudioRate * 0.01) << "44.1 kHz stereo became 48 kHz mono";
    EXPECT_GT(toneShare(samples, 1000), 0.9);
    EXPECT_TRUE(decodeAudioFile(file.toStdString(), 0).empty());
    // Other protocols would read it as well (or fetch addresses): only plain files open.
    EXPECT_FALSE(decodeAudioFile(("file:" + file).toStdString()).empty());
    // In FFmpeg's syntax this names the file joined to itself. The file opens by its plain path,
    // so an empty result shows that the prefix was refused and not the file.
    EXPECT_TRUE(decodeAudioFile(("concat:" + file + "|" + file).toStdString()).empty());
    // A missing file gives an empty result as well, so callers have one failure to check for.
    EXPECT_TRUE(decodeAudioFile((folder.path() + "/missing.wav").toStdString()).empty());
}

TEST(V4l2Camera, ListsAndOpensANodeWhenTheMachineHasOne)
{
    const auto cameras = listCameras(false);
    // GTEST_SKIP returns from the test, so the first element used below exists.
    if (cameras.empty())
        GTEST_SKIP() << "no V4L2 camera on this machine (no /dev/video node): listing and opening not tried";
    // With a start position of 0, rfind can match only at the beginning, which makes this a test
    // of the prefix.
    EXPECT_EQ(cameras[0].id.rfind("/dev/video", 0), 0u);
    CameraCapture capture(cameras[0].id, 640, 480, 15);
    ASSERT_TRUE(capture.isOpen()) << cameras[0].id;
    // The wait also ends when the camera closes, so a device that fails does not hold the test for
    // the full 10 seconds. The frame count below then decides.
    EXPECT_TRUE(qortest::waitUntil([&] { return capture.frames() > 0 || !capture.isOpen(); }, 10000));
    EXPECT_GT(capture.frames(), 0u);
}

} // namespace
