/*
 * Tests a title-bar-like widget that moves its parent window and turns button clicks into signals.
 * Mouse events are sent straight to the bar in global coordinates, with the real cursor moved
 * along. A press starts the drag, a move repositions the window and the release ends it; the
 * maximised state and the movable flag each block the movement. Positions build on one another
 * within a test, because the window stays where the previous drag left it.
 */
#include "view/common/GlobalDragBar.h"

#include "utils/uisettings/UISettings.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class GlobalDragBarTest : public ::testing::Test
{
protected:
    QWidget window;
    // Owned by the window through Qt's parent link, so the fixture doesn't delete it.
    GlobalDragBar *bar = nullptr; // child of the window

    void SetUp() override
    {
        UISettings *ui = UISettings::instance();
        // The strings are loaded before initUi, so that the English tool tips are available when
        // the buttons are set up.
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        ui->setLanguage("en");
        window.setGeometry(300, 200, 600, 400);
        bar = new GlobalDragBar(&window);
        bar->initUi();
        bar->setGeometry(0, 0, 600, 30);
        window.show();
    }

    // Looks the button up by its object name and returns null if there is none, so renaming a
    // button in the bar breaks these tests.
    QToolButton *button(const char *name) const { return bar->findChild<QToolButton *>(name); }

    void mouse(QEvent::Type type, const QPoint &global, Qt::MouseButton button = Qt::LeftButton)
    {
        // The cursor is placed before the event is built, so the position in the event and the one
        // QCursor reports agree.
        QCursor::setPos(global);
        QMouseEvent event(type, bar->mapFromGlobal(global), global, button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }
    void dragBy(const QPoint &from, const QPoint &delta)
    {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, from + delta);
        mouse(QEvent::MouseButtonRelease, from + delta);
    }
};

TEST_F(GlobalDragBarTest, TheDefaultRowHasItsButtonsWithToolTipsAndVisibility)
{
    struct Case {
        const char *name;
        const char *toolTip;
        bool visible;
    };
    const Case cases[] = {
        {"refreshButton", "Refresh", true}, {"minimizeButton", "Minimize", false}, {"maximizeButton", "Maximize", false},
        {"resetButton", "Restore", true},   {"closeButton", "Close", true},
    };
    // isVisible also depends on the parents being shown, which SetUp has done; a button reported
    // as invisible here is hidden itself.
    for (const Case &c : cases) {
        QToolButton *b = button(c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->toolTip(), c.toolTip) << c.name;
        EXPECT_EQ(b->isVisible(), c.visible) << c.name;
        EXPECT_EQ(b->size(), QSize(30, 30)) << c.name;
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << c.name;
    }
    // Left to right: refresh, minimise, restore, maximise, close, then 10 pixels.
    EXPECT_LT(button("refreshButton")->x(), button("resetButton")->x());
    EXPECT_LT(button("resetButton")->x(), button("closeButton")->x());
    // The bar is 600 wide and right() is inclusive: with a 10 pixel margin the last button covers
    // x 560 to 589.
    EXPECT_EQ(button("closeButton")->geometry().right(), 600 - 10 - 1);
}

TEST_F(GlobalDragBarTest, ClicksBecomeSignalsAndMaximiseAndRestoreTakeTurns)
{
    QSignalSpy refresh(bar, &GlobalDragBar::signal_refreshClicked);
    QSignalSpy close(bar, &GlobalDragBar::signal_closeClicked);
    QSignalSpy max(bar, &GlobalDragBar::signal_maxClicked);
    QSignalSpy reset(bar, &GlobalDragBar::signal_resetClicked);
    button("refreshButton")->click();
    button("closeButton")->click();
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_EQ(close.count(), 1);

    // The maximise and restore buttons exclude each other. Showing one hides the other, and each
    // click swaps them, so the click order below matters.
    bar->setMaximizeButtonVisible(true);
    EXPECT_TRUE(button("maximizeButton")->isVisible());
    EXPECT_FALSE(button("resetButton")->isVisible());
    button("maximizeButton")->click();
    EXPECT_EQ(max.count(), 1);
    EXPECT_TRUE(button("resetButton")->isVisible());
    EXPECT_FALSE(button("maximizeButton")->isVisible());
    button("resetButton")->click();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(button("maximizeButton")->isVisible());
}

