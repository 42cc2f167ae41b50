// The share's seat strip over a real seat container on a compositing X display: which borrowed
// students a page shows and which only sound, the strip's height and page buttons, added and
// removed students, reward counts by user, and that every stream goes back to its class seat.
// The seats are checked by screen pixels: the player's picture in a seat, the dark centre over
// a closed camera.
#include "view/previewcontainer/tests/SeatContainerFixture.h"

#include "TestSupport.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "view/classreward/RewardPopViewRight.h"
#include "model/UserState.h"
#include "view/sharescreenview/ScreenshareVideoView.h"
#include "view/sharescreenview/SeatRenderFrame.h"
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"
#include "view/classreward/PreviewRewardPlayer.h"
#include "view/previewframe/FlickerManager.h"

#include <QGuiApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using seatcontainertest::CountingPlayer;

// Red enough to be told from the dark centre colour (0x20, 0x22, 0x2D): the red channels are 220
// and 32, far more than the tolerance of near(), so one pixel decides which of the two a seat
// shows.
const QColor kPicture(220, 30, 40);

// A player that, like the engine, shows its picture in a child of the window it renders into.
class PaintingPlayer : public CountingPlayer
{
public:
    using CountingPlayer::CountingPlayer;
    // The base class handles the frame first, so its bookkeeping also covers a null frame, which
    // paints nothing. The lookup by object name keeps a frame to one picture, also when paging
    // hands the same seat to another player.
    void setVideoFrame(QFrame *frame) override
    {
        CountingPlayer::setVideoFrame(frame);
        if (!frame || frame->findChild<QWidget *>(QStringLiteral("testPicture")))
            return;
        // The frame owns the picture, so it stays in the frame when the player moves on and is
        // deleted together with the frame.
        auto *picture = new QWidget(frame);
        picture->setObjectName(QStringLiteral("testPicture"));
        picture->setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, kPicture);
        picture->setPalette(palette);
        // The size is taken once, so the picture does not follow a later resize of the frame.
        picture->setGeometry(frame->rect());
        // Below its siblings, so that other children of the frame stay visible over the picture.
        picture->lower();
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        picture->show();
    }
};

// Tests call seatStudents() first and makeStrip() second, because the strip is given the row that
// seatStudents() makes. The players are kept by id, so a test can find the stream of any student
// it seated and compare its frame with the strip's seats.
class SeatStripTest : public seatcontainertest::SeatContainerFixture
{
protected:
    void SetUp() override
    {
        SeatContainerFixture::SetUp();
        enterAs("teacher", "1vsN");
        // Begin with an empty roster, as the user manager is a shared instance and a test counts
        // only the students it seats itself.
        UserManager::instance()->setStudents({}, 0);
    }
    void TearDown() override
    {
        // The strip goes before the base class takes down its part, because it was given the seat
        // container and has put the players' streams into its own seats.
        strip.reset();
        SeatContainerFixture::TearDown();
    }
    // n online students "1".."n" with players, and the teacher's camera seat when asked.
    void seatStudents(int n, bool withTeacher = true)
    {
        // Each call makes a new row, while players and camera are used again. A test that calls
        // this in a loop therefore drops its strip first, so that no strip works on the row of the
        // round before.
        row = make<Actors1vsNPreviewFrame>();
        if (withTeacher) {
            User *me = person(QStringLiteral("t1"), QStringLiteral("teacher"));
            row->addActorPreview(me, &camera, VideoSourceLocalCamera, StreamTypeVideoAudio);
        }
        // Ids start at 1, and n = 0 leaves just the teacher's seat or an empty row.
        for (int i = 1; i <= n; ++i) {
            const QString id = QString::number(i);
            rosterStudent(id);
            UserManager::instance()->getOrCreateUserState(id)->setOnline(true);
            // A fatal assertion leaves only this helper, not the test that called it, so callers
            // wrap the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_NE(seat(id), nullptr) << i;
        }
        settle();
    }
    // The options are set before setup() and the mode after it. With multiVideo false the
    // requested mode has no effect: videoWindowsMode() stays 0 and there is no third mode button.
    void makeStrip(bool multiVideo = true, int mode = 3, bool rewardAll = true)
    {
        // The new strip is built before the assignment destroys an old one. Loops therefore reset
        // the old strip or restore its previews beforehand, so that two strips do not hold the
        // same streams.
        strip = std::make_unique<ScreenshareVideoView>(nullptr);
        strip->setSeatContainer(row);
        strip->setShowSeats(true);
        strip->setMultiVideoEnabled(multiVideo);
        strip->setShowMuteAll(true);
        strip->setShowRewardAll(rewardAll);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        strip->setup(screen.width() - 254, 50);
        strip->setVideoWindowsMode(mode);
        strip->show();
        settle();
    }
    // The first request for an id makes its player, later ones return the same object, so its play
    // and stop counts run on over repeated seatings. The map keeps ownership and the caller gets a
    // plain pointer.
    CountingPlayer *playerOf(const QString &id)
    {
        auto &slot = players[id];
        if (!slot)
            slot = std::make_unique<PaintingPlayer>(QStringLiteral("stream-") + id);
        return slot.get();
    }
    // Gives the user a seat with a remote stream of picture and sound. The user must already be in
    // the roster, so callers run rosterStudent() first.
    PreviewVideoHolder *seat(const QString &id)
    {
        return row->addActorPreview(UserManager::instance()->getUserById(id), playerOf(id), VideoSourceRemotePlayer,
                                    StreamTypeVideoAudio);
    }
    // Each entry's player renders into its strip seat when shown, else pulls only sound.
    void expectStreamsFollowThePage()
    {
        // The position in shownIds() is also the index of the seat: on the last page of five
        // students the second entry is shown first and must sit in seat 0.
        const QStringList shown = strip->shownIds();
        for (const QString &id : strip->entryIds()) {
            // Indexing the map with an unknown id would insert an empty pointer that is then
            // dereferenced, so each entry must have been seated through playerOf().
            CountingPlayer *player = players[id].get();
            const int index = shown.indexOf(id);
            if (index >= 0) {
                EXPECT_EQ(player->videoFrame(), strip->studentSeats().at(index)) << id.toStdString();
                EXPECT_EQ(player->requested, int(StreamTypeVideoAudio)) << id.toStdString();
            } else {
                // Both halves matter: a student off the page must have let go of the seat, which
                // now belongs to someone else, and must still be heard.
                EXPECT_EQ(player->videoFrame(), nullptr) << id.toStdString();
                EXPECT_EQ(player->requested, int(StreamTypeAudio)) << id.toStdString();
            }
        }
    }
    // Handles pending events first so that outstanding paints get through, then grabs one pixel of
    // the whole screen rather than of a window. The result thus includes the overlay windows lying
    // over a seat.
    static QColor pixelAt(const QPoint &global)
    {
        QCoreApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
    }
    // Compares each channel on its own with a strict limit: against a red of 220, values from 209
    // to 231 pass and 208 or 232 fail.
    static bool near(const QColor &a, const QColor &b)
    {
        return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
    }

