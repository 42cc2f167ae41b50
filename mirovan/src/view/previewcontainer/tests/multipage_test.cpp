// The paged sixteen-place grid of a "super" small class.
#include "view/previewcontainer/tests/SeatContainerFixture.h"

#include "view/previewcontainer/ActorsSmallClassMultiPagePreviewFrame.h"
#include "view/previewcontainer/SeatBoard.h"
#include "view/previewframe/PreviewControlBar.h"
#include "view/previewframe/PreviewPageWidget.h"
#include "view/previewframe/PreviewStatusBar.h"

#include "tests/LogCapture.h"
#include "utils/uisettings/UISettings.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QResizeEvent>
#include <QSignalSpy>

#include <algorithm>

using namespace seatcontainertest;

namespace {

// The current board while it lives; records the limit tips the platform check shows.
class TipBoard : public SeatBoard
{
public:
    // Being current lasts exactly as long as the object, so a board local to a test is withdrawn
    // before the fixture's TearDown runs.
    TipBoard() { SeatBoard::setCurrent(this); }
    ~TipBoard() override { SeatBoard::setCurrent(nullptr); }
    QList<int> limitTips;
    // The answer is the same for everyone, so the difference between the eighth and the ninth
    // student in the limit test cannot come from here.
    bool isUserOnStage(const QString &) const override { return false; }
    void seatUp(const QString &, bool) override {}
    void showSeatLimitTip(int limit) override { limitTips << limit; }
    void seatupStatusChanged() override {}
};

class MultiPageTest : public SeatContainerFixture
{
protected:
    ActorsSmallClassMultiPagePreviewFrame *grid = nullptr;