TEST_F(GlobalDragBarTest, DraggingMovesTheWindowUnlessMaximisedOrFixed)
{
    // The window starts at (300, 200), so a drag by (50, 30) ends at (350, 230). The arrow cursor
    // afterwards shows that the release has undone the drag cursor.
    dragBy({400, 210}, {50, 30});
    EXPECT_EQ(window.pos(), QPoint(350, 230));
    EXPECT_EQ(bar->cursor().shape(), Qt::ArrowCursor);

    // Calling the slot directly puts the bar into its maximised state. The press then doesn't even
    // show the drag cursor, and the move leaves the window in place.
    bar->slot_maxClicked(false);
    mouse(QEvent::MouseButtonPress, {400, 240});
    EXPECT_NE(bar->cursor().shape(), Qt::DragMoveCursor);
    mouse(QEvent::MouseMove, {500, 300});
    EXPECT_EQ(window.pos(), QPoint(350, 230));
    bar->slot_resetClicked(false);

    // Unlike the maximised case, a fixed bar still shows the drag cursor on a press; it is only
    // the movement that is suppressed.
    bar->setMovable(false);
    mouse(QEvent::MouseButtonPress, {400, 240});
    EXPECT_EQ(bar->cursor().shape(), Qt::DragMoveCursor);
    mouse(QEvent::MouseMove, {500, 300});
    EXPECT_EQ(window.pos(), QPoint(350, 230));
    mouse(QEvent::MouseButtonRelease, {500, 300});
}

TEST_F(GlobalDragBarTest, TheWindowFollowsTheBarsTopLeft)
{
    // A bar below the window's top-left corner: the window jumps by the bar's offset.
    bar->move(0, 40);
    // Even a drag of zero length moves the window, because its top-left corner is set to where the
    // bar's corner is: 200 + 40 = 240.
    dragBy({400, 250}, {0, 0});
    EXPECT_EQ(window.pos(), QPoint(300, 240));
}

TEST_F(GlobalDragBarTest, OnlyALeftPressStartsADrag)
{
    const QPoint before = window.pos();
    for (Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) {
        mouse(QEvent::MouseButtonPress, {400, 210}, other);
        EXPECT_NE(bar->cursor().shape(), Qt::DragMoveCursor) << other;
        mouse(QEvent::MouseMove, {450, 260}, other);
        EXPECT_EQ(window.pos(), before) << other;
    }
}

TEST_F(GlobalDragBarTest, ADoubleClickDoesNotStartADrag)
{
    const QPoint before = window.pos();
    // A double click arrives as its own event type. With no ordinary press before it, the
    // following move must find no drag in progress.
    mouse(QEvent::MouseButtonDblClick, {400, 210});
    mouse(QEvent::MouseMove, {450, 260});
    EXPECT_EQ(window.pos(), before);
}

// Counts the mouse presses that reach the watched widget.
class PressCounter : public QObject
{
public:
    int presses = 0;
    // Returning false lets each event continue to the window, so counting doesn't alter its
    // handling.
    bool eventFilter(QObject *, QEvent *event) override
    {
        presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
};

TEST_F(GlobalDragBarTest, MouseEventsAlsoReachTheWindowAndDeferredDeletionWorks)
{
    PressCounter counter;
    window.installEventFilter(&counter);
    mouse(QEvent::MouseButtonPress, {400, 210});
    mouse(QEvent::MouseButtonRelease, {400, 210});
    // Exactly one press means that the bar neither swallows the event nor delivers it twice.
    EXPECT_EQ(counter.presses, 1);

    QPointer<GlobalDragBar> guard = bar;
    bar->deleteLater();
    // No event loop runs in this test, so the deferred deletion has to be flushed by hand. The
    // guard turns null once the bar is really destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

} // namespace
