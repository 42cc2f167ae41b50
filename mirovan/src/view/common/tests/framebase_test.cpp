/*
 * Checks how frames follow the main window when it is minimised and restored, and how they turn
 * raw enter and leave events into single hover reports. Top-level frames are tracked together, and
 * a state change of the main window reaches them through restoreVisible, which hides or shows them
 * without losing what their owner asked for. The counting subclass records those calls while
 * keeping the base behaviour, so tests can check both the number of notifications and the
 * resulting visibility. Each fixture test starts with no main window alive and creates its own if
 * it needs one.
 */
#include "view/common/FrameBase.h"

#include "view/MainWindow.h"
#include "view/common/FrameManager.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts what the manager and the hover logic call.
class CountingFrame : public FrameBase
{
public:
    using FrameBase::FrameBase;
    int entered = 0;
    int left = 0;
    int restores = 0;
    void mouseEnter() override { ++entered; }
    void mouseLeave() override { ++left; }
    // The call is passed on to the base class, because hiding and showing happens there; counting
    // alone would leave the visibility checks without effect.
    void restoreVisible(bool restore) override
    {
        ++restores;
        FrameBase::restoreVisible(restore);
    }
};

// The flags are set before show, since Qt hides a visible widget when its window flags are changed
// through setWindowFlags. The returned pointer owns the frame, which has no parent.
std::unique_ptr<CountingFrame> topLevelFrame(bool shown)
{
    auto frame = std::make_unique<CountingFrame>();
    frame->setTopLevelWindow(true, false);
    frame->resize(100, 50);
    if (shown)
        frame->show();
    return frame;
}

class FrameBaseTest : public ::testing::Test
{
protected:
    // The main window is reachable through a global instance, so one left over from another test
    // would influence frames here.
    void SetUp() override { ASSERT_EQ(MainWindow::instance(), nullptr); }
};