    // The teacher is registered before the grid is built. The container owns the grid, and the
    // member is a plain pointer to it that stays null until this has run.
    void open()
    {
        enterAs("teacher", "smallClass");
        person("5000", "teacher");
        grid = make<ActorsSmallClassMultiPagePreviewFrame>();
    }
    // Both ends are included. Users are added or updated by id, so overlapping ranges in one test
    // are fine.
    QList<User *> students(int from, int to)
    {
        QList<User *> list;
        for (int id = from; id <= to; ++id)
            list << person(QString::number(id));
        return list;
    }
    // The grid frame becomes visible some time after setStudents(), so places and sizes are read
    // after this wait.
    void laidOut()
    {
        ASSERT_TRUE(qortest::waitUntil([this] { return grid->gridFrame()->isVisible(); }, 5000));
        settle();
    }
    // Here k counts the seats of the current page from 0 to 15, whereas placeOf() counts through
    // all pages: place 17 is seat 1 of page 1. An empty string means that no holder is bound to
    // the seat.
    QString inPlace(int k) const { return userIn(grid->pageSeats().at(k)); }
    // Whether the seat widget shows its placeholder, and the placeholder's text.
    static QWidget *placeholder(PreviewFrame *frame)
    {
        return frame->foregroundFrame()->findChild<QWidget *>(QStringLiteral("seatFrame"));
    }
    // isHidden() looks at the placeholder's own state; isVisible() would also be false whenever a
    // parent is not shown.
    static bool placeholderShown(PreviewFrame *frame) { return placeholder(frame) && !placeholder(frame)->isHidden(); }
    static QString placeholderText(PreviewFrame *frame)
    {
        auto *label = placeholder(frame) ? placeholder(frame)->findChild<QLabel *>(QStringLiteral("seat_frame_text"))
                                         : nullptr;
        return label ? label->text() : QString();
    }
};

// Sixteen students fill places 0 to 15 of page 0, so the seventeenth gets place 16, the first seat
// of page 1. Each arrow shows just when there is a page on its side.
TEST_F(MultiPageTest, SeventeenStudentsMakeASecondPageWithTheLastNextToTheTeacher)
{
    open();
    grid->setStudents(students(1, 17));
    laidOut();
    EXPECT_EQ(grid->height(), 162);
    EXPECT_EQ(grid->teacherSeat()->size(), QSize(288, 162));
    EXPECT_EQ(grid->pageSeats().at(0)->size(), QSize(130, 79));
    EXPECT_TRUE(grid->nextPageWidget()->isVisible());
    EXPECT_FALSE(grid->prePageWidget()->isVisible());
    EXPECT_EQ(inPlace(0), "1");
    EXPECT_EQ(inPlace(15), "16");

    grid->onNextPreviewPageClick();
    settle();
    EXPECT_EQ(grid->currentPage(), 1);
    EXPECT_EQ(inPlace(0), "17");
    EXPECT_EQ(inPlace(1), "");
    EXPECT_FALSE(grid->nextPageWidget()->isVisible());
    EXPECT_TRUE(grid->prePageWidget()->isVisible());
    // Place 0 sits in the first row, right beside the teacher on the left.
    const QRect teacher(grid->teacherSeat()->mapToGlobal(QPoint()), grid->teacherSeat()->size());
    const QRect place0(grid->pageSeats().at(0)->mapToGlobal(QPoint()), grid->pageSeats().at(0)->size());
    EXPECT_EQ(place0.top(), teacher.top());
    // QRect::right() is left + width - 1, hence the extra 1 beside the gap of 4 pixels: a seat 130
    // wide at x 0 has its right at 129, and the teacher starts at 134.
    EXPECT_EQ(place0.right() + 4 + 1, teacher.left());
    // The next arrow stops at the last page.
    grid->onNextPreviewPageClick();
    EXPECT_EQ(grid->currentPage(), 1);
}

// Sorted as text, 10 would come before 2 and 9; the expected order 2, 9, 10 shows that ids are
// compared as numbers.
TEST_F(MultiPageTest, PlacesFollowTheNumericIdAndExactlySixteenHaveNoArrows)
{
    open();
    grid->setStudents({person("2"), person("10"), person("9"), person("5000", "teacher")});
    laidOut();
    EXPECT_EQ(inPlace(0), "2");
    EXPECT_EQ(inPlace(1), "9");
    EXPECT_EQ(inPlace(2), "10");
    // The teacher in the list gets no student place.
    EXPECT_EQ(grid->placeOf("5000"), -1);

    // Sixteen is the edge case: the first page is full and nothing is left for a second.
    grid->setStudents(students(1, 16));
    laidOut();
    EXPECT_FALSE(grid->nextPageWidget()->isVisible());
    EXPECT_FALSE(grid->prePageWidget()->isVisible());
}

TEST_F(MultiPageTest, ALateStudentTakesAPlaceAfterAllOthersAndCanBeReached)
{
    open();
    grid->setStudents(students(1, 20));
    laidOut();
    person("77");
    ASSERT_NE(seat("77"), nullptr);
    // Twenty listed students end at place 19, yet the late one gets 32, the first place past the
    // 32 kept for listed students. 32 / 16 puts him on page 2, seat 0.
    EXPECT_EQ(grid->placeOf("77"), 32);
    // His page is not the current one, so he is heard but his video is not pulled until the page
    // is opened.
    EXPECT_EQ(playerOf("77")->requested, int(StreamTypeAudio));
    grid->onNextPreviewPageClick();
    settle();
    EXPECT_EQ(grid->currentPage(), 1);
    // Page 2 holds only him, and the arrows still lead there.
    EXPECT_TRUE(grid->nextPageWidget()->isVisible());
    grid->onNextPreviewPageClick();
    settle();
    EXPECT_EQ(grid->currentPage(), 2);
    EXPECT_EQ(inPlace(0), "77");
    EXPECT_FALSE(grid->nextPageWidget()->isVisible());
    EXPECT_EQ(playerOf("77")->requested, int(StreamTypeVideoAudio));

    // Gone and back, he is given a place again and shown in it.
    grid->removeActorPreview(QStringLiteral("77"), StreamTypeVideoAudio);
    EXPECT_EQ(grid->placeOf("77"), -1);
    ASSERT_NE(seat("77"), nullptr);
    // He gets the next late place and not the one he left: 33 is seat 1 of page 2, and seat 0
    // stays empty.
    EXPECT_EQ(grid->placeOf("77"), 33);
    EXPECT_EQ(inPlace(1), "77");
    EXPECT_EQ(inPlace(0), "");
}

// A page seat shows a place of every page: its bars show and control the student now in it,
// however he came there (page change or arrival).
TEST_F(MultiPageTest, APageSeatsBarsFollowTheStudentInIt)
{
    open();
    grid->setStudents(students(1, 20));
    laidOut();
    person("77");
    ASSERT_NE(seat("77"), nullptr);
    grid->onNextPreviewPageClick();
    grid->onNextPreviewPageClick();
    settle();
    ASSERT_EQ(grid->currentPage(), 2);
    // Seat 1 last showed place 17 of page 1; place 33 comes to it now.
    person("88");
    PreviewVideoHolder *late = seat("88");
    ASSERT_NE(late, nullptr);
    // 33 - 2 * 16 = 1, so he belongs in seat 1 of the page now open.
    ASSERT_EQ(grid->placeOf("88"), 33);
    const PreviewFrame *frame = grid->pageSeats().at(1);
    EXPECT_EQ(late->previewFrame(), frame);
    auto *status = frame->findChild<PreviewStatusBar *>(QStringLiteral("previewStatusBar"));
    auto *bar = frame->findChild<PreviewControlBar *>(QStringLiteral("simplePreviewControlBar"));
    ASSERT_NE(status, nullptr);
    ASSERT_NE(bar, nullptr);
    // Bars still tied to the earlier holder would show and control a student who is no longer in
    // this seat.
    EXPECT_EQ(status->videoHolder(), late);
    EXPECT_EQ(bar->previewHolder(), late);
}

// Student 1 has place 0 and student 17 place 16, so each page change takes one of them out of view
// and brings the other in.
TEST_F(MultiPageTest, LeavingAPageStopsItsPlayersAndComingBackPlaysThemAgain)
{
    open();
    grid->setStudents(students(1, 17));
    laidOut();
    ASSERT_NE(seat("1"), nullptr);
    ASSERT_NE(seat("17"), nullptr);
    EXPECT_EQ(playerOf("17")->requested, int(StreamTypeAudio));
    grid->onNextPreviewPageClick();
    settle();
    EXPECT_EQ(playerOf("1")->stops, 1);
    EXPECT_EQ(playerOf("17")->stops, 0);
    EXPECT_EQ(playerOf("17")->requested, int(StreamTypeVideoAudio));
    // Taken after the stop, so a larger count later proves a new start and not the first one.
    const int plays = playerOf("1")->plays;
    grid->onPrePreviewPageClick();
    settle();
    EXPECT_EQ(playerOf("17")->stops, 1);
    EXPECT_EQ(inPlace(0), "1");
    EXPECT_GT(playerOf("1")->plays, plays);
    EXPECT_EQ(playerOf("1")->requested, int(StreamTypeVideoAudio));
}

// Two pages of sixteen give 32 places for listed students. With all of them taken, seat() returns
// null for one more.
TEST_F(MultiPageTest, TheStudentPastTheMaximumIsRefused)
{
    open();
    grid->setStudents(students(1, 32));
    laidOut();
    // Registered first, so that the refusal is about the full grid and not about an unknown user.
    person("33");
    EXPECT_EQ(seat("33"), nullptr);
    // More listed students than places: only the first are seated, none past the records.
    grid->setStudents(students(1, 40));
    EXPECT_EQ(grid->placeOf("32"), 31);
    EXPECT_EQ(grid->placeOf("33"), -1);
    // The places go to the first students of the list, not to the lowest ids.
    QList<User *> reversed = students(1, 40);
    std::reverse(reversed.begin(), reversed.end());
    // The list now runs from 40 down to 1. Its first 32 entries are 40 to 9, and these are then
    // placed by ascending id: 9 at place 0, 40 at place 31, and 8 is left out.
    grid->setStudents(reversed);
    EXPECT_EQ(grid->placeOf("9"), 0);
    EXPECT_EQ(grid->placeOf("40"), 31);
    EXPECT_EQ(grid->placeOf("8"), -1);
}

TEST_F(MultiPageTest, SeatsAddedAndRemovedAreAnnounced)
{
    open();
    grid->setStudents(students(1, 3));
    laidOut();
    // The spies start after setStudents(), so what that call may announce is not counted.
    QSignalSpy added(grid, &ActorsPreviewFrame::signal_previewAdded);
    QSignalSpy removed(grid, &ActorsPreviewFrame::signal_previewRemoved);
    PreviewVideoHolder *holder = seat(QStringLiteral("2"));
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).value<PreviewVideoHolder *>(), holder);
    grid->removeActorPreview(QStringLiteral("2"), StreamTypeVideoAudio);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toString(), "2");
    // With the role the gather view removes its seat by.
    EXPECT_EQ(removed.at(0).at(1).toString(), "student");
}