    // Null until seatStudents() has run, and replaced by each further call.
    Actors1vsNPreviewFrame *row = nullptr;
    seattest::ScriptedCamera camera;
    std::unique_ptr<ScreenshareVideoView> strip;
};

} // namespace

// Pages overlap instead of leaving seats empty: with five entries the first page shows entries 0
// to 3 and the second shows 1 to 4, not entry 4 alone.
TEST_F(SeatStripTest, FiveStudentsArePagedByFourAndTheLastPageShowsTheLastFour)
{
    ASSERT_NO_FATAL_FAILURE(seatStudents(5));
    makeStrip();
    ASSERT_EQ(strip->entryIds().size(), 5);
    // The strip borrows the teacher's camera as well, into a seat of its own that is not counted
    // among the entries.
    EXPECT_EQ(camera.previewFrame(), strip->teacherSeat());
    EXPECT_EQ(strip->videoWindowsMode(), 3);
    EXPECT_TRUE(strip->modeButton(3)->isChecked());
    EXPECT_FALSE(strip->modeButton(1)->isChecked());

    const QStringList entries = strip->entryIds();
    EXPECT_EQ(strip->pageCount(), 2);
    EXPECT_EQ(strip->shownIds(), entries.mid(0, 4));
    // Asks whether the button would show if the strip did, so the answer does not depend on the
    // strip itself being on the screen.
    EXPECT_FALSE(strip->upPageButton()->isVisibleTo(strip.get()));
    EXPECT_TRUE(strip->downPageButton()->isVisibleTo(strip.get()));
    // The bar takes 30 and the teacher's seat 113, together 143. Paging adds 20, and four student
    // seats add 452, which makes 615.
    EXPECT_EQ(strip->height(), 143 + 20 + 4 * 113);
    expectStreamsFollowThePage();

    strip->downPageButton()->click();
    EXPECT_EQ(strip->currentPage(), 1);
    EXPECT_EQ(strip->shownIds(), entries.mid(1, 4));
    EXPECT_TRUE(strip->upPageButton()->isVisibleTo(strip.get()));
    EXPECT_FALSE(strip->downPageButton()->isVisibleTo(strip.get()));
    expectStreamsFollowThePage();

    // The last student leaves while the last page shows: one page of the four others.
    row->removeActorPreview(entries.last(), StreamTypeVideoAudio);
    // The strip may learn of the removal only once events are handled, so the test waits for the
    // entry to go before it looks at pages and seats.
    ASSERT_TRUE(qortest::waitUntil([&] { return strip->entryIds().size() == 4; }));
    EXPECT_EQ(strip->shownIds(), entries.mid(0, 4));
    EXPECT_FALSE(strip->upPageButton()->isVisibleTo(strip.get()));
    EXPECT_FALSE(strip->downPageButton()->isVisibleTo(strip.get()));
    // The leaver's player no longer renders into a seat of the strip.
    CountingPlayer *leaver = players[entries.last()].get();
    // Either outcome will do: the player was stopped, or its frame is none of the strip's seats,
    // which also covers a null frame. The cast serves only to compare pointers and the result is
    // never dereferenced.
    EXPECT_TRUE(leaver->stops > 0 || !strip->studentSeats().contains(static_cast<SeatRenderFrame *>(leaver->videoFrame())));
    expectStreamsFollowThePage();
}

