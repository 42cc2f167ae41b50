// The 32-seat small-class container: the six- and sixteen-seat layouts, paging, returning
// students, roll call, the saved seat order and the layout switch.
#include "view/previewcontainer/tests/SeatContainerFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "model/ClassEntry.h"
#include "view/previewcontainer/LargeGroupClassTeacherPreviewFrame.h"
#include "model/SmallClassGroupManager.h"
#include "model/serialization/StateLocalSaver.h"
#include "view/dialog/ConfirmDialog.h"
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"
#include "view/previewcontainer/ActorsSmall32ClassTeacherBtnFrame.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/PreviewControlBar.h"
#include "view/previewframe/PreviewPageWidget.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "view/previewframe/VideoForegroundFrame.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QToolButton>

using namespace seatcontainertest;

namespace {

// Drives the 32-seat strip through its two layouts, a row of six and a grid of sixteen, covering
// paging, the platform, returning students, saved order, layout switching and screen sharing. A
// test opens the strip with a layout and a role, hands in a class list, gives some of the students
// streams and lets the layout settle before it reads which seats show. Being listed and being
// present are separate: the list assigns seats, a stream fills them. The layout choice and the
// saved order live outside the strip, so they must be set before the step that reads them. The
// last test compares a used strip with a new one as text.
class Small32Test : public SeatContainerFixture
{
protected:
    // Set when a test opens or builds its strip, but owned by the fixture's container. It dangles
    // once the container is reset, until a new strip is made.
    ActorsSmall32ClassPreviewFrameFlexible *strip = nullptr;

