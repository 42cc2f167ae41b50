// Seat containers of the class modes: seat sizes, places, order and who sits where.
#include "view/previewcontainer/tests/SeatContainerFixture.h"

#include "view/MainWindow.h"
#include "view/previewcontainer/Actors1vs1PreviewFrame.h"
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"
#include "view/previewcontainer/ActorsLargeClassPreviewFrame.h"
#include "view/previewcontainer/ActorsQMTPreviewFrame.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/RyPreviewControlFrame.h"

#include "utils/uisettings/UISettings.h"

#include <QLabel>
#include <QSignalSpy>

using namespace seatcontainertest;

namespace {

class SeatContainersTest : public SeatContainerFixture
{
};

TEST_F(SeatContainersTest, OneToOneKeepsTwoFixedSeatsTeacherAbove)
{
    enterAs("teacher", "1vs1");
    person("5000", "teacher");
    person("7");
    person("8");
    auto *column = make<Actors1vs1PreviewFrame>();
    EXPECT_EQ(column->width(), 320);
    EXPECT_EQ(column->teacherSeat()->size(), QSize(320, 240));
    EXPECT_EQ(column->studentSeat()->size(), QSize(320, 240));
    EXPECT_EQ(column->previewCount(), 2);

    QSignalSpy removed(column, &ActorsPreviewFrame::signal_previewRemoved);
    PreviewVideoHolder *first = seat("7");
    ASSERT_NE(seat("5000"), nullptr);
    settle();
    EXPECT_LT(column->teacherSeat()->mapToGlobal(QPoint()).y(), column->studentSeat()->mapToGlobal(QPoint()).y());
    EXPECT_EQ(userIn(column->teacherSeat()), "5000");
    EXPECT_EQ(userIn(column->studentSeat()), "7");
    // A second student takes the lower seat over; the seats stay two.
    EXPECT_EQ(seat("8"), first);
    EXPECT_EQ(userIn(column->studentSeat()), "8");
    EXPECT_EQ(column->previewCount(), 2);

    // The removal of another stream of the user (a screen stream) leaves the seat filled.
    column->removeActorPreview(QStringLiteral("8"), StreamTypeImage);
    EXPECT_EQ(first->videoSource(), playerOf("8"));
    column->removeActorPreview(QStringLiteral("8"), StreamTypeVideoAudio);
    ASSERT_EQ(removed.size(), 2);
    removed.removeFirst();
    EXPECT_EQ(removed.at(0).at(0).toString(), "8");
    EXPECT_EQ(removed.at(0).at(1).toString(), "");
    EXPECT_EQ(first->videoSource(), nullptr);
    EXPECT_EQ(first->previewFrame(), column->studentSeat());

    // Seats never float in this class.
    EXPECT_EQ(column->changePreviewToFloat(QStringLiteral("5000"), StreamTypeVideoAudio), nullptr);
    column->reset();
    EXPECT_EQ(column->previewCount(), 2);
    EXPECT_EQ(column->teacherSeat()->parentWidget()->parentWidget(), column);
    EXPECT_FALSE(column->hoverFrame()->isVisible());
}

// A removal by id empties the seat whatever stream type it names, save the end of a screen
// stream while the seat shows the camera: the teacher's share must not take his camera away.
TEST_F(SeatContainersTest, OneToOneRemovalEmptiesTheSeatUnlessAScreenStreamEndsUnderACamera)
{
    const struct {
        StreamType seated;
        StreamType removed;
        bool emptied;
    } cases[] = {
        {StreamTypeVideoAudio, StreamTypeVideoAudio, true},
        {StreamTypeVideoAudio, StreamTypeAudio, true},
        {StreamTypeVideoAudio, StreamTypeVideo, true},
        {StreamTypeVideoAudio, StreamType(StreamTypeAudio | StreamTypeImage), false},
        {StreamTypeVideoAudio, StreamTypeImage, false},
        {StreamType(StreamTypeAudio | StreamTypeImage), StreamType(StreamTypeAudio | StreamTypeImage), true},
        {StreamType(StreamTypeAudio | StreamTypeImage), StreamTypeVideoAudio, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "seated " << int(c.seated) << ", removed " << int(c.removed));
        enterAs("student", "1vs1");
        person("5000", "teacher");
        auto *column = make<Actors1vs1PreviewFrame>();
        QSignalSpy removed(column, &ActorsPreviewFrame::signal_previewRemoved);
        PreviewVideoHolder *holder = seat("5000", c.seated);
        ASSERT_NE(holder, nullptr);
        column->removeActorPreview(QStringLiteral("5000"), c.removed);
        EXPECT_EQ(holder->videoSource() == nullptr, c.emptied);
        EXPECT_EQ(holder->previewFrame(), column->teacherSeat());
        ASSERT_EQ(removed.size(), 1);
        EXPECT_EQ(removed.at(0).at(1).toString(), "");
        container.reset();
    }
}

// The seat of a one-to-one class whose teacher went up to the platform tells the viewer where
// the video went: a teacher may bring it back, others only learn that it left.
TEST_F(SeatContainersTest, OneToOneTeacherSeatNamesThePlatformByViewer)
{
    const struct {
        const char *viewer;
        const char *key;
    } cases[] = {
        {"teacher", "seatUpPlatformTeacherText1V1"},
        {"student", "seatUpPlatformTeacherText"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.viewer);
        enterAs(QString::fromLatin1(c.viewer), "1vs1");
        person("5000", "teacher");
        auto *column = make<Actors1vs1PreviewFrame>();
        PreviewVideoHolder *holder = seat("5000");
        ASSERT_NE(holder, nullptr);
        column->removeActorPreviewByHolder(holder);
        column->seatUpToPlatform(holder);
        auto *text = column->teacherSeat()->findChild<QLabel *>(QStringLiteral("seat_frame_text"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), UISettings::instance()->getString(QString::fromLatin1(c.key)));
        container.reset();
    }
}

TEST_F(SeatContainersTest, OneToOneAssistantSitsBelowAndOnlyTheUpperSeatGoesToThePrimaryView)
{
    enterAs("teacher", "1vs1");
    person("5000", "teacher");
    person("42", "assistant");
    auto *column = make<Actors1vs1PreviewFrame>();
    QList<const PreviewVideoHolder *> focused;
    QObject::connect(column, &ActorsPreviewFrame::signal_focusPreview,
                     [&focused](const PreviewVideoHolder *holder) { focused.append(holder); });
    PreviewVideoHolder *assistant = seat("42");
    PreviewVideoHolder *teacher = seat("5000");
    ASSERT_NE(assistant, nullptr);
    ASSERT_NE(teacher, nullptr);
    EXPECT_EQ(assistant->previewFrame(), column->studentSeat());
    EXPECT_EQ(teacher->previewFrame(), column->teacherSeat());

    emit column->studentSeat()->signal_doubleClicked(column->studentSeat());
    EXPECT_TRUE(focused.isEmpty());
    emit column->teacherSeat()->signal_doubleClicked(column->teacherSeat());
    ASSERT_EQ(focused.size(), 1);
    EXPECT_EQ(focused.at(0), teacher);
}

TEST_F(SeatContainersTest, OneToManyRowPutsTheTeacherInTheMiddle)
{
    enterAs("teacher", "1vsN");
    UserManager::instance()->setStudents({}, 0);
    for (const char *id : {"5", "2", "9", "7"})
        rosterStudent(id);
    person("5000", "teacher");
    auto *row = make<Actors1vsNPreviewFrame>();
    QSignalSpy counts(row, &ActorsPreviewFrame::signal_previewNumChanged);
    QSignalSpy removed(row, &ActorsPreviewFrame::signal_previewRemoved);
    for (const char *id : {"5", "2", "5000", "9", "7"})
        ASSERT_NE(seat(id), nullptr) << id;
    // The same stream again is the same seat with one frame.
    PreviewVideoHolder *again = row->getActorPreviewByType(QStringLiteral("9"), StreamTypeVideoAudio);
    EXPECT_EQ(seat("9"), again);
    settle();
    EXPECT_EQ(shownLeftToRight(), QStringList({"7", "2", "5000", "5", "9"}));
    for (PreviewFrame *frame : row->placedSeats())
        EXPECT_EQ(frame->size(), QSize(176, 99));
    EXPECT_EQ(row->height(), 99);
    EXPECT_EQ(row->placedSeats().size(), 5);
    EXPECT_EQ(counts.last().at(0).toInt(), 5);

    row->removeActorPreview(QStringLiteral("2"), StreamTypeVideoAudio);
    settle();
    EXPECT_EQ(shownLeftToRight(), QStringList({"7", "5000", "5", "9"}));
    EXPECT_EQ(counts.last().at(0).toInt(), 4);

    // A removal names the user's role: the gather view drops a teacher or a student seat by it.
    row->removeActorPreview(QStringLiteral("5000"), StreamTypeVideoAudio);
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed.at(0).at(0).toString(), "2");
    EXPECT_EQ(removed.at(0).at(1).toString(), "student");
    EXPECT_EQ(removed.at(1).at(0).toString(), "5000");
    EXPECT_EQ(removed.at(1).at(1).toString(), "teacher");
}

