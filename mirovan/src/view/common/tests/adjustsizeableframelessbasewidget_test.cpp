/*
 * Drives a frameless, edge-resizable widget with synthetic mouse events and checks its geometry,
 * cursor shape and resize-finished signal. A hover first places the real cursor and lets the
 * widget choose the edges under it; a left press then starts a drag on those edges, moves change
 * the geometry, and the release ends it. The screen layout is replaced by a fixed one for the
 * fixture's tests, so the expected coordinates don't depend on the machine. Event order matters
 * throughout: a press without a preceding hover acts on whichever edges were found last.
 */
#include "view/common/AdjustSizeAbleFramelessBaseWidget.h"

#include "utils/viewutility/ScreenLayout.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// QRect's right and bottom are inclusive, so 100 + 400 - 1 gives 499. The edge and corner
// coordinates in the tests are derived from this rectangle and must change with it.
const QRect kStart(100, 100, 400, 300); // right 499, bottom 399

// Reports full screen permanently, so the locked behaviour can be tested without putting a window
// into that state.
class FullScreenLocked : public AdjustSizeAbleFramelessBaseWidget
{
public:
    bool isInFullScreen() override { return true; }
};

class AdjustSizeTest : public ::testing::Test
{
protected:
    AdjustSizeAbleFramelessBaseWidget widget;

    void SetUp() override
    {
        // The override is global state, not part of the widget, which is why TearDown has to clear
        // it for later tests.
        ScreenLayout::setOverride(ScreenLayout{{QRect(0, 0, 1920, 1080)}, 0});
        widget.setGeometry(kStart);
        widget.show();
    }
    void TearDown() override { ScreenLayout::setOverride(std::nullopt); }

    // Moves are sent with Qt::NoButton, so they carry no held button. A drag therefore has to be
    // remembered from the press and cannot be read from the move event.
    static void send(QWidget &target, QEvent::Type type, const QPoint &global, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, target.mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }
    // Hovers to the point (the hit test reads the cursor), then drags from it through the points.
    void drag(const QPoint &from, const QVector<QPoint> &through, bool release = true)
    {
        // Without this hover the press would find no edge selected, or a stale one from an earlier
        // step.
        hover(from);
        send(widget, QEvent::MouseButtonPress, from);
        for (const QPoint &p : through) {
            // The cursor is moved along with the event, because code that reads QCursor::pos()
            // would otherwise still see the previous point.
            QCursor::setPos(p);
            send(widget, QEvent::MouseMove, p, Qt::NoButton);
        }
        // Passing false for release leaves the press active, so a test can inspect the state in
        // the middle of a drag.
        if (release) {
            const QPoint end = through.isEmpty() ? from : through.last();
            send(widget, QEvent::MouseButtonRelease, end);
        }
    }
    void hover(const QPoint &p)
    {
        QCursor::setPos(p);
        send(widget, QEvent::MouseMove, p, Qt::NoButton);
    }
};

