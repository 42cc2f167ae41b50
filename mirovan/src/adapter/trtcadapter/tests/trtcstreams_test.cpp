/*
 * Exercises the media side of the TRTC adapter: lookup tables, players showing remote users,
 * camera and screen capture, device tests, and the signals and reports made from SDK callbacks. A
 * RemoteMember plays another client; announcing its streams changes a player's availability, and
 * the effect is read from the player, from the rendered picture or from the journal of SDK calls.
 * The journal grows until it is cleared, so a test either clears it before the step of interest or
 * compares counts from before and after. Effects that pass through the event loop are awaited.
 */
#include "TRtcFixture.h"

#include "adapter/trtcadapter/TRtcCameraCaptureAdapter.h"
#include "adapter/trtcadapter/TRtcEngineEventHandler.h"
#include "adapter/trtcadapter/TRtcPlayerAdapter.h"
#include "adapter/trtcadapter/TRtcScreenCaptureAdapter.h"
#include "ClientContext.h"
#include "mirovan/ReportBeacons.h"
#include "model/ClassEntry.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include "TestSupport.h"
#include <kits/log4z/Log4z.h>

#include <QFrame>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using namespace trtctest;

namespace {

// Another client in the TRTC room of this process: its camera stream and its room member.
class RemoteMember
{
public:
    RemoteMember(const std::string &room, const std::string &user) : m_room(room), m_user(user)
    {
        // The publisher gets its user, camera and key before it starts, and the room hears of the
        // member last. By then the picture a player will ask for is already being published.
        m_camera = mediaengine::Engine::instance().createPublisher();
        m_camera->setUserId(user);
        m_camera->setCamera("camera-0");
        // The key is built from room and user: room1 and s1 give trtc-room1-s1-main.
        m_camera->setPublishKey("trtc-" + room + "-" + user + "-main");
        m_camera->startPreview();
        m_camera->startPublish();
        announce(mediaengine::MainVideo | mediaengine::MainAudio);
    }
    ~RemoteMember()
    {
        // The member leaves the room before its publisher is released, so players are told of the
        // end while the stream still exists.
        mediaengine::Engine::instance().removeRoomMember(m_room, m_user);
        m_camera->release();
    }
    // The given set replaces the earlier one and is not added to it: announcing MainAudio alone
    // after both streams means that the camera went off.
    void announce(unsigned streams) { mediaengine::Engine::instance().setRoomMember(m_room, m_user, streams); }

private:
    std::string m_room, m_user;
    std::shared_ptr<mediaengine::Publisher> m_camera;
};

class TRtcStreamsTest : public TRtcFixture
{
};

} // namespace

TEST(TRtcTables, VolumeLevelsAndQualities)
{
    // The pairs sit on the edges of the bands. An upper edge belongs to the lower level: 25 gives
    // 0 and 26 gives 1, 50 gives 3 and 51 gives 4, 90 gives 7 and 91 gives 8.
    const std::pair<int, int> volumes[] = {{0, 0},  {25, 0}, {26, 1}, {30, 1}, {31, 2}, {50, 3}, {51, 4},
                                           {70, 5}, {80, 6}, {81, 7}, {90, 7}, {91, 8}, {100, 8}};
    for (const auto &[volume, level] : volumes)
        EXPECT_EQ(TRtcStreamContext::toVolumeLevel(volume), level) << volume;
    // The SDK's grades 4, 5 and 6 all become 4, while values outside its range, such as 7 and -1,
    // become 0.
    const std::pair<int, int> qualities[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {6, 4}, {7, 0}, {-1, 0}};
    for (const auto &[quality, level] : qualities)
        EXPECT_EQ(TRtcStreamContext::toStreamQuality(quality), level) << quality;
    // The text must begin with the prefix for anything to be removed, but then later occurrences
    // go as well. A prefix that only appears further on is left in place.
    EXPECT_EQ(TRtcStreamContext::stripDevicePrefix(QStringLiteral("@device:pnp:cam@device:pnp:")), QStringLiteral("cam"));
    EXPECT_EQ(TRtcStreamContext::stripDevicePrefix(QStringLiteral("x@device:pnp:")), QStringLiteral("x@device:pnp:"));
}

TEST(TRtcTables, ResolutionsAndFitting)
{
    // The flag picks one of two columns of resolutions. An empty size takes the smallest row, 100
    // or 50. A larger size does not simply take the largest row: 2560x1440 gives 112, the same as
    // 1280x720, while 1366x768 gives 114.
    const struct
    {
        QSize size;
        bool wide;
        int resolution;
    } cases[] = {
        {{1280, 720}, true, 112}, {{1366, 768}, true, 114}, {{2560, 1440}, true, 112}, {{160, 90}, true, 100},
        {{0, 0}, true, 100},      {{1920, 1080}, false, 64}, {{640, 480}, false, 62}, {{0, 0}, false, 50},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TRtcCaptureAdapter::resolutionOf(c.size, c.wide), c.resolution) << c.size.width() << "x" << c.size.height();
    // Both sides shrink by the same factor: 1920x1080 into 1280x720 is two thirds, so it fills the
    // limit exactly.
    EXPECT_EQ(TRtcCaptureAdapter::fitInto({1920, 1080}, {1280, 720}), QSize(1280, 720));
    // A size that already fits is not scaled, but odd sides are rounded down to even ones:
    // 1001x701 becomes 1000x700.
    EXPECT_EQ(TRtcCaptureAdapter::fitInto({1001, 701}, {1280, 720}), QSize(1000, 700));
    EXPECT_FALSE(TRtcCaptureAdapter::fitInto({1920, 1080}, {-1, -1}).width() > 0);
    // Monitors are counted from 1, and 0 means that none holds the area.
    EXPECT_EQ(TRtcScreenCaptureAdapter::sourceNumber({0, 0, 100, 100}, {{0, 0, 800, 600}}), 1);
    // The centre of the area decides: it lies near x 950, y 50, inside the second monitor, which
    // starts at x 800.
    EXPECT_EQ(TRtcScreenCaptureAdapter::sourceNumber({900, 0, 100, 100}, {{0, 0, 800, 600}, {800, 0, 800, 600}}), 2);
    EXPECT_EQ(TRtcScreenCaptureAdapter::sourceNumber({2000, 2000, 10, 10}, {{0, 0, 800, 600}}), 0);
}

