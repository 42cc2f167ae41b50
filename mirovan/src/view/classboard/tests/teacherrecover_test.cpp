// The teacher entering the class: the store keyed by the class and locked for the teacher while
// the class's documents come back, the whiteboard mode chosen by the profile, the seat layout
// switch, the large class's content capture following the documents and the played video, and
// the note area beside the course area.
#include "TeacherBoardFixture.h"

#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "model/serialization/serializationCenter.h"
#include "modules/note_board/NoteBoardPanel.h"
#include "tests/FakeMediaPlayer.h"
#include "view/avplayer/AVPlayerBaseView.h"
#include "view/common/autolayout/AutoLayoutView.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"
#include "view/virovovuviews/WhiteBoardPanel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

// Reads the view's non-public provider through a pointer to member named in a derived struct; no
// Peek object exists. The result is null for a view that feeds no picture.
WindowSnapShotProvider *snapshotOf(AVPlayerBaseView *view)
{
    struct Peek : AVPlayerBaseView
    {
        using AVPlayerBaseView::snapshotProvider;
    };
    return (view->*(&Peek::snapshotProvider))();
}

class TeacherRecoverTest : public TeacherBoardFixture
{
protected:
    // Between flips the content area shows the documents (true) or the primary view's video.
    void flip(bool toSlides) const
    {
        // The local struct only makes the two non-public flips nameable. Both have the same
        // signature, so one conditional expression can pick the pointer and call it on the board.
        struct Access : TeacherClassBoard
        {
            using TeacherClassBoard::flipContentToSlide;
            using TeacherClassBoard::flipContentToVideo;
        };
        (board()->*(toSlides ? &Access::flipContentToSlide : &Access::flipContentToVideo))();
    }
    // A teacher in a running class whose client was given that profile first.
    void joinWithProfile(const char *profile, const char *category = "1vsN")
    {
        // The order matters: the server runs and the profile is on disk before the client starts,
        // and the client is pointed at the server before it joins. A failed ASSERT leaves only
        // this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(whiteboards.start());
        writeAppFile(QStringLiteral("profile.ini"), profile);
        startClassClient(QStringLiteral("teacher"));
        useWhiteboardServer(whiteboards);
        ASSERT_NO_FATAL_FAILURE(enterAndJoin(2, category));
    }
    // The video document opened with that address once its player view is there, else null.
    AVPlayerBaseView *openVideo(const QString &address) const
    {
        board()->openDoc(address);
        AVPlayerBaseView *view = nullptr;
        // The wait's own result is not used: after 20 seconds without a player, view is still
        // null, and callers assert on that.
        qortest::waitUntil(
            [&] {
                // Documents are matched by name, which for a video is the address it was opened
                // with. The item may be listed before its player window exists, so the list is
                // walked again on each poll.
                for (DocContainer *container : board()->docManager()->docList())
                    if (container->item() && container->item()->docName() == address)
                        view = qobject_cast<AVPlayerBaseView *>(container->item()->playerWindow());
                return view != nullptr;
            },
            20000);
        return view;
    }
    // A member, not a local of joinWithProfile, so the server stays up until the test has finished
    // with the board.
    qortest::WhiteboardServer whiteboards;
};

TEST_F(TeacherRecoverTest, TheStoreIsKeyedByTheClassAndLockedUntilItsDocumentsAreBack)
{
    // The lists are filled by lambdas on long-lived senders. The watcher is the context object of
    // both connections, so they are cut when it goes out of scope with the test.
    QList<bool> operate;
    QObject watcher;
    QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_enable_user_operate, &watcher,
                     [&operate](bool enabled) { operate << enabled; });
    // The flag as each document is asked for during the recovery.
    QList<bool> whileOpening;
    // Connected before the join, because the recovery to be observed runs during it. The flag is
    // read at the moment of each signal; afterwards it would already be back on.
    QObject::connect(MutiDocManager::instance(), &MutiDocManager::signal_notifyOpenDocType, &watcher,
                     [&whileOpening](int) { whileOpening << serializationCenter::instance()->isUserOperateEnabled(); });
    joinRunningClass({});
    serializationCenter *store = serializationCenter::instance();
    EXPECT_EQ(store->classId(), "c1");
    EXPECT_EQ(store->institutionId(), "0");
    ASSERT_FALSE(whileOpening.isEmpty());
    EXPECT_FALSE(whileOpening.first()) << "the default page opens while the teacher may not operate";
    // Two things are told apart here: the store's flag is on again as soon as the join returns,
    // while the signal that reports it to the user interface may come later and is waited for
    // below.
    EXPECT_TRUE(store->isUserOperateEnabled()) << "the documents were asked for";
    ASSERT_FALSE(operate.isEmpty());
    EXPECT_FALSE(operate.first());
    // The join counts the recovery as done a little later, which gives the operation back.
    ASSERT_TRUE(qortest::waitUntil([&] { return operate.size() >= 2; }, 20000));
    EXPECT_TRUE(operate.last());
    ASSERT_NE(board()->floatExploreFrame(), nullptr);
    EXPECT_TRUE(board()->floatExploreFrame()->isEnabled());
}

