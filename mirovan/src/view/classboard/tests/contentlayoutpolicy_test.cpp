// The content layout policies' sizes for the board sizes of their class modes.
#include "view/tests/MainWindowFixture.h"

#include "view/classboard/ClassBoardContentLayoutPolicy.h"
#include "view/classboard/StudentClassBoard.h"
#include "view/classboard/TeacherClassBoard.h"
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"
#include "view/previewcontainer/ActorsSmallClassMultiPagePreviewFrame.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace mainwindowtest;

namespace {

class ContentLayoutPolicyTest : public MainWindowFixture
{
protected:
    // A board of the user type in a class of that category, set up but not shown.
    template <typename Board>
    std::unique_ptr<Board> makeBoard(const char *userType, const char *category, const QSize &size)
    {
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", userType);
        QJsonObject entry = classJson();
        entry.insert("category", category);
        enterClass(entry);
        auto board = std::make_unique<Board>(nullptr);
        board->setup();
        board->resize(size);
        return board;
    }
};

// A two-row small-class strip of a known height that records the seat size it is given.
class RecordingSeatRow : public ActorsSmallClassMultiPagePreviewFrame
{
public:
    using ActorsSmallClassMultiPagePreviewFrame::ActorsSmallClassMultiPagePreviewFrame;
    QSize sizeHint() const override { return QSize(100, 200); }
    void setSeatHeight(int width, int height) override { given = QSize(width, height); }
    QSize given;
};

} // namespace

TEST_F(ContentLayoutPolicyTest, FourByThreeTakesTheLargestEvenThirdBesideTheReservedColumns)
{
    struct Case {
        QSize board;
        QSize video;
    } cases[] = {
        {{1920, 1080}, {1440, 1080}},
        {{1000, 900}, {552, 414}},
        {{3000, 1700}, {1600, 1200}},
        {{2000, 999}, {1328, 996}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.board.width() << "x" << c.board.height());
        auto board = makeBoard<TeacherClassBoard>("teacher", "1vs1", c.board);
        auto *policy = new FixedApsect4x3ClassBoardContentLayoutPolicy(board.get()); // the board owns it
        policy->setupLayout(true);
        EXPECT_EQ(board->coreVideoFrame()->size(), c.video);
        EXPECT_EQ(board->sliderFrame()->size(), c.video);
        EXPECT_EQ(QSize(board->fullScreenSlideWidth, board->fullScreenSlideHeight), c.video);
        board.reset();
        stopClient();
        fresh();
    }
}

TEST_F(ContentLayoutPolicyTest, FourByThreeWithoutUsableWidthChangesNothing)
{
    auto board = makeBoard<TeacherClassBoard>("teacher", "1vs1", QSize(442, 600));
    board->fullScreenSlideWidth = 7;
    auto *policy = new FixedApsect4x3ClassBoardContentLayoutPolicy(board.get()); // the board owns it
    policy->setupLayout(true);
    EXPECT_EQ(board->fullScreenSlideWidth, 7);
}

TEST_F(ContentLayoutPolicyTest, SmallGroupFitsASixteenByNineSlideBelowTheSeatStrip)
{
    auto board = makeBoard<TeacherClassBoard>("teacher", "1vsN", QSize(1280, 720));
    board->setActorsPreviewFrame(new Actors1vsNPreviewFrame(board.get()), true);
    auto *policy = new FixedApsectSmallGroupClassBoardContentLayoutPolicy(board.get()); // the board owns it
    policy->setupLayout(true);
    EXPECT_EQ(board->sliderFrame()->size(), QSize(1083, 609));
    EXPECT_EQ(board->coreVideoFrame()->size(), QSize(1083, 609));
}

TEST_F(ContentLayoutPolicyTest, SixteenByNineKeepsAColumnForTheTeacher)
{
    auto board = makeBoard<TeacherClassBoard>("teacher", "1vs1", QSize(1000, 1080));
    auto *policy = new FixedApsect16x9ClassBoardContentLayoutPolicy(board.get()); // the board owns it
    policy->setupLayout(true);
    // u = 120 is too wide for 1000 - 150; 52 is the first even step that fits.
    EXPECT_EQ(board->coreVideoFrame()->size(), QSize(832, 468));
}

