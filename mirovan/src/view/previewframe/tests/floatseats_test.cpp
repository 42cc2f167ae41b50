/*
 * Checks the floating seats, separate windows that carry a seat out of the class window, and the
 * manager that arranges them on the stage. The fixture offers one source seat, a stage of 1200 x
 * 600 and floating(), which makes windows that share this source. A window goes from drag start to
 * drop, where its overlap with the targets decides between stage, starting place and home; once
 * placed, it follows its target for a number of timer ticks. With the arrangement on, the manager
 * assigns cells instead. The manager is a single shared instance, so TearDown resets its flag,
 * seat list and stage.
 */
#include "SeatFixture.h"
#include "TestSupport.h"

#include "report/SensorsReportManager.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/RyFloatPreviewFrame.h"
#include "view/previewframe/SimplePreviewControlBar.h"
#include "view/previewframe/SmallClassPreviewControlBar.h"
#include "view/previewframe/VideoForegroundFrame.h"

#include <QCursor>
#include <QLabel>
#include <QSignalSpy>
#include <algorithm>
#include <memory>

using namespace seattest;

namespace {

class FloatSeatTest : public SeatFixture
{
protected:
    ScriptedPlayer player;
    std::unique_ptr<MainWindowPreviewFrame> seat;
    std::unique_ptr<PreviewVideoHolder> source;
    std::unique_ptr<QFrame> stage;
    // Owned through pointers, so the plain pointers returned by floating() stay good while more
    // windows are added.
    std::list<std::unique_ptr<FloatPreviewFrame>> windows;