TEST_F(TRtcStreamsTest, StreamIdsNameTheLocalUserWhateverUserTheyAreGiven)
{
    // The user passed in is ignored and the local user t1 is put in its place. Types 2 and 4 keep
    // their number, while 1, 3 and 5 all become 1.
    const struct
    {
        const char *user;
        int type;
        const char *id;
    } cases[] = {{"s9", 3, "t1_1"}, {"s9", 4, "t1_4"}, {"s9", 2, "t1_2"}, {"app_c1_7_t1", 1, "t1_1"}, {"t1", 5, "t1_1"}};
    for (const auto &c : cases)
        EXPECT_EQ(StreamContext::makeStreamId(QString::fromLatin1(c.user), c.type), QString::fromLatin1(c.id))
            << c.user << " " << c.type;
}

TEST_F(TRtcStreamsTest, ASeatShowsTheRemoteCameraOnceAvailableAndStopsWhenItGoesOff)
{
    enterRoom();
    QFrame frame;
    frame.resize(320, 180);
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setVideoFrame(&frame);
    player->setStream(QStringLiteral("s1_3"), 3);
    player->play();
    // The spy sits on the handler's own signal object, so it must be made while the context, and
    // with it the handler, is alive.
    QSignalSpy firstFrames(TRtcStreamContext::current()->eventHandler()->signalObject(),
                           &TRtcSignalObject::signal_onFirstVideoFrame);
    {
        RemoteMember student("room1", "s1");
        // The user id comes from an owned copy: the SDK spoils its text once the callback returns.
        ASSERT_TRUE(qortest::waitUntil([&] { return userShownIn(frame.winId()) == QStringLiteral("s1"); }, 10000));
        // The SDK announces the seat's first decoded picture.
        ASSERT_TRUE(qortest::waitUntil([&] {
            // The spy collects the first frames of every user and stream type, so all its entries
            // are searched for the main stream of s1.
            for (const QList<QVariant> &args : firstFrames)
                if (args.at(0).toString() == QStringLiteral("s1") && args.at(1).toInt() == TRTCVideoStreamTypeBig)
                    return true;
            return false;
        }));
        // Availability and the bound user are not part of the PlayerAdapter interface, hence the
        // cast to the concrete type.
        auto *trtcPlayer = static_cast<TRtcPlayerAdapter *>(player.get());
        EXPECT_EQ(trtcPlayer->boundUserId(), QStringLiteral("s1"));

        // Camera off: the player stops its view.
        student.announce(mediaengine::MainAudio);
        ASSERT_TRUE(qortest::waitUntil([&] { return trtcPlayer->availability() == 0; }));
        // One stop comes before the view is first started, since the player clears any old view of
        // the user, and one when the camera goes off.
        EXPECT_GE(journalCount(QStringLiteral("stopRemoteView s1")), 2);

        // A player added after the camera came back starts at once.
        student.announce(mediaengine::MainAudio | mediaengine::MainVideo);
        ASSERT_TRUE(qortest::waitUntil([&] { return trtcPlayer->availability() == 1; }));
        QFrame second;
        std::unique_ptr<PlayerAdapter> late(StreamContext::createPlayerAdapter());
        // This player is already playing but has no stream yet, so that giving it one later is the
        // step that starts its view.
        late->setVideoFrame(&second);
        late->play();
        // A playing player given no stream lets its user go: the view leaves its widget.
        const int stops = journalCount(QStringLiteral("stopRemoteView s1"));
        // The empty id unbinds at once and needs no notice from the SDK: the stop, the empty user
        // and availability 0 are all checked without a wait.
        player->setStream(QString(), 0);
        EXPECT_EQ(journalCount(QStringLiteral("stopRemoteView s1")), stops + 1);
        EXPECT_TRUE(trtcPlayer->boundUserId().isEmpty());
        EXPECT_EQ(trtcPlayer->availability(), 0);
        // The context remembers what each user sends, so a player joining late is available
        // straight away. The ids s1_1 and s1_3 both lead to the main video of s1.
        late->setStream(QStringLiteral("s1_1"), 1);
        EXPECT_EQ(static_cast<TRtcPlayerAdapter *>(late.get())->availability(), 1);
        ASSERT_TRUE(qortest::waitUntil([&] { return userShownIn(second.winId()) == QStringLiteral("s1"); }, 10000));
    }
}

TEST_F(TRtcStreamsTest, StopEndsTheViewAndPlayShowsTheBoundUserAgain)
{
    enterRoom();
    QFrame frame;
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    auto *trtcPlayer = static_cast<TRtcPlayerAdapter *>(player.get());
    player->setVideoFrame(&frame);
    // The stream is set without calling play, which separates binding a user from showing one.
    player->setStream(QStringLiteral("s2_1"), 1);
    RemoteMember student("room1", "s2");
    ASSERT_TRUE(qortest::waitUntil([&] { return trtcPlayer->availability() == 1; }));
    // Stopped: availability only binds the user.
    EXPECT_EQ(journalCount(QStringLiteral("startRemoteView s2")), 0);
    player->play();
    EXPECT_EQ(journalCount(QStringLiteral("startRemoteView s2")), 1);
    // The argument is not the paused state: after pause(false) the player still reports itself as
    // paused, as checked below.
    player->pause(false);
    const int stops = journalCount(QStringLiteral("stopRemoteView s2"));
    player->stop();
    EXPECT_EQ(journalCount(QStringLiteral("stopRemoteView s2")), stops + 1);
    // The paused mark outlives the stop, as on every RTC player.
    EXPECT_TRUE(player->isPaused());
    // Stop ends the view but keeps the user. That is why the next play can start the view again
    // without a fresh notice, bringing the total to two starts.
    EXPECT_EQ(trtcPlayer->boundUserId(), QStringLiteral("s2"));
    player->play();
    EXPECT_EQ(journalCount(QStringLiteral("startRemoteView s2")), 2);
    // Audio only asked of a camera stream with audio: video muted, audio not.
    player->setStream(QStringLiteral("s2_3"), 3);
    // The mute calls carry the user and a flag, so "s2 0" leaves the audio on and "s2 1" mutes the
    // video.
    player->controlPlay(2);
    EXPECT_TRUE(journal().contains(QStringLiteral("muteRemoteAudio s2 0")));
    EXPECT_TRUE(journal().contains(QStringLiteral("muteRemoteVideoStream s2 1")));
}