TEST_F(SeatContainersTest, SeatOrderIsStableWithLargeIdsAndTextIds)
{
    enterAs("teacher", "1vsN");
    UserManager::instance()->setStudents({}, 0);
    // Ids past 32 bits, an id that is no number and equal keys keep one defined order.
    for (const char *id : {"4294967301", "10", "x", "9", "4294967300", "y"})
        rosterStudent(id);
    auto *row = make<Actors1vsNPreviewFrame>();
    for (const char *id : {"4294967301", "10", "x", "9", "4294967300", "y"})
        ASSERT_NE(seat(id), nullptr);
    settle();
    // Sorted: x y 9 10 4294967300 4294967301; even places reversed on the left, odd on the right.
    const QStringList expected{"4294967300", "9", "x", "y", "10", "4294967301"};
    EXPECT_EQ(shownLeftToRight(), expected);
    row->removeActorPreview(QStringLiteral("y"), StreamTypeVideoAudio);
    seat("y");
    settle();
    EXPECT_EQ(shownLeftToRight(), expected);
}

TEST_F(SeatContainersTest, LargeClassHoldsTwoSeatsThatShareTheWidth)
{
    enterAs("teacher", "largeClass");
    person("5000", "teacher");
    person("7");
    person("8");
    auto *pair = make<ActorsLargeClassPreviewFrame>();
    ASSERT_NE(seat("7"), nullptr);
    settle();
    EXPECT_EQ(pair->height(), 240);
    ASSERT_NE(seat("5000"), nullptr);
    // A third seat is refused, and so is any stream while both seats are taken.
    EXPECT_EQ(seat("8"), nullptr);
    EXPECT_EQ(seat("7"), nullptr);
    EXPECT_EQ(pair->previewCount(), 2);
    settle();
    EXPECT_EQ(shownLeftToRight(), QStringList({"5000", "7"}));
    for (PreviewVideoHolder *holder : pair->holders())
        EXPECT_EQ(holder->previewFrame()->size(), QSize(160, 240));
    pair->showNormal();
    for (PreviewVideoHolder *holder : pair->holders())
        EXPECT_EQ(holder->previewFrame()->size(), QSize(120, 180));
    pair->removeActorPreview(QStringLiteral("5000"), StreamTypeVideoAudio);
    pair->removeActorPreview(QStringLiteral("7"), StreamTypeVideoAudio);
    EXPECT_FALSE(pair->isVisible());
}

