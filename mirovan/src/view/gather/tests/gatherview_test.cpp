// The gather view: seat sizes follow the scale, floating seats are laid on the teacher seat and
// the grid, positions outside the grid are refused, and only the teacher's view has the music
// control, the mute-all and the end buttons.
#include "view/timer/tests/ClassToolFixture.h"

#include "tests/FakeMediaPlayer.h"
#include "view/gather/GatherImSession.h"
#include "view/gather/GatherMusicPlayView.h"
#include "view/gather/GatherMusicPlayer.h"
#include "view/gather/GatherSeatView.h"
#include "view/gather/GatherView.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/tests/SeatFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <list>

using namespace tooltest;

namespace {

// Owns everything a test puts on the screen. The helpers return or use raw pointers into these
// members, so tests must not delete what they get.
class GatherViewTest : public ClassToolFixture
{
protected:
    playertest::ScopedEngines engines{{"Qt", "VLC", "Zego", "KmOverlay"}};
    GatherImSession gather;
    std::unique_ptr<GatherMusicPlayer> player;
    std::unique_ptr<GatherView> view;
    seattest::ScriptedPlayer source;
    std::list<std::unique_ptr<MainWindowPreviewFrame>> seats;
    std::list<std::unique_ptr<PreviewVideoHolder>> holders;
    std::list<std::unique_ptr<FloatPreviewFrame>> frames;

    void TearDown() override
    {
        // The frames go first because they show the holders, which in turn were built on the seats
        // and the scripted source.
        frames.clear();
        holders.clear();
        seats.clear();
        // The view is a child of the main window. If that went first, it would delete the view and
        // the unique_ptr would then delete it a second time. The player goes after the view, which
        // was given a pointer to it.
        view.reset();
        player.reset();
        ClassToolFixture::TearDown();
    }

    void open(float scale, const QVector<GatherMusicItem> &songs = {})
    {
        player = std::make_unique<GatherMusicPlayer>(nullptr, QPointer<GatherImSession>(&gather));
        view = std::make_unique<GatherView>(mainWindow.get());
        // The scale has to be set before setupUi, which creates the seats in their scaled sizes.
        view->setScaleFactor(scale);
        view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        view->setupUi(player.get(), songs);
        // The fixed size gives the tests of the button positions a known right edge.
        view->setGeometry(0, 0, 1280, 720);
    }

    // A user's floating seat window, as the seat container hands it over.
    FloatPreviewFrame *floating(const QString &userId)
    {
        // The user must already be known to the UserManager. The seat, the holder and the frame
        // are stored in the fixture, so the returned pointer stays valid until TearDown.
        User *user = UserManager::instance()->getUserById(userId);
        seats.push_back(std::unique_ptr<MainWindowPreviewFrame>(seattest::makeSeat()));
        holders.push_back(std::make_unique<PreviewVideoHolder>(user, VideoSourceRemotePlayer, &source,
                                                               seats.back().get(), StreamTypeVideoAudio, true));
        frames.push_back(std::make_unique<FloatPreviewFrame>(nullptr, QList<QWidget *>{}));
        FloatPreviewFrame *frame = frames.back().get();
        // This size matches no seat, like that of a window still floating freely.
        frame->setGeometry(10, 10, 240, 180);
        frame->attachPreview(holders.back().get());
        frame->setMouseGrabbed(false);
        return frame;
    }
};

} // namespace