// Without paging the height is 143 plus 113 for each student, from 143 with none to 595 with four.
// The extra 20 appears only when there are page buttons.
TEST_F(SeatStripTest, UpToFourStudentsNeedNoPagesAndSetTheHeight)
{
    for (int n = 0; n <= 4; ++n) {
        SCOPED_TRACE(n);
        strip.reset();
        ASSERT_NO_FATAL_FAILURE(seatStudents(n));
        makeStrip();
        EXPECT_EQ(strip->height(), 143 + 113 * n);
        EXPECT_EQ(strip->shownIds().size(), n);
        EXPECT_FALSE(strip->upPageButton()->isVisibleTo(strip.get()));
        EXPECT_FALSE(strip->downPageButton()->isVisibleTo(strip.get()));
    }
}

// Until a mode button is clicked no mode is checked and no student is shown. Mode 2 then keeps the
// bar and the teacher's seat (30 + 113 = 143), and mode 1 keeps only the bar (30).
TEST_F(SeatStripTest, TheModesHideSeatsAndAStripWithoutMultiVideoAppliesNoMode)
{
    ASSERT_NO_FATAL_FAILURE(seatStudents(2));
    makeStrip(false, 3);
    EXPECT_EQ(strip->videoWindowsMode(), 0);
    EXPECT_EQ(strip->modeButton(3), nullptr);
    EXPECT_FALSE(strip->modeButton(1)->isChecked());
    EXPECT_FALSE(strip->modeButton(2)->isChecked());
    EXPECT_TRUE(strip->shownIds().isEmpty());

    strip->modeButton(2)->click();
    EXPECT_EQ(strip->height(), 143);
    EXPECT_TRUE(strip->teacherSeat()->isVisibleTo(strip.get()));
    strip->modeButton(1)->click();
    EXPECT_EQ(strip->height(), 30);
    EXPECT_FALSE(strip->teacherSeat()->isVisibleTo(strip.get()));
    EXPECT_TRUE(strip->modeButton(1)->isChecked());
    EXPECT_FALSE(strip->modeButton(2)->isChecked());
}

TEST_F(SeatStripTest, AddedStudentsAndAReturningTeacherTakeTheirOwnPlaces)
{
    ASSERT_NO_FATAL_FAILURE(seatStudents(2));
    makeStrip();
    rosterStudent(QStringLiteral("3"));
    UserManager::instance()->getOrCreateUserState(QStringLiteral("3"))->setOnline(true);
    ASSERT_NE(seat(QStringLiteral("3")), nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return strip->entryIds().contains(QStringLiteral("3")); }));
    EXPECT_EQ(strip->shownIds().size(), 3);
    expectStreamsFollowThePage();

    // The teacher's camera seat made again goes to the teacher seat, not among the students.
    PreviewVideoHolder *teacherHolder = row->getActorPreviewById(QStringLiteral("t1"));
    ASSERT_NE(teacherHolder, nullptr);
    // The camera already renders into the teacher's seat since the strip was set up. Clearing it
    // first means the wait below can succeed only if the strip assigns the seat again.
    camera.setPreviewFrame(nullptr);
    emit row->signal_previewAdded(teacherHolder);
    ASSERT_TRUE(qortest::waitUntil([&] { return camera.previewFrame() == strip->teacherSeat(); }));
    EXPECT_FALSE(strip->entryIds().contains(QStringLiteral("t1")));
}