TEST_F(TeacherRecoverTest, TheStoreKeepsThePagesOfOneClassOnly)
{
    joinRunningClass({});
    serializationCenter *store = serializationCenter::instance();
    ASSERT_EQ(store->classId(), "c1");
    // Keyed, the store now takes the class's current document.
    store->saveCurrentDocInfo(QStringLiteral("http://127.0.0.1:9/slides.png"), QStringLiteral("slides"),
                              QStringLiteral("k1"), QString());
    // Only the address is read back, the first of the four values saved. The class id checked
    // above is what lets the store accept it.
    EXPECT_EQ(store->currentDocUrl(), "http://127.0.0.1:9/slides.png");
}

// One row: the profile text given to the client and the drawing state it must lead to. The name
// becomes part of the test's name, so it may hold only letters, digits and underscores.
struct ModeCase
{
    const char *name;
    const char *profile;
    bool mode;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ModeCase &mode, std::ostream *os)
{
    *os << mode.name;
}

class TeacherWhiteboardModeTest : public TeacherRecoverTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(TeacherWhiteboardModeTest, TheEnteringModeFollowsTheProfile)
{
    // Comes before anything is set up: where it returns true, this run of the body is over and
    // neither the profile is written nor a client started.
    if (runInOwnProcess())
        return;
    ASSERT_NO_FATAL_FAILURE(joinWithProfile(GetParam().profile));
    EXPECT_EQ(board()->enteringWhiteboardMode(), GetParam().mode);
    // The mode is checked in two places, as the board's decision and as the panel's state, since a
    // right decision could still fail to reach the panel.
    auto *panel = qobject_cast<WhiteBoardPanel *>(board()->getWhiteBoardPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->isVirovovuModeOn(), GetParam().mode);
}

// The first three rows have the switch enabled, so the two that expect false show that the
// document mode keeps drawing off by itself. The last two differ only in the switch and so show
// its effect.
INSTANTIATE_TEST_SUITE_P(
    Profiles, TeacherWhiteboardModeTest,
    ::testing::Values(
        // "document" (the default): the teacher's board has a document area, drawing starts off.
        ModeCase{"NoModeSet", R"({"default": {"control": {"virovovu": "enabled"}}})", false},
        ModeCase{"Document", R"({"default": {"control": {"virovovu": "enabled"}, "ui": {"virovovu": {"defaultMode": "document"}}}})",
                 false},
        // Any other mode follows the whiteboard switch.
        ModeCase{"WhiteboardEnabled", R"({"default": {"control": {"virovovu": "enabled"}, "ui": {"virovovu": {"defaultMode": "virovovu"}}}})",
                 true},
        ModeCase{"WhiteboardDisabled", R"({"default": {"control": {"virovovu": "disabled"}, "ui": {"virovovu": {"defaultMode": "virovovu"}}}})",
                 false}),
    [](const ::testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.name); });

// The choice is stored under the class id followed by autoAjust, here c1autoAjust. LayoutAdjust
// turns the automatic layout on, which the board reports as mode 1; the next test has no stored
// value and gets 0.
TEST_F(TeacherRecoverTest, EnteringMakesTheSeatLayoutSwitchWithTheStoredChoice)
{
    startClassClient(QStringLiteral("teacher"));
    ASSERT_NO_FATAL_FAILURE(enterAndJoin(2, "smallClass", {}, [this] {
        context()->setRuntimeValue(QStringLiteral("c1autoAjust"), QStringLiteral("LayoutAdjust"));
    }));
    AutoLayoutView *view = board()->autoLayoutView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isHidden()) << "made, shown only with floating seats";
    EXPECT_TRUE(view->isAutoAdjust());
    EXPECT_EQ(board()->floatPreviewLayoutMode(), 1);
}

