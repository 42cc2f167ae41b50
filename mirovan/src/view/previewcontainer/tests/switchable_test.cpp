// The switchable small-class container: the single row with its pages, fillers and up-platform
// placeholders, the grid ordered by id text, the switch between them, and seats given again.
#include "view/previewcontainer/tests/SeatContainerFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "tests/NextModalDialog.h"
#include "view/SchedulePage.h"
#include "view/dialog/ConfirmDialog.h"
#include "view/previewcontainer/ActorsSmallClassPreviewFrameFlexible.h"
#include "view/previewframe/PreviewControlBar.h"
#include "view/previewframe/PreviewPageWidget.h"
#include "view/previewframe/PreviewStatusBar.h"

#include <QSignalSpy>

using namespace seatcontainertest;

namespace {

class SwitchableTest : public SeatContainerFixture
{
protected:
    ActorsSmallClassPreviewFrameFlexible *strip = nullptr;

    template <class Container = ActorsSmallClassPreviewFrameFlexible>
    void open(const QString &layout = QString(), const QString &category = QStringLiteral("smallClass"))
    {
        enterAs("teacher", category);
        startLocalStore();
        if (!layout.isNull())
            context()->setRuntimeValue(QStringLiteral("smallClassLayout"), layout);
        person("5000", "teacher");
        strip = make<Container>();
    }
    void seatStudents(const QStringList &ids, int present)
    {
        QList<User *> list;
        for (const QString &id : ids)
            list << person(id);
        strip->setStudents(list);
        for (int i = 0; i < present; ++i)
            ASSERT_NE(seat(ids.at(i)), nullptr) << ids.at(i).toStdString();
        settle();
    }
    static QStringList numbers(int count)
    {
        QStringList ids;
        for (int id = 1; id <= count; ++id)
            ids << QString::number(id);
        return ids;
    }
    // Users of the shown seats of students on their seat, in seat order.
    QStringList seatedShown() const
    {
        QStringList ids;
        for (SeatInfo *seat : strip->studentSeats())
            if (seat->state == 2 && seat->widget->isVisibleTo(strip))
                ids << seat->actorId;
        return ids;
    }
    int shownInState(int state) const
    {
        int count = 0;
        for (SeatInfo *seat : strip->studentSeats())
            count += seat->state == state && seat->widget->isVisibleTo(strip);
        return count;
    }
    int fillersShown() const
    {
        int count = 0;
        for (SeatInfo *filler : strip->fillerSeats())
            count += filler->widget->isVisibleTo(strip);
        return count;
    }
};

TEST_F(SwitchableTest, TheSingleRowPagesSeatedStudentsAndKeepsTheLastPageWide)
{
    open();
    EXPECT_TRUE(strip->isSixSeatLayout());
    seatStudents(numbers(8), 8);
    EXPECT_EQ(strip->teacherSeat()->size(), QSize(208, 117));
    EXPECT_EQ(seatedShown(), QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(fillersShown(), 0);
    EXPECT_TRUE(strip->nextArrow()->isVisible());
    EXPECT_FALSE(strip->previousArrow()->isVisible());
    // A seat off the row is heard, not watched.
    EXPECT_EQ(playerOf("7")->requested, int(StreamTypeAudio));
    EXPECT_EQ(playerOf("1")->requested, int(StreamTypeVideoAudio));

    strip->onNextPreviewPageClick();
    settle();
    EXPECT_EQ(seatedShown(), QStringList({"7", "8"}));
    EXPECT_EQ(fillersShown(), 4);
    EXPECT_FALSE(strip->nextArrow()->isVisible());
    EXPECT_TRUE(strip->previousArrow()->isVisible());
    EXPECT_EQ(playerOf("7")->requested, int(StreamTypeVideoAudio));
    EXPECT_EQ(playerOf("1")->requested, int(StreamTypeAudio));

    // No further page: the next click changes nothing.
    const int start = strip->pageStart();
    strip->onNextPreviewPageClick();
    settle();
    EXPECT_EQ(strip->pageStart(), start);
    EXPECT_EQ(seatedShown(), QStringList({"7", "8"}));

    strip->onPrePreviewPageClick();
    settle();
    EXPECT_EQ(seatedShown(), QStringList({"1", "2", "3", "4", "5", "6"}));
}

// Whatever a stream carries, a seat paged off the row asks its player for sound only: a request
// of none would pull the picture too.
TEST_F(SwitchableTest, ASeatOffTheRowAsksForSoundOnlyWhateverItsStreamCarries)
{
    const StreamType kinds[] = {StreamTypeVideoAudio, StreamTypeVideo};
    for (StreamType kind : kinds) {
        open();
        QList<User *> list;
        for (const QString &id : numbers(7))
            list << person(id);
        strip->setStudents(list);
        for (const QString &id : numbers(7))
            ASSERT_NE(seat(id, kind), nullptr) << id.toStdString();
        settle();
        EXPECT_EQ(playerOf("7")->requested, int(StreamTypeAudio)) << kind;
        EXPECT_EQ(playerOf("1")->requested, int(kind)) << kind;
        strip->onNextPreviewPageClick();
        settle();
        EXPECT_EQ(playerOf("7")->requested, int(kind)) << kind;
        EXPECT_EQ(playerOf("1")->requested, int(StreamTypeAudio)) << kind;
        container.reset();
        players.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SwitchableTest, UpPlatformStudentsKeepTheirPlaceholderInTheRow)
{
    struct Case
    {
        int up;
        int placeholders;
        int seated;
        int fillers;
    };
    const Case cases[] = {{3, 3, 3, 0}, {6, 6, 0, 0}, {7, 7, 0, 0}};
    for (const Case &c : cases) {
        open();
        seatStudents(numbers(10), 10);
        for (int id = 1; id <= c.up; ++id)
            strip->seatUpToPlatform(container->getActorPreviewById(QString::number(id)));
        settle();
        EXPECT_EQ(shownInState(3), c.placeholders) << c.up;
        EXPECT_EQ(seatedShown().size(), c.seated) << c.up;
        EXPECT_EQ(fillersShown(), c.fillers) << c.up;
        EXPECT_FALSE(strip->isLayoutSwitchShown()) << "no switch while anybody is up";

        strip->seatDownFromPlatform(container->getActorPreviewById("1"));
        settle();
        EXPECT_EQ(shownInState(3), c.placeholders - 1) << c.up;
        for (int id = 2; id <= c.up; ++id)
            strip->seatDownFromPlatform(container->getActorPreviewById(QString::number(id)));
        EXPECT_TRUE(strip->isLayoutSwitchShown()) << "the switch comes back with the last one down";
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SwitchableTest, RemovingAStudentKeepsThePageAndTheSeat)
{
    open();
    seatStudents(numbers(9), 9);
    strip->onNextPreviewPageClick();
    settle();
    EXPECT_EQ(seatedShown(), QStringList({"7", "8", "9"}));
    // A student before the page leaves: the page still starts at the same student.
    container->removeActorPreview("2", StreamTypeVideoAudio);
    settle();
    EXPECT_EQ(seatedShown().first(), "7");
    EXPECT_GE(strip->pageStart(), 0);
    // He comes back into the seat he had.
    PreviewFrame *before = nullptr;
    for (SeatInfo *info : strip->studentSeats())
        if (info->actorId == "2")
            before = info->widget;
    ASSERT_NE(before, nullptr);
    PreviewVideoHolder *again = seat("2");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->previewFrame(), before);
}

TEST_F(SwitchableTest, RemovingTheFirstStudentOfThePageStartsItAtTheNextOne)
{
    open();
    seatStudents(numbers(9), 9);
    strip->onNextPreviewPageClick();
    settle();
    ASSERT_EQ(seatedShown(), QStringList({"7", "8", "9"}));
    container->removeActorPreview("7", StreamTypeVideoAudio);
    settle();
    EXPECT_EQ(seatedShown(), QStringList({"8", "9"}));
    // On the first page, the first student leaving keeps the page at the start.
    strip->onPrePreviewPageClick();
    settle();
    container->removeActorPreview("1", StreamTypeVideoAudio);
    settle();
    EXPECT_EQ(strip->pageStart(), 0);
    EXPECT_EQ(seatedShown(), QStringList({"2", "3", "4", "5", "6", "8"}));
}

// The layout chosen last on this computer comes back; only "0" means the grid.
// The strip deleted while the teacher is asked for the other layout (its page went away) changes
// nothing once the question is answered.
TEST_F(SwitchableTest, AStripDeletedWhileTheLayoutIsAskedChangesNothing)
{
    open();
    ASSERT_EQ(strip->layoutTypeValue(), 1);
    SchedulePage page;
    page.createAndInitMainUi();
    const QString stored = context()->getRuntimeValue(QStringLiteral("smallClassLayout"));
    QPointer<QWidget> gone = strip;
    bool asked = false;
    dialogtest::onNextModalDialog([&](QWidget *dialog) {
        asked = qobject_cast<ConfirmDialog *>(dialog) != nullptr;
        QMetaObject::invokeMethod(qApp, [this] { container.reset(); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(dialog, "clickOk", Qt::QueuedConnection);
    });
    ASSERT_TRUE(QMetaObject::invokeMethod(strip, "onChangeLayoutClick", Qt::DirectConnection));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(context()->getRuntimeValue(QStringLiteral("smallClassLayout")), stored);
}

TEST_F(SwitchableTest, TheStoredLayoutIsTakenAtStart)
{
    struct Case
    {
        const char *stored;
        bool singleRow;
    };
    const Case cases[] = {{"0", false}, {"1", true}, {"", true}, {"00", true}, {"grid", true}};
    for (const Case &c : cases) {
        open(QString::fromLatin1(c.stored));
        seatStudents(numbers(2), 2);
        EXPECT_EQ(strip->isSixSeatLayout(), c.singleRow) << c.stored;
        EXPECT_EQ(strip->teacherSeat()->size(), c.singleRow ? QSize(208, 117) : QSize(288, 162)) << c.stored;
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A student who came before the class list and left again leaves no count: the list is set
// without a reset and gives his seat to a student of the list, whose bars it must show.
TEST_F(SwitchableTest, ASeatGivenToAListedStudentHasHisBars)
{
    open();
    person("1");
    PreviewVideoHolder *early = seat("1");
    ASSERT_NE(early, nullptr);
    PreviewFrame *frame = early->previewFrame();
    container->removeActorPreview("1", StreamTypeVideoAudio);
    settle();

    strip->setStudents({person("2")});
    PreviewVideoHolder *listed = container->getActorPreviewById("2");
    ASSERT_NE(listed, nullptr);
    ASSERT_EQ(listed->previewFrame(), frame) << "the first seat is given again";
    auto *status = frame->findChild<PreviewStatusBar *>(QStringLiteral("previewStatusBar"));
    auto *bar = frame->findChild<PreviewControlBar *>(QStringLiteral("simplePreviewControlBar"));
    ASSERT_NE(status, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(status->videoHolder(), listed);
    EXPECT_EQ(bar->previewHolder(), listed);
}

TEST_F(SwitchableTest, TheGridOrdersByIdTextAndTheSwitchBackNeedsFewerThanFiveUp)
{
    open();
    seatStudents({"9", "10", "2", "30", "31", "32"}, 6);
    strip->changeSeatlayout(true);
    settle();
    EXPECT_FALSE(strip->isSixSeatLayout());
    EXPECT_EQ(context()->getRuntimeValue(QStringLiteral("smallClassLayout")), "0");
    QStringList order;
    for (SeatInfo *info : strip->studentSeats())
        if (!info->actorId.isEmpty())
            order << info->actorId;
    EXPECT_EQ(order, QStringList({"10", "2", "30", "31", "32", "9"}));
    EXPECT_EQ(shownInState(1) + shownInState(2), strip->studentSeats().size()) << "the grid shows every seat";
    EXPECT_FALSE(strip->previousArrow()->isVisible());

    for (const char *id : {"9", "10", "2", "30", "31"})
        ASSERT_NE(strip->changePreviewToFloat(QString::fromLatin1(id), StreamTypeVideoAudio), nullptr) << id;
    EXPECT_EQ(strip->platformSeatCount(true), 5);
    EXPECT_TRUE(switchShowsADialog()) << "the tip refuses the single row";
    EXPECT_FALSE(strip->isSixSeatLayout());

    strip->changeFloatToPreview(QStringLiteral("31"), StreamTypeVideoAudio);
    emit NotificationCenter::instance()->signal_switchLayout();
    EXPECT_TRUE(strip->isSixSeatLayout());
    EXPECT_EQ(context()->getRuntimeValue(QStringLiteral("smallClassLayout")), "1");
}

// Seat i of the grid goes to row i mod 4 whatever the class's size: rows 0 and 2 on the
// teacher's left grow away from him, rows 1 and 3 on his right likewise.
TEST_F(SwitchableTest, TheGridPutsEverySeatInARowByItsNumberBesideTheTeacher)
{
    open(QStringLiteral("0"));
    seatStudents(numbers(2), 2);
    ASSERT_NE(seat("5000"), nullptr);
    settle();
    const QList<SeatInfo *> seats = strip->studentSeats();
    ASSERT_EQ(seats.size(), 32);
    auto at = [&](int i) { return seats.at(i)->widget->mapToGlobal(QPoint(0, 0)); };
    for (int i = 0; i < seats.size(); ++i)
        ASSERT_TRUE(seats.at(i)->widget->isVisibleTo(strip)) << i;
    ASSERT_TRUE(strip->teacherSeat()->isVisibleTo(strip));
    const int teacherX = strip->teacherSeat()->mapToGlobal(QPoint(0, 0)).x();
    EXPECT_EQ(at(0).y(), at(1).y());
    EXPECT_EQ(at(2).y(), at(3).y());
    EXPECT_GT(at(2).y(), at(0).y());
    EXPECT_EQ(at(28).y(), at(0).y());
    EXPECT_EQ(at(31).y(), at(3).y());
    EXPECT_LT(at(0).x(), teacherX);
    EXPECT_GT(at(1).x(), teacherX);
    for (int i = 4; i < seats.size(); ++i) {
        if (i % 2 == 0)
            EXPECT_LT(at(i).x(), at(i - 4).x()) << i;
        else
            EXPECT_GT(at(i).x(), at(i - 4).x()) << i;
    }
    EXPECT_FALSE(strip->nextArrow()->isVisible());
}

} // namespace

// The share's seat strip and the gather view drop a seat on this announcement: once for a student
// who leaves his kept seat, never for somebody the container does not seat.
TEST_F(SwitchableTest, ARemovalIsAnnouncedOnceAndOnlyForASeatedUser)
{
    struct Case
    {
        const char *id;
        int announced;
    };
    const Case cases[] = {{"2", 1}, {"77", 0}};
    for (const Case &c : cases) {
        open();
        seatStudents(numbers(3), 3);
        QSignalSpy removed(strip, &ActorsPreviewFrame::signal_previewRemoved);
        container->removeActorPreview(QString::fromLatin1(c.id), StreamTypeVideoAudio);
        EXPECT_EQ(removed.size(), c.announced) << c.id;
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A seat refused the platform (a screen share runs) stays seated, and the teacher keeps the switch.
TEST_F(SwitchableTest, ASeatRefusedThePlatformLeavesTheLayoutSwitch)
{
    open();
    seatStudents(numbers(3), 3);
    ASSERT_TRUE(strip->isLayoutSwitchShown());
    context()->getClassController()->setScreenSharing(true);
    FloatPreviewFrame *window = nullptr;
    answering([](ConfirmDialog *dialog) { dialog->reject(); },
              [&] { window = strip->changePreviewToFloat(QStringLiteral("2"), StreamTypeVideoAudio); });
    context()->getClassController()->setScreenSharing(false);
    EXPECT_EQ(window, nullptr);
    EXPECT_TRUE(strip->isLayoutSwitchShown());
}