TEST_F(GatherViewTest, SeatSizesFollowTheScale)
{
    joinAs("teacher", "t1");
    struct Case
    {
        float scale;
        QSize teacher, student;
    };
    // 543 / 724 is 0.75. The scaled sizes are cut, not rounded: 125 * 0.75 = 93.75 gives 93 and 90
    // * 0.75 = 67.5 gives 67.
    for (const Case &c : {Case{1.0f, {220, 125}, {160, 90}}, Case{543 / 724.0f, {165, 93}, {120, 67}}}) {
        open(c.scale);
        EXPECT_EQ(view->teacherSeat()->size(), c.teacher) << c.scale;
        for (int r = 0; r < GatherView::kRows; ++r) {
            for (int col = 0; col < GatherView::kColumns; ++col) {
                ASSERT_NE(view->studentSeat(r, col), nullptr) << r << "," << col;
                EXPECT_EQ(view->studentSeat(r, col)->size(), c.student);
            }
        }
        // Rows and columns count from 0, so row 5 and column 6 lie just past the grid and give
        // null instead of a seat.
        EXPECT_EQ(view->studentSeat(5, 0), nullptr);
        EXPECT_EQ(view->studentSeat(0, 6), nullptr);
    }
    EXPECT_EQ(GatherView::seatKey(2, 5), "2_5");
}

TEST_F(GatherViewTest, FloatingSeatsAreLaidOnTheirSeatsAndOutsideTheGridRefused)
{
    joinAs("teacher", "t1");
    open(1.0f);
    FloatPreviewFrame *teacherFrame = floating("t1");
    FloatPreviewFrame *sam = floating("s1");
    FloatPreviewFrame *sue = floating("s2");

    // A student's frame is no teacher seat.
    view->addTeacherPreview(sam);
    EXPECT_EQ(view->teacherFrame(), nullptr);
    view->addTeacherPreview(nullptr);
    EXPECT_EQ(view->teacherFrame(), nullptr);
    view->addTeacherPreview(teacherFrame);
    EXPECT_EQ(view->teacherFrame(), teacherFrame);
    EXPECT_EQ(view->teacherSeat()->name(), "Tia Teacher");
    EXPECT_EQ(teacherFrame->dropTarget(), view.get());

    // Here x is the row and y the column: one column too far, one row too far, and a negative row.
    for (const QPoint &outside : {QPoint(0, 6), QPoint(5, 0), QPoint(-1, 0)}) {
        view->addStudentPreview(outside.x(), outside.y(), sue);
        EXPECT_TRUE(view->placedStudents().isEmpty()) << outside.x() << "," << outside.y();
    }
    // A refused frame is left as it was, so it does not take the view as its drop target.
    EXPECT_EQ(sue->dropTarget(), nullptr);

    view->addStudentPreview(2, 5, sam);
    ASSERT_TRUE(view->placedStudents().contains("s1"));
    const GatherSeatInfo info = view->placedStudents().value("s1");
    EXPECT_EQ(info.row, 2);
    EXPECT_EQ(info.column, 5);
    EXPECT_EQ(info.type, "student");
    EXPECT_EQ(view->studentSeat(2, 5)->name(), "Sam Student");
    EXPECT_EQ(sam->dropTarget(), view.get());
    // The same student again takes the new seat.
    view->addStudentPreview(0, 0, sam);
    // Placed students are kept by user id, so placing Sam again moves the entry from row 2, column
    // 5 to row 0, column 0 instead of adding a second one.
    EXPECT_EQ(view->placedStudents().size(), 1);
    EXPECT_EQ(view->placedStudents().value("s1").row, 0);

    // Without a widget the answer is a rectangle of 1 by 1 at the origin, not an empty one.
    EXPECT_EQ(view->getBuddyRect(nullptr), QRect(0, 0, 1, 1));
    const QRect seatRect = view->getBuddyRect(view->studentSeat(0, 0));
    EXPECT_EQ(seatRect.size(), QSize(160, 90));
    // The rectangle is in the coordinates of the view, however deeply the seat is nested in other
    // widgets.
    EXPECT_EQ(seatRect.topLeft(), view->studentSeat(0, 0)->mapTo(view.get(), QPoint()));

    view->setSeatName(1, 1, "Late Comer");
    EXPECT_EQ(view->studentSeat(1, 1)->name(), "Late Comer");
    // A name for a seat outside the grid is ignored and must not crash.
    view->setSeatName(9, 9, "nobody");

    view->addStudentPreview(3, 3, sue);
    // The frames are handed back to the caller, the teacher's first. The order of the students is
    // left open, so the test only asks whether they are contained.
    const QList<FloatPreviewFrame *> back = view->stopGatherPreview();
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back.first(), teacherFrame);
    EXPECT_TRUE(back.contains(sam) && back.contains(sue));
    EXPECT_TRUE(view->placedStudents().isEmpty());
    // The seats are gone after the stop, so a seat pointer taken earlier must not be used any
    // more.
    EXPECT_EQ(view->studentSeat(0, 0), nullptr);
}