// Announcing a new holder for a known user must replace the stream and not add a second entry.
// Student 2 is on the first page and gets picture and sound in the old seat, while student 5 is
// off the page and gets sound only.
TEST_F(SeatStripTest, AStudentsRepublishedStreamKeepsItsPlaceAndSeat)
{
    const struct
    {
        const char *id;
        bool onPage;
    } cases[] = {{"2", true}, {"5", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        strip.reset();
        ASSERT_NO_FATAL_FAILURE(seatStudents(5));
        makeStrip();
        const QStringList entries = strip->entryIds();
        const int index = entries.indexOf(QString::fromLatin1(c.id));
        ASSERT_GE(index, 0);
        User *user = UserManager::instance()->getUserById(QString::fromLatin1(c.id));
        // Player and holder live on the stack of this round, so the strip must be gone before the
        // round ends.
        CountingPlayer republished(QStringLiteral("stream-again-") + c.id);
        PreviewVideoHolder holder(user, VideoSourceRemotePlayer, &republished, nullptr, StreamTypeVideoAudio, false);
        emit row->signal_previewAdded(&holder);
        // The first stream request marks the moment the strip has taken the new player over.
        // Before that, the entry list would look unchanged even if nothing had happened.
        ASSERT_TRUE(qortest::waitUntil([&] { return republished.requested >= 0; }));
        EXPECT_EQ(strip->entryIds(), entries);
        if (c.onPage) {
            EXPECT_EQ(strip->seatForUser(QString::fromLatin1(c.id)), strip->studentSeats().at(index));
            EXPECT_EQ(republished.videoFrame(), strip->studentSeats().at(index));
            EXPECT_EQ(republished.requested, int(StreamTypeVideoAudio));
        } else {
            EXPECT_EQ(strip->seatForUser(QString::fromLatin1(c.id)), nullptr);
            EXPECT_EQ(republished.videoFrame(), nullptr);
            EXPECT_EQ(republished.requested, int(StreamTypeAudio));
        }
        // Dropped here, while the republished player and its holder still exist. Left to the reset
        // at the top of the next round, the strip would outlive both of them.
        strip.reset();
    }
}

// The count is matched to a seat by user id, so a row without a teacher must not shift it to a
// neighbour.
TEST_F(SeatStripTest, RewardCountsReachTheStudentsSeatAlsoWithoutATeacherSeat)
{
    ASSERT_NO_FATAL_FAILURE(seatStudents(2, false));
    makeStrip();
    SeatRenderFrame *seat = strip->seatForUser(QStringLiteral("2"));
    ASSERT_NE(seat, nullptr);
    const struct
    {
        int count;
        bool shown;
        const char *text;
    } cases[] = {{5, true, "5"}, {99, true, "99"}, {100, true, "99+"}, {0, false, ""}};
    // 99 is the last count written out and 100 becomes "99+". Zero hides the label and empties its
    // text, and it comes last so that the check for the other user starts from an empty label.
    for (const auto &c : cases) {
        // The label follows the last argument; the 40 does not show up in it. The checks come
        // straight after the emit, so the strip has to update the seat within the signal call.
        emit DefaultImSession::instance()->signal_rewardCountChanged(QStringLiteral("2"), 40, c.count);
        EXPECT_EQ(seat->rewardCountLabel()->isVisibleTo(seat->overlay()), c.shown) << c.count;
        EXPECT_EQ(seat->rewardCountLabel()->text(), c.text) << c.count;
    }
    // Another user's count leaves the seat alone.
    emit DefaultImSession::instance()->signal_rewardCountChanged(QStringLiteral("1"), 41, 7);
    EXPECT_EQ(seat->rewardCountLabel()->text(), "");
}

// A seat reused by paging shows the raised hand of the student it now shows, not of the one before.
TEST_F(SeatStripTest, PagingCarriesTheRaisedHandsOfTheStudentsOnThePage)
{
    ASSERT_NO_FATAL_FAILURE(seatStudents(5));
    makeStrip();
    UserManager *users = UserManager::instance();
    // Student 1 is only on the first page and student 5 only on the last, so turning the page must
    // both clear a hand and raise one.
    for (const char *id : {"1", "5"}) {
        UserState *state = users->getOrCreateUserState(QString::fromLatin1(id));
        state->setHandUp(true);
        // The state object is changed first and announced afterwards, since the strip is told
        // through the user manager's signal.
        emit users->signal_userStateUpdated(state);
    }
    // Also false for a student without a seat. The page is therefore asserted before each group of
    // checks, so that false really means a lowered hand.
    auto raised = [this](const char *id) {
        SeatRenderFrame *seat = strip->seatForUser(QString::fromLatin1(id));
        return seat && seat->handsUpMask() && seat->handsUpMask()->isVisibleTo(seat->overlay());
    };
    ASSERT_EQ(strip->shownIds(), strip->entryIds().mid(0, 4));
    EXPECT_TRUE(raised("1"));
    EXPECT_FALSE(raised("2"));
    // The first seat passes from student 1, whose hand is up, to student 2, whose hand is down.
    strip->downPageButton()->click();
    ASSERT_EQ(strip->shownIds(), strip->entryIds().mid(1, 4));
    const struct
    {
        const char *id;
        bool raised;
    } cases[] = {{"2", false}, {"3", false}, {"4", false}, {"5", true}};
    for (const auto &c : cases)
        EXPECT_EQ(raised(c.id), c.raised) << c.id;
}

TEST_F(SeatStripTest, RestoringGivesEveryStreamBackToItsClassSeat)
{
    ASSERT_NO_FATAL_FAILURE(seatStudents(5));
    makeStrip();
    // The players have been started before, so only a count higher than this one proves that
    // restoring started them again.
    QMap<QString, int> playsBefore;
    for (auto &entry : players)
        playsBefore[entry.first] = entry.second->plays;
    strip->restorePreviews();
    EXPECT_TRUE(strip->entryIds().isEmpty());
    for (PreviewVideoHolder *holder : row->holders()) {
        // The class seat's own window, as opposed to the strip's seat that the stream was borrowed
        // for.
        QFrame *window = holder->previewFrame()->renderWindow();
        if (holder->user()->isTeacher()) {
            EXPECT_EQ(camera.previewFrame(), window);
            continue;
        }
        CountingPlayer *player = players[holder->actorId()].get();
        EXPECT_EQ(player->videoFrame(), window) << holder->actorId().toStdString();
        // A class seat that is not visible gets back only the sound part of its stream types:
        // picture and sound masked with StreamTypeAudio leaves just the sound.
        const int wanted = window->isVisible() ? int(holder->streamTypes()) : int(holder->streamTypes() & StreamTypeAudio);
        EXPECT_EQ(player->requested, wanted);
        EXPECT_GT(player->plays, playsBefore[holder->actorId()]);
    }
    // Later seats of the container no longer reach the strip.
    rosterStudent(QStringLiteral("6"));
    UserManager::instance()->getOrCreateUserState(QStringLiteral("6"))->setOnline(true);
    ASSERT_NE(seat(QStringLiteral("6")), nullptr);
    // Gives the announcement of the new seat time to arrive. Without it the list would be empty
    // simply because nothing had been delivered yet.
    settle();
    EXPECT_TRUE(strip->entryIds().isEmpty());
}

TEST_F(SeatStripTest, ASeatShowsThePlayersPictureAndTheDarkCentreOverAClosedCamera)
{
    ASSERT_NO_FATAL_FAILURE(seatStudents(1, false));
    makeStrip();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    SeatRenderFrame *seat = strip->seatForUser(QStringLiteral("1"));
    ASSERT_NE(seat, nullptr);
    // Both states are set by hand, because a closed camera or an absent student would put the
    // centre label over the picture.
    seat->setCameraOpen(true);
    seat->setOnline(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(seat->overlay()));
    // The overlay is a window of its own that has to catch up with the seat, and a pixel read
    // before that could miss it.
    ASSERT_TRUE(qortest::waitUntil([&] { return seat->overlay()->pos() == seat->mapToGlobal(QPoint(0, 0)); }));
    // Left of the centre text and clear of the icon rows.
    const QPoint centre = seat->mapToGlobal(QPoint(15, seat->height() / 2));
    EXPECT_TRUE(qortest::waitUntil([&] { return near(pixelAt(centre), kPicture); }))
        << pixelAt(centre).name().toStdString();
    qortest::saveArtefact(QGuiApplication::primaryScreen()
                              ->grabWindow(0, strip->x(), strip->y(), strip->width(), strip->height())
                              .toImage(),
                          QStringLiteral("seatstrip-picture"));

    // The player keeps its picture in the seat, so the dark pixel below must come from what the
    // overlay draws over it.
    seat->setCameraOpen(false);
    EXPECT_TRUE(seat->centerLabel()->isVisible());
    EXPECT_EQ(seat->centerLabel()->text(), "User 1");
    EXPECT_TRUE(qortest::waitUntil([&] { return near(pixelAt(centre), QColor(0x20, 0x22, 0x2D)); }))
        << pixelAt(centre).name().toStdString();
}

TEST_F(SeatStripTest, TheStripLeavesOutItsSeatOverlaysFromTheCapture)
{
    ASSERT_NO_FATAL_FAILURE(seatStudents(1));
    makeStrip();
    QList<WId> ids;
    strip->collectWindowIds(ids);
    // One for the teacher and four for the student seats, although just one student is seated:
    // unfilled seats are reported too.
    ASSERT_EQ(ids.size(), 5);
    EXPECT_EQ(ids.first(), strip->teacherSeat()->overlay()->winId());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ids.at(i + 1), strip->studentSeats().at(i)->overlay()->winId());

    // Without seats the strip has only its tool bar and leaves nothing else out.
    ScreenshareVideoView bare(nullptr);
    // This strip shares the row with the first one but shows no seats, so its height is that of
    // the bar alone.
    bare.setSeatContainer(row);
    bare.setShowSeats(false);
    bare.setup(0, 0);
    QList<WId> none;
    bare.collectWindowIds(none);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(bare.height(), 30);
    EXPECT_NE(bare.findChild<QLabel *>(QStringLiteral("sharingLabel")), nullptr);
}

