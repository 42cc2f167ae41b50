/*
 * Exercises the object that ties a user's media source (player, camera or still picture) to a seat
 * in the preview. The tests build a holder over scripted sources, drive it through its setters,
 * render() and signals emitted on shared singletons, and check what reaches the source, the seat
 * and the holder's own signals. Much hangs on render(): volume, quality and device-status reports
 * that arrive earlier are not relayed. The fixture enters as a teacher, and a test that needs
 * another role or class state enters again before it builds its holder.
 */
#include "SeatFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "model/UserState.h"
#include "view/previewframe/SeatImageSource.h"
#include "view/previewframe/VideoCanvas.h"

#include <QSignalSpy>
#include <QToolButton>
#include <memory>

using namespace seattest;

namespace {

class VideoHolderTest : public SeatFixture
{
protected:
    // Gives "s1" a normal camera on a teacher's client, so a test that wants the placeholder on
    // the seat sets a different status itself.
    void SetUp() override
    {
        SeatFixture::SetUp();
        enterAs(QStringLiteral("teacher"));
        devices()->setRemoteDeviceStatus(QStringLiteral("s1"), StreamTypeVideo, StreamDeviceStatusNormal);
    }
    // Finds the placeholder by object name among the descendants of the seat's foreground frame.
    // Null means that nothing covers the seat, which the tests check as often as its presence.
    QWidget *seatFrameOf(PreviewFrame *seat) const
    {
        return seat->foregroundFrame()->findChild<QWidget *>(QStringLiteral("seatFrame"));
    }
};

// Records the reward count requests of the seats.
class RewardCountService : public contexttest::ScriptedService
{
public:
    QStringList requests;
    // Joins the arguments as room|token|target, so that one string comparison checks all three,
    // and reports success without sending anything.
    bool getClassReward(const QString &roomId, const QString &token, const QString &targetId) override
    {
        requests << roomId + "|" + token + "|" + targetId;
        return true;
    }
};

TEST_F(VideoHolderTest, ANewHolderAsksForItsUsersRewardCountOnlyInClass)
{
    // Both passes build the same holder; the class status alone differs. Status 1 must cause no
    // request and status 2 exactly one.
    for (int status : {1, 2}) {
        auto recording = std::make_unique<RewardCountService>();
        // Taken before std::move empties the unique_ptr, because the test still has to read the
        // recorded requests afterwards.
        RewardCountService *requests = recording.get();
        // The scripted replies are copied before `service` is pointed at the new object, since the
        // old one can't be reached through it afterwards. In the second pass the source is the
        // first pass's recorder, so the replies carry on from pass to pass.
        recording->userConfig = service->userConfig;
        recording->classConfig = service->classConfig;
        recording->classRawReply = service->classRawReply;
        recording->largeClassLines = service->largeClassLines;
        service = requests;
        context()->replaceBusinessService(std::move(recording));
        enterAs("teacher", "1vsN", status);
        // Drops whatever entering the class has asked for, so that the count below covers the
        // holder's construction alone.
        requests->requests.clear();
        ScriptedPlayer player;
        // No seat and no render() are involved: the request has to come from the constructor.
        PreviewVideoHolder holder(student, VideoSourceRemotePlayer, &player, nullptr, StreamTypeVideoAudio, true);
        if (status == 1) {
            EXPECT_TRUE(requests->requests.isEmpty());
            continue;
        }
        ASSERT_EQ(requests->requests.size(), 1);
        EXPECT_EQ(requests->requests.at(0), context()->getCurrentClass()->getClassUniqueId() + "|" +
                                                 context()->getCurrentUser()->getToken() + "|s1");
    }
}

// A missing seat doesn't hold back playback: the player starts with a null frame and the holder
// counts as rendered. The second render() is what the test relies on to hand over the new seat's
// window; it refreshes once and plays again, so plays goes from 1 to 2.
TEST_F(VideoHolderTest, RenderingWithoutASeatStartsThePlayerAndALaterSeatGetsItsVideo)
{
    ScriptedPlayer player;
    PreviewVideoHolder holder(student, VideoSourceRemotePlayer, &player, nullptr, StreamTypeVideoAudio, false);
    QSignalSpy rendered(&holder, &VideoHolder::signal_rendered);
    holder.render();
    EXPECT_EQ(player.plays, 1);
    EXPECT_EQ(player.videoFrame(), nullptr);
    EXPECT_TRUE(holder.isRendered());
    EXPECT_EQ(rendered.count(), 1);

    std::unique_ptr<MainWindowPreviewFrame> seat(makeSeat());
    holder.setPreviewFrame(seat.get());
    holder.render();
    EXPECT_EQ(player.videoFrame(), seat->renderWindow());
    EXPECT_EQ(player.refreshes, 1);
    EXPECT_EQ(player.plays, 2);

    // Re-binding: a null seat takes the video off the old seat.
    holder.setPreviewFrame(nullptr);
    EXPECT_EQ(player.videoFrame(), nullptr);
}

// A still-picture source that counts how often it is asked for its picture.
class CountingImageSource : public SeatImageSource
{
public:
    int asked = 0;
    // Makes a new 32 by 24 image at each call and keeps no pointer to it. The counter shows
    // whether the holder asked at all, even when nothing is drawn.
    QImage *currentImage() override
    {
        ++asked;
        auto *picture = new QImage(32, 24, QImage::Format_RGB32);
        picture->fill(Qt::red);
        return picture;
    }
};

TEST_F(VideoHolderTest, AnImageSourceIsDrawnOnlyWhenTheSeatCarriesImagesAndAStreamDropsThePicture)
{
    // The stream types decide, not the source alone: with StreamTypeImage the picture is fetched
    // once and drawn, with StreamTypeVideoAudio the same source isn't even asked. Both rows still
    // end up rendered.
    const struct
    {
        StreamType types;
        int asked;
        bool drawn;
    } cases[] = {{StreamTypeImage, 1, true}, {StreamTypeVideoAudio, 0, false}};
    for (const auto &c : cases) {
        std::unique_ptr<MainWindowPreviewFrame> seat(makeSeat());
        // Declared ahead of the holder, so it is destroyed after the holder that points to it.
        CountingImageSource images;
        PreviewVideoHolder holder(student, VideoSourceImage, &images, seat.get(), c.types, false);
        holder.render();
        EXPECT_EQ(images.asked, c.asked) << int(c.types);
        EXPECT_EQ(seat->hasImage(), c.drawn) << int(c.types);
        EXPECT_TRUE(holder.isRendered());
        if (!c.drawn)
            continue;
        // A stream rendered into the same seat takes the still picture away.
        ScriptedPlayer player;
        // Source and types change together before the render. With the types left at
        // StreamTypeImage the seat would not be set up for a stream.
        holder.setVideoSource(VideoSourceRemotePlayer, &player);
        holder.setStreamTypes(StreamTypeVideoAudio);
        holder.render();
        EXPECT_FALSE(seat->hasImage());
        EXPECT_EQ(player.videoFrame(), seat->renderWindow());
    }
}

// Detaching must compare the source's current window with the holder's own seat. If it cleared the
// window regardless, it would blank a picture that another seat has taken over in the meantime.
TEST_F(VideoHolderTest, DetachingLeavesAPlayerOrCameraThatRendersElsewhere)
{
    std::unique_ptr<MainWindowPreviewFrame> seat(makeSeat()), other(makeSeat());
    ScriptedPlayer player;
    PreviewVideoHolder remote(student, VideoSourceRemotePlayer, &player, seat.get(), StreamTypeVideoAudio, false);
    // Moves the player to the other seat without telling the holder, which still has the first
    // seat as its own.
    player.setVideoFrame(other->renderWindow());
    remote.detachSource();
    EXPECT_EQ(player.videoFrame(), other->renderWindow());

    ScriptedCamera camera;
    PreviewVideoHolder local(teacher, VideoSourceLocalCamera, &camera, seat.get(), StreamTypeVideoAudio, false);
    camera.setPreviewFrame(other->renderWindow());
    local.detachSource();
    EXPECT_EQ(camera.previewFrame(), other->renderWindow());
    // The counterpart: now the camera does draw into the holder's seat, so the same call has to
    // release it.
    camera.setPreviewFrame(seat->renderWindow());
    local.detachSource();
    EXPECT_EQ(camera.previewFrame(), nullptr);
}

// Follows the running count of relayed statuses: 0 before the render, 1 from the render itself,
// still 1 after a video status on an audio-only seat, 2 for the muted camera, 3 for the normal
// one, and still 3 after another user's status.
TEST_F(VideoHolderTest, DeviceStatusesReachTheSeatOnlyOnceRenderedAndForTheMediaItCarries)
{
    std::unique_ptr<MainWindowPreviewFrame> seat(makeSeat());
    ScriptedPlayer player;
    PreviewVideoHolder holder(student, VideoSourceRemotePlayer, &player, seat.get(), StreamTypeAudio, false);
    QSignalSpy statuses(&holder, &VideoHolder::signal_streamDeviceStatusUpdated);

    // Before the first render nothing reaches the seat or leaves the holder.
    devices()->setRemoteDeviceStatus(QStringLiteral("s1"), StreamTypeAudio, StreamDeviceStatusMuted);
    EXPECT_EQ(statuses.count(), 0);

    holder.render();
    // The render applies audio, then video; this seat carries no video, so only audio leaves.
    ASSERT_EQ(statuses.count(), 1);
    EXPECT_EQ(statuses.at(0).at(0).value<StreamType>(), StreamTypeAudio);
    // The seat carries audio only, so a missing camera neither leaves the holder nor puts up the
    // placeholder.
    devices()->setRemoteDeviceStatus(QStringLiteral("s1"), StreamTypeVideo, StreamDeviceStatusNoDevice);
    EXPECT_EQ(statuses.count(), 1);
    EXPECT_EQ(seatFrameOf(seat.get()), nullptr);

    // With video a non-normal camera covers the seat with the name; normal takes it away.
    holder.setStreamTypes(StreamTypeVideoAudio);
    devices()->setRemoteDeviceStatus(QStringLiteral("s1"), StreamTypeVideo, StreamDeviceStatusMuted);
    ASSERT_EQ(statuses.count(), 2);
    ASSERT_NE(seatFrameOf(seat.get()), nullptr);
    auto *text = seatFrameOf(seat.get())->findChild<QLabel *>("seat_frame_text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Sam Student");
    // The seat also remembers which kind of source the status came from.
    EXPECT_EQ(seat->deviceStatusSourceType(), VideoSourceRemotePlayer);
    devices()->setRemoteDeviceStatus(QStringLiteral("s1"), StreamTypeVideo, StreamDeviceStatusNormal);
    EXPECT_EQ(seatFrameOf(seat.get()), nullptr);

    // Another user's status is not this seat's.
    devices()->setRemoteDeviceStatus(QStringLiteral("t1"), StreamTypeVideo, StreamDeviceStatusMuted);
    EXPECT_EQ(statuses.count(), 3);
}

// In a large class a student sees the placeholder only with the own stream added, while the
// teacher's row shows it without. In "1vsN" the student sees it without an own stream as well.
TEST_F(VideoHolderTest, TheCameraPlaceholderFollowsTheClassControllersDeviceHintRule)
{
    struct Case {
        const char *role;
        const char *category;
        bool ownStreamAdded;
        bool placeholder;
    };
    const QList<Case> cases{{"teacher", "largeClass", false, true},
                            {"student", "largeClass", false, false},
                            {"student", "largeClass", true, true},
                            {"assistant", "largeClass", true, true},
                            {"student", "1vsN", false, true}};
    for (const Case &c : cases) {
        // The first arg() call fills %1 and %2 and the second fills %3, where the bool prints as 0
        // or 1.
        const QString when = QStringLiteral("%1 in %2, own stream %3").arg(c.role, c.category).arg(c.ownStreamAdded);
        enterAs(c.role, c.category);
        context()->getClassController()->setLocalStreamAdded(c.ownStreamAdded);
        std::unique_ptr<MainWindowPreviewFrame> seat(makeSeat());
        ScriptedPlayer player;
        PreviewVideoHolder holder(student, VideoSourceRemotePlayer, &player, seat.get(), StreamTypeVideoAudio, false);
        holder.render();
        devices()->setRemoteDeviceStatus(QStringLiteral("s1"), StreamTypeVideo, StreamDeviceStatusMuted);
        // Compares presence, not content; the text names the row that failed.
        EXPECT_EQ(seatFrameOf(seat.get()) != nullptr, c.placeholder) << qPrintable(when);
    }
}

TEST_F(VideoHolderTest, TheSourcesVolumeGoesToTheUsersStateAndTheSeat)
{
    ScriptedPlayer player, otherPlayer;
    PreviewVideoHolder holder(student, VideoSourceRemotePlayer, &player, nullptr, StreamTypeVideoAudio, false);
    QSignalSpy volumes(&holder, &VideoHolder::signal_volumeChanged);
    // Volume reports are keyed by the source object, so a holder finds its own level by looking up
    // its player.
    QMap<QObject *, StreamVolumeLevel> levels{{&player, StreamVolumeLevel5}};
    emit StreamContextSignal::instance()->signal_streamVolumedChanged(levels);
    EXPECT_EQ(volumes.count(), 0); // not rendered yet

    holder.render();
    // A report that lacks this holder's player must change nothing, even after rendering.
    emit StreamContextSignal::instance()->signal_streamVolumedChanged({{&otherPlayer, StreamVolumeLevel7}});
    EXPECT_EQ(volumes.count(), 0);
    emit StreamContextSignal::instance()->signal_streamVolumedChanged(levels);
    ASSERT_EQ(volumes.count(), 1);
    EXPECT_EQ(volumes.at(0).at(0).value<StreamVolumeLevel>(), StreamVolumeLevel5);
    // The level is written to the shared state of "s1" too, where code without access to the
    // holder can read it.
    EXPECT_EQ(UserManager::instance()->getOrCreateUserState("s1")->getVolumeLevel(), StreamVolumeLevel5);
}

// Three reports are sent and one survives: 2 comes before the render, 3 belongs to "stream-b", and
// 4 matches both conditions.
TEST_F(VideoHolderTest, QualityIsRelayedOnlyForThePlayersOwnStream)
{
    ScriptedPlayer player(QStringLiteral("stream-a"));
    PreviewVideoHolder holder(student, VideoSourceRemotePlayer, &player, nullptr, StreamTypeVideoAudio, false);
    QList<int> qualities;
    QObject::connect(&holder, &VideoHolder::signal_streamQualityChanged, [&](StreamQuality q) { qualities << q; });
    emit StreamContextSignal::instance()->signal_remoteStreamQualityChanged("stream-a", 2);
    holder.render();
    emit StreamContextSignal::instance()->signal_remoteStreamQualityChanged("stream-b", 3);
    emit StreamContextSignal::instance()->signal_remoteStreamQualityChanged("stream-a", 4);
    EXPECT_EQ(qualities, QList<int>{4});
}

TEST_F(VideoHolderTest, AcceptedStreamTalksSetTheAuthorisationStateOnTheTeachersClient)
{
    std::unique_ptr<MainWindowPreviewFrame> seat(makeSeat());
    ScriptedPlayer player;
    PreviewVideoHolder holder(student, VideoSourceRemotePlayer, &player, seat.get(), StreamTypeVideoAudio, true);
    QSignalSpy changes(&holder, &PreviewVideoHolder::signal_streamAuthorizeStateChanged);
    struct Case
    {
        StreamType accepted;
        int state;
        int changes;
    };
    // The rows build on each other and the last column is a running total. Audio after video and
    // audio moves the state from 2 to 3 and signals once; video then also gives 3, so no signal
    // follows. StreamTypeNone returns it to 0 and signals the third change.
    const QList<Case> cases{{StreamTypeVideoAudio, 2, 1}, {StreamTypeAudio, 3, 2}, {StreamTypeVideo, 3, 2},
                            {StreamTypeAudio, 3, 2},      {StreamTypeNone, 0, 3}};
    for (const Case &c : cases) {
        emit NotificationCenter::instance()->signal_userStreamAuthorizationAccept("s1", c.accepted);
        EXPECT_EQ(holder.authorizeState(), c.state) << int(c.accepted);
        EXPECT_EQ(changes.count(), c.changes) << int(c.accepted);
    }
    // Acceptances are broadcast to all holders, so one for "t1" must leave this student's state
    // alone.
    emit NotificationCenter::instance()->signal_userStreamAuthorizationAccept("t1", StreamTypeAudio);
    EXPECT_EQ(holder.authorizeState(), 0);
    emit NotificationCenter::instance()->signal_userStreamAuthorizationAccept("s1", StreamTypeAudio);
    // The semicolon matters: without it the text could also match the start of the longer colour
    // checked after setAuthorized().
    EXPECT_TRUE(seat->foregroundFrame()->styleSheet().contains("solid #00cab0;"));
    holder.setAuthorized(true);
    EXPECT_TRUE(seat->foregroundFrame()->styleSheet().contains("#00cab002"));

    // The last constructor argument is false here, and setAuthorized(true) then has no effect.
    PreviewVideoHolder notAuthorizable(student, VideoSourceRemotePlayer, &player, nullptr, StreamTypeVideoAudio, false);
    notAuthorizable.setAuthorized(true);
    EXPECT_FALSE(notAuthorizable.isAuthorized());
}

// The acceptance names this holder's own user and the holder is authorizable, so the client's role
// is the one reason left for the state to stay 0.
TEST_F(VideoHolderTest, AStudentsHolderIgnoresAuthorisationAcceptances)
{
    enterAs(QStringLiteral("student"));
    ScriptedPlayer player;
    PreviewVideoHolder holder(student, VideoSourceRemotePlayer, &player, nullptr, StreamTypeVideoAudio, true);
    emit NotificationCenter::instance()->signal_userStreamAuthorizationAccept("s1", StreamTypeVideoAudio);
    EXPECT_EQ(holder.authorizeState(), 0);
}

TEST_F(VideoHolderTest, ResetEmptiesTheHolderAndTheSeatButKeepsThePrimaryMark)
{
    std::unique_ptr<MainWindowPreviewFrame> seat(makeSeat());
    ScriptedPlayer player;
    // The base class is used directly, which lets the test see the values before anything is set,
    // such as source type 0.
    VideoHolder core;
    EXPECT_EQ(core.sourceType(), 0);
    core.setPrimaryView(true);
    core.setUser(student);
    core.setVideoSource(VideoSourceRemotePlayer, &player);
    core.setStreamTypes(StreamTypeVideoAudio);
    core.setPreviewFrame(seat.get());
    core.render();
    seat->showSeat();
    QSignalSpy resets(&core, &VideoHolder::signal_reseted);
    // reset() has to let go on both sides: the player loses its window and the holder forgets
    // seat, user and types. The primary mark belongs to the holder's place in the view, so it
    // outlives the user.
    core.reset();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(player.videoFrame(), nullptr);
    EXPECT_EQ(core.previewFrame(), nullptr);
    EXPECT_EQ(core.user(), nullptr);
    EXPECT_EQ(core.streamTypes(), StreamTypeNone);
    EXPECT_FALSE(core.isRendered());
    EXPECT_TRUE(core.isPrimaryView());
    EXPECT_EQ(seatFrameOf(seat.get()), nullptr);
}

} // namespace