// Whoever comes first, the teacher's seat is the left one and a student's goes after it.
TEST_F(SeatContainersTest, LargeClassPutsTheTeacherLeftWhateverTheArrivalOrder)
{
    const struct {
        const char *first;
        const char *second;
    } cases[] = {{"7", "5000"}, {"5000", "7"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        enterAs("teacher", "largeClass");
        person("5000", "teacher");
        person("7");
        make<ActorsLargeClassPreviewFrame>();
        ASSERT_NE(seat(QString::fromLatin1(c.first)), nullptr);
        ASSERT_NE(seat(QString::fromLatin1(c.second)), nullptr);
        settle();
        EXPECT_EQ(shownLeftToRight(), QStringList({"5000", "7"}));
        container.reset();
    }
}

TEST_F(SeatContainersTest, LargeClassStudentSeatFollowsTheContainerWidth)
{
    enterAs("student", "largeClass");
    person("5000", "teacher");
    auto *pair = make<ActorsLargeClassPreviewFrame>();
    ASSERT_NE(seat("5000"), nullptr);
    pair->resize(300, pair->height());
    settle();
    EXPECT_EQ(pair->sharedSeatWidth(), 300);
    EXPECT_EQ(pair->holders().first()->previewFrame()->size(), QSize(300, 225));
    // Full screen is the teacher's business.
    pair->showFullScreen();
    EXPECT_EQ(pair->sharedSeatWidth(), 300);
}

TEST_F(SeatContainersTest, InteractiveLessonSizesItsOneSeatAndHidesWhenEmpty)
{
    enterAs("teacher", "QMT");
    person("5000", "teacher");
    auto *strip = make<ActorsQMTPreviewFrame>();
    QSignalSpy counts(strip, &ActorsPreviewFrame::signal_previewNumChanged);
    PreviewVideoHolder *holder = seat("5000");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->previewFrame()->size(), QSize(240, 180));
    EXPECT_EQ(counts.last().at(0).toInt(), 1);
    strip->showFullScreen();
    EXPECT_EQ(holder->previewFrame()->size(), QSize(320, 240));
    strip->removeActorPreview(QStringLiteral("5000"), StreamTypeVideoAudio);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(counts.last().at(0).toInt(), 0);
}

// A seat that comes while the main window is full screen takes the large size at once; back to
// normal it shrinks again.
TEST_F(SeatContainersTest, InteractiveLessonSeatAddedInFullScreenIsLargeUntilShownNormal)
{
    enterAs("teacher", "QMT");
    person("5000", "teacher");
    auto *strip = make<ActorsQMTPreviewFrame>();
    mainWindow->showFullScreen();
    ASSERT_TRUE(mainWindow->isFullScreen());
    PreviewVideoHolder *holder = seat("5000");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->previewFrame()->size(), QSize(320, 240));
    EXPECT_EQ(strip->height(), 240);
    strip->showNormal();
    EXPECT_EQ(holder->previewFrame()->size(), QSize(240, 180));
    EXPECT_EQ(strip->height(), 180);
}

} // namespace