TEST(SeatRenderFrameTest, VolumeCameraAndPresenceStates)
{
    SeatRenderFrame seat(nullptr);
    seat.initOverlay();
    seat.setFixedSize(200, 113);
    seat.show();
    EXPECT_EQ(seat.controlBar()->geometry(), QRect(0, 84, 200, 30));
    EXPECT_EQ(seat.overlay()->size(), QSize(200, 113));
    seat.setName(QStringLiteral("Sam"));

    const struct
    {
        bool micOpen;
        int level;
        const char *picture;
    } volumes[] = {{true, 3, "preview_volume_level3-2"}, {true, 8, "preview_volume_level8-2"},
                   {true, 0, "preview_volume_level0-2"}, {true, 9, "preview_volume_level0-2"},
                   {true, 32767, "bar_mic_close3"},      {false, 3, "bar_mic_close3"}};
    // An open microphone shows the picture of its level for 3 and 8, while 9 falls back to the
    // level 0 picture. The level 32767 shows the closed microphone even though the microphone
    // counts as open and its button stays unchecked. With the microphone closed the level does not
    // matter.
    for (const auto &v : volumes) {
        seat.setMicOpen(v.micOpen);
        seat.setVolumeLevel(v.level);
        EXPECT_EQ(seat.volumePicture(), v.picture) << v.level;
        EXPECT_EQ(seat.micButton()->isChecked(), !v.micOpen);
    }

    // With the camera closed the name moves from the name label to the centre, so it is never
    // shown twice.
    seat.setCameraOpen(false);
    EXPECT_FALSE(seat.centerLabel()->isHidden());
    EXPECT_EQ(seat.centerLabel()->text(), "Sam");
    EXPECT_TRUE(seat.nameLabel()->isHidden());
    EXPECT_FALSE(seat.cameraClosedIcon()->isHidden());
    EXPECT_TRUE(seat.cameraButton()->isChecked());

    seat.setCameraOpen(true);
    // An offline student also gets the centre label, but with no text, even though the camera
    // still counts as open.
    seat.setOnline(false);
    EXPECT_FALSE(seat.centerLabel()->isHidden());
    EXPECT_EQ(seat.centerLabel()->text(), "");
    EXPECT_FALSE(seat.offlineIcon()->isHidden());
    seat.setOnline(true);
    EXPECT_TRUE(seat.centerLabel()->isHidden());
    EXPECT_FALSE(seat.nameLabel()->isHidden());

    seat.setHandsUp(true);
    // The 56 px icon is centred in the 200 by 113 seat: 100 - 28 = 72 across, and (113 - 56) / 2 =
    // 28 down in whole pixels.
    EXPECT_EQ(seat.handsUpIcon()->geometry(), QRect(100 - 28, 28, 56, 56));
    EXPECT_TRUE(FlickerManager::instance()->work(QStringLiteral("flickHandsUp"))->contains(seat.handsUpIcon()));
    seat.setHandsUp(false);
    // The flicker work belongs to a shared manager, so a lowered hand must take its icon out again
    // or it would go on being flickered.
    EXPECT_FALSE(FlickerManager::instance()->work(QStringLiteral("flickHandsUp"))->contains(seat.handsUpIcon()));
    EXPECT_TRUE(seat.handsUpMask()->isHidden());

    SeatRenderFrame teacherSeat(nullptr);
    // Given before initOverlay(), after which the reward button is looked up. A seat that does not
    // switch it off has the button.
    teacherSeat.setShowRewardButton(false);
    teacherSeat.initOverlay();
    EXPECT_EQ(teacherSeat.rewardButton(), nullptr);
    EXPECT_NE(seat.rewardButton(), nullptr);
}