    void SetUp() override
    {
        SeatFixture::SetUp();
        enterAs("teacher", "largeClass");
        seat.reset(makeSeat());
        source = std::make_unique<PreviewVideoHolder>(student, VideoSourceRemotePlayer, &player, seat.get(),
                                                      StreamTypeVideoAudio, true);
        stage = std::make_unique<QFrame>();
        stage->setObjectName("sliderFrame");
        stage->setGeometry(0, 0, 1200, 600);
        stage->show();
        // The override decides what getSliderFrame() returns. Without it the manager finds no
        // stage in these tests and refuses to switch the arrangement.
        FloatPreviewAutoAdjustMgr::instance()->setStageOverride(stage.get());
    }
    void TearDown() override
    {
        FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
        // The flag is cleared directly, because setIsAutoAdjustOn(false) would first centre the
        // windows that are about to go. After that the order follows the dependencies: windows,
        // then the source holder they were attached to, then the seat widget under it.
        manager->setModeFlag(false);
        windows.clear();
        manager->clearFloatSeats();
        manager->setStageOverride(nullptr);
        stage.reset();
        source.reset();
        seat.reset();
        SeatFixture::TearDown();
    }
    // Makes a window on the shared source. The order of the targets matters to tests in which two
    // of them compete for a drop.
    FloatPreviewFrame *floating(const QRect &geometry, QList<QWidget *> targets = {})
    {
        windows.push_back(std::make_unique<FloatPreviewFrame>(nullptr, targets));
        FloatPreviewFrame *window = windows.back().get();
        window->setGeometry(geometry);
        window->attachPreview(source.get());
        // Attaching can leave a teacher's window holding the mouse. It is let go here so that
        // tests start without a drag and do not swallow later input; tests about the grab take it
        // again or build the window themselves.
        window->setMouseGrabbed(false);
        return window;
    }
};

TEST_F(FloatSeatTest, TheVideoAreaKeepsItsRatioInsideTheBorder)
{
    struct Case
    {
        QSize window, result;
    };
    FloatPreviewFrame *window = floating(QRect(100, 100, 240, 180));
    // The sizes fit a border of 3 on each side. 250 wide leaves 244, and 244 * 3 / 4 = 183, plus 6
    // is 189. In the second case just the height changes, so it steers: 144 * 4 / 3 = 192, plus 6
    // is 198. From 251 the inner 245 gives 183 after rounding down, which leads back to 244 and so
    // to 250. The cases build on each other and must stay in this order.
    for (const Case &c : QList<Case>{{{250, 200}, {250, 189}}, {{250, 150}, {198, 150}}, {{251, 200}, {250, 189}}}) {
        window->resize(c.window);
        EXPECT_EQ(window->size(), c.result) << c.window.width() << "x" << c.window.height();
        EXPECT_EQ(window->seatWidget()->size(), window->videoFrame()->size());
    }
    window->setBorderWidth(0);
    // Without a border the video fills the window, and the new width sets the height: 320 * 3 / 4
    // = 240, whatever height was asked for.
    window->resize(320, 100);
    EXPECT_EQ(window->size(), QSize(320, 240));
    ASSERT_EQ(window->height(), 240);
    window->setAspectRatio(16, 9);
    // The height is kept and the width follows: 240 * 16 / 9 is 426 after rounding down. Setting
    // the same ratio again must not round a second time and let the window shrink.
    EXPECT_EQ(window->width(), 426);
    window->setAspectRatio(16, 9);
    EXPECT_EQ(window->width(), 426);
}

TEST_F(FloatSeatTest, CellTablesForFiveThreeAndThirteenSeats)
{
    // Cells are filled column by column. Five seats make three columns of 400: two columns split
    // into halves of 300, and the fifth seat with the full height of the last.
    EXPECT_EQ(FloatPreviewAutoAdjustMgr::cellsFor(5, 1200, 600).mid(0, 5),
              (QList<QRect>{{0, 0, 400, 300}, {0, 300, 400, 300}, {400, 0, 400, 300}, {400, 300, 400, 300},
                            {800, 0, 400, 600}}));
    const QList<QRect> three = FloatPreviewAutoAdjustMgr::cellsFor(3, 1000, 600);
    // A third of 1000 is rounded up to 334, so the cells start at 0, 334 and 668 and leave no gap.
    EXPECT_EQ(three, (QList<QRect>{{0, 0, 334, 600}, {334, 0, 334, 600}, {668, 0, 334, 600}}));
    const QList<QRect> thirteen = FloatPreviewAutoAdjustMgr::cellsFor(13, 1200, 800);
    // Thirteen seats use a grid of 300 x 200. Seats 0 to 7 fill the first two columns, 8 to 11 the
    // upper half of the other two, and the last seat gets the remaining 600 x 400 block.
    EXPECT_EQ(thirteen.at(0), QRect(0, 0, 300, 200));
    EXPECT_EQ(thirteen.at(7), QRect(300, 600, 300, 200));
    EXPECT_EQ(thirteen.at(8), QRect(600, 0, 300, 200));
    EXPECT_EQ(thirteen.at(9), QRect(600, 200, 300, 200));
    EXPECT_EQ(thirteen.at(10), QRect(900, 0, 300, 200));
    EXPECT_EQ(thirteen.at(11), QRect(900, 200, 300, 200));
    EXPECT_EQ(thirteen.at(12), QRect(600, 400, 600, 400));
    // The last seat takes up what the grid leaves over: with seven seats the full height of 600,
    // with eleven two of three rows, 900 * 2 / 3 = 600.
    EXPECT_EQ(FloatPreviewAutoAdjustMgr::cellsFor(7, 800, 600).at(6).height(), 600);
    EXPECT_EQ(FloatPreviewAutoAdjustMgr::cellsFor(11, 1200, 900).at(10).height(), 600);
    // There are tables for 1 to 16 seats. Counts outside that range give an empty list, so a
    // caller must not index into it unchecked.
    EXPECT_TRUE(FloatPreviewAutoAdjustMgr::cellsFor(0, 1200, 600).isEmpty());
    EXPECT_TRUE(FloatPreviewAutoAdjustMgr::cellsFor(17, 1200, 600).isEmpty());
}

TEST_F(FloatSeatTest, TheTeachersOrderIsFollowedAndAbsentSeatsKeepTheirPlace)
{
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
    FloatPreviewFrame *a = floating(QRect(10, 10, 240, 180));
    FloatPreviewFrame *b = floating(QRect(10, 10, 240, 180));
    FloatPreviewFrame *c = floating(QRect(10, 10, 240, 180));
    manager->addFloatSeatInfo("a", true, a, false);
    manager->addFloatSeatInfo("b", true, b, false);
    manager->addFloatSeatInfo("c", true, c, false);
    // Adding an id that is already listed must not create a second entry.
    manager->addFloatSeatInfo("a", true, a, false);
    ASSERT_EQ(manager->seats().size(), 3);
    // The text is the complete new order: b moves to the front, and c, which it does not name, is
    // dropped from the list.
    manager->resetFloatSeatsInfo("b;a", false);
    QStringList ids;
    for (const FloatSeatInfo &seat : manager->seats())
        ids << seat.id;
    EXPECT_EQ(ids, (QStringList{"b", "a"}));

    // x is named before its window exists. It gets an entry marked as not here, which holds the
    // second place until the window arrives.
    manager->resetFloatSeatsInfo("b;x", false);
    EXPECT_FALSE(manager->seats().at(1).isHere);
    manager->refreshLayouts();
    manager->setIsAutoAdjustOn(true);
    // This add fills the waiting entry, and as no other call follows, it must also rearrange. Two
    // present seats share the stage as halves of 600 x 600, with b still first.
    manager->addFloatSeatInfo("x", true, c, true);
    EXPECT_EQ(b->geometry(), QRect(stage->mapToGlobal(QPoint(0, 0)), QSize(600, 600)));
    EXPECT_EQ(c->geometry(), QRect(stage->mapToGlobal(QPoint(600, 0)), QSize(600, 600)));

    manager->resetFloatSeatsInfo("", false);
    ASSERT_EQ(manager->seats().size(), 1);
    EXPECT_TRUE(manager->seats().at(0).id.isEmpty());
}

// The seat order comes from the teacher's command: an oversized or broken id text is logged cut,
// on one line, whether it reorders, adds or removes a seat.
TEST_F(FloatSeatTest, ReceivedSeatIdsAreLoggedCutAndOnOneLine)
{
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
    // The line break would let the id start a log line of its own, and the 20000 characters lie
    // well above the bound of 12000 checked at the end.
    const QString huge = QString(20000, QLatin1Char('x')) + QStringLiteral("\nforged line");
    qortest::LogCapture log;
    manager->resetFloatSeatsInfo(huge + QStringLiteral(";a"), false);
    manager->addFloatSeatInfo(huge, true, floating(QRect(10, 10, 240, 180)), false);
    manager->removeFloatSeatInfo(huge);
    EXPECT_TRUE(log.contains("FloatPreviewAutoAdjustMgr::resetFloatSeatsInfo. id:"));
    EXPECT_TRUE(log.contains("FloatPreviewAutoAdjustMgr::removeFloatSeatInfoview. "));
    qortest::expectLinesWholeAndBounded(log, 12000);
}

TEST_F(FloatSeatTest, TurningTheArrangementOffCentresEveryWindowAtAFixedHeight)
{
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
    QList<FloatPreviewFrame *> four;
    for (const char *id : {"a", "b", "c", "d"}) {
        FloatPreviewFrame *window = floating(QRect(10, 10, 240, 180));
        window->setBorderWidth(0);
        manager->addFloatSeatInfo(id, true, window, false);
        four << window;
    }
    manager->refreshLayouts();
    manager->setIsAutoAdjustOn(true);
    // Four seats make two columns of two, so the fourth cell starts at (600, 300). A cell of 600 x
    // 300 is not 4:3: the arrangement sets the size without regard to the window's ratio.
    EXPECT_EQ(four.at(3)->geometry(), QRect(stage->mapToGlobal(QPoint(600, 300)), QSize(600, 300)));
    manager->setIsAutoAdjustOn(false);
    EXPECT_FALSE(manager->isAutoAdjustOn());
    for (FloatPreviewFrame *window : four)
        EXPECT_EQ(window->size(), QSize(280, 210));
    // The first cell is 600 x 300 with its centre at (300, 150). Half of 280 x 210 is taken off,
    // which gives (160, 45).
    EXPECT_EQ(four.at(0)->geometry().topLeft(), stage->mapToGlobal(QPoint(160, 45)));
    // Without a target the centred windows start no follow timer.
    EXPECT_FALSE(four.at(0)->isFollowing());

    // With the flag off the arrangement moves nothing; the free-mode arrangement still does.
    four.at(0)->move(700, 500);
    manager->adjustFloatSeatPos(FloatPreviewFrame::PosTypeCell);
    EXPECT_EQ(four.at(0)->pos(), QPoint(700, 500));
    manager->adjustFloatSetPosForFreeMode(FloatPreviewFrame::PosTypeCenterFix);
    EXPECT_EQ(four.at(0)->geometry().topLeft(), stage->mapToGlobal(QPoint(160, 45)));
}

TEST_F(FloatSeatTest, WithoutAStageSwitchingTheArrangementChangesNothingNotEvenTheFlag)
{
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
    manager->setStageOverride(nullptr);
    ASSERT_EQ(manager->getSliderFrame(), nullptr);
    manager->setIsAutoAdjustOn(true);
    EXPECT_FALSE(manager->isAutoAdjustOn());
    // Sets the flag without going through the stage, so that switching off can be tried as well;
    // it is refused too and the flag stays on.
    manager->setModeFlag(true);
    manager->setIsAutoAdjustOn(false);
    EXPECT_TRUE(manager->isAutoAdjustOn());
}

TEST_F(FloatSeatTest, RemovingByIdAlwaysRearrangesAndByWindowOnlyWhenTheWindowWasListed)
{
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
    FloatPreviewFrame *a = floating(QRect(10, 10, 240, 180));
    FloatPreviewFrame *b = floating(QRect(10, 10, 240, 180));
    FloatPreviewFrame *unlisted = floating(QRect(10, 10, 240, 180));
    manager->addFloatSeatInfo("a", true, a, false);
    manager->addFloatSeatInfo("b", true, b, false);
    manager->refreshLayouts();
    manager->setIsAutoAdjustOn(true);
    // The left half of the stage, which is the first cell while two seats are listed.
    const QRect firstOfTwo(stage->mapToGlobal(QPoint(0, 0)), QSize(600, 600));
    ASSERT_EQ(a->geometry(), firstOfTwo);

    // Moved out of its cell as a marker: if the window is still at (700, 500) afterwards, no
    // arrangement has run; if it is back in its cell, one has.
    a->move(700, 500);
    manager->removeFloatSeatInfo(unlisted);
    EXPECT_EQ(a->pos(), QPoint(700, 500));
    manager->removeFloatSeatInfo(QStringLiteral("nobody"));
    EXPECT_EQ(a->geometry(), firstOfTwo);

    // With b gone, a is the one seat left, and its cell is the whole stage.
    manager->removeFloatSeatInfo(b);
    ASSERT_EQ(manager->seats().size(), 1);
    EXPECT_EQ(a->geometry(), QRect(stage->mapToGlobal(QPoint(0, 0)), QSize(1200, 600)));
}

TEST_F(FloatSeatTest, BeyondSixteenPresentSeatsTheLaterWindowsStayWhereTheyAre)
{
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
    manager->refreshLayouts();
    // Switched on while the list is empty, so the check rests on the explicit arrangement after
    // the loop.
    manager->setIsAutoAdjustOn(true);
    QList<FloatPreviewFrame *> seats;
    for (int i = 0; i < 17; ++i) {
        // Windows start one pixel apart, which gives the seventeenth a place of its own to be
        // compared with later.
        FloatPreviewFrame *window = floating(QRect(10 + i, 10, 240, 180));
        manager->addFloatSeatInfo(QStringLiteral("s%1").arg(i), true, window, false);
        seats << window;
    }
    const QRect before = seats.last()->geometry();
    manager->adjustFloatSeatPos(FloatPreviewFrame::PosTypeCell);
    // Sixteen cells form a 4 x 4 grid of 1200 / 4 = 300 by 600 / 4 = 150, and the sixteenth starts
    // at (900, 450). The seventeenth window has no cell and must not disturb the others.
    EXPECT_EQ(seats.at(0)->geometry(), QRect(stage->mapToGlobal(QPoint(0, 0)), QSize(300, 150)));
    EXPECT_EQ(seats.at(15)->geometry(), QRect(stage->mapToGlobal(QPoint(900, 450)), QSize(300, 150)));
    EXPECT_EQ(seats.last()->geometry(), before);
}

TEST_F(FloatSeatTest, CentreFixKeepsTheHeightAndCentresTheWidth)
{
    FloatPreviewFrame *window = floating(QRect(10, 10, 240, 180));
    QRect cell(100, 100, 300, 200);
    // Rewrites the given cell in place. From the stage height of 600 comes a size of 280 x 210.
    // The cell's centre is (250, 200), so the corner lands at (250 - 140, 200 - 105) = (110, 95).
    window->getCenterFixPos(cell, 600);
    EXPECT_EQ(cell, QRect(110, 95, 280, 210));
    QRect narrow(0, 0, 100, 300);
    // The cell is narrower than the window: centring would give x = 50 - 140 = -90, which is held
    // at 0. The y is 150 - 105 = 45.
    window->getCenterFixPos(narrow, 600);
    EXPECT_EQ(narrow, QRect(0, 45, 280, 210));
}

TEST_F(FloatSeatTest, ADropNeedsMoreThanThirtyPercentOnTheStage)
{
    // A large class: a too small drop goes back to where the drag started, inside the stage.
    QWidget back;
    // The objName property is what tells a seat container from a stage among the targets.
    back.setProperty("objName", "ExploreFrame");
    back.setGeometry(1300, 0, 300, 600);
    back.show();
    struct Case
    {
        int overStage; // pixels of the 100 wide window that lie on the stage
        bool placed;
    };
    // The window lies on the stage with its full height, so the pixels across equal the
    // percentage: 30 is still refused and 31 is enough.
    for (const Case &c : QList<Case>{{30, false}, {31, true}}) {
        FloatPreviewFrame *window = floating(QRect(0, 0, 100, 75), {&back, stage.get()});
        window->setBorderWidth(0);
        // Remembers the present position, to which a refused drop returns the window. Without this
        // call it would be sent home instead.
        window->onStartDrag();
        window->setGeometry(stage->mapToGlobal(QPoint(1200 - c.overStage, 100)).x(), 100, 100, 75);
        QSignalSpy drops(window, &FloatPreviewFrame::signal_onDrop);
        window->onDrop();
        EXPECT_EQ(drops.count(), c.placed ? 1 : 0) << c.overStage;
        if (c.placed) {
            // The signal's third argument marks the first drop on the stage.
            EXPECT_TRUE(drops.at(0).at(2).toBool());
            EXPECT_EQ(window->dropTarget(), stage.get());
            // An accepted drop is pulled inside completely: from 31 pixels on the stage to the
            // right edge on its last column, 1199.
            EXPECT_EQ(window->geometry().right(), stage->mapToGlobal(QPoint(1199, 0)).x());
            EXPECT_TRUE(window->isFollowing());
            // A second drop on the stage is not the first.
            window->onDrop();
            ASSERT_EQ(drops.count(), 2);
            EXPECT_FALSE(drops.at(1).at(2).toBool());
        } else {
            EXPECT_EQ(window->pos(), stage->mapToGlobal(QPoint(0, 0)));
        }
    }
}

TEST_F(FloatSeatTest, WithoutTargetsOrADragStartADropSendsTheSeatHome)
{
    FloatPreviewFrame *lonely = floating(QRect(0, 0, 100, 75));
    QSignalSpy home(lonely, &FloatPreviewFrame::signal_doubleClickFloatFrame);
    // No target is known at all, so the window can do nothing but ask to go home.
    lonely->onDrop();
    EXPECT_EQ(home.count(), 1);

    // Dragged straight out of a seat (no drag start) and barely over the stage.
    FloatPreviewFrame *fresh = floating(QRect(1190, 100, 100, 75), {stage.get()});
    QSignalSpy freshHome(fresh, &FloatPreviewFrame::signal_doubleClickFloatFrame);
    // Ends the drag as a release of the button would. About ten of the window's hundred pixels lie
    // on the stage, too few for a drop, and there is no recorded start to return to.
    fresh->toEndState();
    EXPECT_EQ(freshHome.count(), 1);
}

TEST_F(FloatSeatTest, OfTwoTargetsWithTheSameOverlapTheFirstListedTakesTheWindow)
{
    // Two stages side by side; the window lies half on each.
    QFrame right;
    right.setGeometry(stage->mapToGlobal(QPoint(1200, 0)).x(), stage->mapToGlobal(QPoint(0, 0)).y(), 600, 600);
    right.show();
    const QPoint seam = stage->mapToGlobal(QPoint(1200, 100));
    // Both orders are tried at the same spot, so the winner can come from the order of the list
    // alone and not from the geometry.
    for (bool stageFirst : {true, false}) {
        QList<QWidget *> targets{stage.get(), &right};
        if (!stageFirst)
            std::reverse(targets.begin(), targets.end());
        FloatPreviewFrame *window = floating(QRect(0, 0, 100, 75), targets);
        window->setBorderWidth(0);
        window->onStartDrag();
        // The seam runs through the middle of the window, 50 pixels on either side. On a tie the
        // earlier target has to be kept, so a later one needs a larger overlap to win.
        window->setGeometry(seam.x() - 50, seam.y(), 100, 75);
        window->onDrop();
        EXPECT_EQ(window->dropTarget(), targets.first()) << stageFirst;
    }
}

TEST_F(FloatSeatTest, OnlyTheFirstDropOnTheStageIsReportedAsOnstageAndADropHomeAsOffstage)
{
    QWidget back;
    back.setProperty("objName", "ActorsPreviewFrame");
    // Starts 100 pixels below the stage's lower edge, so a window dropped on one does not touch
    // the other.
    back.setGeometry(stage->mapToGlobal(QPoint(0, 700)).x(), stage->mapToGlobal(QPoint(0, 700)).y(), 600, 300);
    back.show();
    QList<QPair<QString, QVariantMap>> tracked;
    // Ends the connection with the test, however the test ends.
    QObject receiver;
    QObject::connect(SensorsReportManager::instance(), &SensorsReportManager::signal_report, &receiver,
                     [&tracked](const QString &event, const QVariantMap &properties) {
                         tracked.append({event, properties});
                     });
    FloatPreviewFrame *window = floating(QRect(0, 0, 100, 75), {&back, stage.get()});
    window->setBorderWidth(0);
    QSignalSpy home(window, &FloatPreviewFrame::signal_doubleClickFloatFrame);
    // The second round drags the window to another spot on the same stage. It is already there, so
    // the move adds no report and does not send it home.
    for (int drop = 0; drop < 2; ++drop) {
        window->onStartDrag();
        window->setGeometry(QRect(stage->mapToGlobal(QPoint(300 + drop * 100, 200)), QSize(100, 75)));
        window->onDrop();
    }
    ASSERT_EQ(tracked.size(), 1);
    EXPECT_EQ(tracked.at(0).first, "PC_Onstage_Click");
    EXPECT_EQ(tracked.at(0).second.value("onstage_type").toString(), "onstage_drag");
    EXPECT_EQ(home.count(), 0);

    window->onStartDrag();
    window->setGeometry(QRect(back.mapToGlobal(QPoint(100, 100)), QSize(100, 75)));
    window->onDrop();
    EXPECT_EQ(home.count(), 1) << "a drop on the container sends the seat back";
    ASSERT_EQ(tracked.size(), 2);
    EXPECT_EQ(tracked.at(1).first, "PC_Offstage_Click");
    EXPECT_EQ(tracked.at(1).second.value("offstage_type").toString(), "offstage_drag");

    // A double click takes the same way off the stage as the drag but is reported with its own
    // type, so the two can be told apart.
    emit window->seatWidget()->signal_doubleClicked_sensors(window->seatWidget());
    ASSERT_EQ(tracked.size(), 3);
    EXPECT_EQ(tracked.at(2).first, "PC_Offstage_Click");
    EXPECT_EQ(tracked.at(2).second.value("offstage_type").toString(), "offstage_double_click");
}

TEST_F(FloatSeatTest, ASeatUpLandsOnTheFirstStageTargetAndNeedsOne)
{
    QWidget back;
    // The container is listed first on purpose: dropOnStage() has to pass over it and take the
    // stage behind it.
    back.setProperty("objName", "ExploreFrame");
    FloatPreviewFrame *window = floating(QRect(stage->mapToGlobal(QPoint(100, 100)), QSize(240, 180)),
                                         {&back, stage.get()});
    QSignalSpy drops(window, &FloatPreviewFrame::signal_onDrop);
    window->dropOnStage();
    ASSERT_EQ(drops.count(), 1);
    // The first argument of the signal is the target the window landed on.
    EXPECT_EQ(drops.at(0).at(0).value<QWidget *>(), stage.get());
    EXPECT_TRUE(drops.at(0).at(2).toBool());
    EXPECT_EQ(window->dropTarget(), stage.get());
    EXPECT_FALSE(window->isDragging());
    EXPECT_EQ(window->followTicks(), 10);
    window->dropOnStage();
    ASSERT_EQ(drops.count(), 2);
    EXPECT_FALSE(drops.at(1).at(2).toBool());

    FloatPreviewFrame *homeOnly = floating(QRect(100, 100, 240, 180), {&back});
    QSignalSpy none(homeOnly, &FloatPreviewFrame::signal_onDrop);
    // With nothing but a container to land on, the call leaves the window without a target and
    // sends no signal.
    homeOnly->dropOnStage();
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(homeOnly->dropTarget(), nullptr);
}

TEST_F(FloatSeatTest, ACentredCellIsKeptOnItsTargetBySixHundredQuickTicks)
{
    FloatPreviewFrame *window = floating(QRect(0, 0, 240, 180), {stage.get()});
    window->setBorderWidth(0);
    // Gives the window a target first. A centred window without one starts no follow timer, and
    // the tick count below would stay at zero.
    window->placeOnWidget(stage.get(), QRect(100, 100, 240, 180));
    const QRect cell(stage->mapToGlobal(QPoint(400, 200)), QSize(280, 210));
    window->moveToRect(cell, FloatPreviewFrame::PosTypeCenterFix);
    EXPECT_EQ(window->followTicks(), 600);
    EXPECT_EQ(window->geometry(), cell);
    EXPECT_EQ(window->posInTarget(), QPoint(400, 200));
    // Moving to a plain cell also stops the follow that the centred placement started.
    window->moveToRect(cell, FloatPreviewFrame::PosTypeCell);
    EXPECT_FALSE(window->isFollowing());
}

TEST_F(FloatSeatTest, ACapturedDragFromASeatCentresTheWindowUnderTheCursorAndDropsOnRelease)
{
    FloatPreviewFrame *window = floating(QRect(stage->mapToGlobal(QPoint(100, 100)), QSize(240, 180)),
                                         {stage.get()});
    window->setBorderWidth(0);
    // Imitates a drag out of a seat: the window holds the mouse although the press happened in
    // another widget, so it has seen no press point of its own.
    window->setMouseGrabbed(true);
    ASSERT_EQ(QWidget::mouseGrabber(), window);
    const QPoint cursor = stage->mapToGlobal(QPoint(600, 300));
    QCursor::setPos(cursor);
    // Stops the test here if the system did not move the real cursor, as the checks below would
    // then mean nothing.
    ASSERT_EQ(QCursor::pos(), cursor);
    // Builds the native message the window would receive. The position is worked out anew for each
    // message, because the packed coordinates are relative to the window and the window moves
    // between messages.
    auto message = [window](UINT type, WPARAM keys, const QPoint &global) {
        const QPoint local = window->mapFromGlobal(global);
        MSG msg{};
        msg.message = type;
        msg.wParam = keys;
        msg.lParam = MAKELPARAM(local.x(), local.y());
        long result = 0;
        return window->winEvent(&msg, &result);
    };
    QSignalSpy drops(window, &FloatPreviewFrame::signal_onDrop);
    // A move without the button held is no drag.
    EXPECT_FALSE(message(WM_MOUSEMOVE, 0, cursor));
    EXPECT_EQ(window->pos(), stage->mapToGlobal(QPoint(100, 100)));
    // The answer false lets Qt go on handling the message, even though the window has already
    // moved.
    EXPECT_FALSE(message(WM_MOUSEMOVE, MK_LBUTTON, cursor));
    EXPECT_TRUE(window->isDragging());
    // The first captured move takes the window's centre as the press point.
    const QPoint centre(window->width() / 2, window->height() / 2);
    EXPECT_EQ(window->pos(), cursor - centre) << "the first move leaves the window centred under the cursor";
    const QPoint later = cursor + QPoint(-40, 30);
    EXPECT_FALSE(message(WM_MOUSEMOVE, MK_LBUTTON, later));
    EXPECT_EQ(window->pos(), later - centre);
    EXPECT_FALSE(message(WM_LBUTTONUP, 0, later));
    EXPECT_FALSE(window->isDragging());
    ASSERT_EQ(drops.count(), 1);
    EXPECT_TRUE(drops.at(0).at(2).toBool());
    // The release must also end the capture, or the window would go on receiving clicks meant for
    // others.
    EXPECT_NE(QWidget::mouseGrabber(), window);
}

TEST_F(FloatSeatTest, AWindowWhoseButtonIsAlreadyUpLandsWhereItIsAndLetsGoOfTheMouse)
{
    // Made under the cursor over the stage, holding the mouse as a drag out of a seat does.
    FloatPreviewFrame *window = floating(QRect(stage->mapToGlobal(QPoint(100, 100)), QSize(240, 180)),
                                         {stage.get()});
    window->setMouseGrabbed(true);
    ASSERT_EQ(QWidget::mouseGrabber(), window);
    QSignalSpy drops(window, &FloatPreviewFrame::signal_onDrop);
    window->toEndState();
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(window->dropTarget(), stage.get());
    EXPECT_FALSE(window->isDragging());
    EXPECT_NE(QWidget::mouseGrabber(), window) << "the teacher's next press belongs to whatever lies under it";
    EXPECT_FALSE(window->isMouseGrabbed());
}

TEST_F(FloatSeatTest, AWindowLargerThanTheStageShrinksToItAndIsMovedInside)
{
    stage->resize(300, 500);
    FloatPreviewFrame *window = floating(QRect(0, 0, 400, 300), {stage.get()});
    window->setBorderWidth(0);
    QSignalSpy moved(window, &FloatPreviewFrame::signal_onAutoAjustPos);
    // The width is cut from 400 to the stage's 300 and the ratio makes the height 225. At that
    // width x can be nothing but 0, while y stays at 50 because 50 + 225 still fits into 500.
    window->dropOnWidget(stage.get(), QRect(stage->mapToGlobal(QPoint(50, 50)), QSize(400, 300)), true);
    EXPECT_EQ(window->size(), QSize(300, 225));
    EXPECT_EQ(window->pos(), stage->mapToGlobal(QPoint(0, 50)));
    // Shrinking and moving are announced together, with one signal.
    EXPECT_EQ(moved.count(), 1);
    // This rectangle already fits, so the window is placed without a further announcement and the
    // count stays at one.
    window->dropOnWidget(stage.get(), QRect(stage->mapToGlobal(QPoint(0, 10)), QSize(300, 225)), true);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(window->followTicks(), 10);
}

TEST_F(FloatSeatTest, AWindowOnePixelOverAStageEdgeIsMovedBackByThatPixel)
{
    // Stage pixels 0..1199 x 0..599; the window is 100 x 75.
    struct Case
    {
        QPoint corner; // in the stage's coordinates
        QPoint expected;
    };
    // 1101 + 100 ends one pixel past 1200 and 526 + 75 one past 600, so both are moved back by
    // one. The last case touches both edges exactly and has to stay where it is.
    const QList<Case> cases{{{1101, 300}, {1100, 300}}, {{-1, 300}, {0, 300}}, {{500, 526}, {500, 525}},
                            {{500, -1}, {500, 0}}, {{1100, 525}, {1100, 525}}};
    FloatPreviewFrame *window = floating(QRect(0, 0, 100, 75), {stage.get()});
    window->setBorderWidth(0);
    for (const Case &c : cases) {
        QSignalSpy moved(window, &FloatPreviewFrame::signal_onAutoAjustPos);
        window->dropOnWidget(stage.get(), QRect(stage->mapToGlobal(c.corner), QSize(100, 75)), false);
        EXPECT_EQ(window->pos(), stage->mapToGlobal(c.expected)) << c.corner.x() << "," << c.corner.y();
        EXPECT_EQ(window->size(), QSize(100, 75));
        // The signal reports a correction, so it must stay silent when the corner was fine as
        // given.
        EXPECT_EQ(moved.count(), c.corner == c.expected ? 0 : 1) << c.corner.x() << "," << c.corner.y();
    }
}

TEST_F(FloatSeatTest, AnArrangedWindowSnapsBackToItsCellEvenAtTheStagesCorner)
{
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();
    FloatPreviewFrame *window = floating(QRect(10, 10, 240, 180), {stage.get()});
    manager->addFloatSeatInfo("s1", true, window, false);
    manager->refreshLayouts();
    manager->setIsAutoAdjustOn(true);
    const QRect cell = window->geometry();
    // A single seat gets the whole stage, so its cell starts at (0, 0). That corner is a real
    // position and must not be taken for a missing cell.
    EXPECT_EQ(cell.topLeft(), stage->mapToGlobal(QPoint(0, 0)));
    window->move(500, 300);
    window->dropOnWidget(stage.get(), window->geometry(), true);
    EXPECT_EQ(window->geometry(), cell);
}

// Hands `receiver` a mouse event at `pos` of `area`, as the window system would.
void sendMouse(QWidget *receiver, QWidget *area, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // The position belongs to the area, not to the receiver. The two differ where a seat's
    // foreground frame gets an event measured in the floating window.
    QMouseEvent event(type, pos, area->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    // Delivered at once and not queued, so the caller can check the effect on its next line.
    QCoreApplication::sendEvent(receiver, &event);
}

TEST_F(FloatSeatTest, ADragStartsAfterMoreThanFivePixelsUnlessTheSeatsAreArranged)
{
    struct Case
    {
        QPoint by;
        bool arranged;
        bool drags;
    };
    // The distance is judged per axis: (5, 5) is about 7 pixels along the diagonal and still
    // starts nothing, while 6 on one axis is enough in either direction. The last case would start
    // a drag if the seats were not arranged.
    const QList<Case> cases{{{5, 5}, false, false}, {{6, 0}, false, true}, {{0, -6}, false, true},
                            {{6, 6}, true, false}};
    for (const Case &c : cases) {
        FloatPreviewAutoAdjustMgr::instance()->setModeFlag(c.arranged);
        FloatPreviewFrame *window = floating(QRect(100, 100, 240, 180), {stage.get()});
        // The foreground frame lies on top of the seat, so this is where the press and the moves
        // arrive.
        QWidget *front = window->seatWidget()->foregroundFrame();
        const QPoint start = window->pos();
        QSignalSpy starts(window, &FloatPreviewFrame::signal_onDragingStart);
        sendMouse(front, window, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
        sendMouse(front, window, QEvent::MouseMove, QPoint(50, 50) + c.by, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(window->isDragging(), c.drags) << c.by.x() << "," << c.by.y();
        EXPECT_EQ(starts.count(), c.drags ? 1 : 0);
        // The window is moved by the full distance from the press point; the pixels used up by the
        // threshold are not lost.
        EXPECT_EQ(window->pos(), c.drags ? start + c.by : start);
        sendMouse(front, window, QEvent::MouseButtonRelease, QPoint(50, 50) + c.by, Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(window->isDragging());
        // With the press point gone, a later move starts nothing.
        sendMouse(front, window, QEvent::MouseMove, QPoint(120, 120), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(starts.count(), c.drags ? 1 : 0);
        window->detachPreview();
    }
}

TEST_F(FloatSeatTest, TheHandleResizesByWidthToNoLessThan162AndReportsOnceOnRelease)
{
    enterAs("teacher", "1vsN");
    FloatPreviewFrame *window = floating(QRect(100, 100, 240, 180), {stage.get()});
    window->setBorderWidth(0);
    QLabel *handle = window->resizeHandle();
    ASSERT_NE(handle, nullptr);
    const QPoint corner = window->pos();
    const int wider = window->width() + 40;
    QSignalSpy reported(window, &FloatPreviewFrame::signal_onGeometryChanged);
    // The handle's own events that are no mouse events pass on untouched.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(handle, &leave);
    sendMouse(handle, handle, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    // The pointer goes 40 to the right and 300 down. The 300 are ignored, and the height follows
    // from the new width by the 4:3 ratio.
    sendMouse(handle, handle, QEvent::MouseMove, QPoint(5 + 40, 5 + 300), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->geometry(), QRect(corner, QSize(wider, wider * 3 / 4))) << "the width alone steers the size";
    // 400 to the left would bring the width below zero, so the lower limit takes over: 162 wide,
    // and 162 * 3 / 4 is 121 after rounding down. The upper left corner stays put throughout.
    sendMouse(handle, handle, QEvent::MouseMove, QPoint(5 - 400, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->geometry(), QRect(corner, QSize(162, 121)));
    // Sizes passed through on the way are not sent; the release reports the final rectangle.
    EXPECT_EQ(reported.count(), 0);
    sendMouse(handle, handle, QEvent::MouseButtonRelease, QPoint(5 - 400, 5), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.at(0).at(1).toRect(), QRect(corner, QSize(162, 121)));
}

TEST_F(FloatSeatTest, APlacedWindowFollowsTheStageForTenTicksAndIsClampedWhenTheStageShrinks)
{
    FloatPreviewFrame *window = floating(QRect(0, 0, 240, 180), {stage.get()});
    window->setBorderWidth(0);
    // The rectangle is in the stage's coordinates, unlike the one given to dropOnWidget() in the
    // tests above.
    window->placeOnWidget(stage.get(), QRect(900, 300, 240, 180));
    EXPECT_EQ(window->posInTarget(), QPoint(900, 300));
    ASSERT_TRUE(window->isFollowing());
    // The window is no child of the stage, so nothing moves it along but its follow timer.
    // waitUntil() gives that timer the time to run.
    stage->move(50, 40);
    ASSERT_TRUE(qortest::waitUntil([&] { return window->pos() == stage->mapToGlobal(QPoint(900, 300)); }, 3000));
    // The eleventh tick ends the follow.
    ASSERT_TRUE(qortest::waitUntil([&] { return !window->isFollowing(); }, 5000));
    EXPECT_EQ(window->followTicks(), 0);

    // Placed again, because the first follow has run out and a window at rest would not notice the
    // smaller stage.
    window->placeOnWidget(stage.get(), QRect(900, 300, 240, 180));
    ASSERT_TRUE(window->isFollowing());
    stage->resize(1000, 600);
    const int stageRight = stage->mapToGlobal(QPoint(999, 0)).x();
    ASSERT_TRUE(qortest::waitUntil([&] { return window->geometry().right() == stageRight; }, 3000));
    // 900 plus the window's width no longer fits into 1000, so the remembered position moves to
    // the left as well and not just the window on the screen.
    EXPECT_EQ(window->posInTarget().x(), 1000 - window->width());
    EXPECT_FALSE(window->isFollowing()) << "a clamp on the way does not start a new follow";
}

TEST_F(FloatSeatTest, AHiddenFloatingSeatHidesItsVideoWindowToo)
{
    FloatPreviewFrame *window = floating(QRect(10, 10, 240, 180));
    ASSERT_TRUE(window->videoFrame()->isVisible());
    window->hide();
    EXPECT_FALSE(window->videoFrame()->isVisible());
    window->show();
    EXPECT_TRUE(window->videoFrame()->isVisible());
}

TEST_F(FloatSeatTest, MinimisingTheClassHidesAFloatingSeatUntilTheClassComesBack)
{
    FloatPreviewFrame *window = floating(QRect(10, 10, 240, 180));
    ASSERT_TRUE(window->isVisible());
    mainWindow->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(window->isVisible());
    // The wish to be seen is kept although nothing appears yet; it is fulfilled when the class is
    // restored.
    window->show(); // dropped while the class is minimised
    EXPECT_FALSE(window->isVisible());
    mainWindow->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->videoFrame()->isVisible());

    // A seat taken out while the class is minimised brings the class back first.
    mainWindow->setWindowState(Qt::WindowMinimized);
    FloatPreviewFrame *second = floating(QRect(300, 10, 240, 180));
    EXPECT_FALSE(mainWindow->isMinimized());
    EXPECT_TRUE(second->isVisible());
}

TEST_F(FloatSeatTest, RestoringTheClassBringsBackOnlyTheFloatingSeatsStillWanted)
{
    struct Case
    {
        // What happens to the window before and during the minimised time, and whether it should
        // be seen afterwards. The last request made for the window decides.
        const char *name;
        bool hideBefore;
        bool hideWhileMinimised;
        bool showWhileMinimised;
        bool throughMinimiseButton;
        bool visibleAfter;
    };
    const Case cases[] = {
        {"hidden by its container before", true, false, false, false, false},
        {"hidden by its container meanwhile", false, true, false, false, false},
        {"hidden before, asked back meanwhile", true, false, true, false, true},
        {"minimised through the main window's own button", false, false, false, true, true},
    };
    for (const Case &c : cases) {
        FloatPreviewFrame *window = floating(QRect(10, 10, 240, 180));
        if (c.hideBefore)
            window->hide();
        // The main window can be minimised by its own method or by a plain change of the window
        // state, and the floating seats have to come back after both.
        if (c.throughMinimiseButton)
            mainWindow->minimize();
        else
            mainWindow->setWindowState(Qt::WindowMinimized);
        ASSERT_FALSE(window->isVisible()) << c.name;
        if (c.hideWhileMinimised)
            window->hide();
        if (c.showWhileMinimised)
            window->show();
        mainWindow->setWindowState(Qt::WindowNoState);
        EXPECT_EQ(window->isVisible(), c.visibleAfter) << c.name;
        EXPECT_EQ(window->videoFrame()->isVisible(), c.visibleAfter) << c.name;
        // Earlier windows stay in the fixture's list, so this one gives up its seat before the
        // next round attaches to the same source.
        window->detachPreview();
    }
}

TEST_F(FloatSeatTest, HoverOverAFloatingSeatBelongsToTheWindowNotToTheSeatWidget)
{
    enterAs("teacher", "1vsN");
    FloatPreviewFrame *window = floating(QRect(10, 10, 240, 180));
    PreviewFrame *widget = window->seatWidget();
    QSignalSpy seatEnters(widget, &PreviewFrame::signal_enter);
    QSignalSpy seatLefts(widget, &PreviewFrame::signal_left);
    // The hover is raised by sending the foreground's signal directly, so the test does not depend
    // on where the cursor is.
    emit widget->foregroundFrame()->signal_enter(true);
    ASSERT_NE(window->resizeHandle(), nullptr);
    EXPECT_FALSE(window->resizeHandle()->isHidden()) << "the window's own hover shows the handle";
    emit widget->foregroundFrame()->signal_enter(false);
    EXPECT_TRUE(window->resizeHandle()->isHidden());
    EXPECT_EQ(seatEnters.count(), 0);
    EXPECT_EQ(seatLefts.count(), 0);
}

TEST_F(FloatSeatTest, AGatherSeatKeepsNoBorderReportsNoGeometryAndTakesNoMouse)
{
    // Built by hand, because the gather mode has to be set before the seat is attached and
    // floating() attaches at once. floating() would also release the mouse and so hide whether it
    // was taken.
    windows.push_back(std::make_unique<FloatPreviewFrame>(nullptr, QList<QWidget *>{stage.get()}));
    FloatPreviewFrame *window = windows.back().get();
    window->setGatherMode();
    window->setGeometry(10, 10, 250, 200);
    window->attachPreview(source.get());
    EXPECT_FALSE(window->isTeacher());
    EXPECT_FALSE(window->isMouseGrabbed());
    EXPECT_EQ(window->resizeHandle(), nullptr);
    window->resize(320, 100);
    EXPECT_EQ(window->size(), QSize(320, 240));
    QSignalSpy geometry(window, &FloatPreviewFrame::signal_onGeometryChanged);
    // Asked directly for a report, the window still has to stay silent in this mode.
    window->reportGeometry(QRect(0, 0, 320, 240));
    EXPECT_EQ(geometry.count(), 0);
}

TEST_F(FloatSeatTest, TheTeachersWindowGetsAHandleOnlyForAStudentSeatInALargeClass)
{
    FloatPreviewFrame *studentSeat = floating(QRect(10, 10, 240, 180));
    EXPECT_NE(studentSeat->resizeHandle(), nullptr);
    EXPECT_FALSE(studentSeat->isDragging()); // a large-class student seat is not grabbed
    seat.reset(makeSeat());
    source = std::make_unique<PreviewVideoHolder>(teacher, VideoSourceRemotePlayer, &player, seat.get(),
                                                  StreamTypeVideoAudio, true);
    // Not made with floating(), which would let go of the mouse before the check below could see
    // the grab.
    windows.push_back(std::make_unique<FloatPreviewFrame>(nullptr, QList<QWidget *>{}));
    windows.back()->attachPreview(source.get());
    EXPECT_EQ(windows.back()->resizeHandle(), nullptr);
    EXPECT_TRUE(windows.back()->isMouseGrabbed());
    // Released by hand, so that the grab does not outlast the check and catch input meant for
    // other windows.
    windows.back()->setMouseGrabbed(false);

    // Detaching frees the own holder and tells the container.
    QSignalSpy detached(windows.back().get(), &FloatPreviewFrame::signal_onDetachPreview);
    windows.back()->detachPreview();
    EXPECT_EQ(detached.count(), 1);
    EXPECT_EQ(windows.back()->previewHolder(), nullptr);
}

TEST_F(FloatSeatTest, AStudentsWindowTakesNoMouseAndNoHandle)
{
    enterAs("student", "1vsN");
    FloatPreviewFrame *window = floating(QRect(10, 10, 240, 180), {stage.get()});
    EXPECT_FALSE(window->isTeacher());
    EXPECT_EQ(window->resizeHandle(), nullptr);
    EXPECT_TRUE(window->seatWidget()->foregroundFrame()->toolTip().isEmpty());
    QSignalSpy home(window, &FloatPreviewFrame::signal_doubleClickFloatFrame);
    // For a teacher a double click on the seat sends it home; from a student's window the request
    // must not go out.
    emit window->seatWidget()->signal_doubleClicked(window->seatWidget());
    EXPECT_EQ(home.count(), 0);
    // Placement by code still works for a student, so the window can be put in position although
    // the student cannot drag it.
    window->placeOnWidget(stage.get(), QRect(100, 50, 240, 180));
    EXPECT_EQ(window->posInTarget(), QPoint(100, 50));
    EXPECT_EQ(window->dropTarget(), stage.get());
}

TEST_F(FloatSeatTest, AWindowGivenNoSeatStaysEmptyAndHidden)
{
    windows.push_back(std::make_unique<FloatPreviewFrame>(nullptr, QList<QWidget *>{stage.get()}));
    FloatPreviewFrame *window = windows.back().get();
    window->setGeometry(10, 10, 240, 180);
    window->attachPreview(nullptr);
    EXPECT_EQ(window->previewHolder(), nullptr);
    EXPECT_EQ(window->videoFrame(), nullptr);
    EXPECT_EQ(window->seatWidget(), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isMouseGrabbed());
    window->resize(250, 200);
    // With no video inside there is no ratio to keep: the size stays as asked, where a window with
    // a seat would turn 250 x 200 into 250 x 189.
    EXPECT_EQ(window->size(), QSize(250, 200));
}

TEST_F(FloatSeatTest, TheEditionWindowCarriesTheReducedBarOfTheClassAndAnnouncesHover)
{
    for (const char *category : {"1vsN", "smallClass"}) {
        enterAs("teacher", category);
        RyFloatPreviewFrame window(nullptr, {stage.get()});
        window.setGeometry(10, 10, 240, 180);
        window.attachPreview(source.get());
        window.setMouseGrabbed(false);
        auto *bar = window.seatWidget()->foregroundFrame()->findChild<SimplePreviewControlBar *>("simplePreviewControlBar");
        ASSERT_NE(bar, nullptr) << category;
        // Both categories must yield a reduced bar, but the small class variant has to appear for
        // smallClass and for no other round.
        EXPECT_EQ(qobject_cast<SmallClassPreviewControlBar *>(bar) != nullptr, QString(category) == "smallClass");
        QSignalSpy enters(&window, &FloatPreviewFrame::signal_enter);
        QSignalSpy lefts(&window, &FloatPreviewFrame::signal_left);
        emit window.seatWidget()->foregroundFrame()->signal_enter(true);
        emit window.seatWidget()->foregroundFrame()->signal_enter(false);
        EXPECT_EQ(enters.count(), 1);
        EXPECT_EQ(lefts.count(), 1);
        EXPECT_EQ(enters.at(0).at(0).value<PreviewFrame *>(), window.seatWidget());
        window.detachPreview();
        // With its seat gone the window still hovers but names no seat.
        ASSERT_EQ(window.seatWidget(), nullptr);
        // The seat's foreground, which raised the hover before, is gone, so the slot is called by
        // its name. The counts must stay at one, as there is no seat to pass along.
        QMetaObject::invokeMethod(&window, "mouseEnter", Q_ARG(bool, true));
        QMetaObject::invokeMethod(&window, "mouseEnter", Q_ARG(bool, false));
        EXPECT_EQ(enters.count(), 1) << category;
        EXPECT_EQ(lefts.count(), 1) << category;
    }
}

} // namespace
