#include "view/headview/DragEdgeBase.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// A frameless window at (100, 100), 400 x 300, resizable between 200 x 150 and 600 x 450.
class DragEdgeBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window.setMinimumSize(200, 150);
        window.setMaximumSize(600, 450);
        window.setGeometry(100, 100, 400, 300);
        window.show();
        edges = new DragEdgeBase(&window);
    }

    // The edge test reads the cursor; the offscreen platform keeps what is set.
    void hover(const QPoint &global)
    {
        QCursor::setPos(global);
        edges->testEdge(false);
    }

    void drag(const QPoint &from, const QPoint &to)
    {
        QCursor::setPos(from);
        QMouseEvent press(QEvent::MouseButtonPress, window.mapFromGlobal(from), from, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
        QCursor::setPos(to);
        QMouseEvent move(QEvent::MouseMove, window.mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, window.mapFromGlobal(to), to, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &release);
    }

    QWidget window;
    DragEdgeBase *edges = nullptr;
};

} // namespace

TEST_F(DragEdgeBaseTest, EdgesAndCornersWithinFourPixelsGiveTheirCursor)
{
    struct Case {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {
        {{103, 103}, Qt::SizeFDiagCursor},  // 3 from the top and the left: the corner
        {{104, 104}, Qt::ArrowCursor},      // exactly 4 is not on an edge
        {{496, 102}, Qt::SizeBDiagCursor},  // top right
        {{300, 101}, Qt::SizeVerCursor},    // top
        {{102, 398}, Qt::SizeBDiagCursor},  // bottom left
        {{498, 397}, Qt::SizeFDiagCursor},  // bottom right
        {{300, 399}, Qt::SizeVerCursor},    // bottom
        {{100, 250}, Qt::SizeHorCursor},    // left
        {{499, 250}, Qt::SizeHorCursor},    // right
        {{300, 250}, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        hover(c.at);
        EXPECT_EQ(window.cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(DragEdgeBaseTest, DraggingAnEdgeResizesInScreenCoordinatesWithinTheLimits)
{
    struct Case {
        QPoint from, to;
        QRect expected;
    } cases[] = {
        {{499, 250}, {549, 250}, {100, 100, 450, 300}},  // right edge out
        {{300, 399}, {300, 449}, {100, 100, 400, 350}},  // bottom edge down
        {{101, 250}, {51, 250}, {51, 100, 449, 300}},    // the left edge goes to the cursor
        {{300, 101}, {300, 81}, {100, 81, 400, 319}},    // top edge up
        {{103, 103}, {53, 53}, {53, 53, 447, 347}},      // top-left corner
    };
    for (const Case &c : cases) {
        window.setGeometry(100, 100, 400, 300);
        drag(c.from, c.to);
        EXPECT_EQ(window.geometry(), c.expected) << c.from.x() << "," << c.from.y();
    }
}

TEST_F(DragEdgeBaseTest, AtTheMinimumAnEdgeOnlyMovesOutward)
{
    window.setGeometry(100, 100, 400, 150); // minimum height
    drag({300, 249}, {300, 200});           // bottom edge up: refused
    EXPECT_EQ(window.geometry(), QRect(100, 100, 400, 150));
    drag({300, 249}, {300, 300}); // down: grows
    EXPECT_EQ(window.geometry(), QRect(100, 100, 400, 201));
}

TEST_F(DragEdgeBaseTest, DisabledResizingIgnoresTheWindowsEvents)
{
    window.setCursor(Qt::IBeamCursor);
    edges->setResizeEnabled(false);
    drag({499, 250}, {549, 250});
    EXPECT_EQ(window.geometry(), QRect(100, 100, 400, 300));
    EXPECT_EQ(window.cursor().shape(), Qt::IBeamCursor);
}