// Until the strip fills it, a seat shows its status icons (all but the volume) and its hover
// bar's camera and microphone buttons unchecked.
TEST(SeatRenderFrameTest, ANewSeatShowsItsStatusIconsUntilTheStripFillsIt)
{
    SeatRenderFrame seat(nullptr);
    seat.initOverlay();
    // The seat is never shown here. Visibility is asked relative to the overlay, which tells what
    // would appear once the overlay does.
    const QWidget *overlay = seat.overlay();
    const QList<QWidget *> shown{seat.offlineIcon(), seat.cameraClosedIcon(), seat.rewardIcon(),
                                 seat.rewardCountLabel(), seat.nameLabel(), seat.centerLabel()};
    for (QWidget *w : shown)
        EXPECT_TRUE(w->isVisibleTo(overlay)) << w->objectName().toStdString();
    EXPECT_FALSE(seat.volumeIcon()->isVisibleTo(overlay));
    EXPECT_FALSE(seat.cameraButton()->isChecked());
    EXPECT_FALSE(seat.micButton()->isChecked());
}

// A long name is cut with an ellipsis to fit the name label less a 10 px margin, measured in the
// label's own 14 px font even when named before it shows; a closed camera's centre shows the cut name.
TEST(SeatRenderFrameTest, ALongNameIsElidedToTheNameLabelInItsOwnFont)
{
    SeatRenderFrame seat(nullptr);
    seat.initOverlay();
    seat.setFixedSize(200, 113);
    const QString longName = QStringLiteral("Alexandra Konstantinopoulou-Whitfield");
    seat.setName(longName);
    seat.setCameraOpen(false);
    seat.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(seat.overlay()));

    const QLabel *name = seat.nameLabel();
    EXPECT_EQ(name->font().pixelSize(), 14);
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    // Measured with the label's own font, since the same text cut for another font size could end
    // in an ellipsis and still be too wide.
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width() - 10);
    EXPECT_EQ(seat.centerLabel()->text(), name->text());

    // A short name stays whole.
    seat.setName(QStringLiteral("Sam"));
    EXPECT_EQ(name->text(), "Sam");
    // The centre follows the new name without the camera state being set again.
    EXPECT_EQ(seat.centerLabel()->text(), "Sam");
}