TEST_F(FrameBaseTest, TopLevelFlagsMakeAFramelessWindow)
{
    FrameBase frame;
    EXPECT_FALSE(frame.isTopLevelWindow());
    frame.setTopLevelWindow(true, true);
    EXPECT_TRUE(frame.isTopLevelWindow());
    EXPECT_EQ(frame.windowFlags(), Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The second call replaces the flags instead of adding to them: the stay-on-top hint from the
    // first call must be gone.
    frame.setTopLevelWindow(true, false);
    EXPECT_EQ(frame.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
}

TEST_F(FrameBaseTest, TopLevelFramesHideWithTheClientsMinimiseAndComeBack)
{
    MainWindow mainWindow;
    mainWindow.show();
    auto visible = topLevelFrame(true);
    // Never shown by its owner, so the restore must not make it visible along with the others.
    auto hiddenByOwner = topLevelFrame(false);

    mainWindow.minimize();
    EXPECT_TRUE(mainWindow.isMinimized());
    EXPECT_FALSE(visible->isVisible());
    EXPECT_FALSE(hiddenByOwner->isVisible());

    // Asked to show while the main window is minimised: stays hidden until the restore.
    auto shownWhileMinimised = topLevelFrame(true);
    EXPECT_FALSE(shownWhileMinimised->isVisible());

    mainWindow.showNormal();
    EXPECT_TRUE(visible->isVisible());
    EXPECT_TRUE(shownWhileMinimised->isVisible());
    EXPECT_FALSE(hiddenByOwner->isVisible());
}

TEST_F(FrameBaseTest, FramesThatAreNotTopLevelWindowsAreLeftAlone)
{
    // Neither a child widget nor a window set up with a false first argument may be hidden by the
    // minimise, whether it was shown before or, like the last frame, after it.
    MainWindow mainWindow;
    mainWindow.show();
    QWidget host;
    host.show();
    FrameBase child(&host);
    child.show();
    // Window flags without the top-level flag of the registry.
    FrameBase window;
    window.setTopLevelWindow(false, false);
    window.show();

    mainWindow.minimize();
    EXPECT_TRUE(child.isVisible());
    EXPECT_TRUE(window.isVisible());
    FrameBase late;
    late.setTopLevelWindow(false, false);
    late.show();
    EXPECT_TRUE(late.isVisible());
}

TEST_F(FrameBaseTest, OnlyTheMainWindowsStateChangesOtherThanMinimisedRestore)
{
    MainWindow mainWindow;
    mainWindow.show();
    auto frame = topLevelFrame(true);
    QWidget other;
    other.show();

    // Another window's minimise and restore must not reach the frames, so the count stays 0. From
    // here on the count rises by one for each state change of the main window.
    other.showMinimized();
    other.showNormal();
    EXPECT_EQ(frame->restores, 0);

    mainWindow.minimize();
    EXPECT_EQ(frame->restores, 1);
    // Minimised combined with another flag is not exactly minimised.
    mainWindow.setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
    EXPECT_EQ(frame->restores, 2);
    // The frame is still held back: the main window is minimised.
    EXPECT_FALSE(frame->isVisible());
    mainWindow.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(frame->restores, 3);
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(FrameBaseTest, FramesMadeBeforeTheMainWindowStillComeBackWithIt)
{
    // The frame exists before any main window does, so it must be tracked without relying on one
    // at construction.
    auto early = topLevelFrame(true);
    MainWindow mainWindow;
    mainWindow.show();
    mainWindow.minimize();
    EXPECT_FALSE(early->isVisible());
    mainWindow.showNormal();
    EXPECT_TRUE(early->isVisible());
}

TEST_F(FrameBaseTest, TheRegistryFollowsFramesMadeAfterTheLastOneWent)
{
    MainWindow mainWindow;
    mainWindow.show();
    // The frame is destroyed at once, which leaves no tracked frame while the main window lives
    // on. The next frame must still be picked up.
    topLevelFrame(true).reset();
    auto frame = topLevelFrame(true);
    mainWindow.minimize();
    mainWindow.showNormal();
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(FrameBaseTest, RestoreVisibleKeepsTheWantedVisibility)
{
    auto frame = topLevelFrame(true);
    // A temporary hide keeps the wish to be visible, so restoring brings the frame back. The
    // explicit hide below withdraws that wish, and the same restore call then leaves the frame
    // hidden.
    frame->restoreVisible(false);
    EXPECT_FALSE(frame->isVisible());
    frame->restoreVisible(true);
    EXPECT_TRUE(frame->isVisible());
    frame->hide();
    frame->restoreVisible(true);
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(FrameBaseTest, HoverIsReportedOncePerRealEntryAndExit)
{
    auto frame = topLevelFrame(true);
    // At (200, 200) with size 100 x 50 the frame covers x 200 to 299 and y 200 to 249. The point
    // (299, 249) is thus its last inside pixel, and x = 300 is the first one outside.
    frame->move(200, 200);
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);

    // Off: nothing is reported.
    frame->forwardEnterEvent(&enter);
    frame->forwardLeaveEvent(&leave);
    EXPECT_EQ(frame->entered, 0);

    frame->setHoverTracking(true);
    frame->forwardEnterEvent(&enter);
    frame->forwardEnterEvent(&enter);
    EXPECT_EQ(frame->entered, 1);

    // A leave towards a child window: the cursor is still over the frame (edges count).
    QCursor::setPos(299, 249);
    frame->forwardLeaveEvent(&leave);
    EXPECT_EQ(frame->left, 0);

    QCursor::setPos(300, 249);
    frame->forwardLeaveEvent(&leave);
    EXPECT_EQ(frame->left, 1);
    // A second leave without an enter in between is not counted. The enter that follows is counted
    // again, so the exit has reset the state.
    frame->forwardLeaveEvent(&leave);
    EXPECT_EQ(frame->left, 1);
    frame->forwardEnterEvent(&enter);
    EXPECT_EQ(frame->entered, 2);
}

TEST_F(FrameBaseTest, ShowModalShowsTheFrameApplicationModal)
{
    auto frame = topLevelFrame(false);
    // The call returns without waiting for the frame to close, so its state can be checked
    // directly afterwards.
    frame->showModal();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowModality(), Qt::ApplicationModal);
}

} // namespace