// The teacher's seat has no student place, yet it follows the platform as a place does.
TEST_F(MultiPageTest, TheTeachersSeatShowsThePlatformPlaceholderWhileHisVideoIsUp)
{
    open();
    grid->setStudents(students(1, 3));
    laidOut();
    PreviewVideoHolder *teacher = seat(QStringLiteral("5000"));
    ASSERT_NE(teacher, nullptr);
    PreviewFrame *frame = grid->teacherSeat();
    ASSERT_EQ(teacher->previewFrame(), frame);
    EXPECT_FALSE(placeholderShown(frame));

    grid->seatUpToPlatform(teacher);
    EXPECT_TRUE(placeholderShown(frame));
    // Compared with the setting and not with a fixed text, so the wording can change without
    // touching the test.
    EXPECT_EQ(placeholderText(frame), UISettings::instance()->getString(QStringLiteral("seatUpPlatformText")));

    grid->seatDownFromPlatform(teacher);
    EXPECT_FALSE(placeholderShown(frame));
    // Only students' microphones follow the platform.
    EXPECT_FALSE(devices()->isAudioMuted(QStringLiteral("5000")));
}

// Starts with a step down although the student was not up, which must already mute him. The step
// up and the second step down then cover both changes.
TEST_F(MultiPageTest, AStudentsMicrophoneOpensOnThePlatformAndClosesBelowIt)
{
    open();
    grid->setStudents(students(1, 3));
    laidOut();
    PreviewVideoHolder *student = seat(QStringLiteral("2"));
    ASSERT_NE(student, nullptr);
    grid->seatDownFromPlatform(student);
    EXPECT_TRUE(devices()->isAudioMuted(QStringLiteral("2")));
    grid->seatUpToPlatform(student);
    EXPECT_FALSE(devices()->isAudioMuted(QStringLiteral("2")));
    grid->seatDownFromPlatform(student);
    EXPECT_TRUE(devices()->isAudioMuted(QStringLiteral("2")));
}