TEST_F(SeatStripTest, ASeatsButtonsSwitchTheStudentsDevicesAndTheSeatFollows)
{
    ASSERT_NO_FATAL_FAILURE(seatStudents(1));
    // Both devices start unmuted, so the first click on each button has to mute.
    devices()->updateAudioMuteState(QStringLiteral("1"), false);
    devices()->muteVideo(false, QStringLiteral("1"), false);
    makeStrip();
    SeatRenderFrame *seat = strip->seatForUser(QStringLiteral("1"));
    ASSERT_NE(seat, nullptr);
    qortest::LogCapture log;
    seat->micButton()->click();
    EXPECT_TRUE(devices()->isAudioMuted(QStringLiteral("1")));
    EXPECT_TRUE(log.contains("--mute audio: id=1, name=User 1,muted= true"));
    seat->cameraButton()->click();
    EXPECT_TRUE(devices()->isVideoMuted(QStringLiteral("1")));
    // The student's client answers with its devices' states.
    const struct
    {
        StreamType type;
        StreamDeviceStatus status;
        bool micOpen;
        bool cameraOpen;
    } answers[] = {{StreamTypeAudio, StreamDeviceStatusMuted, false, true},
                   {StreamTypeVideo, StreamDeviceStatusMuted, false, false},
                   {StreamTypeAudio, StreamDeviceStatusNormal, true, false},
                   {StreamTypeVideo, StreamDeviceStatusNormal, true, true},
                   {StreamTypeVideo, StreamDeviceStatusNoDevice, true, false}};
    // The rows build on each other, because an answer changes only the device it names. The muted
    // camera in the second row leaves the microphone closed from the first, and a missing camera
    // at the end counts as closed while the microphone stays open.
    for (const auto &a : answers) {
        emit devices()->signal_streamDeviceStatusUpdated(QStringLiteral("1"), a.type, a.status);
        EXPECT_EQ(seat->isMicOpen(), a.micOpen) << a.type << " " << a.status;
        EXPECT_EQ(seat->isCameraOpen(), a.cameraOpen) << a.type << " " << a.status;
        // A click checks its button at once; the answer for that device sets it for good.
        if (a.type == StreamTypeAudio)
            EXPECT_EQ(seat->micButton()->isChecked(), !a.micOpen);
        else
            EXPECT_EQ(seat->cameraButton()->isChecked(), !a.cameraOpen);
    }
    // The last microphone answer left this button unchecked, yet the click ends unmuted. The click
    // therefore goes by the mute state that devices() holds and not by how the button looks.
    seat->micButton()->click();
    EXPECT_FALSE(devices()->isAudioMuted(QStringLiteral("1")));
}

TEST_F(SeatStripTest, RewardAnimationsPlayOnTheRewardedStudentsSeatOnly)
{
    ASSERT_NO_FATAL_FAILURE(seatStudents(2));
    makeStrip();
    SeatRenderFrame *first = strip->seatForUser(QStringLiteral("1"));
    SeatRenderFrame *second = strip->seatForUser(QStringLiteral("2"));
    ASSERT_TRUE(first && second);
    // An id without a seat is passed over and must not keep the other student's animation from
    // playing.
    strip->playRewardAnimation({QStringLiteral("2"), QStringLiteral("nobody")}, 1);
    EXPECT_EQ(first->overlay()->findChildren<PreviewRewardPlayer *>().size(), 0);
    const QList<PreviewRewardPlayer *> played = second->overlay()->findChildren<PreviewRewardPlayer *>();
    ASSERT_EQ(played.size(), 1);
    // Over the seat's own overlay, not at the overlay's place on the screen.
    EXPECT_EQ(played.first()->geometry(), second->overlay()->rect());
}

TEST(SeatRenderFrameTest, TheHoverBarStaysWhileThePointerIsStillOverTheSeat)
{
    SeatRenderFrame seat(nullptr);
    seat.initOverlay();
    seat.setFixedSize(200, 113);
    seat.move(300, 300);
    seat.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&seat));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&seat, &enter);
    EXPECT_TRUE(seat.controlBar()->isVisible());
    // Leaving the seat for its bar, which lies in the overlay window over the seat.
    QCursor::setPos(seat.mapToGlobal(QPoint(100, 100)));
    ASSERT_TRUE(qortest::waitUntil([&] { return QCursor::pos() == seat.mapToGlobal(QPoint(100, 100)); }));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&seat, &leave);
    EXPECT_TRUE(seat.controlBar()->isVisible());
    // At x = 260 the pointer is beyond the seat's width of 200. The leave event now goes to the
    // bar, which must hide itself without one from the seat.
    QCursor::setPos(seat.mapToGlobal(QPoint(260, 100)));
    ASSERT_TRUE(qortest::waitUntil([&] { return QCursor::pos() == seat.mapToGlobal(QPoint(260, 100)); }));
    QCoreApplication::sendEvent(seat.controlBar(), &leave);
    EXPECT_FALSE(seat.controlBar()->isVisible());
}