// The switch is made here too; the absent value changes only its state, to off, and not whether it
// exists.
TEST_F(TeacherRecoverTest, WithoutAStoredChoiceTheSeatsStayWhereDropped)
{
    joinRunningClass({}, "smallClass");
    ASSERT_NE(board()->autoLayoutView(), nullptr);
    EXPECT_FALSE(board()->autoLayoutView()->isAutoAdjust());
    EXPECT_EQ(board()->floatPreviewLayoutMode(), 0);
}

// The same provider object must serve both the board and the player's view, so pointers are
// compared. Waiting for it first keeps the comparison from passing with null on both sides.
TEST_F(TeacherRecoverTest, ALargeClassesVideoDocumentEntersTheContentPicture)
{
    // Held in a named local so that the engines stay in place until the test ends; a temporary
    // would be gone before the video opens.
    playertest::ScopedEngines engines({"VLC", "Qt"});
    joinRunningClass({"s1"}, "largeClass");
    ASSERT_TRUE(qortest::waitUntil([&] { return board()->backupSnapshotProvider() != nullptr; }, 20000));
    AVPlayerBaseView *view = openVideo(QStringLiteral("http://127.0.0.1:9/lesson.mp4"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(snapshotOf(view), board()->backupSnapshotProvider());
    // The documents keep the layout's size.
    EXPECT_EQ(board()->sliderFrame()->size(), board()->documentAreaSize());
}

// Here the board has no provider to hand on, so the view's must be null as well. The null check
// before the video opens makes sure the class is really of that sort.
TEST_F(TeacherRecoverTest, OtherClassesKeepTheirVideoOutOfAnyPicture)
{
    playertest::ScopedEngines engines({"VLC", "Qt"});
    joinRunningClass({"s1"});
    ASSERT_EQ(board()->backupSnapshotProvider(), nullptr);
    AVPlayerBaseView *view = openVideo(QStringLiteral("http://127.0.0.1:9/lesson.mp4"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(snapshotOf(view), nullptr);
}

TEST_F(TeacherRecoverTest, BackOnTheDocumentsALargeClassShowsItsContentCaptureOnThePrimaryView)
{
    joinRunningClass({"s1"}, "largeClass");
    ASSERT_NE(board()->screenCapture(), nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return board()->backupSnapshotProvider() != nullptr; }, 20000));
    flip(false);
    VideoHolder *core = board()->coreVideoHolder();
    // The camera is put on the primary view while the video side shows, so that the content
    // capture seen after the flip must have replaced it and was not simply there before.
    core->setVideoSource(VideoSourceLocalCamera, board()->cameraCapture());
    core->setUser(context()->getCurrentUser());
    flip(true);
    EXPECT_EQ(core->videoSource(), board()->screenCapture());
    EXPECT_EQ(core->streamTypes(), StreamType(StreamTypeAudio | StreamTypeImage));
    ASSERT_NE(core->user(), nullptr);
    EXPECT_EQ(core->user()->getId(), context()->getCurrentUser()->getId());
    EXPECT_NE(core->previewFrame(), nullptr);
    // The capture follows the documents.
    auto *screen = dynamic_cast<IScreenCapture *>(board()->screenCapture());
    ASSERT_NE(screen, nullptr);
    // A stopped capture has no place worth comparing, so the check is skipped then. When it runs,
    // the position is in screen coordinates, which is why the frame's corner is mapped to global.
    if (!board()->screenCapture()->isStopped()) {
        EXPECT_EQ(screen->captureContent().screenPosition, board()->sliderFrame()->mapToGlobal(QPoint(0, 0)));
        EXPECT_EQ(screen->captureContent().screenSize, board()->sliderFrame()->size());
    }
    // A second round puts no seat back for the content capture: the teacher stays on the stage.
    flip(false);
    // The second round starts from the camera with picture and sound again, as after the first
    // flip, to show that the result does not depend on it being the first one.
    core->setVideoSource(VideoSourceLocalCamera, board()->cameraCapture());
    core->setStreamTypes(StreamTypeVideoAudio);
    flip(true);
    EXPECT_EQ(core->videoSource(), board()->screenCapture());
}

// The camera is set beforehand, so a null source afterwards means the flip has cleared it. The
// preview frame must go too, or the last picture's view would stay behind.
TEST_F(TeacherRecoverTest, AOneToManyClassWithoutAScreenCaptureLeavesThePrimaryViewEmpty)
{
    joinRunningClass({"s1"});
    flip(false);
    VideoHolder *core = board()->coreVideoHolder();
    core->setVideoSource(VideoSourceLocalCamera, board()->cameraCapture());
    flip(true);
    EXPECT_EQ(core->videoSource(), nullptr);
    EXPECT_EQ(core->previewFrame(), nullptr);
}

TEST_F(TeacherRecoverTest, TheNoteAreaOpensOnceAndClosesWithTheClassTold)
{
    // Opening sends one mode command and one position command. Repeating the same mode must send
    // nothing, and closing sends one mode command again.
    joinRunningClass({"s1"});
    ASSERT_NE(board()->noteBoardPanel(), nullptr);
    emit NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    EXPECT_TRUE(board()->isNoteAreaShown());
    EXPECT_FALSE(board()->noteBoardPanel()->isHidden());
    ASSERT_EQ(commands("onlineDoc", QStringLiteral("syncNoteMode")).size(), 1);
    // The panel is placed in the area below the seat strip.
    const auto places = commands("onlineDoc", QStringLiteral("syncNotePos"));
    ASSERT_EQ(places.size(), 1);
    const QWidget *seats = board()->actorsPreviewFrame();
    // The position is counted from below the seat strip. For a strip at 0 and 100 high, bottom()
    // is 99 and top is 104, so a panel at y 104 is sent as 0. With no visible strip top is 0 and
    // the panel's own y is sent.
    const int top = seats && seats->isVisible() ? seats->geometry().bottom() + 5 : 0;
    // Going through QVariant reads the value whether it was sent as a number or as text;
    // QJsonValue::toInt alone would give 0 for text.
    EXPECT_EQ(places[0].first.value("p_y").toVariant().toInt(), board()->noteBoardPanel()->y() - top);
    // Shown already: nothing again.
    sent.clear();
    // The list was emptied just before, so any mode command in it now comes from this repeat. That
    // also lets the closing below be counted as exactly 1.
    emit NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    EXPECT_TRUE(commands("onlineDoc", QStringLiteral("syncNoteMode")).isEmpty());

    emit NotificationCenter::instance()->signal_changeNoteBoardMode(false);
    EXPECT_FALSE(board()->isNoteAreaShown());
    EXPECT_TRUE(board()->noteBoardPanel()->isHidden());
    const auto modes = commands("onlineDoc", QStringLiteral("syncNoteMode"));
    ASSERT_EQ(modes.size(), 1);
    // The mode is sent as text: for a JSON number toString would return an empty string and the
    // comparison would fail.
    EXPECT_EQ(modes[0].first.value("mode").toString(), "1");
}

TEST_F(TeacherRecoverTest, ReLayingTheNotesCentresTheFloatingVideoOnTheDocuments)
{
    playertest::ScopedEngines engines({"VLC", "Qt"});
    joinRunningClass({"s1"});
    AVPlayerBaseView *player = openVideo(QStringLiteral("http://127.0.0.1:9/lesson.mp4"));
    ASSERT_NE(player, nullptr);
    // The player is pushed off its place first, so that the re-centring shows as a change of
    // position. A player already in the centre would not move and the wait below would run out.
    player->move(player->pos() + QPoint(40, 30));
    const QPoint moved = player->pos();
    emit NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    ASSERT_TRUE(qortest::waitUntil([&] { return player->pos() != moved; }, 20000));
    // The area is mapped to screen coordinates to be compared with the geometry of the floating
    // player.
    const QRect slider(board()->sliderFrame()->mapToGlobal(QPoint(0, 0)), board()->sliderFrame()->size());
    // One pixel is allowed because integer centres round down: a player 400 wide in an area 801
    // wide starts at 200 and has its centre at 399, while the area's is at 400. Only the
    // horizontal centre is checked.
    EXPECT_LE(std::abs(player->geometry().center().x() - slider.center().x()), 1);
}

} // namespace