TEST_F(TRtcStreamsTest, APlayerGivenItsOwnStreamAgainKeepsItsViewAndOneGivenNoneIsUnbound)
{
    enterRoom();
    QFrame frame;
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    auto *trtcPlayer = static_cast<TRtcPlayerAdapter *>(player.get());
    player->setVideoFrame(&frame);
    player->setStream(QStringLiteral("s4_1"), 1);
    player->play();
    RemoteMember student("room1", "s4");
    ASSERT_TRUE(qortest::waitUntil([&] { return trtcPlayer->availability() == 1; }));
    // The journal is kept as it stands: setting the same stream again must not add a single SDK
    // call, because a restarted view would flicker.
    const QStringList shown = journal();
    player->setStream(QStringLiteral("s4_1"), 1);
    EXPECT_EQ(journal(), shown);
    EXPECT_EQ(trtcPlayer->boundUserId(), QStringLiteral("s4"));
    EXPECT_TRUE(player->isPlaying());

    player->setStream(QString(), 0);
    player->stop();
    const int starts = journalCount(QStringLiteral("startRemoteView s4"));
    // A player without a stream still goes into the playing state, but it has no user to start a
    // view for.
    player->play();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(journalCount(QStringLiteral("startRemoteView s4")), starts);
    // No longer registered: a player of the same stream hears the next notice, this one does not.
    std::unique_ptr<PlayerAdapter> other(StreamContext::createPlayerAdapter());
    other->setStream(QStringLiteral("s4_1"), 1);
    // The second player picks up availability 1 at once, so the 0 awaited below can only come from
    // the new notice.
    ASSERT_EQ(static_cast<TRtcPlayerAdapter *>(other.get())->availability(), 1);
    student.announce(mediaengine::MainAudio);
    // Waiting for the other player proves that the notice has been handed out. The unbound player
    // is checked after that, when it can no longer merely be early.
    ASSERT_TRUE(qortest::waitUntil([&] { return static_cast<TRtcPlayerAdapter *>(other.get())->availability() == 0; }));
    EXPECT_TRUE(trtcPlayer->boundUserId().isEmpty());
}

TEST_F(TRtcStreamsTest, APlayerShowsItsViewOnlyWhilePlayingAndAvailable)
{
    enterRoom();
    QFrame seat, other;
    // The engine's remote-view calls, in their order.
    const auto views = [] {
        // Starting, stopping, scaling and moving a view are what this test follows, and other SDK
        // calls in the journal are left out so that whole sequences can be compared.
        static const QStringList names = {
            QStringLiteral("startRemoteView"),          QStringLiteral("stopRemoteView"),
            QStringLiteral("startRemoteSubStreamView"), QStringLiteral("stopRemoteSubStreamView"),
            QStringLiteral("setRemoteViewFillMode"),    QStringLiteral("setRemoteSubStreamViewFillMode"),
            QStringLiteral("updateRemoteView")};
        QStringList picked;
        // The first word of a line is compared as a whole, so a name that is part of a longer one
        // does not match it.
        for (const QString &line : journal())
            if (names.contains(line.section(QLatin1Char(' '), 0, 0)))
                picked << line;
        return picked;
    };
    // The journal writes a widget as the number of its native window. Asking for winId creates
    // that window, so both numbers are fixed before a player gets a frame.
    const QString w1 = QString::number(quintptr(seat.winId()));
    const QString w2 = QString::number(quintptr(other.winId()));

    // Type 4 goes through the sub stream calls and sets the fill mode after the start. Type 1 goes
    // through the main stream calls and sets it before. In both rows the first call of the shown
    // list is the stop, which the steps below reuse as the one call expected when a view ends.
    const struct
    {
        const char *user;
        const char *stream;
        int type;
        QStringList shown; // the calls of play() on an available stream, shown in `other`
        QString moved;     // the call moving it to `seat`
    } cases[] = {
        {"s4", "s4_4", 4,
         {QStringLiteral("stopRemoteSubStreamView s4"), QStringLiteral("startRemoteSubStreamView s4 ") + w2,
          QStringLiteral("setRemoteSubStreamViewFillMode s4 1")},
         QStringLiteral("updateRemoteView s4 2 ") + w1},
        {"s5", "s5_1", 1,
         {QStringLiteral("stopRemoteView s5"), QStringLiteral("setRemoteViewFillMode s5 0"),
          QStringLiteral("startRemoteView s5 ") + w2},
         QStringLiteral("updateRemoteView s5 0 ") + w1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stream);
        const QString user = QLatin1String(c.user);
        std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
        auto *trtcPlayer = static_cast<TRtcPlayerAdapter *>(player.get());
        player->setVideoFrame(&seat);
        player->setStream(QLatin1String(c.stream), c.type);

        // Available while stopped: the view is only ended, and a new widget is only kept.
        TRTCTEST::clearJournal();
        // Availability is handed to the player directly, so no remote member, picture or wait is
        // needed and the calls can be checked at once.
        trtcPlayer->render(user, true);
        player->setVideoFrame(&other);
        EXPECT_EQ(views(), QStringList{c.shown.first()});

        TRTCTEST::clearJournal();
        player->play();
        // Play on an available stream goes through the full sequence: end any old view, then set
        // the fill mode and start the view in the order the row gives.
        EXPECT_EQ(views(), c.shown);
        TRTCTEST::clearJournal();
        player->play(); // already playing
        EXPECT_TRUE(views().isEmpty());

        // Moving a running view to another widget takes one update call. A stop and start here
        // would interrupt the picture.
        player->setVideoFrame(&seat);
        EXPECT_EQ(views(), QStringList{c.moved});

        // Gone: the view ends and a new widget waits for the next availability.
        TRTCTEST::clearJournal();
        trtcPlayer->render(user, false);
        player->setVideoFrame(&other);
        // The player is still marked as playing, yet the new widget causes no call, because there
        // is no view to move. The single stop comes from the lost availability.
        EXPECT_EQ(views(), QStringList{c.shown.first()});
    }
}

TEST_F(TRtcStreamsTest, ReleaseStopsPlayersButLeavesThemToTheirOwner)
{
    enterRoom();
    // The player is held by a raw pointer because the test plays its owner: the context may stop
    // it but must not delete it.
    auto *player = static_cast<TRtcPlayerAdapter *>(StreamContext::createPlayerAdapter());
    QPointer<TRtcPlayerAdapter> alive(player);
    player->setStream(QStringLiteral("s3_1"), 1);
    player->play();
    StreamContext::uninitialize();
    // Any deferred delete that the teardown may have posted is delivered now. If the player were
    // among them, the QPointer below would be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(player->isPlaying());
    delete player; // the owner's delete touches no gone context
}

TEST_F(TRtcStreamsTest, SpeakingLevelsReachTheOwnersOfTheStreams)
{
    enterRoom();
    // QSignalSpy can record the map only if its type is registered with Qt under the name the
    // signal uses.
    qRegisterMetaType<QMap<QObject *, StreamVolumeLevel>>("QMap<QObject*,StreamVolumeLevel>");
    QSignalSpy volumes(StreamContextSignal::instance(), &StreamContextSignal::signal_streamVolumedChanged);
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    camera->enableSendStream(true);
    camera->start();
    // Volume reports keep coming, and an early one may lack the camera, so every report received
    // so far is searched.
    ASSERT_TRUE(qortest::waitUntil([&] {
        for (const QList<QVariant> &args : volumes)
            if (args.at(0).value<QMap<QObject *, StreamVolumeLevel>>().contains(camera))
                return true;
        return false;
    }));
    EXPECT_GE(StreamContext::getCaptureSoundLevel(), 0);
}