// The stretch of the tool bar comes with the reward-all button: with it the mode buttons stand at
// the bar's right end, without it the bar's buttons share its free width evenly.
TEST_F(SeatStripTest, TheModeButtonsStandRightOnlyBehindTheRewardAllButton)
{
    ASSERT_NO_FATAL_FAILURE(seatStudents(1));
    for (const bool rewardAll : {false, true}) {
        SCOPED_TRACE(rewardAll ? "with reward-all" : "without reward-all");
        makeStrip(true, 3, rewardAll);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
        QToolButton *muteAll = strip->muteAllButton();
        ASSERT_NE(muteAll, nullptr);
        // Measured from the strip's left edge, so buttons with different parents can be compared.
        auto left = [this](QWidget *button) { return button->mapTo(strip.get(), QPoint(0, 0)).x(); };
        const int firstMode = left(strip->modeButton(1));
        if (rewardAll) {
            // The button is 20 wide and the bar keeps a margin of 10, so its right edge falls at
            // the strip's width less 10.
            EXPECT_EQ(left(strip->modeButton(3)) + 20, strip->width() - 10);
        } else {
            // The gap between mute-all and the first mode button equals the gap between the first
            // two mode buttons, each button being 20 wide.
            EXPECT_EQ(firstMode - (left(muteAll) + 20), left(strip->modeButton(2)) - (firstMode + 20));
        }
        // The streams go back to the row before the next round builds its strip, because the old
        // strip still exists at that moment.
        strip->restorePreviews();
    }
}

TEST_F(SeatStripTest, MuteAllFollowsTheClassAndRewardAllOpensItsPopupBelowTheButton)
{
    ASSERT_NO_FATAL_FAILURE(seatStudents(1));
    makeStrip();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    QToolButton *muteAll = strip->muteAllButton();
    ASSERT_NE(muteAll, nullptr);
    // The tip names what a click will do, while the picture shows the present state: a muted class
    // offers to unmute under the closed microphone.
    EXPECT_EQ(muteAll->toolTip(), UISettings::instance()->getString("muteAllAudio"));
    muteAll->click();
    EXPECT_TRUE(context()->getClassController()->isMuteAll());
    EXPECT_EQ(muteAll->toolTip(), UISettings::instance()->getString("unmuteAllAudio"));
    EXPECT_TRUE(muteAll->styleSheet().contains("bar_mic_close2.png"));
    muteAll->click();
    EXPECT_FALSE(context()->getClassController()->isMuteAll());
    EXPECT_TRUE(muteAll->styleSheet().contains("bar_mic_open2.png"));

    QSignalSpy announced(NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow);
    auto *rewardAll = strip->findChild<QToolButton *>(QStringLiteral("rewardAllButton"));
    ASSERT_NE(rewardAll, nullptr);
    rewardAll->click();
    RewardPopViewRight *popup = strip->rewardPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    const QPoint anchor = rewardAll->mapToGlobal(QPoint(0, 0));
    // Centred under the button: a button 20 wide with a popup 200 wide would put the popup (20 -
    // 200) / 2 = -90 from the button's left edge.
    EXPECT_EQ(popup->pos(), QPoint(anchor.x() + (rewardAll->width() - popup->width()) / 2,
                                   anchor.y() + rewardAll->height()));
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).value<QWidget *>(), popup);
    EXPECT_TRUE(announced.at(0).at(1).toBool());
    rewardAll->click();
    EXPECT_EQ(strip->rewardPopup(), popup); // made once
}

TEST_F(SeatStripTest, DraggingTheStripMovesItWithItsSeatOverlays)
{
    ASSERT_NO_FATAL_FAILURE(seatStudents(1));
    makeStrip();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    const QPoint start = strip->pos();
    QTest::mousePress(strip.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    // Sent by hand with the left button held. Against the press at (100, 10) the pointer has moved
    // by (-40, 30), which is the shift expected of the strip.
    QMouseEvent move(QEvent::MouseMove, QPoint(60, 40), strip->mapToGlobal(QPoint(60, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip.get(), &move);
    EXPECT_EQ(strip->pos(), start + QPoint(-40, 30));
    // The overlays are separate windows and do not move along as children would, so they are given
    // time to reach their seat.
    ASSERT_TRUE(qortest::waitUntil([&] {
        SeatRenderFrame *seat = strip->studentSeats().first();
        return seat->overlay()->pos() == seat->mapToGlobal(QPoint(0, 0));
    }));
    QTest::mouseRelease(strip.get(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    // After the release a move does not drag.
    QCoreApplication::sendEvent(strip.get(), &move);
    EXPECT_EQ(strip->pos(), start + QPoint(-40, 30));
}
