// The student's seat row of a small class: teacher, own seat, five classmates a page.
#include "view/previewcontainer/tests/SeatContainerFixture.h"

#include "view/previewcontainer/ActorsSmallClassPreviewFrameStudentFlexible.h"
#include "controller/classcontroller/ClassController.h"
#include "view/previewframe/PreviewPageWidget.h"

#include <QSignalSpy>

using namespace seatcontainertest;

namespace {

class StudentRowTest : public SeatContainerFixture
{
protected:
    ActorsSmallClassPreviewFrameStudentFlexible *row = nullptr;

    void open(const QJsonObject &classExtra = {})
    {
        if (classExtra.isEmpty())
            enterAs("student", "smallClass");
        else
            enter("student", "smallClass", 2, classExtra);
        person("5000", "teacher");
        row = make<ActorsSmallClassPreviewFrameStudentFlexible>();
        QList<User *> list{context()->getCurrentUser()};
        for (int id = 1; id <= 8; ++id)
            list << person(QString::number(id));
        row->setStudents(list);
        ASSERT_NE(seat("5000"), nullptr);
        ASSERT_NE(container->addActorPreview(context()->getCurrentUser(), playerOf("me"), VideoSourceRemotePlayer,
                                             StreamTypeVideoAudio),
                  nullptr);
        for (int id = 1; id <= 8; ++id)
            ASSERT_NE(seat(QString::number(id)), nullptr);
        settle();
    }
    int shownFillers() const
    {
        int count = 0;
        for (SeatInfo *filler : row->fillerSeats())
            count += filler->widget->isVisibleTo(row);
        return count;
    }
};

TEST_F(StudentRowTest, FiveClassmatesAPageAfterTheTeacherAndTheOwnSeat)
{
    open();
    EXPECT_EQ(row->teacherSeat()->size(), QSize(208, 117));
    EXPECT_EQ(shownLeftToRight(), QStringList({"5000", "student", "1", "2", "3", "4", "5"}));
    EXPECT_TRUE(row->nextPageWidget()->isVisibleTo(row));
    EXPECT_FALSE(row->prePageWidget()->isVisibleTo(row));
    EXPECT_EQ(playerOf("6")->requested, int(StreamTypeAudio));

    row->onNextPreviewPageClick();
    settle();
    EXPECT_EQ(shownLeftToRight(), QStringList({"5000", "student", "6", "7", "8"}));
    EXPECT_EQ(shownFillers(), 2);
    EXPECT_FALSE(row->nextPageWidget()->isVisibleTo(row));
    EXPECT_TRUE(row->prePageWidget()->isVisibleTo(row));
    EXPECT_EQ(playerOf("6")->requested, int(StreamTypeVideoAudio));
    EXPECT_EQ(playerOf("1")->requested, int(StreamTypeAudio));
}

TEST_F(StudentRowTest, RollCallOfALaterClassmatePagesByWholePages)
{
    open();
    row->slot_showRandomRollCallStudent(QStringLiteral("7"), true);
    settle();
    EXPECT_TRUE(shownLeftToRight().contains("7"));
    // The own seat is always on the page: calling it changes nothing.
    const QStringList before = shownLeftToRight();
    row->slot_showRandomRollCallStudent(QStringLiteral("student"), true);
    settle();
    EXPECT_EQ(shownLeftToRight(), before);
}

TEST_F(StudentRowTest, ALayoutSwitchLaysTheRowOutAgainOnItsPage)
{
    open();
    row->onNextPreviewPageClick();
    settle();
    const QStringList before = shownLeftToRight();
    ASSERT_TRUE(QMetaObject::invokeMethod(row, "onChangeLayoutClick"));
    settle();
    EXPECT_EQ(shownLeftToRight(), before);
    EXPECT_EQ(shownFillers(), 2);
    EXPECT_TRUE(row->prePageWidget()->isVisibleTo(row));
}

TEST_F(StudentRowTest, ALeavingClassmateGivesItsPlaceOnThePage)
{
    open();
    row->removeActorPreview(QStringLiteral("2"), StreamTypeVideoAudio);
    settle();
    EXPECT_EQ(shownLeftToRight(), QStringList({"5000", "student", "1", "3", "4", "5", "6"}));
    ASSERT_NE(seat("2"), nullptr);
    settle();
    EXPECT_TRUE(shownLeftToRight().contains("1"));
}

TEST_F(StudentRowTest, InATrialLessonTheOwnSeatTakesOneOfTheFivePlaces)
{
    open({{"lessonType", 2}});
    EXPECT_EQ(shownLeftToRight(), QStringList({"5000", "student", "1", "2", "3", "4"}));
    EXPECT_EQ(playerOf("5")->requested, int(StreamTypeAudio));
    EXPECT_TRUE(row->nextPageWidget()->isVisibleTo(row));
}

TEST_F(StudentRowTest, APagedOutClassmateShowsVideoInTheGatherView)
{
    open();
    ASSERT_EQ(playerOf("6")->requested, int(StreamTypeAudio));
    ASSERT_NE(row->changePreviewToGather(QStringLiteral("6"), StreamTypeVideoAudio), nullptr);
    EXPECT_EQ(playerOf("6")->requested, int(StreamTypeVideoAudio));
    EXPECT_EQ(row->changePreviewToGather(QStringLiteral("nobody"), StreamTypeVideoAudio), nullptr);
}

TEST_F(StudentRowTest, UpPlatformPlaceholdersFillThePageBeforeSeatedClassmates)
{
    open();
    for (const char *id : {"3", "1", "5", "2", "4"})
        row->seatUpToPlatform(row->getActorPreviewById(QString::fromLatin1(id)));
    settle();
    // The placeholders keep the order in which the classmates went up; no seated one has a place.
    EXPECT_EQ(shownLeftToRight(), QStringList({"5000", "student", "3", "1", "5", "2", "4"}));
    EXPECT_EQ(playerOf("6")->requested, int(StreamTypeAudio));
    EXPECT_FALSE(row->nextPageWidget()->isVisibleTo(row));
    EXPECT_FALSE(row->prePageWidget()->isVisibleTo(row));

    // Up the platform himself, the local student's placeholder is the sixth place.
    row->seatUpToPlatform(row->getActorPreviewById(QStringLiteral("student")));
    settle();
    EXPECT_EQ(shownLeftToRight(), QStringList({"5000", "student", "3", "1", "5", "2", "4"}));
    EXPECT_EQ(shownFillers(), 0);

    row->seatDownFromPlatform(row->getActorPreviewById(QStringLiteral("5")));
    settle();
    // Back in his seat he waits for his page; the one free place goes to the page's classmate.
    EXPECT_EQ(shownLeftToRight(), QStringList({"5000", "student", "3", "1", "2", "4", "6"}));
    EXPECT_EQ(playerOf("5")->requested, int(StreamTypeAudio));
}

// A roll call turns to the called classmate's page, whole pages of the classmates that fit beside
// the up-platform placeholders at a time, forwards and back.
TEST_F(StudentRowTest, RollCallsTurnToTheCalledClassmatesPage)
{
    struct Case
    {
        const char *up;
        QList<QPair<const char *, QStringList>> calls;
    };
    const Case cases[] = {
        {nullptr,
         {{"7", {"5000", "student", "6", "7", "8"}},
          {"8", {"5000", "student", "6", "7", "8"}},
          {"2", {"5000", "student", "1", "2", "3", "4", "5"}}}},
        // One placeholder leaves four places a page.
        {"1",
         {{"4", {"5000", "student", "1", "2", "3", "4", "5"}},
          {"8", {"5000", "student", "1", "6", "7", "8"}},
          {"3", {"5000", "student", "1", "2", "3", "4", "5"}}}},
    };
    for (const Case &c : cases) {
        open();
        if (c.up)
            row->seatUpToPlatform(row->getActorPreviewById(QString::fromLatin1(c.up)));
        settle();
        for (const auto &call : c.calls) {
            row->slot_showRandomRollCallStudent(QString::fromLatin1(call.first), true);
            settle();
            EXPECT_EQ(shownLeftToRight(), call.second) << (c.up ? c.up : "none") << " " << call.first;
        }
        container.reset();
        players.clear();
    }
}

// A classmate's video floating on the stage keeps his place as a placeholder and is pulled whole,
// even from a later page; one coming back to a row full of placeholders is shown at once.
TEST_F(StudentRowTest, FloatingClassmatesKeepTheirPlacesAndAReturnIsShown)
{
    open();
    ASSERT_EQ(playerOf("7")->requested, int(StreamTypeAudio));
    ASSERT_NE(row->changePreviewToFloat(QStringLiteral("7"), StreamTypeVideoAudio), nullptr);
    settle();
    EXPECT_EQ(playerOf("7")->requested, int(StreamTypeVideoAudio));
    EXPECT_EQ(shownLeftToRight(), QStringList({"5000", "student", "7", "1", "2", "3", "4"}));
    row->changeFloatToPreview(QStringLiteral("7"), StreamTypeVideoAudio);
    settle();
    EXPECT_EQ(shownLeftToRight(), QStringList({"5000", "student", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(playerOf("7")->requested, int(StreamTypeAudio));

    for (const char *id : {"1", "2", "3", "4", "5"})
        ASSERT_NE(row->changePreviewToFloat(QString::fromLatin1(id), StreamTypeVideoAudio), nullptr) << id;
    settle();
    EXPECT_EQ(shownLeftToRight(), QStringList({"5000", "student", "1", "2", "3", "4", "5"}));
    row->changeFloatToPreview(QStringLiteral("3"), StreamTypeVideoAudio);
    settle();
    EXPECT_EQ(shownLeftToRight(), QStringList({"5000", "student", "1", "2", "4", "5", "3"}));
}

// Seats added outside the roster are temporary: a student who leaves frees his place and the count
// of seated students, so a latecomer gets in even when the class was full.
TEST_F(StudentRowTest, ALeavingLatecomerFreesHisSeatForTheNextOne)
{
    open();
    const int maximum = context()->getSmallClassMaxStudent();
    ASSERT_EQ(row->studentSeats().size(), maximum);
    // The roster holds the local student and eight classmates.
    for (int i = 1; i <= maximum - 9; ++i) {
        person(QStringLiteral("late%1").arg(i));
        ASSERT_NE(seat(QStringLiteral("late%1").arg(i)), nullptr) << i;
    }
    person(QStringLiteral("next"));
    EXPECT_EQ(seat(QStringLiteral("next")), nullptr);

    PreviewFrame *freed = row->getActorPreviewById(QStringLiteral("late1"))->previewFrame();
    row->removeActorPreview(QStringLiteral("late1"), StreamTypeVideoAudio);
    EXPECT_EQ(row->getActorPreviewById(QStringLiteral("late1")), nullptr);
    PreviewVideoHolder *next = seat(QStringLiteral("next"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->previewFrame(), freed);

    // A roster student who leaves keeps his seat's holder, and his place stays taken.
    row->removeActorPreview(QStringLiteral("3"), StreamTypeVideoAudio);
    EXPECT_NE(row->getActorPreviewById(QStringLiteral("3")), nullptr);
    person(QStringLiteral("another"));
    EXPECT_EQ(seat(QStringLiteral("another")), nullptr);
}

TEST_F(StudentRowTest, AddedSeatsAreAnnouncedOnlyWhileTheSeatsAreGathered)
{
    open();
    QSignalSpy added(row, &ActorsPreviewFrame::signal_previewAdded);
    person(QStringLiteral("9"));
    ASSERT_NE(seat(QStringLiteral("9")), nullptr);
    ASSERT_NE(seat(QStringLiteral("5000")), nullptr);
    EXPECT_EQ(added.count(), 0);

    context()->getClassController()->setGatherOpen(true);
    person(QStringLiteral("10"));
    PreviewVideoHolder *holder = seat(QStringLiteral("10"));
    context()->getClassController()->setGatherOpen(false);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).value<PreviewVideoHolder *>(), holder);
}

TEST_F(StudentRowTest, ResetEmptiesTheRowAndABuiltRowIsNeededForIt)
{
    auto *unbuilt = new ActorsSmallClassPreviewFrameStudentFlexible;
    container.reset(unbuilt);
    QSignalSpy counts(unbuilt, &ActorsPreviewFrame::signal_previewNumChanged);
    unbuilt->reset();
    EXPECT_EQ(counts.count(), 0);
    EXPECT_EQ(unbuilt->teacherSeat(), nullptr);
    EXPECT_TRUE(unbuilt->studentSeats().isEmpty());

    open();
    QSignalSpy emptied(row, &ActorsPreviewFrame::signal_previewNumChanged);
    row->reset();
    ASSERT_EQ(emptied.count(), 1);
    EXPECT_EQ(emptied.at(0).at(0).toInt(), 0);
    EXPECT_TRUE(row->holders().isEmpty());
    EXPECT_TRUE(row->studentSeats().isEmpty());
    EXPECT_TRUE(row->fillerSeats().isEmpty());
    EXPECT_EQ(row->teacherSeat(), nullptr);
    EXPECT_FALSE(row->nextPageWidget()->isVisibleTo(row));

    // Built again, the row seats the roster as before.
    row->initLayout();
    row->setStudents({context()->getCurrentUser(), person(QStringLiteral("1"))});
    ASSERT_NE(seat(QStringLiteral("1")), nullptr);
    settle();
    EXPECT_EQ(row->studentSeats().size(), context()->getSmallClassMaxStudent());
    EXPECT_TRUE(shownLeftToRight().contains("1"));
}

} // namespace