TEST_F(TRtcStreamsTest, VolumeReportsGoOnlyToOwnersAndAlwaysKeepTheLocalLevel)
{
    qRegisterMetaType<QMap<QObject *, StreamVolumeLevel>>("QMap<QObject*,StreamVolumeLevel>");
    QSignalSpy volumes(StreamContextSignal::instance(), &StreamContextSignal::signal_streamVolumedChanged);
    // The SDK reports on a thread of its own, from texts it owns only during the call.
    const auto report = [](std::vector<std::pair<std::string, std::uint32_t>> entries) {
        // The infos point into the text of the entries, which live until the thread is joined. The
        // context handles the values later on the main thread, so whatever it keeps must be a
        // copy.
        std::thread sdk([&] {
            std::vector<TRTCVolumeInfo> infos;
            for (const auto &entry : entries)
                infos.push_back({entry.first.c_str(), entry.second});
            trtc()->eventHandler()->onUserVoiceVolume(infos.data(), std::uint32_t(infos.size()), 100);
        });
        sdk.join();
    };

    // No camera adapter and no player of the user: nobody to tell.
    report({{"", 77}, {"nobody", 50}});
    // An empty user id stands for the local user. Its level of 77 is kept for later queries even
    // though no signal goes out, as nobody owns a matching stream.
    ASSERT_TRUE(qortest::waitUntil([] { return StreamContext::getCaptureSoundLevel() == 77; }));
    EXPECT_EQ(volumes.count(), 0);

    // The later of two local entries wins.
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    // The local entries are 95 and then 45, so 45 is kept and falls in level 3. The entry of
    // nobody has no player and is dropped, which leaves the camera alone in the map.
    report({{"", 95}, {"nobody", 30}, {"", 45}});
    ASSERT_TRUE(volumes.wait());
    const auto levels = volumes.at(0).at(0).value<QMap<QObject *, StreamVolumeLevel>>();
    EXPECT_EQ(levels.size(), 1);
    EXPECT_EQ(levels.value(camera), StreamVolumeLevel(3));
    EXPECT_EQ(StreamContext::getCaptureSoundLevel(), 45);
}

TEST_F(TRtcStreamsTest, OnlyAChangeOfTheLocalNetworkGradeIsAnnounced)
{
    qRegisterMetaType<StreamQuality>("StreamQuality");
    QSignalSpy grades(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQualityChanged);
    std::thread sdk([] {
        // A remote entry rides along with each report. It must neither raise a signal nor alter
        // the local grade.
        TRTCQualityInfo remote{"s8", 1};
        // Grades 5 and 6 both map to 4, so the second report brings no change. With 2 as the last,
        // two signals are expected: 4 and then 2.
        for (int quality : {5, 6, 2})
            trtc()->eventHandler()->onNetworkQuality(TRTCQualityInfo{"", quality}, &remote, 1);
    });
    sdk.join();
    ASSERT_TRUE(qortest::waitUntil([&] { return grades.count() == 2; }));
    EXPECT_EQ(grades.at(0).at(0).toInt(), 4);
    EXPECT_EQ(grades.at(1).at(0).toInt(), 2);
    EXPECT_EQ(StreamContext::getStreamQuality(), 2);
}

TEST_F(TRtcStreamsTest, DeviceErrorsAreClassedAndReported)
{
    QSignalSpy errors(StreamContextSignal::instance(), &StreamContextSignal::signal_deviceError);
    FrequencyFilter::instance()->clear(); // a tip sent before, by an earlier run, would be held back
    ReportBeacons beacons;
    // The warning 1112 is classed like the error -1301: both give kind 2 and tip code 1000. Error
    // -1401 gets a kind of its own, 10000, with tip code 1006.
    const struct
    {
        bool warning;
        int code;
        int kind;
        const char *tipCode;
    } cases[] = {{false, -1301, 2, "1000"},
                 {false, -1319, 3, "1001"},
                 {false, -1322, 4, "1002"},
                 {false, -1401, 10000, "1006"},
                 {true, 1112, 2, "1000"}};
    for (const auto &c : cases) {
        // The code is part of the text, so each signal and each tip can be matched to the row that
        // caused it.
        const QByteArray text = "sdk text " + QByteArray::number(c.code);
        if (c.warning)
            TRTCTEST::raiseWarning(c.code, text.constData());
        else
            TRTCTEST::raiseError(c.code, text.constData());
    }
    // Any other warning is ignored: the marker error after it is the next signal.
    TRTCTEST::raiseWarning(1111, "ignored");
    TRTCTEST::raiseError(-1, "marker");
    // Six are the five rows plus the marker. The marker comes last, so its arrival also shows that
    // the ignored warning raised nothing in between.
    ASSERT_TRUE(qortest::waitUntil([&] { return errors.count() == 6; }));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(errors.at(i).at(0).toInt(), cases[i].kind) << cases[i].code;
        EXPECT_EQ(errors.at(i).at(1).toString(), QStringLiteral("sdk text %1").arg(cases[i].code));
    }
    EXPECT_EQ(errors.at(5).at(1).toString(), QStringLiteral("marker"));
    // The media tip carries the code with its sign and the SDK text behind it.
    const QList<qortest::Beacon> tips = beacons.with(QStringLiteral("module"), QStringLiteral("media"));
    // The marker error sends a media tip too, which makes six, but only the first five are
    // compared with the rows.
    ASSERT_EQ(tips.size(), 6);
    for (int i = 0; i < 5; ++i) {
        const qortest::Beacon &tip = tips.at(i);
        EXPECT_EQ(tip.value("code"), QLatin1String(cases[i].tipCode)) << cases[i].code;
        // The extra field is percent-encoded in the beacon and must be decoded first. The sign
        // stays, so -1301 gives "Trtc-error--1301,sdk text -1301".
        EXPECT_EQ(QUrl::fromPercentEncoding(tip.value("extra").toUtf8()),
                  QStringLiteral("Trtc-error-%1,sdk text %1").arg(cases[i].code));
        EXPECT_EQ(tip.value("sdk_type"), QStringLiteral("trtc"));
        EXPECT_EQ(tip.value("origcode"), QString::number(cases[i].code));
    }
}