    // A null layout leaves the stored choice unset, which gives the six-seat row; "0" chooses the
    // sixteen-seat grid. The value must be stored before the strip is made. The teacher is
    // registered here but not seated.
    void open(const QString &layout = QString(), const QString &role = QStringLiteral("teacher"))
    {
        enterAs(role, "smallClass");
        startLocalStore();
        if (!layout.isNull())
            context()->setRuntimeValue(QStringLiteral("smallClassLayout"), layout);
        person("5000", "teacher");
        strip = make<ActorsSmall32ClassPreviewFrameFlexible>();
    }
    // Lists students 1 to count and gives the first of them, up to present, a stream. For example
    // (3, 0) makes three seats whose students are absent. A failed assertion in here ends only
    // this helper; the calling test runs on.
    void seatStudents(int count, int present)
    {
        QList<User *> list;
        for (int id = 1; id <= count; ++id)
            list << person(QString::number(id));
        strip->setStudents(list);
        for (int id = 1; id <= present; ++id)
            ASSERT_NE(seat(QString::number(id)), nullptr) << id;
        settle();
    }
    // Users of the visible student seats, in seat order.
    QStringList visibleStudents() const
    {
        // Goes by the order of the seat records, not by position on screen. A visible seat without
        // a student adds an empty id, so the size counts seats rather than students.
        QStringList ids;
        for (SeatRecord *record : strip->studentSeats())
            if (record->frame->isVisibleTo(strip))
                ids << record->userId;
        return ids;
    }
    int visibleBlanks() const
    {
        int count = 0;
        for (SeatRecord *record : strip->blankSeats())
            count += record->frame->isVisibleTo(strip);
        return count;
    }
    // Unlike the seat checks, which look relative to the strip, this one needs every parent of the
    // arrow to be shown as well.
    bool arrowShown(PreviewPageWidget32 *arrow) const { return arrow->isVisible(); }
};

TEST_F(Small32Test, SixSeatLayoutPagesEightPresentStudents)
{
    open();
    EXPECT_TRUE(strip->isSixSeatLayout());
    seatStudents(8, 8);
    EXPECT_EQ(strip->teacherSeat()->size(), QSize(208, 117));
    EXPECT_EQ(visibleStudents(), QStringList({"1", "2", "3", "4", "5", "6"}));
    // Six students fill the first page. The second holds two, so four blanks bring it to six
    // again.
    EXPECT_EQ(visibleBlanks(), 0);
    EXPECT_TRUE(arrowShown(strip->nextArrow()));
    EXPECT_FALSE(arrowShown(strip->previousArrow()));
    // Hidden seats pull sound only.
    EXPECT_EQ(playerOf("7")->requested, int(StreamTypeAudio));
    EXPECT_EQ(playerOf("1")->requested, int(StreamTypeVideoAudio));

    strip->slot_nextPreviewPageClick();
    settle();
    EXPECT_EQ(visibleStudents(), QStringList({"7", "8"}));
    EXPECT_EQ(visibleBlanks(), 4);
    EXPECT_FALSE(arrowShown(strip->nextArrow()));
    EXPECT_TRUE(arrowShown(strip->previousArrow()));
    // Turning the page swaps the requests: the seats that come into view ask for video and audio,
    // and those that leave drop to audio alone.
    EXPECT_EQ(playerOf("7")->requested, int(StreamTypeVideoAudio));
    EXPECT_EQ(playerOf("1")->requested, int(StreamTypeAudio));
}

// Student 1 is on the platform while 7 and 8 are still absent, so there is no second page until
// they arrive.
TEST_F(Small32Test, TheNextSixSeatPageBeginsAfterTheLastShownWhenTheFirstSeatIsOnThePlatform)
{
    open();
    QList<User *> list;
    for (int id = 1; id <= 8; ++id)
        list << person(QString::number(id));
    strip->setStudents(list);
    for (int id = 1; id <= 6; ++id)
        ASSERT_NE(seat(QString::number(id)), nullptr) << id;
    strip->seatUpToPlatform(strip->getActorPreviewById("1"));
    settle();
    // Two late students make a second page while the page still starts at the platform seat.
    ASSERT_NE(seat("7"), nullptr);
    ASSERT_NE(seat("8"), nullptr);
    settle();
    ASSERT_EQ(visibleStudents(), QStringList({"1", "2", "3", "4", "5", "6"}));
    strip->slot_nextPreviewPageClick();
    settle();
    // The platform seat stays in view on the second page and takes one of its six places. The page
    // goes on after 6, so 1, 7 and 8 leave three blanks.
    EXPECT_EQ(visibleStudents(), QStringList({"1", "7", "8"}));
    EXPECT_EQ(visibleBlanks(), 3);
}

TEST_F(Small32Test, SixteenSeatLayoutShowsPagesOfSixteen)
{
    open(QStringLiteral("0"));
    EXPECT_FALSE(strip->isSixSeatLayout());
    seatStudents(20, 20);
    EXPECT_EQ(strip->teacherSeat()->size(), QSize(288, 162));
    EXPECT_EQ(strip->studentSeats().first()->frame->size(), QSize(130, 79));
    EXPECT_EQ(visibleStudents().size(), 16);
    EXPECT_EQ(strip->pageStart(), 0);
    EXPECT_TRUE(arrowShown(strip->nextArrow()));
    strip->slot_nextPreviewPageClick();
    settle();
    // The page start is an index into the seats, not a page number: the second page begins at 16.
    EXPECT_EQ(strip->pageStart(), 16);
    // Seats 16 to 31, bound or not.
    int shown = 0;
    // Counts frames instead of users. The second page holds students 17 to 20 and twelve seats
    // without a student, and all sixteen must show.
    for (int i = 0; i < strip->studentSeats().size(); ++i)
        if (strip->studentSeats().at(i)->frame->isVisibleTo(strip)) {
            EXPECT_GE(i, 16);
            ++shown;
        }
    EXPECT_EQ(shown, 16);
    EXPECT_FALSE(arrowShown(strip->nextArrow()));
    EXPECT_TRUE(arrowShown(strip->previousArrow()));
}

TEST_F(Small32Test, TheSixteenSeatLayoutOrdersByOrderIdExchangingFromTheFront)
{
    open();
    QList<User *> list;
    const int orderIds[] = {2, 2, 1, 2};
    for (int i = 0; i < 4; ++i) {
        // The order ids have to be set before the list is handed in. Students 1, 2 and 4 share id
        // 2, and student 3 has id 1.
        list << person(QString::number(i + 1));
        list.last()->setOrder(orderIds[i]);
    }
    strip->setStudents(list);
    strip->forceSixteenSeatLayout();
    QStringList order;
    for (SeatRecord *record : strip->studentSeats())
        if (!record->userId.isEmpty())
            order << record->userId;
    // Equal order ids do not keep their places: the free seats (order id -1) pass them.
    EXPECT_EQ(order, QStringList({"3", "1", "4", "2"}));
}

TEST_F(Small32Test, LeavingAndReturningStudentsKeepTheirSeat)
{
    open();
    seatStudents(8, 8);
    PreviewVideoHolder *before = strip->getActorPreviewById("3");
    PreviewFrame *frame = before->previewFrame();
    // Removal hides the seat but keeps its holder and frame for the student, which the pointers
    // taken above prove when he returns.
    strip->removeActorPreview(QStringLiteral("3"), StreamTypeVideoAudio);
    settle();
    EXPECT_FALSE(visibleStudents().contains("3"));
    // A late student takes a free seat, not the one kept for the student who left.
    person("40");
    // Student 40 is not on the class list, so he gets a seat only by arriving.
    ASSERT_NE(seat("40"), nullptr);
    EXPECT_NE(strip->getActorPreviewById("40")->previewFrame(), frame);
    ASSERT_EQ(seat("3"), before);
    EXPECT_EQ(before->previewFrame(), frame);
    EXPECT_EQ(userIn(frame), "3");
}

// Starting a roll call brings the student's page into view, and ending it does not page back. The
// second half repeats the start in the other layout, with 20 students and the last one beyond the
// first sixteen.
TEST_F(Small32Test, RollCallPagesToTheStudent)
{
    open();
    seatStudents(8, 8);
    PreviewFrame *eighth = strip->getActorPreviewById("8")->previewFrame();
    strip->slot_showRandomRollCallStudent(QStringLiteral("8"), true);
    settle();
    EXPECT_TRUE(eighth->isVisibleTo(strip));
    strip->slot_showRandomRollCallStudent(QStringLiteral("8"), false);
    EXPECT_TRUE(eighth->isVisibleTo(strip));

    // The sixteen-seat layout pages forward to a student past the page.
    strip->forceSixteenSeatLayout();
    seatStudents(20, 20);
    PreviewFrame *last = strip->getActorPreviewById("20")->previewFrame();
    EXPECT_FALSE(last->isVisibleTo(strip));
    strip->slot_showRandomRollCallStudent(QStringLiteral("20"), true);
    settle();
    EXPECT_TRUE(last->isVisibleTo(strip));
}

TEST_F(Small32Test, ASixteenSeatRollCallPagesOnlyForASeatPastTheLastOfThePage)
{
    open(QStringLiteral("0"));
    seatStudents(20, 20);
    // Ids run one ahead of the indexes. Student 16 at index 15 is the last on the first page, and
    // student 17 at index 16 the first beyond it; the two roll calls test just this edge.
    ASSERT_EQ(strip->studentSeats().at(15)->userId, "16");
    ASSERT_EQ(strip->studentSeats().at(16)->userId, "17");
    strip->slot_showRandomRollCallStudent(QStringLiteral("16"), true);
    settle();
    EXPECT_EQ(strip->pageStart(), 0);
    strip->slot_showRandomRollCallStudent(QStringLiteral("17"), true);
    settle();
    EXPECT_EQ(strip->pageStart(), 16);
    EXPECT_TRUE(strip->getActorPreviewById("17")->previewFrame()->isVisibleTo(strip));
}

// Six students on the platform take all six places. Students 1 and 2 are present but have no page
// to show on, so there are no arrows, and student 1 is pulled for sound only.
TEST_F(Small32Test, AFullPlatformFillsTheSixSeatPageAndNoPresentSeatShows)
{
    open();
    seatStudents(8, 8);
    for (const char *id : {"3", "4", "5", "6", "7", "8"})
        strip->seatUpToPlatform(strip->getActorPreviewById(QString::fromLatin1(id)));
    settle();
    EXPECT_EQ(visibleStudents(), QStringList({"3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(visibleBlanks(), 0);
    EXPECT_FALSE(arrowShown(strip->nextArrow()));
    EXPECT_FALSE(arrowShown(strip->previousArrow()));
    EXPECT_EQ(playerOf("1")->requested, int(StreamTypeAudio));
}

TEST_F(Small32Test, ASixSeatStudentBackFromThePlatformTakesHisPlaceInTheRowAgain)
{
    open();
    seatStudents(8, 8);
    PreviewVideoHolder *third = strip->getActorPreviewById("3");
    strip->seatUpToPlatform(third);
    settle();
    strip->seatDownFromPlatform(third);
    settle();
    // This compares by record order and would not notice a seat put back at the end of the row,
    // which is why the positions are measured below.
    ASSERT_EQ(visibleStudents(), QStringList({"1", "2", "3", "4", "5", "6"}));
    // The row shows the visible seats left to right in seat order, not the returner last.
    int previousX = -1;
    for (SeatRecord *record : strip->studentSeats()) {
        if (!record->frame->isVisibleTo(strip))
            continue;
        // Measured from the strip, so the values compare even if the frames do not share a parent.
        const int x = record->frame->mapTo(strip, QPoint()).x();
        EXPECT_GT(x, previousX) << record->userId.toStdString();
        previousX = x;
    }
}

TEST_F(Small32Test, TheThirtyThirdStudentIsRefused)
{
    open();
    // Nobody is present, yet the list alone assigns all 32 seats, so one more student finds none
    // free.
    seatStudents(32, 0);
    person("33");
    EXPECT_EQ(seat("33"), nullptr);
}

TEST_F(Small32Test, SavedSeatOrderOrdersTheSixteenSeatLayoutAndBadDataFallsBack)
{
    struct Case
    {
        // The saved text maps each user id to the time the student was first seen, and the lower
        // time sits first.
        const char *saved;
        QStringList firstSeats;
    };
    // In the first case 100, 200 and 300 give 3, 2, 1. In the second only student 3 has a usable
    // time: he exchanges places with student 1, so 1, 2, 3 becomes 3, 2, 1. With no usable data
    // the list order stays.
    const Case cases[] = {
        {R"({"3":"100","1":"300","2":"200"})", {"3", "2", "1"}},
        // Unreadable or wrong values are dropped: those students count as never seen, and the
        // seat exchanged forward gives its place to the first seen.
        {R"({"3":"100","1":"x","2":"-5"})", {"3", "2", "1"}},
        {"not json", {"1", "2", "3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved);
        open(QStringLiteral("0"));
        // Has to come after the local store is started and before the list is handed in, since the
        // list is ordered by what is saved at that moment.
        StateLocalSaver::saveDataBindCourse(QStringLiteral("studentseatorder"), QString::fromLatin1(c.saved), false);
        // No student arrives, because an arrival would save a time of its own and change the data
        // under test.
        seatStudents(3, 0);
        QStringList first;
        for (int i = 0; i < 3; ++i)
            first << strip->studentSeats().at(i)->userId;
        EXPECT_EQ(first, c.firstSeats);
        container.reset();
        fresh();
    }
}

TEST_F(Small32Test, LayoutSwitchAsksAndIsConnectedOnceAcrossResets)
{
    open();
    seatStudents(4, 4);
    // From six seats the teacher is asked first; a refusal changes nothing.
    answering([](ConfirmDialog *dialog) { dialog->reject(); },
              [] { emit NotificationCenter::instance()->signal_switchLayout(); });
    EXPECT_TRUE(strip->isSixSeatLayout());
    answering([](ConfirmDialog *dialog) { dialog->clickOk(); },
              [] { emit NotificationCenter::instance()->signal_switchLayout(); });
    EXPECT_FALSE(strip->isSixSeatLayout());
    // The choice is also kept outside the strip, which is why the reset below comes back to the
    // grid and not to the six-seat row.
    EXPECT_EQ(context()->getRuntimeValue(QStringLiteral("smallClassLayout")), "0");

    strip->reset();
    strip->initLayout();
    EXPECT_FALSE(strip->isSixSeatLayout());
    seatStudents(4, 4);
    // One switch request is one change, not one a connection.
    emit NotificationCenter::instance()->signal_switchLayout();
    // A second connection, left over from laying out again after the reset, would run the switch
    // once more from six seats, where it asks first.
    EXPECT_TRUE(strip->isSixSeatLayout());
}

// Tests both sides of the limit: with five on the platform the switch back to six is refused with
// a dialog, and with four it goes ahead without a question.
TEST_F(Small32Test, LayoutSwitchRefusesBackToSixWithFiveOnThePlatform)
{
    open(QStringLiteral("0"));
    seatStudents(6, 6);
    for (const char *id : {"1", "2", "3", "4", "5"})
        ASSERT_NE(strip->changePreviewToFloat(QString::fromLatin1(id), StreamTypeVideoAudio), nullptr) << id;
    EXPECT_EQ(strip->platformSeatCount(true), 5);
    EXPECT_TRUE(switchShowsADialog()) << "the tip refuses the single row";
    EXPECT_FALSE(strip->isSixSeatLayout());

    // One back on its seat: the switch goes ahead.
    strip->changeFloatToPreview(QStringLiteral("5"), StreamTypeVideoAudio);
    emit NotificationCenter::instance()->signal_switchLayout();
    EXPECT_TRUE(strip->isSixSeatLayout());
}

TEST_F(Small32Test, AssistantButtonRowHoldsOnlyTheLayoutSwitch)
{
    open(QString(), QStringLiteral("assistant"));
    auto *row = qobject_cast<ActorsSmall32ClassTeacherBtnFrame *>(strip->currentButtonRow());
    ASSERT_NE(row, nullptr);
    // The row answers null for a button it does not hold, so the checks below prove that the mute
    // and reward buttons were never made.
    EXPECT_NE(row->button("5And16Exchange"), nullptr);
    EXPECT_EQ(row->button("muteAllAudioButton"), nullptr);
    EXPECT_EQ(row->button("rewardAllButton"), nullptr);
}

TEST_F(Small32Test, EveryFaceOfTheTeacherButtonRowNamesAPictureThatExists)
{
    open();
    auto *row = qobject_cast<ActorsSmall32ClassTeacherBtnFrame *>(strip->currentButtonRow());
    ASSERT_NE(row, nullptr);
    auto *teacher = dynamic_cast<TeacherClassController *>(context()->getClassController());
    ASSERT_NE(teacher, nullptr);
    // A set, so a picture met again in a later round counts once, and two faces sharing a picture
    // would make the final count too small.
    QSet<QString> pictures;
    // Reads the picture path out of each button's style sheet. A button without a url('...') entry
    // fails here, so that pattern is part of what the test relies on.
    auto collect = [&] {
        const QRegularExpression url(QStringLiteral("url\\('([^']+)'\\)"));
        for (const char *name : {"5And16Exchange", "muteAllAudioButton", "authorizeButton", "rewardAllButton"}) {
            QToolButton *button = row->button(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            const QRegularExpressionMatch match = url.match(button->styleSheet());
            ASSERT_TRUE(match.hasMatch()) << name;
            pictures << match.captured(1);
        }
    };
    collect();
    // One of the two faces is already in the set; going through both adds the other whichever
    // layout the row started with.
    for (bool six : {true, false}) {
        row->setLayoutSwitchFace(six);
        collect();
    }
    teacher->setMuteAllAudio(true);
    // The mute state is set on the class controller, and the row takes it over when this slot
    // runs.
    row->slot_updateMuteAllAudio();
    collect();
    // Both layout faces, both mute faces, authorising off and rewarding.
    EXPECT_EQ(pictures.size(), 6);
    for (const QString &picture : qAsConst(pictures))
        EXPECT_TRUE(QFile::exists(picture)) << picture.toStdString();
}

TEST_F(Small32Test, LargeGroupTeacherSeesARowOfSixWithFillersAndCanTakeTheGrid)
{
    enterAs("teacher", "largeGroupClass");
    startLocalStore();
    // Stores the choice that gives a small class the grid. The large-group strip must start with
    // the row of six all the same.
    context()->setRuntimeValue(QStringLiteral("smallClassLayout"), QStringLiteral("0"));
    person("5000", "teacher");
    strip = make<LargeGroupClassTeacherPreviewFrame>();
    EXPECT_TRUE(strip->isSixSeatLayout());
    seatStudents(8, 8);
    EXPECT_EQ(visibleStudents().size(), 6);
    strip->slot_nextPreviewPageClick();
    settle();
    EXPECT_EQ(visibleStudents(), QStringList({"7", "8"}));
    EXPECT_EQ(visibleBlanks(), 4);
    strip->forceSixteenSeatLayout();
    settle();
    EXPECT_FALSE(strip->isSixSeatLayout());
    // Eight students but sixteen entries: the grid shows seats without a student too, and they
    // count with an empty id. Blanks serve only the row of six.
    EXPECT_EQ(visibleStudents().size(), 16);
    EXPECT_EQ(visibleBlanks(), 0);
}

TEST_F(Small32Test, TheLayoutSwitchGoesAtClassEndAndAuthoriseAllNeedsItsButton)
{
    open();
    seatStudents(2, 2);
    auto *row = qobject_cast<ActorsSmall32ClassTeacherBtnFrame *>(strip->currentButtonRow());
    ASSERT_NE(row, nullptr);
    ClassEntry *entry = context()->getCurrentClass();
    // A status notice while the class still runs must leave the switch in place; only the end of
    // the class hides it.
    emit NotificationCenter::instance()->signal_classStatusUpdated(entry);
    EXPECT_FALSE(row->button("5And16Exchange")->isHidden());
    entry->setStatus(3);
    emit NotificationCenter::instance()->signal_classEnd(entry);
    EXPECT_TRUE(row->button("5And16Exchange")->isHidden());
    // Called other than by its button, authorising all changes nothing.
    const QString before = row->button("authorizeButton")->toolTip();
    row->slot_authorizeAll();
    EXPECT_EQ(row->button("authorizeButton")->toolTip(), before);
}

TEST_F(Small32Test, AStudentsFirstArrivalIsSavedForTheSeatOrder)
{
    open(QStringLiteral("0"));
    // Listed but absent students must not be saved. Only student 2 arrives, so his is the single
    // key expected.
    seatStudents(3, 0);
    ASSERT_NE(seat("2"), nullptr);
    const QJsonObject saved =
        QJsonDocument::fromJson(StateLocalSaver::getDataBindCourse(QStringLiteral("studentseatorder")).toUtf8()).object();
    EXPECT_EQ(saved.keys(), QStringList({"2"}));
    // The time is stored as text, and the conversion gives 0 for anything that is no number, so
    // this also proves that it can be read back.
    EXPECT_GT(saved.value("2").toString().toULongLong(), 0u);
}

TEST_F(Small32Test, ASavedFirstSeenTimeOutlivesArrivalsOfOthersAndTheStudentsLateSeat)
{
    open(QStringLiteral("0"));
    // "9" joined on the fly in a former run, "8" has not come back yet.
    StateLocalSaver::saveDataBindCourse(QStringLiteral("studentseatorder"), QStringLiteral(R"({"9":"100","8":"50"})"),
                                        false);
    // The arrivals of 1 and 2 write to the store. Neither 8 nor 9 is listed here, and rewriting it
    // from the seated students alone would lose their times.
    seatStudents(2, 2);
    // Reads the store afresh at each call, so each check sees what was written last.
    auto savedOrder = [] {
        return QJsonDocument::fromJson(StateLocalSaver::getDataBindCourse(QStringLiteral("studentseatorder")).toUtf8())
            .object();
    };
    EXPECT_EQ(savedOrder().value("8").toString(), "50");
    EXPECT_EQ(savedOrder().value("9").toString(), "100");

    person("9");
    ASSERT_NE(seat("9"), nullptr);
    settle();
    // Arriving now must not replace the saved 100 with the present time.
    EXPECT_EQ(savedOrder().value("9").toString(), "100");
    EXPECT_EQ(savedOrder().value("8").toString(), "50");
    EXPECT_EQ(strip->studentSeats().first()->userId, "9") << "seen before the students of this run";
    // The seat's sort key is the saved time itself. 100 is far below the times the other two were
    // given on arrival, so 9 leads; 8, with 50, has no seat in this run.
    EXPECT_EQ(strip->studentSeats().first()->order, 100u);
}

} // namespace

namespace {

TEST_F(Small32Test, SeatChangesUpdateTheStudentsGroupAndSeatsWaitForTheirFirstShow)
{
    enterAs("teacher", "smallClass");
    startLocalStore();
    // Seats made while the strip is hidden show their placeholder when they are first shown.
    container = std::make_unique<ActorsSmall32ClassPreviewFrameFlexible>();
    strip = static_cast<ActorsSmall32ClassPreviewFrameFlexible *>(container.get());
    // The strip is built by hand here so that it stays hidden, and the layout has to be set up by
    // hand too.
    strip->initLayout();
    seatStudents(8, 0);
    PreviewFrame *first = strip->studentSeats().first()->frame;
    // Seats made out of sight are still waiting for their placeholder. The teacher's seat loses
    // this state once the strip has been shown.
    EXPECT_TRUE(first->isSeatPending());
    EXPECT_TRUE(strip->teacherSeat()->isSeatPending());
    strip->resize(1280, 300);
    strip->show();
    settle();
    ASSERT_TRUE(qortest::waitUntil([&] { return strip->teacherSeat()->isVisible(); }, 20000));
    settle();
    EXPECT_FALSE(strip->teacherSeat()->isSeatPending());
    for (const char *id : {"1", "2"})
        ASSERT_NE(seat(QString::fromLatin1(id)), nullptr);

    // Watching begins after both students are seated, so the counts below start with the first
    // move.
    QSignalSpy device(SmallClassGroupManager::instance(), &SmallClassGroupManager::signal_studentDeviceStatusChanged);
    ASSERT_NE(strip->changePreviewToFloat(QStringLiteral("1"), StreamTypeVideoAudio), nullptr);
    ASSERT_EQ(device.count(), 1);
    // Taking the entry out empties the spy, so the next step is again expected to count exactly
    // one.
    EXPECT_EQ(device.takeFirst().first().toString(), "1");
    strip->changeFloatToPreview(QStringLiteral("1"), StreamTypeVideoAudio);
    ASSERT_EQ(device.count(), 1);
    EXPECT_EQ(device.takeFirst().first().toString(), "1");
    strip->seatUpToPlatform(strip->getActorPreviewById("2"));
    strip->seatDownFromPlatform(strip->getActorPreviewById("2"));
    strip->removeActorPreview(QStringLiteral("2"), StreamTypeVideoAudio);
    QStringList updated;
    for (const QList<QVariant> &call : device)
        updated << call.first().toString();
    // One update each for going up, coming down and the removal.
    EXPECT_EQ(updated, QStringList({"2", "2", "2"}));
}

} // namespace
TEST_F(Small32Test, AShareHidesTheFloatingSeatsAndSeatsMovedOutMeanwhileUntilItEnds)
{
    open(QStringLiteral("0"));
    seatStudents(3, 3);
    FloatPreviewFrame *before = strip->changePreviewToFloat(QStringLiteral("1"), StreamTypeVideoAudio);
    ASSERT_NE(before, nullptr);
    settle();
    // The window has to be visible beforehand, or finding it hidden during the share would prove
    // nothing.
    ASSERT_TRUE(before->isVisible());

    strip->setSeatStripShown(false);
    strip->setFloatPreviewsVisible(false);
    EXPECT_FALSE(before->isVisible());
    // This window is made while floats are hidden, so it must take over the hidden state and
    // appear with the others when the share ends.
    FloatPreviewFrame *during = strip->changePreviewToFloat(QStringLiteral("2"), StreamTypeVideoAudio);
    ASSERT_NE(during, nullptr);
    settle();
    EXPECT_FALSE(during->isVisible());

    strip->setSeatStripShown(true);
    strip->setFloatPreviewsVisible(true);
    settle();
    EXPECT_TRUE(before->isVisible());
    EXPECT_TRUE(during->isVisible());
}

TEST_F(Small32Test, ASeatArrivingDuringAShareStaysHiddenAndTheGridIsLaidOutAfterIt)
{
    open(QStringLiteral("0"));
    seatStudents(3, 0);
    // In the grid the first three seats stand from left to right as first, third, second, so the
    // order 1, 2, 3 reads 1, 3, 2.
    EXPECT_EQ(shownLeftToRight(), QStringList({"1", "3", "2"}));

    strip->setSeatStripShown(false);
    strip->setFloatPreviewsVisible(false);
    // The first present student sorts before the absent ones.
    PreviewVideoHolder *arrived = seat(QStringLiteral("2"));
    ASSERT_NE(arrived, nullptr);
    settle();
    // Asks whether the frame itself is hidden, which is stricter than being out of sight because
    // the strip is.
    EXPECT_TRUE(arrived->previewFrame()->isHidden());

    strip->setSeatStripShown(true);
    strip->setFloatPreviewsVisible(true);
    settle();
    // The arrival exchanged 2 with 1, giving the seat order 2, 1, 3. Read as first, third, second
    // this is 2, 3, 1, which shows that the grid was laid out again after the share.
    EXPECT_EQ(shownLeftToRight(), QStringList({"2", "3", "1"}));
}

namespace {

// What a seat frame shows: where it sits, its size and look, and every widget over it (the
// placeholder, the bars and whom they show, marks), in an order that does not depend on when
// each was made.
QString seatLook(const PreviewFrame *frame, const QWidget *strip)
{
    QStringList widgets;
    // The overlay is a window of its own among the frame's children: each widget is seen as its
    // window shows it.
    for (const QWidget *child : frame->findChildren<QWidget *>()) {
        QString line = QStringLiteral("%1 %2 [%3] %4x%5 %6")
                           .arg(QLatin1String(child->metaObject()->className()), child->objectName(),
                                child->styleSheet())
                           .arg(child->width())
                           .arg(child->height())
                           .arg(child->isVisibleTo(child->window()) ? QStringLiteral("shown") : QStringLiteral("hidden"));
        if (const auto *label = qobject_cast<const QLabel *>(child))
            line += QStringLiteral(" '") + label->text() + QLatin1Char('\'');
        // A bar without a holder adds an empty id, so a bar still showing a former user differs
        // from a fresh one.
        if (const auto *bar = qobject_cast<const PreviewStatusBar *>(child))
            line += QStringLiteral(" for ") + (bar->videoHolder() ? bar->videoHolder()->actorId() : QString());
        if (const auto *bar = qobject_cast<const PreviewControlBar *>(child))
            line += QStringLiteral(" for ") + (bar->previewHolder() ? bar->previewHolder()->actorId() : QString());
        widgets << line;
    }
    // Children are found in the order they were made, which differs between a used and a new
    // strip; sorting removes that difference.
    widgets.sort();
    const bool shown = frame->isVisibleTo(strip);
    // A hidden frame may keep the position of an earlier layout. It is reported at 0,0 so that
    // such leftovers do not count as a difference.
    const QPoint at = shown ? frame->mapTo(strip, QPoint()) : QPoint();
    return QStringLiteral("%1 at %2,%3 %4x%5 [%6] opacity %7\n  ")
               .arg(shown ? QStringLiteral("shown") : QStringLiteral("hidden"))
               .arg(at.x())
               .arg(at.y())
               .arg(frame->width())
               .arg(frame->height())
               .arg(frame->styleSheet())
               .arg(frame->windowOpacity()) +
           widgets.join(QStringLiteral("\n  "));
}

// The whole strip as the teacher sees it, seat by seat.
QStringList stripLook(ActorsSmall32ClassPreviewFrameFlexible *strip)
{
    QStringList seats{QStringLiteral("teacher ") + seatLook(strip->teacherSeat(), strip)};
    for (SeatRecord *record : strip->studentSeats())
        seats << QStringLiteral("student %1 state %2 bound %3 ").arg(record->userId).arg(record->state).arg(record->bound) +
                     seatLook(record->frame, strip);
    for (SeatRecord *record : strip->blankSeats())
        seats << QStringLiteral("blank ") + seatLook(record->frame, strip);
    // The page start and both arrows form the last entry, so a paging difference is reported apart
    // from the seats.
    seats << QStringLiteral("page %1 arrows %2 %3")
                 .arg(strip->pageStart())
                 .arg(strip->previousArrow()->isVisible())
                 .arg(strip->nextArrow()->isVisible());
    return seats;
}

// Both ends are included: ids(1, 3) gives "1", "2", "3".
QStringList ids(int first, int last)
{
    QStringList list;
    for (int id = first; id <= last; ++id)
        list << QString::number(id);
    return list;
}

} // namespace

// A class list handed in again resets the strip: whatever the seats went through before (present
// with a stream, hands-up, group colour, roll call, faded, up on the platform, the teacher's
// share notice), the strip then shows what a new strip given the same list shows.
TEST_F(Small32Test, AClassListAgainShowsWhatANewStripShows)
{
    struct Step
    {
        const char *name;
        QStringList students;
        // These students get a stream only after the comparison, so they shape the state that the
        // next step's list has to clear.
        QStringList present;
    };
    // The steps build on each other: each list meets the strip as the step before left it, so
    // their order is part of the test. The list of 40 exceeds the 32 seats.
    const Step steps[] = {
        {"the first list", ids(1, 8), ids(1, 5)},
        {"the same list again", ids(1, 8), {"2", "7"}},
        {"fewer students", ids(1, 3), {"1"}},
        {"more than a page", ids(1, 20), ids(10, 20)},
        {"another order", {"5", "4", "3", "2", "1"}, {"5"}},
        {"more than the seats", ids(1, 40), ids(1, 2)},
        {"a short list after a full one", ids(30, 31), {"30"}},
        // Last: a list after an empty one binds the seats without a reset or new pages.
        {"no students", {}, {}},
    };
    for (const QString &layout : {QStringLiteral("1"), QStringLiteral("0")}) {
        SCOPED_TRACE(layout.toStdString());
        open(layout);
        // All forty users are registered up front, because the steps look them up by id and some
        // lists reach up to 40.
        for (const QString &id : ids(1, 40))
            person(id);
        for (const Step &step : steps) {
            SCOPED_TRACE(step.name);
            QList<User *> list;
            for (const QString &id : step.students)
                list << UserManager::instance()->getUserById(id);
            strip->setStudents(list);
            settle();

            ActorsSmall32ClassPreviewFrameFlexible newStrip;
            newStrip.initLayout();
            // The same size as the used strip, since sizes and positions are part of the compared
            // text.
            newStrip.resize(strip->size());
            newStrip.show();
            newStrip.setStudents(list);
            // Both strips lay their arrows out once their refresh timer has run.
            qortest::waitUntil([&] { return stripLook(strip) == stripLook(&newStrip); });
            // The result of the wait is not checked. If the strips never match, the texts taken
            // here differ and the loop names the seat.
            const QStringList shown = stripLook(strip);
            const QStringList expected = stripLook(&newStrip);
            // The loop reads both lists by the same index, so unequal lengths must stop the test
            // first.
            ASSERT_EQ(shown.size(), expected.size());
            for (int i = 0; i < shown.size(); ++i)
                EXPECT_EQ(shown.at(i).toStdString(), expected.at(i).toStdString()) << "seat " << i;

            // What the seats go through before the next list.
            if (step.present.isEmpty())
                continue;
            // The teacher is seated too, so his stream and the share notice are among the things
            // the next list must clear.
            ASSERT_NE(seat(QStringLiteral("5000")), nullptr);
            strip->showTeacherShareScreen(QStringLiteral("User 5000"));
            for (const QString &id : step.present) {
                PreviewVideoHolder *holder = seat(id);
                ASSERT_NE(holder, nullptr) << id.toStdString();
                PreviewFrame *frame = holder->previewFrame();
                frame->setGroupColor(QStringLiteral("#ff0000"));
                frame->setRollCallMarked(true);
                frame->setHandsUp(false);
                frame->makeTransparent();
            }
            // The first present student is left on the platform, so the next list also has to undo
            // a platform seat.
            strip->seatUpToPlatform(strip->getActorPreviewById(step.present.first()));
            settle();
        }
        container.reset();
        // Gives the next layout a fresh start, so that nothing from this round reaches it.
        fresh();
    }
}