TEST_F(GatherViewTest, OnlyTheTeachersViewHasTheMusicAndTheButtons)
{
    joinAs("teacher", "t1");
    open(1.0f);
    ASSERT_NE(view->musicPlayView(), nullptr);
    ASSERT_NE(view->muteAllButton(), nullptr);
    ASSERT_NE(view->closeButton(), nullptr);
    EXPECT_EQ(view->muteAllButton()->text(), "Mute All");
    EXPECT_EQ(view->closeButton()->size(), QSize(116, 36));
    // No songs in the settings: the three built-in ones are offered.
    ASSERT_EQ(view->musicPlayView()->songLines().size(), 3);
    EXPECT_EQ(view->musicPlayView()->pos(), QPoint(20, 32));
    // Two buttons of 116 with 20 and 2 more make a width of 254.
    EXPECT_EQ(view->buttonFrame()->size(), QSize(20 + 2 * 116 + 2, 38));
    EXPECT_EQ(view->buttonFrame()->pos(), QPoint(1280 - view->buttonFrame()->width() - 20, 36));
    view->resize(1000, 700);
    // The frame keeps its distance of 20 from the right edge when the view is resized: x goes from
    // 1280 - 254 - 20 = 1006 to 726.
    EXPECT_EQ(view->buttonFrame()->pos(), QPoint(1000 - view->buttonFrame()->width() - 20, 36));

    QSignalSpy stop(view.get(), &GatherView::signal_gatherStop);
    view->closeButton()->click();
    EXPECT_EQ(stop.count(), 1);

    // A list from the settings replaces the built-in songs and is not added to them.
    open(1.0f, {{0, "Only", "http://m.example/only.mp3"}});
    EXPECT_EQ(view->musicPlayView()->songLines().size(), 1);

    joinAs("student", "s1");
    open(1.0f);
    EXPECT_EQ(view->musicPlayView(), nullptr);
    EXPECT_EQ(view->muteAllButton(), nullptr);
    EXPECT_EQ(view->closeButton(), nullptr);
    // A student's view has no mute-all button, so both slots must return without touching it.
    view->slot_muteAllBtnClicked();
    view->slot_updateMuteAllBtnState();
}

TEST_F(GatherViewTest, ButtonCornersKeepTheExactScale)
{
    joinAs("teacher", "t1");
    struct Case
    {
        float scale;
        QString radius;
    };
    // Unlike the seat sizes, the radius keeps its fraction: 18 * 0.75 stays 13.5.
    for (const Case &c : {Case{1.0f, "border-radius:18px;"}, Case{543 / 724.0f, "border-radius:13.5px;"}}) {
        open(c.scale);
        EXPECT_TRUE(view->muteAllButton()->styleSheet().contains(c.radius)) << view->muteAllButton()->styleSheet().toStdString();
        // The close button's style sheet names the radius in three places, and each has to be
        // scaled.
        EXPECT_EQ(view->closeButton()->styleSheet().count(c.radius), 3) << view->closeButton()->styleSheet().toStdString();
    }
}

TEST_F(GatherViewTest, TheMuteAllButtonFollowsTheClassState)
{
    joinAs("teacher", "t1");
    open(1.0f);
    view->muteAllButton()->click();
    ASSERT_TRUE(context()->getClassController()->isMuteAll());
    // The text is read right after the click, so the button must follow the class state without
    // waiting for the event loop.
    EXPECT_EQ(view->muteAllButton()->text(), "Unmute All");
    view->muteAllButton()->click();
    EXPECT_FALSE(context()->getClassController()->isMuteAll());
    EXPECT_EQ(view->muteAllButton()->text(), "Mute All");
}