TEST_F(TRtcStreamsTest, DeviceTestsOutsideTheRoom)
{
    QFrame preview;
    preview.resize(160, 120);
    // The camera id carries the device prefix used by the media layer. It is cut off before the
    // SDK sees it, which then gets camera-0.
    StreamContext::testInputDevices(QStringLiteral("microphone-0"), QStringLiteral("@device:pnp:camera-0"), &preview);
    EXPECT_TRUE(journal().contains(QStringLiteral("setCurrentCameraDevice camera-0")));
    EXPECT_TRUE(journal().contains(QStringLiteral("startMicDeviceTest 300")));
    // The picture drawn in the preview widget is decoded, so the test shows that frames really
    // arrive and not only that the call was made.
    ASSERT_TRUE(qortest::waitUntil([&] {
        return mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(preview.winId())).valid;
    }, 10000));
    // The microphone test feeds the same capture level as a call does, so a level can be read
    // without being in a room.
    ASSERT_TRUE(qortest::waitUntil([] { return StreamContext::getCaptureSoundLevel() > 0; }, 10000));
    // The same camera again does not restart its test.
    StreamContext::testInputDevices(QStringLiteral("microphone-0"), QStringLiteral("@device:pnp:camera-0"), &preview);
    EXPECT_EQ(journalCount(QStringLiteral("startCameraDeviceTest")), 1);
    StreamContext::testSpeaker(QStringLiteral("speaker-0"), QStringLiteral("/tmp/ring.wav"));
    // The same speaker and file again must not restart the sound, hence a single start in the
    // journal.
    StreamContext::testSpeaker(QStringLiteral("speaker-0"), QStringLiteral("/tmp/ring.wav"));
    EXPECT_EQ(journalCount(QStringLiteral("startSpeakerDeviceTest")), 1);
    StreamContext::stopDeviceTest();
    for (const char *stop : {"stopCameraDeviceTest", "stopMicDeviceTest", "stopSpeakerDeviceTest"})
        EXPECT_GE(journalCount(QLatin1String(stop)), 1) << stop;
    // The device list puts the prefix back, so its ids can be passed to testInputDevices as they
    // are.
    const QHash<QString, QString> cameras = StreamContext::getCameraDevices();
    EXPECT_TRUE(cameras.contains(QStringLiteral("@device:pnp:camera-0")));
}

// A speaker test on the default speaker (no id given) must end with the device test too.
TEST_F(TRtcStreamsTest, EndingTheDeviceTestStopsASpeakerTestWithoutASpeakerId)
{
    StreamContext::testSpeaker(QString(), QStringLiteral("/tmp/ring.wav"));
    ASSERT_EQ(journalCount(QStringLiteral("startSpeakerDeviceTest")), 1);
    // The count is taken just before the end of the test, since earlier stops may be in the
    // journal already. The end must add exactly one.
    const int stops = journalCount(QStringLiteral("stopSpeakerDeviceTest"));
    StreamContext::stopDeviceTest();
    EXPECT_EQ(journalCount(QStringLiteral("stopSpeakerDeviceTest")), stops + 1);
}

TEST_F(TRtcStreamsTest, EveryDeviceCallOfTheSdkIsLogged)
{
    // The media log is sent to a temporary folder and read after it has stopped, when all calls
    // below have been made.
    QTemporaryDir folder;
    log4z::Log4zManager *mediaLog = log4z::Log4zManager::instance();
    mediaLog->setLoggerPath(folder.path().toStdString());
    ASSERT_TRUE(mediaLog->start());
    QFrame preview;
    preview.resize(160, 120);
    StreamContext::testInputDevices(QStringLiteral("microphone-0"), QStringLiteral("@device:pnp:camera-0"), &preview);
    StreamContext::testSpeaker(QStringLiteral("speaker-0"), QStringLiteral("/tmp/ring.wav"));
    StreamContext::stopDeviceTest();
    StreamContext::setCurrentSpeaker(QStringLiteral("speaker-1"));
    // One rotation setting makes two SDK calls, one for the local view and one for the encoder.
    // Both must be in the log.
    StreamContext::setCaptureRotation(2);
    const std::string file = mediaLog->currentFile();
    mediaLog->stop();
    const QByteArray media = qortest::readFile(QString::fromStdString(file));
    // Each text is searched for on its own, so the order of the lines is not part of this check.
    for (const char *line : {"TRTC set setCurrentCameraDevice, camera=camera-0",
                             "TRTC set startCameraDeviceTest, frame=",
                             "TRTC set setCurrentMicDevice, mic=microphone-0",
                             "TRTC set startMicDeviceTest, interval=300",
                             "TRTC set stopSpeakerDeviceTest",
                             "TRTC set setCurrentSpeakerDevice, speakerId=speaker-0",
                             "TRTC set startSpeakerDeviceTest, audioFile=/tmp/ring.wav",
                             "TRTC set stopCameraDeviceTest",
                             "TRTC set stopMicDeviceTest",
                             "TRTC set setCurrentSpeakerDevice, speakerId=speaker-1",
                             "TRTC set setLocalViewRotation, rotation=2",
                             "TRTC set setVideoEncoderRotation, rotation=2"})
        EXPECT_TRUE(media.contains(line)) << line;
}

// In the room the camera itself is shown in the test frame, and the seat gets its preview back
// when the test ends.
TEST_F(TRtcStreamsTest, ADeviceTestInTheRoomBorrowsThePreviewAndGivesItBack)
{
    enterRoom();
    // The factory returns the base type, while the preview frame is read through the concrete one.
    // A failed cast gives null and ends the test at the next line.
    auto *camera = dynamic_cast<TRtcCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    ASSERT_NE(camera, nullptr);
    QFrame seat, test;
    seat.resize(160, 90);
    test.resize(160, 120);
    camera->setPreviewFrame(&seat);
    camera->start();
    // This is the journal line for showing the local camera in a given widget, with the widget
    // written as its window number.
    const auto shownIn = [](const QFrame &frame) {
        return QStringLiteral("updateLocalView %1").arg(quintptr(frame.winId()));
    };

    TRTCTEST::clearJournal();
    StreamContext::testInputDevices(QStringLiteral("microphone-0"), QStringLiteral("@device:pnp:camera-0"), &test);
    // The camera adapter is pointed at the test frame, and it must remember the seat's frame to go
    // back to it.
    EXPECT_EQ(camera->previewFrame(), &test);
    EXPECT_TRUE(journal().contains(shownIn(test)));

    TRTCTEST::clearJournal();
    StreamContext::stopDeviceTest();
    // Both the adapter's own record and the SDK call are checked: restoring just one of them would
    // leave the seat blank or the next preview change wrong.
    EXPECT_EQ(camera->previewFrame(), &seat);
    EXPECT_TRUE(journal().contains(shownIn(seat)));
}