TEST_F(MultiPageTest, ResizesInQuickSuccessionLeadToOneRelayoutHalfASecondAfterTheFirst)
{
    open();
    grid->setStudents(students(1, 3));
    laidOut();
    // Delivers the event directly and at once; the widget's real size stays as it is, so no
    // further resize follows from it.
    const auto resized = [this](int width) {
        QResizeEvent event(QSize(width, grid->height()), grid->size());
        QCoreApplication::sendEvent(grid, &event);
    };
    // Created after laidOut(), so that the first layout's messages are not counted.
    LogCapture log;
    // Re-layouts are counted by this text in the log, so the method has to go on logging its name.
    const QString relayout = QStringLiteral("ActorsSmallClassMultiPagePreviewFrame::doRefreshLayout");
    QElapsedTimer clock;
    clock.start();
    for (int width : {1200, 1100, 1000})
        resized(width);
    ASSERT_TRUE(qortest::waitUntil([&] { return !log.messagesWith(relayout).isEmpty(); }, 5000));
    // The delay is 500 ms; the margin allows for timers that fire slightly early, as Qt's coarse
    // ones may by 5 percent.
    EXPECT_GE(clock.elapsed(), 450);
    // A later request is laid out on its own, half a second on; had each resize its own
    // re-layout, the next one would come at once.
    resized(900);
    clock.restart();
    ASSERT_TRUE(qortest::waitUntil([&] { return log.messagesWith(relayout).size() >= 2; }, 5000));
    EXPECT_GE(clock.elapsed(), 450);
    // Four resizes, two re-layouts: one for the burst of three and one for the last.
    EXPECT_EQ(log.messagesWith(relayout).size(), 2);
}

} // namespace

TEST_F(MultiPageTest, EightStudentsMayGoUpThePlatformAndTheNinthIsRefusedWithTheLimitTip)
{
    // Made before the grid, so it is the current board during the whole test.
    TipBoard board;
    open();
    grid->setStudents(students(1, 9));
    laidOut();
    for (int id = 1; id <= 9; ++id)
        ASSERT_NE(seat(QString::number(id)), nullptr) << id;
    for (int id = 1; id <= 8; ++id) {
        // Asked before each move, so the eighth student is checked with seven windows out and must
        // still be allowed.
        EXPECT_TRUE(grid->canSeatUpToPlatform(UserManager::instance()->getUserById(QString::number(id)), true)) << id;
        ASSERT_NE(grid->changePreviewToFloat(QString::number(id), StreamTypeVideoAudio), nullptr) << id;
    }
    EXPECT_TRUE(board.limitTips.isEmpty());
    EXPECT_FALSE(grid->canSeatUpToPlatform(UserManager::instance()->getUserById("9"), true));
    // Exactly one tip, carrying the limit 8: the allowed students caused none.
    EXPECT_EQ(board.limitTips, QList<int>({8}));
    // Brings the eight windows home while the board and the players still exist.
    grid->returnAllFloatPreviews();
}

TEST_F(MultiPageTest, ASeatRefusedThePlatformWhileTheScreenIsSharedStaysSeated)
{
    open();
    grid->setStudents(students(1, 3));
    laidOut();
    PreviewVideoHolder *student = seat(QStringLiteral("2"));
    ASSERT_NE(student, nullptr);
    PreviewFrame *frame = student->previewFrame();
    ASSERT_NE(frame, nullptr);
    // Sharing is what makes the move be refused; it is switched on after the student is seated
    // normally.
    context()->getClassController()->setScreenSharing(true);
    FloatPreviewFrame *window = nullptr;
    bool tipped = false;
    // The first function declines the dialog when it appears, the second makes the move that
    // brings it up.
    answering(
        [&tipped](ConfirmDialog *dialog) {
            tipped = true;
            dialog->reject();
        },
        [&] { window = grid->changePreviewToFloat(QStringLiteral("2"), StreamTypeVideoAudio); });
    // Switched off before the checks, so the shared class state is restored even if one of them
    // fails.
    context()->getClassController()->setScreenSharing(false);
    EXPECT_TRUE(tipped);
    EXPECT_EQ(window, nullptr);
    EXPECT_FALSE(placeholderShown(frame));
    // The refusal must come before the seat is touched: no placeholder, and the holder still has
    // the frame it had.
    EXPECT_EQ(student->previewFrame(), frame);
}
