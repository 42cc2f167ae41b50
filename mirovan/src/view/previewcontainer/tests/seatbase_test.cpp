// What every seat container inherits: seat order, reuse, floating and gather windows, removal,
// reset, drops, double clicks and the platform limit.
#include "view/previewcontainer/tests/SeatContainerFixture.h"

#include "view/previewcontainer/Actors1vsNPreviewFrame.h"
#include "view/previewcontainer/ActorsLargeClassPreviewFrame.h"
#include "view/previewcontainer/ActorsQMTPreviewFrame.h"
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"
#include "view/previewcontainer/SeatBoard.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "TestSupport.h"

#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <QSignalSpy>

using namespace seatcontainertest;

namespace {

// Drives four kinds of seat container through the behaviour they share: sorting, reuse, floating,
// gathering, dropping, removal and the platform limit. A test signs a viewer in, registers users,
// builds one container and gives users a seat with a player, then calls the container or emits the
// signals of its frames and windows. What a container asks of the seat board lands in the lists of
// a stub that is current for the length of a test. Closed windows and dropped holders go by
// deferred deletion, so a test must flush those deletions before it checks that a guarded pointer
// is null.
class StubBoard : public SeatBoard
{
public:
    QStringList onStage;
    // One entry a call: the user id with "+" for up or "-" for down, so taking student 7 off the
    // stage reads "7-".
    QStringList seatUps;
    // Holds the limit named by each tip, so the list shows both how often the tip came and with
    // what number.
    QList<int> limitTips;
    int changes = 0;
    bool isUserOnStage(const QString &userId) const override { return onStage.contains(userId); }
    void seatUp(const QString &userId, bool up) override { seatUps << userId + (up ? "+" : "-"); }
    void showSeatLimitTip(int limit) override { limitTips << limit; }
    void seatupStatusChanged() override { ++changes; }
};

// A row that dresses seat frames made outside its own seat adding.
class DressingRow : public Actors1vsNPreviewFrame
{
public:
    using Actors1vsNPreviewFrame::createPreviewFrame;
    using Actors1vsNPreviewFrame::setupPreviewFrame;
};

// A large-class pair that counts the floating windows it makes.
class CountingPair : public ActorsLargeClassPreviewFrame
{
public:
    // Counts windows ever made, not windows open. A window that closes again at once still counts,
    // which tells a drag that was refused from one that ended immediately.
    int windowsMade = 0;

protected:
    // Counts and then hands over to the base class, so the window and its drop targets behave as
    // they do without the count.
    FloatPreviewFrame *createFloatPreviewFrame(QWidget *parent, QList<QWidget *> dropTargets) override
    {
        ++windowsMade;
        return ActorsLargeClassPreviewFrame::createFloatPreviewFrame(parent, dropTargets);
    }
};

// A row with a stage of its own, as the class board gives one.
class StagedRow : public Actors1vsNPreviewFrame
{
public:
    // Drops are told apart by the address of this frame. It is a member, so it stays valid as long
    // as the row does.
    QFrame stage;
    // Inside a const method the address of the member is a pointer to const, while the interface
    // returns a widget that may be changed; hence the cast.
    QWidget *floatDropArea() const override { return const_cast<QFrame *>(&stage); }
};

class SeatBaseTest : public SeatContainerFixture
{
protected:
    StubBoard board;
    // The board is registered by address, so it must be current before a test builds a container
    // that may call it.
    void SetUp() override
    {
        SeatContainerFixture::SetUp();
        SeatBoard::setCurrent(&board);
    }
    // Undoes SetUp in reverse. The board pointer is cleared while the member still exists, and the
    // floating seats are cleared because their manager is a single instance that would carry them
    // into the next test.
    void TearDown() override
    {
        SeatBoard::setCurrent(nullptr);
        FloatPreviewAutoAdjustMgr::instance()->clearFloatSeats();
        SeatContainerFixture::TearDown();
    }
    // Gives a one-to-many row seen by a teacher, with the roster emptied first and then students 7
    // and 8 listed and seated. The teacher has no seat, so counts start at two. The fixture's
    // container owns the row; callers must not delete it.
    StagedRow *row()
    {
        enterAs("teacher", "1vsN");
        UserManager::instance()->setStudents({}, 0);
        for (const char *id : {"7", "8"})
            rosterStudent(id);
        auto *made = make<StagedRow>();
        seat("7");
        seat("8");
        return made;
    }
    // Delivers the pending deferred deletions of all objects at once. The tests do not return to
    // an event loop between steps, so without this call a closed window would still exist when its
    // QPointer is checked.
    static void deferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// The seats are added as 10, 9, 5000, x, so no expected place follows from arrival. 9 before 10
// proves a comparison by number, since as text "10" would come first; the id that is no number
// goes ahead of the numeric ones.
TEST_F(SeatBaseTest, SeatsSortTeacherFirstThenByNumericIdAndAreReused)
{
    enterAs("teacher", "QMT");
    person("5000", "teacher");
    person("10");
    person("9");
    person("x");
    make<ActorsQMTPreviewFrame>();
    PreviewVideoHolder *ten = seat("10");
    for (const char *id : {"9", "5000", "x"})
        seat(id);
    QStringList order;
    for (PreviewVideoHolder *holder : container->holders())
        order << holder->actorId();
    EXPECT_EQ(order, QStringList({"5000", "x", "9", "10"}));
    // The same user and stream again is the same seat; its source stays.
    CountingPlayer other;
    // Offers a second player for a seat that is already filled. The answer must be the existing
    // holder, and the next check shows that the new player was not taken over.
    EXPECT_EQ(container->addActorPreview(UserManager::instance()->getUserById("10"), &other, VideoSourceRemotePlayer,
                                         StreamTypeVideoAudio),
              ten);
    EXPECT_EQ(ten->videoSource(), playerOf("10"));
    EXPECT_EQ(container->previewCount(), 4);
    // A refused source kind makes no seat.
    EXPECT_EQ(container->addActorPreview(person("11"), playerOf("11"), VideoSourceType(4), StreamTypeVideoAudio),
              nullptr);
}

// Follows one seat out and back, then out again with its user removed. The holder is kept while
// the window floats, so the removal has two things to destroy: the window and the holder.
TEST_F(SeatBaseTest, AFloatingSeatComesBackAndItsUsersRemovalClosesTheWindow)
{
    StagedRow *r = row();
    FloatPreviewFrame *window = r->changePreviewToFloat(QStringLiteral("7"), StreamTypeVideoAudio);
    ASSERT_NE(window, nullptr);
    // The two lookups differ on purpose: the one by id sees seats in the row only, while the one
    // by id and stream also finds the holder inside the floating window.
    EXPECT_EQ(r->getActorPreviewById("7"), nullptr);
    EXPECT_EQ(r->findActorPreview(QStringLiteral("7"), StreamTypeVideoAudio), window->previewHolder());
    EXPECT_TRUE(r->hasFloatPreview());
    QStringList ids;
    r->collectFloatPreviewIds(ids);
    EXPECT_EQ(ids, QStringList({"7"}));

    r->changeFloatToPreview(QStringLiteral("7"), StreamTypeVideoAudio);
    ASSERT_NE(r->getActorPreviewById("7"), nullptr);
    EXPECT_EQ(r->getActorPreviewById("7")->videoSource(), playerOf("7"));
    EXPECT_FALSE(r->hasFloatPreview());

    // Out again; the user goes: the window closes and the kept holder goes with it.
    QPointer<PreviewVideoHolder> kept = r->getActorPreviewById("7");
    // This window is expected to be destroyed, so it is held by a QPointer, which turns null; a
    // plain pointer would dangle.
    QPointer<FloatPreviewFrame> again = r->changePreviewToFloat(QStringLiteral("7"), StreamTypeVideoAudio);
    ASSERT_FALSE(again.isNull());
    r->removeActorPreview(QStringLiteral("7"), StreamTypeVideoAudio);
    deferredDeletes();
    EXPECT_TRUE(again.isNull());
    EXPECT_TRUE(kept.isNull());
    EXPECT_FALSE(r->hasFloatPreview());
}

TEST_F(SeatBaseTest, AFloatingSeatOfTheRowKeepsNoBorderAroundItsVideo)
{
    StagedRow *r = row();
    FloatPreviewFrame *window = r->changePreviewToFloat(QStringLiteral("7"), StreamTypeVideoAudio);
    ASSERT_NE(window, nullptr);
    window->setMouseGrabbed(false);
    // The size checked below has to be the window's own answer to the resize, so the test stops
    // here if automatic adjustment is on.
    ASSERT_FALSE(FloatPreviewAutoAdjustMgr::instance()->isAutoAdjustOn());
    // The video fills the window: the height follows the whole width, with no frame kept round it.
    window->resize(320, 100);
    // The height asked for, 100, gives way to the 4:3 shape: 320 * 3 / 4 = 240. A border of 2
    // pixels on each side would leave 316 for the video and give 237 + 4 = 241 instead.
    EXPECT_EQ(window->size(), QSize(320, 240));
}

// The request to float needs both the stage as the target and true as the last argument. The first
// two emits each lack one of these, so only the third may pass.
TEST_F(SeatBaseTest, OnlyTheFirstDropOnTheStageAsksForTheFloat)
{
    StagedRow *r = row();
    QSignalSpy floated(r, &ActorsPreviewFrame::signal_changePreviewToFloat);
    FloatPreviewFrame *window = r->changePreviewToFloat(QStringLiteral("8"), StreamTypeVideoAudio);
    ASSERT_NE(window, nullptr);
    QWidget elsewhere;
    emit window->signal_onDrop(&r->stage, window, false);
    emit window->signal_onDrop(&elsewhere, window, true);
    emit window->signal_onDrop(&r->stage, window, true);
    ASSERT_EQ(floated.size(), 1);
    // Argument 1 of the signal carries the user id.
    EXPECT_EQ(floated.at(0).at(1).toString(), "8");
}

TEST_F(SeatBaseTest, GatherWindowsAreReusedAndResetLeavesNothing)
{
    StagedRow *r = row();
    FloatPreviewFrame *gathered = r->changePreviewToGather(QStringLiteral("7"), StreamTypeVideoAudio);
    ASSERT_NE(gathered, nullptr);
    // The seat is already gathered: nothing to gather again.
    EXPECT_EQ(r->changePreviewToGather(QStringLiteral("7"), StreamTypeVideoAudio), nullptr);
    EXPECT_EQ(r->findGatherPreviewFrame(QStringLiteral("7"), StreamTypeVideoAudio), gathered);
    // Removing a gathered user closes its window whatever stream type is given.
    QPointer<FloatPreviewFrame> guard = gathered;
    // The window was gathered with video and audio, yet the removal names audio alone. Matching on
    // the stream type would leave the window open.
    r->removeActorPreview(QStringLiteral("7"), StreamTypeAudio);
    deferredDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(r->gatherWindows().isEmpty());

    // Gathered and floating windows both close on reset, and no holder is left.
    guard = r->changePreviewToGather(QStringLiteral("8"), StreamTypeVideoAudio);
    // The removal above took the seat of student 7 away, so he needs a new one before he can
    // float. The reset then meets one gathered and one floating window.
    seat("7");
    QPointer<FloatPreviewFrame> floating = r->changePreviewToFloat(QStringLiteral("7"), StreamTypeVideoAudio);
    ASSERT_FALSE(floating.isNull());
    r->reset();
    deferredDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(floating.isNull());
    EXPECT_EQ(r->previewCount(), 0);
    EXPECT_FALSE(r->hasFloatPreview());
}

// Gathering both students leaves the row with no seats. One comes back through his window with his
// player, and the closing call must destroy the window that nobody brought back.
TEST_F(SeatBaseTest, GatheredSeatsComeBackAndTheEndClearsTheRest)
{
    StagedRow *r = row();
    FloatPreviewFrame *seven = r->changePreviewToGather(QStringLiteral("7"), StreamTypeVideoAudio);
    ASSERT_NE(r->changePreviewToGather(QStringLiteral("8"), StreamTypeVideoAudio), nullptr);
    EXPECT_EQ(r->previewCount(), 0);
    r->changeGatherToPreview(seven);
    ASSERT_NE(r->getActorPreviewById("7"), nullptr);
    EXPECT_EQ(r->getActorPreviewById("7")->videoSource(), playerOf("7"));
    r->changeGaherToPreviewEnd();
    EXPECT_TRUE(r->gatherWindows().isEmpty());
}

TEST_F(SeatBaseTest, AnIdWithControlCharactersIsLoggedOnOneLineByTheFloatAndGatherSteps)
{
    StagedRow *r = row();
    // Holds a line feed, a carriage return and an escape character. The hex escape ends before "["
    // because that is no hex digit.
    const QString forged = QStringLiteral("9\nforged line\r\x1b[2J");
    rosterStudent(forged);
    ASSERT_NE(seat(forged), nullptr);
    // Capturing starts after the seat is made, so the lines examined come from the float and
    // gather steps below.
    qortest::LogCapture log;
    // The seat is not floating at this point; the call is made for the line it logs.
    r->changeFloatToPreview(forged, StreamTypeVideoAudio);
    // Back from the gather view through its window, then gathered again and left at the end.
    FloatPreviewFrame *gathered = r->changePreviewToGather(forged, StreamTypeVideoAudio);
    ASSERT_NE(gathered, nullptr);
    r->changeGatherToPreview(gathered);
    ASSERT_NE(r->changePreviewToGather(forged, StreamTypeVideoAudio), nullptr);
    r->changeGaherToPreviewEnd();
    r->removeGatherActorPreview(forged, StreamTypeVideoAudio);
    r->removeActorPreview(forged, StreamTypeVideoAudio);
    // Each label is matched as it is logged, odd wording included. Changing a log text means
    // changing its label here too.
    for (const char *label : {"upplatform:Actors1vsNPreviewFrame::changeFloatToPreview:",
                              "Gather::ActorsPreviewFrame::removeGatherActorPreview:actorId:",
                              "ActorsPreviewFrame::removeActorPreview:",
                              "Gather::Actors1vsNPreviewFrame::gatherPreviews::push_back:",
                              "error:Gather::destroy abnormal GatherPreviewFrame:userId:",
                              "Gather::Actors1vsNPreviewFrame::destroyGatherPreviewFrame:userId:"}) {
        SCOPED_TRACE(label);
        const QStringList lines = log.messagesWith(QString::fromLatin1(label));
        // Without this check a label that is no longer logged would pass, as the loop below would
        // have no lines to look at.
        ASSERT_FALSE(lines.isEmpty());
        for (const QString &line : lines)
            EXPECT_FALSE(std::any_of(line.begin(), line.end(), [](QChar ch) { return ch.unicode() < 0x20; }))
                << line.toStdString();
    }
}

TEST_F(SeatBaseTest, AGatheredSeatWhoseStreamWentIsDroppedWithoutASeatBack)
{
    StagedRow *r = row();
    QSignalSpy counts(r, &ActorsPreviewFrame::signal_previewNumChanged);
    QPointer<FloatPreviewFrame> seven = r->changePreviewToGather(QStringLiteral("7"), StreamTypeVideoAudio);
    ASSERT_FALSE(seven.isNull());
    const int seatsWhileGathered = r->previewCount();
    // Takes the stream away while the seat is gathered, so the way back has no player to put into
    // a seat.
    players.erase(QStringLiteral("7"));
    r->changeGatherToPreview(seven);
    deferredDeletes();
    EXPECT_TRUE(seven.isNull());
    EXPECT_TRUE(r->gatherWindows().isEmpty());
    EXPECT_EQ(r->getActorPreviewById("7"), nullptr);
    // Compared with the count taken while gathered: the window goes, but neither a holder nor a
    // placed frame is added to the row.
    EXPECT_EQ(r->previewCount(), seatsWhileGathered);
    EXPECT_EQ(r->placedSeats().size(), seatsWhileGathered);
}

TEST_F(SeatBaseTest, DoubleClickOnAnEmptySeatOfAStudentOnStageTakesHimOff)
{
    enterAs("teacher", "smallClass");
    auto *strip = make<ActorsSmall32ClassPreviewFrameFlexible>();
    // The list alone gives both students a seat. No stream is added, so the seat clicked below is
    // an empty one.
    strip->setStudents({person("7"), person("8")});
    board.onStage << "7";
    PreviewFrame *seven = strip->getActorPreviewById("7")->previewFrame();
    emit seven->signal_doubleClicked(seven);
    EXPECT_EQ(board.seatUps, QStringList({"7-"}));
    // Outside the class nothing happens.
    context()->getCurrentClass()->setStatus(1);
    emit seven->signal_doubleClicked(seven);
    // Still the one entry from the first click; the second, with the class in status 1, added
    // none.
    EXPECT_EQ(board.seatUps.size(), 1);
}

TEST_F(SeatBaseTest, TheNinthStudentOnThePlatformIsRefusedWithTheLimitTip)
{
    enterAs("teacher", "smallClass");
    auto *strip = make<ActorsSmall32ClassPreviewFrameFlexible>();
    QList<User *> students;
    for (int id = 1; id <= 9; ++id)
        students << person(QString::number(id));
    strip->setStudents(students);
    for (int id = 1; id <= 9; ++id)
        seat(QString::number(id));
    // Asks before each move, so student n is judged with n - 1 already out. The eighth passes with
    // seven out; the ninth meets eight and is refused.
    for (int id = 1; id <= 8; ++id) {
        EXPECT_TRUE(strip->canSeatUpToPlatform(UserManager::instance()->getUserById(QString::number(id)), true));
        ASSERT_NE(strip->changePreviewToFloat(QString::number(id), StreamTypeVideoAudio), nullptr) << id;
    }
    EXPECT_TRUE(board.limitTips.isEmpty());
    EXPECT_FALSE(strip->canSeatUpToPlatform(UserManager::instance()->getUserById("9"), true));
    EXPECT_EQ(board.limitTips, QList<int>({8}));
    // At least one notice for each of the eight moves. The exact number is left open, so further
    // notices do no harm.
    EXPECT_GE(board.changes, 8);
    // The teacher always may.
    EXPECT_TRUE(strip->canSeatUpToPlatform(person("5000", "teacher"), true));
    strip->returnAllFloatPreviews();
    EXPECT_FALSE(strip->hasFloatPreview());
    EXPECT_EQ(strip->getActorPreviewById("3")->videoSource(), playerOf("3"));
}

} // namespace

TEST_F(SeatBaseTest, ASeatDressedWhileLargeGetsTheLargeControlBar)
{
    enterAs("teacher", "smallClass");
    User *student = person("7");
    auto *dressing = make<DressingRow>();
    for (bool large : {true, false}) {
        SCOPED_TRACE(large);
        PreviewFrame *frame = dressing->createPreviewFrame();
        // The frame is enlarged before it is dressed, because the dressing picks the control bar
        // by the size state it finds.
        frame->setEnlarged(large);
        PreviewVideoHolder holder(student, VideoSourceRemotePlayer, playerOf("7"), nullptr, StreamTypeVideoAudio, false);
        dressing->setupPreviewFrame(frame, &holder);
        auto *name = frame->findChild<QLabel *>(QStringLiteral("actorNameLabel"));
        ASSERT_NE(name, nullptr);
        // The label is never shown, so its style sheet font would not be applied yet; polishing
        // applies it before the size is read.
        name->ensurePolished();
        EXPECT_EQ(name->font().pixelSize(), large ? 14 : 12);
        // Deleted while the holder it was dressed with is still alive, since the holder leaves
        // scope only at the end of the loop body.
        delete frame;
    }
}

TEST_F(SeatBaseTest, ALargeClassThatForbidsTheTeachersVideoIgnoresDoubleClicksAndDrags)
{
    for (bool forbidden : {true, false}) {
        SCOPED_TRACE(forbidden);
        enterAs("teacher", "largeClass");
        setConfig(QStringLiteral("forbidMaxTeacherVideo"), forbidden ? "true" : "false");
        person("7");
        devices()->setRemoteDeviceStatus(QStringLiteral("7"), StreamTypeVideo, StreamDeviceStatusNormal);
        auto *pair = make<CountingPair>();
        ASSERT_NE(seat("7"), nullptr);
        PreviewFrame *frame = pair->getPreviewFrameById(QStringLiteral("7"));
        ASSERT_NE(frame, nullptr);
        QSignalSpy focused(pair, &ActorsPreviewFrame::signal_focusPreview);
        emit frame->signal_doubleClicked(frame);
        EXPECT_EQ(focused.size(), forbidden ? 0 : 1);
        emit frame->signal_onDragingStart(frame);
        EXPECT_EQ(pair->windowsMade, forbidden ? 0 : 1);
        // No button is held when the window is made: it ends its drag at once and, with no stage
        // under it, the seat comes home.
        EXPECT_TRUE(pair->floatWindows().isEmpty());
        EXPECT_NE(pair->getActorPreviewById(QStringLiteral("7")), nullptr);
        pair->reset();
        deferredDeletes();
        // The container goes before the players, because its holders point at them. The next round
        // then starts with neither.
        container.reset();
        players.clear();
    }
}

TEST_F(SeatBaseTest, OnlyATeacherInAClassThatRunsDragsASeatOut)
{
    struct Case
    {
        const char *role;
        int status;
        bool floats;
    };
    // The last case is the one that floats. Each of the others differs from it in one thing, the
    // role or the class status, so each condition is shown to matter by itself.
    for (const Case &c : {Case{"student", 2, false}, Case{"teacher", 1, false}, Case{"teacher", 3, false},
                          Case{"teacher", 2, true}}) {
        SCOPED_TRACE(std::string(c.role) + " in status " + std::to_string(c.status));
        enterAs(QString::fromLatin1(c.role), QStringLiteral("largeClass"), c.status);
        setConfig(QStringLiteral("forbidMaxTeacherVideo"), "false");
        person("7");
        devices()->setRemoteDeviceStatus(QStringLiteral("7"), StreamTypeVideo, StreamDeviceStatusNormal);
        auto *pair = make<CountingPair>();
        ASSERT_NE(seat("7"), nullptr);
        PreviewFrame *frame = pair->getPreviewFrameById(QStringLiteral("7"));
        ASSERT_NE(frame, nullptr);
        emit frame->signal_onDragingStart(frame);
        EXPECT_EQ(pair->windowsMade, c.floats ? 1 : 0);
        pair->reset();
        deferredDeletes();
        container.reset();
        players.clear();
    }
}