TEST_F(TRtcStreamsTest, ADeviceTestWhileTheRoomIsBeingEnteredDoesNothing)
{
    auto *camera = dynamic_cast<TRtcCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    ASSERT_NE(camera, nullptr);
    QFrame seat, test;
    camera->setPreviewFrame(&seat);
    // The SDK's enter result is still queued for this thread.
    emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
    // No event has been processed since the join was asked for, so the context is surely between
    // the two states. A wait here would let the entry finish.
    ASSERT_TRUE(trtc()->isJoiningChannel());
    ASSERT_FALSE(trtc()->isJoinedChannel());
    TRTCTEST::clearJournal();
    // The retest request and the test itself must both be ignored in this state. The empty journal
    // and the unchanged frame show that neither reached the SDK or the camera.
    StreamContext::requestDeviceRetest();
    StreamContext::testInputDevices(QStringLiteral("microphone-0"), QStringLiteral("@device:pnp:camera-0"), &test);
    EXPECT_EQ(journal(), QStringList());
    EXPECT_EQ(camera->previewFrame(), &seat);
}

TEST_F(TRtcStreamsTest, ChoosingTheSpeakerAlreadyChosenLeavesTheSdkAlone)
{
    // The counts are running totals. The repeated speaker-1 and the empty id add no call, though
    // both still answer true, and speaker-0 brings the total to two.
    const struct
    {
        const char *speaker;
        int calls;
    } cases[] = {{"speaker-1", 1}, {"speaker-1", 1}, {"", 1}, {"speaker-0", 2}};
    for (const auto &c : cases) {
        EXPECT_TRUE(StreamContext::setCurrentSpeaker(QLatin1String(c.speaker))) << c.speaker;
        EXPECT_EQ(journalCount(QStringLiteral("setCurrentSpeakerDevice")), c.calls) << c.speaker;
    }
    EXPECT_EQ(StreamContext::getCurrentSpeaker(), QStringLiteral("speaker-0"));
}

TEST_F(TRtcStreamsTest, MicrophoneListLeavesOutSoundflowerInItsExactCase)
{
    // The device name is what is filtered, not the id, and the comparison minds upper and lower
    // case: Soundflower is left out, while soundflower stays in the list.
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Microphone, "sf1", "Soundflower (2ch)");
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Microphone, "sf2", "soundflower other");
    const QHash<QString, QString> mics = StreamContext::getMicDevices();
    EXPECT_FALSE(mics.contains(QStringLiteral("sf1")));
    EXPECT_TRUE(mics.contains(QStringLiteral("sf2")));
}

// The status decides where mirroring applies when it is switched on: 0 for the local view alone, 1
// for both places, 2 for the encoder alone and 3 for neither. Both calls are made each time, the
// view before the encoder, so no earlier setting lingers.
TEST_F(TRtcStreamsTest, MirrorPlacesFollowTheMirroringStatus)
{
    const struct
    {
        int status;
        const char *view;
        const char *encoder;
    } cases[] = {{0, "setLocalViewMirror 1", "setVideoEncoderMirror 0"},
                 {1, "setLocalViewMirror 1", "setVideoEncoderMirror 1"},
                 {2, "setLocalViewMirror 0", "setVideoEncoderMirror 1"},
                 {3, "setLocalViewMirror 0", "setVideoEncoderMirror 0"}};
    for (const auto &c : cases) {
        TRTCTEST::clearJournal();
        StreamContext::setVideoMirror(true, c.status);
        EXPECT_EQ(journal(), (QStringList{QLatin1String(c.view), QLatin1String(c.encoder)})) << c.status;
    }
}

TEST_F(TRtcStreamsTest, ScreenShareIsTheSubStreamOnTheMonitorOfItsCentre)
{
    enterRoom();
    auto *screen = dynamic_cast<TRtcScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    ASSERT_NE(screen, nullptr);
    screen->start();
    // Start without the permission to send makes no SDK call. The share begins below, when an area
    // is given after sending was allowed.
    EXPECT_EQ(journalCount(QStringLiteral("startScreenCapture")), 0); // sending not allowed yet
    screen->enableSendStream(true);
    screen->updateCaptureScreen(QPoint(0, 0), QSize(400, 300));
    EXPECT_FALSE(screen->isStopped());
    EXPECT_TRUE(journal().contains(QStringLiteral("startScreenCapture 0 2 0")));
    // The second number is the monitor, counted from 1, that holds the centre of the area. The
    // four after it are the left, top, right and bottom edges.
    EXPECT_TRUE(journal().contains(QStringLiteral("selectScreenCaptureTarget 1 1 0 0 400 300 1 0 1")));
    // The replaced monitor lies far from the area, so no monitor matches and the source number
    // becomes 0. The edges follow from position plus size: 10 and 400 give 410, 10 and 300 give
    // 310.
    TRtcScreenCaptureAdapter::monitorSource = [] { return QList<QRect>{{1000, 1000, 10, 10}}; };
    screen->updateCaptureScreen(QPoint(10, 10), QSize(400, 300));
    // The hook is static and would outlive this test, so it is put back before anything else is
    // checked.
    TRtcScreenCaptureAdapter::monitorSource = nullptr;
    EXPECT_TRUE(journal().contains(QStringLiteral("selectScreenCaptureTarget 1 0 10 10 410 310 1 0 1")));
    // The SDK is given a loopback volume of 90 here, although the second argument is 0.
    screen->enableSystemAudioMix(true, 0);
    EXPECT_TRUE(journal().contains(QStringLiteral("setSystemAudioLoopbackVolume 90")));
    screen->addExcludedWindow(42);
    screen->stop();
    // Stopping forgets the excluded windows, but the choice to mix in the speaker sound survives,
    // as the last check shows.
    EXPECT_TRUE(screen->excludedWindows().isEmpty());
    EXPECT_TRUE(journal().contains(QStringLiteral("removeAllExcludedShareWindow")));
    EXPECT_TRUE(screen->isMixSpeaker());
}