TEST_F(AdjustSizeTest, TheCursorShowsTheEdgeUnderIt)
{
    struct Case {
        QPoint at;
        Qt::CursorShape shape;
    };
    // The points probe both sides of the band's limits. Above the top edge at 100, y = 97 still
    // hits and 96 does not; inside, 104 is already a miss. Likewise 402 and 502 lie 3 pixels
    // beyond bottom 399 and right 499.
    const Case cases[] = {
        {{300, 100}, Qt::SizeVerCursor},   {{300, 402}, Qt::SizeVerCursor},  {{97, 250}, Qt::SizeHorCursor},
        {{502, 250}, Qt::SizeHorCursor},   {{101, 101}, Qt::SizeFDiagCursor}, {{499, 399}, Qt::SizeFDiagCursor},
        {{498, 101}, Qt::SizeBDiagCursor}, {{101, 398}, Qt::SizeBDiagCursor}, {{300, 250}, Qt::ArrowCursor},
        {{300, 104}, Qt::ArrowCursor},     {{300, 97}, Qt::SizeVerCursor},    {{300, 96}, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        hover(c.at);
        EXPECT_EQ(widget.cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(AdjustSizeTest, DraggingACornerResizesAndTheReleaseAnnouncesIt)
{
    QSignalSpy finished(&widget, &AdjustSizeAbleFramelessBaseWidget::signal_resize_finished);
    // The top-left corner stays anchored while the bottom-right corner follows the cursor, so the
    // last point (600, 500) becomes the new inclusive corner. Two moves still produce a single
    // announcement, on the release.
    drag({499, 399}, {{560, 450}, {600, 500}});
    EXPECT_EQ(widget.geometry(), QRect(QPoint(100, 100), QPoint(600, 500)));
    EXPECT_EQ(finished.count(), 1);
    // A press and release without a move announces nothing.
    drag({499, 399}, {});
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(AdjustSizeTest, TheTopEdgeStopsAboveTheBottomAtTheMinimumHeight)
{
    widget.setMinimumSize(50, 60);
    // The target y = 900 lies far below the bottom edge. The top is held at 399 - 60 = 339 instead
    // of crossing it, and the bottom must not be pushed along.
    drag({300, 100}, {{300, 900}});
    // Anchor bottom 399 minus the minimum height.
    EXPECT_EQ(widget.geometry().top(), 399 - 60);
    EXPECT_EQ(widget.geometry().bottom(), 399);
}

TEST_F(AdjustSizeTest, AtTheMinimumHeightTheTopOnlyMovesUp)
{
    // The minimum equals the current height. Clamping the top to 399 - 300 would give 99 and shift
    // it by one pixel, but the geometry has to stay exactly as it was; dragging up to 60 is still
    // allowed and gives a height of 340.
    widget.setMinimumHeight(300);
    drag({300, 100}, {{300, 150}});
    EXPECT_EQ(widget.geometry(), kStart);
    drag({300, 100}, {{300, 60}});
    EXPECT_EQ(widget.geometry(), QRect(QPoint(100, 60), QPoint(499, 399)));
}

TEST_F(AdjustSizeTest, ADragOffEveryScreenIsRefusedAndEndsWithoutAnnouncement)
{
    QSignalSpy finished(&widget, &AdjustSizeAbleFramelessBaseWidget::signal_resize_finished);
    // The first point is on the 1920 pixel wide screen and is applied. The second, x = 2500, is on
    // no screen, so the geometry keeps the first result and the later release emits nothing.
    drag({499, 399}, {{600, 500}, {2500, 600}});
    EXPECT_EQ(widget.geometry(), QRect(QPoint(100, 100), QPoint(600, 500)));
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(AdjustSizeTest, ResizeWorksOnMirroredScreens)
{
    // Both screens cover the same area, so each drag point belongs to two screens at once. That
    // must not be taken for a point off the screens.
    ScreenLayout::setOverride(ScreenLayout{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}, 0});
    drag({499, 399}, {{600, 500}});
    EXPECT_EQ(widget.geometry(), QRect(QPoint(100, 100), QPoint(600, 500)));
    // Side by side, a window across both screens still resizes.
    ScreenLayout::setOverride(ScreenLayout{{QRect(0, 0, 550, 1080), QRect(550, 0, 1370, 1080)}, 0});
    // The window now spans 100 to 600 and crosses the screen border at 550. The drag starts from
    // the corner left by the previous step, so the two halves of this test depend on each other.
    drag({600, 500}, {{700, 520}});
    EXPECT_EQ(widget.geometry(), QRect(QPoint(100, 100), QPoint(700, 520)));
}

TEST_F(AdjustSizeTest, ARightButtonPressDoesNotStartAResize)
{
    hover({499, 399});
    send(widget, QEvent::MouseButtonPress, {499, 399}, Qt::RightButton);
    QCursor::setPos(600, 500);
    send(widget, QEvent::MouseMove, {600, 500}, Qt::NoButton);
    EXPECT_EQ(widget.geometry(), kStart);
    // The move ran the hit test instead: the cursor is outside every band.
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(AdjustSizeTest, APressAwayFromTheEdgesNeitherResizesNorFollowsTheEdgesUntilTheRelease)
{
    QSignalSpy finished(&widget, &AdjustSizeAbleFramelessBaseWidget::signal_resize_finished);
    // From the middle onto the corner and beyond.
    drag({300, 250}, {{499, 399}, {600, 500}}, false);
    EXPECT_EQ(widget.geometry(), kStart);
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
    send(widget, QEvent::MouseButtonRelease, {600, 500});
    EXPECT_EQ(finished.count(), 0);
    // Released, the hit test follows the cursor again.
    hover({499, 399});
    EXPECT_EQ(widget.cursor().shape(), Qt::SizeFDiagCursor);
}

TEST_F(AdjustSizeTest, EnteringAChildResetsTheEdges)
{
    QWidget child(&widget);
    // The widget learns about the child's Enter event by filtering it, so the filter must be
    // installed before the event is sent.
    child.installEventFilter(&widget);
    hover({499, 399});
    ASSERT_EQ(widget.cursor().shape(), Qt::SizeFDiagCursor);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&child, &enter);
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
    // With no edge set, a press and move does not resize.
    send(widget, QEvent::MouseButtonPress, {499, 399});
    send(widget, QEvent::MouseMove, {600, 500}, Qt::NoButton);
    EXPECT_EQ(widget.geometry(), kStart);
}

TEST(AdjustSizeLockedTest, WhileInFullScreenNoEdgeIsHitAndTheCursorStays)
{
    FullScreenLocked widget;
    widget.setGeometry(kStart);
    // A shape that the hit test doesn't use in these tests serves as a marker: if the move set any
    // cursor, even the arrow, the check below would fail.
    widget.setCursor(Qt::IBeamCursor);
    widget.show();
    QCursor::setPos(499, 399);
    QMouseEvent move(QEvent::MouseMove, QPointF(399, 299), QPointF(499, 399), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    EXPECT_EQ(widget.cursor().shape(), Qt::IBeamCursor);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(399, 299), QPointF(499, 399), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent drag(QEvent::MouseMove, QPointF(499, 399), QPointF(600, 500), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &drag);
    EXPECT_EQ(widget.geometry(), kStart);
}

} // namespace