TEST_F(ContentLayoutPolicyTest, WorkingSpaceGivesTheSlideTheTeachersAspect)
{
    struct Case {
        QSize space;
        QSize slide;
    } cases[] = {
        {{1600, 900}, {1600, 900}},   // the area itself
        {{800, 600}, {1200, 900}},    // narrower: full height
        {{1920, 720}, {1600, 600}},   // wider: full width
        {{1599, 900}, {1600, 900}},   // within a pixel: snaps to the area
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.space.width() << "x" << c.space.height());
        auto board = makeBoard<StudentClassBoard>("student", "QMT", QSize(1600, 900));
        auto *policy = new FitAspectClassBoardContentLayoutPolicy(board.get()); // the board owns it
        policy->updateWorkingspace(c.space.width(), c.space.height());
        EXPECT_EQ(board->sliderFrame()->size(), c.slide);
        board.reset();
        stopClient();
        fresh();
    }
}

TEST_F(ContentLayoutPolicyTest, AWorkingSpaceWithoutAreaIsIgnored)
{
    auto board = makeBoard<StudentClassBoard>("student", "QMT", QSize(1600, 900));
    auto *policy = new FitAspectClassBoardContentLayoutPolicy(board.get()); // the board owns it
    policy->updateWorkingspace(800, 600);
    for (const QSize &space : {QSize(0, 600), QSize(800, 0), QSize(-4, -3)}) {
        policy->updateWorkingspace(space.width(), space.height());
        EXPECT_EQ(board->sliderFrame()->size(), QSize(1200, 900));
    }
    auto *group = new FixedApsectSmallGroupClassBoardContentLayoutPolicy(board.get()); // the board owns it
    group->updateWorkingspace(0, 0);
    EXPECT_EQ(board->sliderFrame()->size(), QSize(1200, 900));
}

TEST_F(ContentLayoutPolicyTest, FitPolicyOfAStudentFollowsTheStoredWorkingSpace)
{
    auto board = makeBoard<StudentClassBoard>("student", "QMT", QSize(1600, 900));
    board->workingspaceWidth = 800;
    board->workingspaceHeight = 600;
    auto *policy = new FitAspectClassBoardContentLayoutPolicy(board.get()); // the board owns it
    policy->setupLayout(false);
    EXPECT_EQ(board->coreVideoFrame()->size(), QSize(1600, 900));
    EXPECT_EQ(board->sliderFrame()->size(), QSize(1200, 900));
}

TEST_F(ContentLayoutPolicyTest, SmallClassSizesTheSeatRowAndGivesTheSlideTheRest)
{
    auto board = makeBoard<TeacherClassBoard>("teacher", "smallClass", QSize(1280, 720));
    context()->getCurrentClass()->setStatus(2); // its end time has passed
    auto *seats = new RecordingSeatRow(board.get());
    board->setActorsPreviewFrame(seats, true);
    seats->given = QSize();
    auto *policy = new FixedApsectSmallGroupClassBoardContentLayoutPolicy(board.get()); // the board owns it
    policy->setupLayout(true);
    // Seats of 161 would need 1462 pixels; the 1280 of the board leave seats of 140.
    EXPECT_EQ(seats->given, QSize(1280, 140));
    ASSERT_NE(board->seatStripLayout(), nullptr);
    EXPECT_EQ(board->seatStripLayout()->contentsMargins(), QMargins(0, 6, 0, 6));
    // 720 - 140 - 22 = 558 is more than the 520 the strip leaves; 520 less 2 at 16:9.
    EXPECT_EQ(board->sliderFrame()->size(), QSize(921, 518));
    EXPECT_EQ(board->coreVideoFrame()->size(), QSize(921, 518));
    // An ended class keeps the seats as they are.
    context()->getCurrentClass()->setStatus(3);
    seats->given = QSize();
    policy->setupLayout(true);
    EXPECT_FALSE(seats->given.isValid());
}