TEST_F(TRtcStreamsTest, ScreenCaptureKeepsItsAreaAndExcludedWindowsAsGiven)
{
    auto *screen = dynamic_cast<TRtcScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    ASSERT_NE(screen, nullptr);
    // A size of -1 by -1 marks that no area was given. It must stay distinct from an empty area of
    // 0 by 0, which is a value like any other.
    EXPECT_EQ(screen->captureContent().screenSize, QSize(-1, -1));
    _CaptureContent area;
    area.screenPosition = QPoint(10, 20);
    area.screenSize = QSize(0, 0);
    // The return value tells whether the area was already set: false for a new area, true for the
    // same one again.
    EXPECT_FALSE(screen->setCaptureContent(area));
    EXPECT_TRUE(screen->setCaptureContent(area)); // unchanged: nothing to do
    EXPECT_EQ(screen->captureContent(), area);
    screen->reset();
    EXPECT_EQ(screen->captureContent(), _CaptureContent());
    EXPECT_EQ(screen->captureContent().screenSize, QSize(-1, -1));

    // The list mirrors the calls, duplicates included; a removal takes the first equal id only.
    const struct
    {
        std::function<void()> call;
        QList<quintptr> windows;
    } changes[] = {
        {[&] { screen->addExcludedWindow(7); }, {7}},
        {[&] { screen->addExcludedWindow(8); }, {7, 8}},
        {[&] { screen->addExcludedWindow(7); }, {7, 8, 7}},
        {[&] { screen->removeExcludedWindow(9); }, {7, 8, 7}},
        {[&] { screen->removeExcludedWindow(7); }, {8, 7}},
        {[&] { screen->addExcludedWindows({1, 2}); }, {8, 7, 1, 2}},
        {[&] { screen->clearExcludedWindows(); }, {}},
    };
    // The steps build on each other, so each row lists the whole state after its call. Removing 9,
    // which is not in the list, changes nothing, and removing 7 from 7, 8, 7 leaves 8, 7.
    for (const auto &change : changes) {
        change.call();
        EXPECT_EQ(screen->excludedWindows(), change.windows);
    }
    EXPECT_TRUE(journal().contains(QStringLiteral("removeAllExcludedShareWindow")));

    // A running share keeps its area through a reset.
    enterRoom();
    screen->enableSendStream(true);
    screen->updateCaptureScreen(QPoint(0, 0), QSize(400, 300));
    ASSERT_FALSE(screen->isStopped());
    // Reset clears the area only while nothing is shared. Here it must keep 400x300, as the
    // running share still needs it.
    screen->reset();
    EXPECT_EQ(screen->captureContent().screenSize, QSize(400, 300));
    screen->stop();
}

TEST_F(TRtcStreamsTest, TheSharedScreensResolutionColumnFollowsTheClassMode)
{
    enterRoom();
    auto *screen = dynamic_cast<TRtcScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    ASSERT_NE(screen, nullptr);
    screen->enableSendStream(true);
    ClientContext *client = ClientContext::instance();
    // The resolution is the first value after the call's name. The result is -1 if the share set
    // no encoder parameters, which matches none of the expected numbers.
    const auto resolutionOf = [] {
        for (const QString &line : journal())
            if (line.startsWith(QLatin1String("setSubStreamEncoderParam ")))
                return line.section(QLatin1Char(' '), 1, 1).toInt();
        return -1;
    };
    int x = 0;
    const auto share = [&] {
        TRTCTEST::clearJournal();
        // The position moves by one pixel on each call, because an area equal to the last one
        // counts as unchanged and might set no new encoder parameters.
        screen->updateCaptureScreen(QPoint(++x, 0), QSize(1920, 1080));
        return resolutionOf();
    };
    client->setClassMode(QStringLiteral("1vsN"));
    EXPECT_EQ(share(), 100); // no encoded size yet: the smallest row of the column
    // From here on the encoded size stays the same, so the rows differ by the column alone:
    // 1920x1080 gives 114 in one and 64 in the other.
    screen->setEncodedResolution(QSize(1920, 1080));

    // The rows run in order and share one client context, so a null small class mode keeps what an
    // earlier row set. The last row has a category that differs from its class mode, which is why
    // the two are set separately.
    const struct
    {
        const char *category;
        const char *mode;
        const char *smallClassMode; // null: as the class mode left it
        int resolution;
    } cases[] = {
        {"1vsN", "1vsN", nullptr, 114},
        {"1vs1", "1vs1", nullptr, 64},
        {"largeClass", "largeClass", nullptr, 64},
        {"smallClass", "smallClass", "all", 114},
        {"smallClass", "smallClass", "super", 64},
        {"smallClass", "smallClass", "partial", 64},
        {"largeGroupClass", "smallClass", nullptr, 64}, // the large group sub-mode
    };
    for (const auto &c : cases) {
        client->getCurrentClass()->setCategory(QLatin1String(c.category));
        client->setClassMode(QLatin1String(c.mode));
        if (c.smallClassMode)
            client->setConfigValue(QStringLiteral("smallClassMode"), QLatin1String(c.smallClassMode));
        EXPECT_EQ(share(), c.resolution) << c.category << " " << c.mode << " " << (c.smallClassMode ? c.smallClassMode : "");
    }
}

TEST_F(TRtcStreamsTest, SendingAndVideoSwitchesPauseAndEndTheScreenShare)
{
    enterRoom();
    auto *screen = dynamic_cast<TRtcScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    ASSERT_NE(screen, nullptr);
    screen->enableSendStream(true);
    screen->updateCaptureScreen(QPoint(0, 0), QSize(400, 300));
    ASSERT_FALSE(screen->isStopped());

    TRTCTEST::clearJournal();
    // Turning sending off stops the SDK's capture, but the adapter still counts as running, so it
    // knows what to resume.
    screen->enableSendStream(false);
    EXPECT_EQ(journalCount(QStringLiteral("stopScreenCapture")), 1);
    EXPECT_FALSE(screen->isStopped()); // paused, still marked running
    TRTCTEST::clearJournal();
    screen->enableSendStream(true);
    EXPECT_EQ(journalCount(QStringLiteral("startScreenCapture 0 2 0")), 1);
    // The resumed share selects the same area as before, without the caller giving it again.
    EXPECT_TRUE(journal().contains(QStringLiteral("selectScreenCaptureTarget 1 1 0 0 400 300 1 0 1")));

    TRTCTEST::clearJournal();
    screen->enableVideo(true);
    EXPECT_TRUE(journal().isEmpty());
    // Unlike the sending switch, turning video off ends the share for good: the adapter is
    // stopped, and turning video on again does not bring it back.
    screen->enableVideo(false);
    EXPECT_TRUE(screen->isStopped());
    EXPECT_EQ(journalCount(QStringLiteral("stopScreenCapture")), 1);
    TRTCTEST::clearJournal();
    screen->enableVideo(true);
    EXPECT_TRUE(screen->isStopped());
    EXPECT_EQ(journalCount(QStringLiteral("startScreenCapture")), 0);
}

