/*
 * Drives frames with hand-made mouse events inside a real main window and checks where they end up
 * and whether they come to the front, then checks how the scroll bar frame treats its bar. The
 * fixture puts the window at (100, 80) with a size of 400 x 300, and the expected positions follow
 * from those numbers. The scroll bar tests need no window: a counting subclass takes the bar's
 * place and records what reaches it.
 */
#include "view/common/frames/MoveableFrame.h"
#include "view/common/frames/ScrollBarFrame.h"

#include "view/MainWindow.h"
#include "view/pagecontrol/SlideScrollBar.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

class MoveableFrameTest : public ::testing::Test
{
protected:
    // Declared before sibling, whose initialiser takes it as parent; the window then owns sibling
    // and deletes it.
    std::unique_ptr<MainWindow> mainWindow = std::make_unique<MainWindow>();
    QWidget *sibling = new QWidget(mainWindow.get());

    void SetUp() override
    {
        mainWindow->setMinimumSize(0, 0); // the window's own minimum is larger
        mainWindow->setGeometry(100, 80, 400, 300);
    }

    static void send(QWidget *frame, QEvent::Type type, Qt::MouseButton button, const QPoint &local,
                     const QPoint &global)
    {
        // A release carries no pressed buttons, because buttons() describes the state after the
        // event.
        QMouseEvent event(type, local, global, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                          Qt::NoModifier);
        QApplication::sendEvent(frame, &event);
    }
    // Presses at the local point and moves the cursor by the offset.
    static void drag(QWidget *frame, Qt::MouseButton button, const QPoint &local, const QPoint &offset)
    {
        // Taken once before the press: the frame moves during the drag, so mapping again later
        // would give a shifted point.
        const QPoint global = frame->mapToGlobal(local);
        send(frame, QEvent::MouseButtonPress, button, local, global);
        send(frame, QEvent::MouseMove, button, local + offset, global + offset);
        send(frame, QEvent::MouseButtonRelease, button, local + offset, global + offset);
    }
    // QWidget::raise() moves a child to the end of its parent's child list, so the last child is
    // the one in front.
    bool onTop(QWidget *frame) const { return mainWindow->children().last() == frame; }
};

TEST_F(MoveableFrameTest, DragStaysInsideTheMainWindow)
{
    auto *frame = new MoveableFrame(mainWindow.get());
    frame->setGeometry(50, 50, 100, 80);
    struct Case
    {
        QPoint offset;
        QPoint expected;
    } cases[] = {
        {{30, 20}, {80, 80}},     // free move
        {{-500, 10}, {0, 70}},    // stops at the left edge
        {{10, -500}, {60, 0}},    // and at the top
        {{900, 900}, {300, 220}}, // right and bottom edges
    };
    for (const Case &c : cases) {
        frame->move(50, 60);
        drag(frame, Qt::LeftButton, {10, 10}, c.offset);
        EXPECT_EQ(frame->pos(), c.expected) << c.offset.x() << "," << c.offset.y();
    }
}

TEST_F(MoveableFrameTest, FrameWiderThanTheMainWindowHangsOutToTheLeft)
{
    auto frame = std::make_unique<MoveableFrame>();
    frame->setTopLevelWindow(true, false);
    frame->setGeometry(150, 150, 500, 100);
    // With the window at x 100, the expected left edge is 100 + 400 - 500 = 0 on the screen.
    drag(frame.get(), Qt::LeftButton, {10, 10}, {40, 0});
    // The right edge sits on the main window's right edge.
    EXPECT_EQ(frame->pos(), mainWindow->mapToGlobal(QPoint(400 - 500, 70)));
}

TEST_F(MoveableFrameTest, RightButtonNeitherRaisesNorDrags)
{
    auto *frame = new MoveableFrame(mainWindow.get());
    frame->setGeometry(50, 50, 100, 80);
    // The frame was created after the sibling and would already be last; raising the sibling first
    // gives the final check something to tell apart.
    sibling->raise();
    drag(frame, Qt::RightButton, {10, 10}, {30, 30});
    EXPECT_EQ(frame->pos(), QPoint(50, 50));
    EXPECT_FALSE(onTop(frame));
}

TEST_F(MoveableFrameTest, DoubleClickRaisesWithoutStartingADrag)
{
    auto *frame = new MoveableFrame(mainWindow.get());
    frame->setGeometry(50, 50, 100, 80);
    sibling->raise();
    const QPoint global = frame->mapToGlobal(QPoint(10, 10));
    send(frame, QEvent::MouseButtonDblClick, Qt::LeftButton, {10, 10}, global);
    EXPECT_TRUE(onTop(frame));
    // The left button still counts as held and no release was sent, yet the frame has to stay
    // where it is.
    send(frame, QEvent::MouseMove, Qt::LeftButton, {40, 40}, global + QPoint(30, 30));
    EXPECT_EQ(frame->pos(), QPoint(50, 50));
}

TEST_F(MoveableFrameTest, WithoutMainWindowNothingMoves)
{
    // Created without a parent, so the frame outlives the main window that is destroyed below.
    auto frame = std::make_unique<MoveableFrame>();
    frame->setGeometry(10, 10, 100, 80);
    mainWindow.reset();
    drag(frame.get(), Qt::LeftButton, {10, 10}, {30, 30});
    EXPECT_EQ(frame->pos(), QPoint(10, 10));
}

// Counts the step recomputations and keeps the steps it was handed.
class CountingScrollBar : public SlideScrollBar
{
public:
    int adjusted = 0;
    QList<int> steps;
    void adjustSingleStepLen() override { ++adjusted; }
    void scrollStep(int step) override { steps << step; }
    void slideOpened(bool) override {}
    void slideWillEnd() override {}
};

TEST(ScrollBarFrame, AttachingTheSameBarTwiceAdjustsItOnce)
{
    ScrollBarFrame frame;
    CountingScrollBar bar;
    frame.attachScrollBar(&bar);
    frame.attachScrollBar(&bar);
    EXPECT_EQ(bar.adjusted, 1);
    frame.scrollStep(120);
    frame.scrollStep(-1);
    EXPECT_EQ(bar.steps, QList<int>({120, -1}));
    // After detaching, neither call below reaches the bar, so the counts stay at two steps and one
    // adjustment.
    frame.detachScrollBar();
    frame.scrollStep(1);
    frame.adjustAttached();
    EXPECT_EQ(bar.steps.size(), 2);
    EXPECT_EQ(bar.adjusted, 1);
}

TEST(ScrollBarFrame, ADestroyedBarCountsAsNone)
{
    ScrollBarFrame frame;
    auto bar = std::make_unique<CountingScrollBar>();
    frame.attachScrollBar(bar.get());
    // The frame's guarded pointer turns null here, and the calls that follow, detaching included,
    // have to cope with that.
    bar.reset();
    EXPECT_EQ(frame.attachedScrollBar(), nullptr);
    frame.scrollStep(1);
    frame.adjustAttached();
    frame.detachScrollBar();

    CountingScrollBar next;
    frame.attachScrollBar(&next);
    EXPECT_EQ(next.adjusted, 1);
}

} // namespace