TEST_F(TRtcStreamsTest, AStreamQualityReportCountsOnlyFromTheStreamsPublisher)
{
    QSignalSpy changed(StreamContextSignal::instance(), &StreamContextSignal::signal_remoteStreamQualityChanged);
    // The publisher is taken from the stream's name at the end of the URL: u2_1 belongs to u2.
    const QString report =
        QStringLiteral(R"({"api":"updateStreamQuality","streamUrl":"rtmp://h/app/u2_1","quality":3,"qos":{"upFps":1}})");
    // The same report is sent three times, from another user, from no user and from u2. Only the
    // last sender matches the stream, so one signal is expected.
    StreamSession::instance()->processReceivedMessage(report, QStringLiteral("u3"));
    StreamSession::instance()->processReceivedMessage(report, QString());
    StreamSession::instance()->processReceivedMessage(report, QStringLiteral("u2"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("rtmp://h/app/u2_1"));
}

namespace {

class TRtcLargeClassTest : public TRtcFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the class mode and the category set here are the last
        // word before the test body begins.
        TRtcFixture::SetUp();
        ClientContext::instance()->setClassMode(QStringLiteral("largeClass"));
        ClientContext::instance()->getCurrentClass()->setCategory(QStringLiteral("largeClass"));
    }
};

// The user join tips the context reports while another member comes and goes.
QStringList joinTipsOf(const char *user)
{
    // The player serves as a clock for the member's coming and going. Its availability changes in
    // a large class too, where no tip is sent, so an empty list there means that the tips were
    // held back and not that the test looked too early.
    QStringList tips;
    QObject receiver;
    QObject::connect(
        ReportManager::instance(), &ReportManager::signal_ReportMessage, &receiver,
        [&](const QString &messageUrl) {
            // The report arrives as a beacon URL, and the tip is its message field. Other reports
            // sent in the meantime are left out by the prefix.
            const QString text = beaconFields(messageUrl).value(QStringLiteral("message")).toString();
            if (text.startsWith(QLatin1String("trtc-user-")))
                tips << text;
        },
        Qt::DirectConnection);
    QFrame frame;
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setVideoFrame(&frame);
    player->setStream(QLatin1String(user) + QStringLiteral("_1"), 1);
    {
        RemoteMember member("room1", user);
        // Availability is kept in either kind of class.
        EXPECT_TRUE(qortest::waitUntil(
            [&] { return static_cast<TRtcPlayerAdapter *>(player.get())->availability() == 1; }));
    }
    // Leaving the scope above destroyed the member, and its departure ends the availability.
    EXPECT_TRUE(qortest::waitUntil([&] { return static_cast<TRtcPlayerAdapter *>(player.get())->availability() != 1; }));
    // Events still queued after the availability changed are handled here, so that a tip sent just
    // behind it is not missed.
    QCoreApplication::processEvents();
    return tips;
}

} // namespace

TEST_F(TRtcStreamsTest, MembersComingAndGoingAreReported)
{
    enterRoom();
    // The join tip must come before the leave tip, and each exactly once, since the whole list is
    // compared.
    EXPECT_EQ(joinTipsOf("s5"), (QStringList{QStringLiteral("trtc-user-join:s5"),
                                             QStringLiteral("trtc-user-leave:s5,reason:0")}));
}

TEST_F(TRtcLargeClassTest, NoMemberTipsInALargeClass)
{
    enterRoom();
    EXPECT_EQ(joinTipsOf("s6"), QStringList());
}

TEST_F(TRtcStreamsTest, DeviceNoticesBecomeTheMediaLayersSignals)
{
    // These enum types travel inside the signals. They are registered so that the spies can record
    // them and the checks can read them back.
    qRegisterMetaType<StreamDeviceType>("StreamDeviceType");
    qRegisterMetaType<StreamDeviceWorkingState>("StreamDeviceWorkingState");
    QSignalSpy changed(StreamContextSignal::instance(), &StreamContextSignal::signal_deviceChanged);
    QSignalSpy speakerMute(StreamContextSignal::instance(), &StreamContextSignal::signal_speakerMuteChanged);
    QSignalSpy speakerVolume(StreamContextSignal::instance(), &StreamContextSignal::signal_speakerVolumeChanged);
    // A camera id gains the device prefix on its way to the signal, so cam9 is reported as
    // @device:pnp:cam9. The microphone id is passed on as it is.
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Camera, "cam9", "USB camera");
    mediaengine::Control::removeDevice(mediaengine::DeviceKind::Microphone, "microphone-0");
    ASSERT_TRUE(qortest::waitUntil([&] { return changed.count() == 2; }));
    EXPECT_EQ(changed.at(0).at(0).value<StreamDeviceType>(), StreamDeviceTypeCamera);
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("@device:pnp:cam9"));
    EXPECT_EQ(changed.at(0).at(2).value<StreamDeviceWorkingState>(), StreamDeviceWorkingStateAdded);
    EXPECT_EQ(changed.at(1).at(0).value<StreamDeviceType>(), StreamDeviceTypeMicrophone);
    EXPECT_EQ(changed.at(1).at(1).toString(), QStringLiteral("microphone-0"));
    EXPECT_EQ(changed.at(1).at(2).value<StreamDeviceWorkingState>(), StreamDeviceWorkingStateRemoved);

    StreamContext::setSpeakerMute(true);
    // Muting the speaker raises a volume signal as well as the mute signal, so both are awaited.
    ASSERT_TRUE(qortest::waitUntil([&] { return speakerMute.count() >= 1 && speakerVolume.count() >= 1; }));
    EXPECT_TRUE(speakerMute.last().at(0).toBool());
    EXPECT_TRUE(StreamContext::isSpeakerMute());

    QSignalSpy microphoneMute(StreamContextSignal::instance(), &StreamContextSignal::signal_microphoneMuteChanged);
    StreamContext::setMicrophoneMute(true);
    ASSERT_TRUE(microphoneMute.wait());
    EXPECT_TRUE(microphoneMute.last().at(0).toBool());
}

TEST_F(TRtcStreamsTest, ReadyCameraAndMicrophoneSendMediaKeyTips)
{
    // The filter is cleared before the tips are sent, so ones from an earlier test in this process
    // cannot hold them back.
    FrequencyFilter::instance()->clear();
    ReportBeacons beacons;
    // The SDK calls these on a thread of its own.
    std::thread sdk([] {
        trtc()->eventHandler()->onCameraDidReady();
        trtc()->eventHandler()->onMicDidReady();
    });
    sdk.join();
    // Both tips have the same module and code, 1003, and differ in the extra field alone. Both
    // must still pass the filter.
    ASSERT_TRUE(qortest::waitUntil(
        [&] { return beacons.with(QStringLiteral("module"), QStringLiteral("media")).size() == 2; }));
    const QList<qortest::Beacon> tips = beacons.with(QStringLiteral("module"), QStringLiteral("media"));
    // The names stand in the order of the two callbacks above, as the tips are expected in that
    // order.
    const char *events[] = {"camera-ready", "mic-ready"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tips.at(i).value("code"), QStringLiteral("1003")) << events[i];
        EXPECT_EQ(QUrl::fromPercentEncoding(tips.at(i).value("extra").toUtf8()), QLatin1String(events[i]));
    }
}
